/*
 * The customer editor: a record editor (fw::TFRepUnos) with three pages whose controls carry the
 * KORISNICI column names as object names, so control() finds each control by its column. PuniFormu
 * fills the controls from IBSQL1, PrepareNewRecord clears them for a new row, ValidateInput checks
 * three required fields, and PuniSlog writes every value as a parameter of IBSQL1. Text columns
 * are handled together through textColumns and the controlText/setControlText pair, which convert
 * memo lines to and from their stored form. The company check box, the discount and the contract
 * language each have their own handling.
 */
#include "customers/korisnikunos.h"
#include "contracts/jezikugovora.h"
#include "framework/dbcontrols.h"
#include "framework/decimaledit.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace customers {

namespace {

// ZASTUPA_TVRTKU_DANE is stored as "DA" or "NE"; any other stored value reads as unchecked.
const QString kDa = QStringLiteral("DA");
const QString kNe = QStringLiteral("NE");

// The label column of the pages: wide enough for the longest label of the editor, so that the
// controls of the first and the third page stand in one line.
const QStringList kLabelColumn = {QStringLiteral("Naziv korisnika:"), QStringLiteral("Adresa stanovanja:"),
                                  QStringLiteral("Adresa prebivališta:"), QStringLiteral("Telefon/fax/mobitel:"),
                                  QStringLiteral("Tvtka zaposlenja:"), QStringLiteral("Telefoni/fax tvrtke:")};
// Shared by the five memos on the first and third pages.
const QSize kMemoSize(232, 83);

} // namespace

TFKorisnikUnos::TFKorisnikUnos(QWidget* parent) : fw::TFRepUnos(parent)
{
    setObjectName(QStringLiteral("FKorisnikUnos"));
    setWindowTitle(QStringLiteral("Korisnik"));
    buildPages();
    resize(431, 455);
}

TFKorisnikUnos::~TFKorisnikUnos() = default;

void TFKorisnikUnos::buildPages()
{
    // ---------------------------------------------------------------- "Korisnik"
    PageControl1->setTabText(0, QStringLiteral("Korisnik"));
    fw::compactTabs(PageControl1);   // the captions leave room for "Kontinuirani unos"
    QWidget* p1 = TabSheet1;
    QGridLayout* g1 = fw::pageGrid(p1, kLabelColumn);
    NAZIV_KORISNIKA = fw::lineEdit("NAZIV_KORISNIKA", p1);
    NAZIV_KORISNIKA->setFixedWidth(270);
    ADRESA = fw::memo("ADRESA", p1, kMemoSize, true);
    ADRESA_PREBIVAL = fw::memo("ADRESA_PREBIVAL", p1, kMemoSize);
    TEL_FAX_MOB = fw::memo("TEL_FAX_MOB", p1, kMemoSize);
    E_MAIL = fw::lineEdit("E_MAIL", p1);
    E_MAIL->setFixedWidth(232);
    MBR = fw::lineEdit("MBR", p1);
    MBR->setFixedWidth(123);
    // RABAT is moved into rabatBox so that the " % " label stands beside it. For that reason the
    // row is built by hand, with its label's buddy set to RABAT itself instead of to the box.
    RABAT = new fw::TDecimalEdit(p1);
    RABAT->setObjectName(QStringLiteral("RABAT"));
    RABAT->setFixedWidth(73);
    auto* rabatBox = new QWidget(p1);
    auto* rl = new QHBoxLayout(rabatBox);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(2);
    RABAT->setParent(rabatBox);
    rl->addWidget(RABAT);
    auto* posto = new QLabel(QStringLiteral(" % "), rabatBox);
    posto->setObjectName(QStringLiteral("Label_posto"));
    rl->addWidget(posto);
    rl->addStretch(1);

    fw::addRow(g1, 0, QStringLiteral("Naziv korisnika:"), NAZIV_KORISNIKA);
    fw::addRow(g1, 1, QStringLiteral("Adresa stanovanja:"), ADRESA, true);
    fw::addRow(g1, 2, QStringLiteral("Adresa prebivališta:"), ADRESA_PREBIVAL, true);
    fw::addRow(g1, 3, QStringLiteral("Telefon/fax/mobitel:"), TEL_FAX_MOB, true);
    fw::addRow(g1, 4, QStringLiteral("E-mail:"), E_MAIL);
    fw::addRow(g1, 5, QStringLiteral("JMBG:"), MBR);
    {
        QLabel* l = fw::label(QStringLiteral("Rabat:"), p1);
        l->setBuddy(RABAT);
        g1->addWidget(l, 6, 0);
        g1->addWidget(rabatBox, 6, 1, Qt::AlignLeft);
    }
    JEZIK_UGOVORA = new QComboBox(p1);
    JEZIK_UGOVORA->setObjectName(QStringLiteral("JEZIK_UGOVORA"));
    // Each item carries the language code as its data, so findData with a code selects that
    // language.
    for (const contracts::ContractLanguage& l : contracts::contractLanguages()) JEZIK_UGOVORA->addItem(l.name, l.code);
    JEZIK_UGOVORA->setFixedWidth(123);
    JEZIK_UGOVORA->setToolTip(QStringLiteral("Jezik na kojem se ispisuje ugovor ovog korisnika, uz hrvatski"));
    fw::addRow(g1, 7, QStringLiteral("Jezik ugovora:"), JEZIK_UGOVORA);
    // The stretch below the last row keeps the rows at the top of the page.
    g1->setRowStretch(8, 1);

    // ---------------------------------------------------------------- "Osobni dokumenti"
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Osobni dokumenti"));
    auto* v2 = new QVBoxLayout(TabSheet2);
    v2->setContentsMargins(8, 8, 8, 8);
    v2->setSpacing(8);
    // Builds one document group with "Broj:" and "Mjesto izdavanja:" labels above their two edits
    // in equal columns. The edits are handed back through the reference parameters into the member
    // pointers, and the box is returned for its own member.
    auto group = [this, v2](const QString& title, const char* name, QLineEdit*& number, const char* numberName,
                            QLineEdit*& place, const char* placeName) {
        auto* gb = new QGroupBox(title, TabSheet2);
        gb->setObjectName(QLatin1String(name));
        auto* g = new QGridLayout(gb);
        g->setContentsMargins(8, 6, 8, 8);
        g->setHorizontalSpacing(12);
        g->setVerticalSpacing(2);
        number = fw::lineEdit(numberName, gb);
        place = fw::lineEdit(placeName, gb);
        QLabel* ln = fw::label(QStringLiteral("Broj:"), gb);
        QLabel* lp = fw::label(QStringLiteral("Mjesto izdavanja:"), gb);
        ln->setBuddy(number);
        lp->setBuddy(place);
        g->addWidget(ln, 0, 0);
        g->addWidget(lp, 0, 1);
        g->addWidget(number, 1, 0);
        g->addWidget(place, 1, 1);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
        v2->addWidget(gb);
        return gb;
    };
    GroupBoxOsobna = group(QStringLiteral("Osobna iskaznica:"), "GroupBoxOsobna", BR_0SOBNE, "BR_0SOBNE",
                           OSOBNA_IZDANA_U, "OSOBNA_IZDANA_U");
    GroupBoxPutovnica = group(QStringLiteral("Putovnica:"), "GroupBoxPutovnica", BR_PUTOVNICE, "BR_PUTOVNICE",
                              PUTOVNICA_IZDANA_U, "PUTOVNICA_IZDANA_U");
    GroupBoxVozacka = group(QStringLiteral("Vozačka dozvola:"), "GroupBoxVozacka", BR_VOZACKE, "BR_VOZACKE",
                            VOZACKA_IZDANA_U, "VOZACKA_IZDANA_U");
    v2->addStretch(1);

    // ---------------------------------------------------------------- "Tvrtka zaposlenja"
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Tvrtka zaposlenja"));
    QWidget* p3 = TabSheet3;
    QGridLayout* g3 = fw::pageGrid(p3, kLabelColumn);
    TVRTKA_ZAPOSLENJA = fw::lineEdit("TVRTKA_ZAPOSLENJA", p3);
    TVRTKA_ZAPOSLENJA->setFixedWidth(232);
    ADRESA_TVRKE = fw::memo("ADRESA_TVRKE", p3, kMemoSize);
    TEL_FAX_MOB_TVRTKE = fw::memo("TEL_FAX_MOB_TVRTKE", p3, kMemoSize);
    E_MAIL_TVRTKE = fw::lineEdit("E_MAIL_TVRTKE", p3);
    E_MAIL_TVRTKE->setFixedWidth(232);
    WEB = fw::lineEdit("WEB", p3);
    WEB->setFixedWidth(232);
    ZASTUPA_TVRTKU_DANE = new QCheckBox(QStringLiteral("Zastupa tvrtku"), p3);
    ZASTUPA_TVRTKU_DANE->setObjectName(QStringLiteral("ZASTUPA_TVRTKU_DANE"));
    fw::addRow(g3, 0, QStringLiteral("Tvtka zaposlenja:"), TVRTKA_ZAPOSLENJA);
    fw::addRow(g3, 1, QStringLiteral("Adresa tvrtke:"), ADRESA_TVRKE, true);
    fw::addRow(g3, 2, QStringLiteral("Telefoni/fax tvrtke:"), TEL_FAX_MOB_TVRTKE, true);
    fw::addRow(g3, 3, QStringLiteral("E-mail tvrke:"), E_MAIL_TVRTKE);
    fw::addRow(g3, 4, QStringLiteral("WEB stranica:"), WEB);
    // The check box stands in the control column without a label of its own.
    g3->addWidget(ZASTUPA_TVRTKU_DANE, 5, 1, Qt::AlignLeft);
    g3->setRowStretch(6, 1);

    // Tab order: the pages' controls as listed, then the buttons.
    fw::tabOrder(PageControl1, {NAZIV_KORISNIKA, ADRESA, ADRESA_PREBIVAL, TEL_FAX_MOB, E_MAIL, MBR, RABAT, JEZIK_UGOVORA,
                                   BR_0SOBNE, OSOBNA_IZDANA_U, BR_PUTOVNICE, PUTOVNICA_IZDANA_U, BR_VOZACKE,
                                   VOZACKA_IZDANA_U, TVRTKA_ZAPOSLENJA, ADRESA_TVRKE, TEL_FAX_MOB_TVRTKE,
                                   E_MAIL_TVRTKE, WEB, ZASTUPA_TVRTKU_DANE, BBrisanje, BIzlaz, BSnimi});

    // The first page is in front after building.
    PageControl1->setCurrentIndex(0);
}

// ------------------------------------------------------------------ columns and controls

const QStringList& TFKorisnikUnos::textColumns()
{
    // Every column shown in a line edit or memo. Each name must equal a control's object name: for
    // a name with no match, controlText returns an empty string and setControlText does nothing.
    static const QStringList columns = {
        QStringLiteral("ADRESA"),           QStringLiteral("ADRESA_PREBIVAL"),    QStringLiteral("TEL_FAX_MOB"),
        QStringLiteral("E_MAIL"),           QStringLiteral("NAZIV_KORISNIKA"),    QStringLiteral("TVRTKA_ZAPOSLENJA"),
        QStringLiteral("ADRESA_TVRKE"),     QStringLiteral("TEL_FAX_MOB_TVRTKE"), QStringLiteral("E_MAIL_TVRTKE"),
        QStringLiteral("WEB"),              QStringLiteral("MBR"),                QStringLiteral("BR_0SOBNE"),
        QStringLiteral("OSOBNA_IZDANA_U"),  QStringLiteral("BR_PUTOVNICE"),       QStringLiteral("PUTOVNICA_IZDANA_U"),
        QStringLiteral("BR_VOZACKE"),       QStringLiteral("VOZACKA_IZDANA_U")};
    return columns;
}

QWidget* TFKorisnikUnos::control(const QString& column) const
{
    // findChild searches recursively, so controls inside group boxes and rabatBox are found too.
    return findChild<QWidget*>(column);
}

// Only memo text is converted; line edits keep their text unchanged.
QString TFKorisnikUnos::toStoredLines(const QString& shown) { return fw::TDBMemo::toStored(shown); }

QString TFKorisnikUnos::fromStoredLines(const QString& stored) { return fw::TDBMemo::fromStored(stored); }

QString TFKorisnikUnos::controlText(const QString& column) const
{
    QWidget* w = control(column);
    // A line edit gives its text as is and a memo gives its lines in stored form; any other
    // control gives an empty string.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return toStoredLines(m->toPlainText());
    return QString();
}

void TFKorisnikUnos::setControlText(const QString& column, const QString& stored)
{
    QWidget* w = control(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(stored);
        // Puts the cursor at the start, so a long value is shown from its beginning.
        e->setCursorPosition(0);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(fromStoredLines(stored));
    }
}

// ------------------------------------------------------------------ the operations

void TFKorisnikUnos::FormShow()
{
    // "Korisnik" in front before the sequence too, so that the new-row focus lands on the
    // name and not on a control of a page left in front at the last showing.
    PageControl1->setCurrentIndex(0);
    fw::TFRepUnos::FormShow();
    PageControl1->setCurrentIndex(0);
}

void TFKorisnikUnos::clearControls()
{
    for (const QString& c : textColumns()) setControlText(c, QString());
    ZASTUPA_TVRTKU_DANE->setChecked(false);
    // A new customer starts with Croatian as the contract language.
    JEZIK_UGOVORA->setCurrentIndex(JEZIK_UGOVORA->findData(contracts::kCroatian));
}

void TFKorisnikUnos::PrepareNewRecord()
{
    // Focus moves off the controls first, which, per ValidateInput's note, completes a discount
    // still being typed before it is reset to 0.
    focusFirstControl();
    clearControls();
    RABAT->setValue(db::Decimal(0));
}

void TFKorisnikUnos::PuniFormu()
{
    // The two memos of each page get their stored lines converted back to shown form by
    // setControlText.
    for (const QString& c : textColumns()) setControlText(c, IBSQL1.field(c).toString());
    ZASTUPA_TVRTKU_DANE->setChecked(IBSQL1.field(QStringLiteral("ZASTUPA_TVRTKU_DANE")).toString() == kDa);
    RABAT->setValue(IBSQL1.field(QStringLiteral("RABAT")).toDecimal());
    // A result without JEZIK_UGOVORA gives an empty code. languageCode normalises the code before
    // the combo looks it up, and a code with no matching item makes findData return -1, leaving no
    // language selected.
    const int language = IBSQL1.columnIndex(QStringLiteral("JEZIK_UGOVORA"));
    const QString code = language < 0 ? QString() : IBSQL1.column(language).toString();
    JEZIK_UGOVORA->setCurrentIndex(JEZIK_UGOVORA->findData(contracts::languageCode(code)));
}

bool TFKorisnikUnos::ValidateInput()
{
    focusFirstControl();   // also completes a discount still being typed
    struct Check {
        QWidget* control;
        QString text;
        QString message;
    };
    // Checked in this order: name, address, JMBG. Only the first empty one is reported.
    const Check checks[] = {
        {NAZIV_KORISNIKA, NAZIV_KORISNIKA->text(), QStringLiteral("Polje \"Naziv korisnika\" ne smije biti prazno!")},
        {ADRESA, ADRESA->toPlainText(), QStringLiteral("Polje \"Adresa stanovanja\" ne smije biti prazno!")},
        {MBR, MBR->text(), QStringLiteral("Polje \"JMBG\" ne smije biti prazno!")},
    };
    for (const Check& c : checks) {
        // Trimming makes whitespace-only input count as empty, so a name of "  " is refused.
        if (!c.text.trimmed().isEmpty()) continue;
        fw::dialogs().warning(c.message, this);
        // All three required fields are on the first page, so that page is brought to the front
        // before focusing.
        PageControl1->setCurrentWidget(TabSheet1);
        c.control->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TFKorisnikUnos::PuniSlog()
{
    // For a new row (Tag -1), each call draws a fresh id from GEN_KORISNICI_ID; an existing row
    // keeps its first key value.
    const db::Value id = Tag == -1 ? db::Value(NextGeneratorValue(QStringLiteral("GEN_KORISNICI_ID"))) : KeyValue.at(0);
    IBSQL1.setParam(QStringLiteral("IDKORISNIKA"), id);
    for (const QString& c : textColumns()) IBSQL1.setParam(c, controlText(c));
    IBSQL1.setParam(QStringLiteral("ZASTUPA_TVRTKU_DANE"), ZASTUPA_TVRTKU_DANE->isChecked() ? kDa : kNe);
    IBSQL1.setParam(QStringLiteral("RABAT"), RABAT->value());
    // The language is written only when the statement has a JEZIK_UGOVORA parameter, so a
    // statement without that column still saves the other fields.
    if (IBSQL1.params().contains(QStringLiteral("JEZIK_UGOVORA")))
        IBSQL1.setParam(QStringLiteral("JEZIK_UGOVORA"), contracts::languageCode(JEZIK_UGOVORA->currentData().toString()));
    // All checks happen in ValidateInput; filling the parameters never refuses.
    return true;
}

} // namespace customers
