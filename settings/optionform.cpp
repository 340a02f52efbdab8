/*
 * A fixed-size settings dialog whose tabs edit company details, the contract printer, the database
 * connection and alert lead times, and host the TUvjetiNajma and TBackupPage pages. The
 * constructor builds and wires the widgets, puts in connection defaults, overlays the stored
 * values from machineStore(), lists the printers and selects the stored one. Each programmatic
 * show lists the printers again, reselects the stored one and clears the connection-change mark.
 * Every close, whichever button caused it, passes through done(), which writes the main settings
 * and the print setup and reports a refused store at most once. The connection fields can be tried
 * on a separate connection (Button2Click) or stored on their own (Button3Click).
 */
#include "settings/optionform.h"
#include "settings/backuppage.h"
#include "framework/guard.h"
#include "framework/dialogs.h"
#include "settings/settingsstore.h"
#include "settings/uvjetinajma.h"
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace settings {

// One source shared by every TOptionForm, built on first use; fillPrinters() calls it for the
// names put into the printer list.
static TOptionForm::PrinterSource& printerSource()
{
    static TOptionForm::PrinterSource source = [] { return QPrinterInfo::availablePrinterNames(); };
    return source;
}

void TOptionForm::setPrinterSource(PrinterSource source)
{
    // Passing an empty function puts back the system's printer names; a new source takes effect at
    // the next fillPrinters(), that is, at construction or the next show.
    printerSource() = source ? std::move(source) : PrinterSource([] { return QPrinterInfo::availablePrinterNames(); });
}

// Description and pattern alternate between the bars.
static const QString kDatabaseFilter = QStringLiteral("Interbase baza podataka|*.gdb|Firebird baza podataka|*.fdb");
static const QString kPictureFilter = QStringLiteral(
    "All (*.pcx;*.gif;*.ani;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
    "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");

// Gives a widget its object name and hands back the same pointer, so a widget is made and named in
// one expression.
template <class W>
static W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

static QLineEdit* flatEdit(const char* name)
{
    auto* e = named(new QLineEdit, name);
    return e;
}

// The number of characters the company number's edit takes when typed.
static constexpr int kMbrTyped = 13;

TOptionForm::TOptionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionForm"));
    setWindowTitle(QStringLiteral("Postavke sustava"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(241, 239, 226));
    setPalette(pal);
    setAutoFillBackground(true);
    // The dialog cannot be resized, so every page below has to fit 450 by 369.
    setFixedSize(450, 369);

    PageControl1 = named(new QTabWidget, "PageControl1");

    // --- Podaci o tvrtki
    auto* page1 = named(new QWidget, "TabSheet1");
    auto* g1 = new QGridLayout(page1);
    g1->setVerticalSpacing(5);
    int row = 0;
    // Adds a label and its buddy on the next row of page1's grid: with `extra` the widget takes
    // column 1 and extra column 2, otherwise the widget spans both. `row` is captured by
    // reference, so it counts across calls and StartCheck below lands under the last row.
    auto addRow = [&](const QString& label, QWidget* w, QWidget* extra = nullptr) {
        auto* l = new QLabel(label);
        l->setBuddy(w);
        g1->addWidget(l, row, 0);
        if (extra) {
            g1->addWidget(w, row, 1);
            g1->addWidget(extra, row, 2);
        } else {
            g1->addWidget(w, row, 1, 1, 2);
        }
        ++row;
    };
    TvNaziv = flatEdit("TvNaziv");
    TvAdresa = flatEdit("TvAdresa");
    Sjediste = flatEdit("Sjediste");
    TVKontakt = flatEdit("TVKontakt");
    TvZiro = flatEdit("TvZiro");
    TvMBR = flatEdit("TvMBR");
    // Typing stops at 13 characters; LoadSettings() raises the limit only while a longer stored
    // number is shown.
    TvMBR->setMaxLength(kMbrTyped);
    Logo = flatEdit("Logo");
    {
        QPalette p = Logo->palette();
        p.setColor(QPalette::Base, QColor(255, 251, 240));   // cream
        Logo->setPalette(p);
    }
    BitBtn1 = named(new QPushButton(QStringLiteral("...")), "BitBtn1");
    BitBtn1->setFixedWidth(28);
    MainNaslov = flatEdit("MainNaslov");
    {
        QPalette p = MainNaslov->palette();
        // Set apart from the other edits by the tooltip background colour.
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        MainNaslov->setPalette(p);
    }
    StartCheck = named(new QCheckBox(QStringLiteral("Provjera registracija, osiguranja i servisa prilikom pokretanja programa")), "StartCheck");
    addRow(QStringLiteral("Naziv tvrtke:"), TvNaziv);
    addRow(QStringLiteral("Adresa:"), TvAdresa);
    addRow(QStringLiteral("Sjedište:"), Sjediste);
    addRow(QStringLiteral("Kontakt:"), TVKontakt);
    addRow(QStringLiteral("Žiro-račun:"), TvZiro);
    addRow(QStringLiteral("MBR:"), TvMBR);
    addRow(QStringLiteral("Logotip:"), Logo, BitBtn1);
    addRow(QStringLiteral("Naslov glavnog prozora:"), MainNaslov);
    g1->addWidget(StartCheck, row++, 0, 1, 3);
    // The row after the last one takes all spare height, which keeps the fields at the top of the
    // page.
    g1->setRowStretch(row, 1);
    g1->setColumnStretch(1, 1);

    // --- Ispis na pisač
    auto* page2 = named(new QWidget, "TabSheet2");
    auto* v2 = new QVBoxLayout(page2);
    auto* grpUgovori = named(new QGroupBox(QStringLiteral("Ugovori:")), "GroupBox2");
    auto* g2 = new QGridLayout(grpUgovori);
    EVPrinter = named(new QComboBox, "EVPrinter");
    EVPrinter->setEditable(false);
    auto* lPisac = new QLabel(QStringLiteral("Ispisuj na:"));
    lPisac->setBuddy(EVPrinter);
    ShowBeforeEvIspis = named(new QCheckBox(QStringLiteral("Prikaži prije ispisa")), "ShowBeforeEvIspis");
    g2->addWidget(lPisac, 0, 0);
    g2->addWidget(EVPrinter, 0, 1);
    g2->addWidget(ShowBeforeEvIspis, 1, 1);
    g2->setColumnStretch(1, 1);
    v2->addWidget(grpUgovori);
    v2->addStretch(1);

    // --- Pristup bazi
    auto* page3 = named(new QWidget, "TabSheet3");
    auto* v3 = new QVBoxLayout(page3);
    auto* grpBaza = named(new QGroupBox(QStringLiteral("Pristup bazi: ")), "GroupBox1");
    auto* g3 = new QGridLayout(grpBaza);
    g3->setVerticalSpacing(6);
    Server = flatEdit("Server");
    Lokal = named(new QCheckBox(QStringLiteral("Lokalno")), "Lokal");
    Edit1 = flatEdit("Edit1");
    Button27 = named(new QPushButton(QStringLiteral("...")), "Button27");
    Button27->setFixedWidth(28);
    Edit2 = flatEdit("Edit2");
    CheckBox1 = named(new QCheckBox(QStringLiteral("Upit prilikom spajanja")), "CheckBox1");
    MaskEdit1 = flatEdit("MaskEdit1");
    MaskEdit1->setEchoMode(QLineEdit::Password);
    DBPromjenaStatus = named(new QLabel, "DBPromjenaStatus");
    ListBox1 = named(new QListWidget, "ListBox1");
    // Stays hidden until a successful test (Button2Click) fills it; Button3Click hides it again.
    ListBox1->setVisible(false);
    Button2 = named(new QPushButton(QStringLiteral("Provjeri")), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("Zapamti")), "Button3");
    auto* lServer = new QLabel(QStringLiteral("Poslužitelj:"));
    lServer->setBuddy(Server);
    auto* lBaza = new QLabel(QStringLiteral("Baza:"));
    lBaza->setBuddy(Edit1);
    LKorisnik = named(new QLabel(QStringLiteral("Korisnik:")), "LKorisnik");
    LKorisnik->setBuddy(Edit2);
    LLozinka = named(new QLabel(QStringLiteral("Lozinka:")), "LLozinka");
    LLozinka->setBuddy(MaskEdit1);
    auto* baza = new QHBoxLayout;
    baza->setSpacing(2);
    baza->addWidget(Edit1, 1);
    baza->addWidget(Button27);
    g3->addWidget(lServer, 0, 0);
    g3->addWidget(Server, 0, 1);
    g3->addWidget(Lokal, 0, 2);
    g3->addWidget(lBaza, 1, 0);
    g3->addLayout(baza, 1, 1, 1, 2);
    g3->addWidget(LKorisnik, 2, 0);
    g3->addWidget(Edit2, 2, 1);
    g3->addWidget(CheckBox1, 2, 2);
    g3->addWidget(LLozinka, 3, 0);
    g3->addWidget(MaskEdit1, 3, 1);
    g3->addWidget(DBPromjenaStatus, 3, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ListBox1, 1);
    auto* testButtons = new QVBoxLayout;
    testButtons->addStretch(1);
    testButtons->addWidget(Button2);
    testButtons->addWidget(Button3);
    bottom->addStretch(0);   // takes the room while the list is hidden
    bottom->addLayout(testButtons);
    g3->addLayout(bottom, 4, 0, 1, 3);
    g3->setRowStretch(4, 1);
    g3->setColumnStretch(1, 1);
    v3->addWidget(grpBaza, 1);

    // --- Upozorenja: how far ahead the fleet's alerts look
    auto* page6 = named(new QWidget, "TabSheet6");
    auto* v6 = new QVBoxLayout(page6);
    auto* grpRokovi = named(new QGroupBox(QStringLiteral("Upozoriti unaprijed:")), "GroupBox3");
    auto* g6 = new QGridLayout(grpRokovi);
    auto spin = [](const char* name, int max, const QString& unit) {
        auto* b = named(new QSpinBox, name);
        b->setRange(0, max);
        b->setSuffix(unit);
        b->setAlignment(Qt::AlignRight);
        b->setMinimumWidth(90);
        return b;
    };
    const QString dana = QStringLiteral(" dana"), km = QStringLiteral(" km");
    // Every lead time may be 0; days go up to 365 (30 for returns), kilometres up to 100000 in
    // steps of 100.
    RokRegistracije = spin("RokRegistracije", 365, dana);
    RokOsiguranja = spin("RokOsiguranja", 365, dana);
    RokServisa = spin("RokServisa", 365, dana);
    RokServisaKm = spin("RokServisaKm", 100000, km);
    RokServisaKm->setSingleStep(100);
    RokPovrata = spin("RokPovrata", 30, dana);
    int r6 = 0;
    // Each pair becomes one grid row of label and spin box, and the label is the box's buddy.
    for (auto [text, box] : {std::pair{QStringLiteral("Istek registracije:"), RokRegistracije},
                             std::pair{QStringLiteral("Istek osiguranja:"), RokOsiguranja},
                             std::pair{QStringLiteral("Servis po datumu:"), RokServisa},
                             std::pair{QStringLiteral("Servis po kilometraži:"), RokServisaKm},
                             std::pair{QStringLiteral("Povrat vozila (0 = samo danas):"), RokPovrata}}) {
        auto* l = new QLabel(text);
        l->setBuddy(box);
        g6->addWidget(l, r6, 0);
        g6->addWidget(box, r6++, 1);
    }
    g6->setColumnStretch(2, 1);
    v6->addWidget(grpRokovi);
    v6->addStretch(1);

    // Two further pages that nobody shows or reads.
    auto* page4 = named(new QWidget, "TabSheet4");
    auto* page5 = named(new QWidget, "TabSheet5");

    PageControl1->addTab(page1, QStringLiteral("Podaci o tvrtki"));
    PageControl1->addTab(page2, QStringLiteral("Ispis na pisač"));
    PageControl1->addTab(page3, QStringLiteral("Pristup bazi"));
    PageControl1->addTab(page4, QStringLiteral("Ispis izvještaja"));
    PageControl1->addTab(page5, QStringLiteral("Naljepnice"));
    PageControl1->addTab(page6, QStringLiteral("Upozorenja"));
    // Indices 3 and 4 are page4 and page5 in the order they were added; reordering the addTab
    // calls needs these indices changed with them.
    PageControl1->setTabVisible(3, false);
    PageControl1->setTabVisible(4, false);
    // These two pages are filled by LoadSettings() and written by SaveSettings() through their own
    // load() and save().
    UvjetiNajmaPage = new TUvjetiNajma;
    PageControl1->addTab(UvjetiNajmaPage, QStringLiteral("Uvjeti najma"));
    KopijePage = new TBackupPage;
    PageControl1->addTab(KopijePage, QStringLiteral("Sigurnosne kopije"));
    PageControl1->setCurrentIndex(0);

    // --- bottom strip
    auto* strip = named(new QFrame, "Panel1");
    strip->setAutoFillBackground(true);
    {
        QPalette p = strip->palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        strip->setPalette(p);
    }
    strip->setFixedHeight(40);
    auto* hs = new QHBoxLayout(strip);
    hs->setContentsMargins(8, 6, 8, 6);
    Button7 = named(new QPushButton(QStringLiteral("Otkaži")), "Button7");
    Button1 = named(new QPushButton(QStringLiteral("Snimi promjene")), "Button1");
    QFont bold = font();
    bold.setBold(true);
    Button7->setFont(bold);
    Button1->setFont(bold);
    // Neither button becomes the default button when it gets focus.
    Button7->setAutoDefault(false);
    Button1->setAutoDefault(false);
    Button7->setMinimumWidth(100);
    Button1->setMinimumWidth(110);
    hs->addWidget(Button7);
    hs->addStretch(1);
    hs->addWidget(Button1);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 4, 0, 0);
    main->setSpacing(4);
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(4, 0, 4, 0);
    pages->addWidget(PageControl1);
    main->addLayout(pages, 1);
    main->addWidget(strip);

    // tab orders
    setTabOrder(TvNaziv, TvAdresa);
    setTabOrder(TvAdresa, Sjediste);
    setTabOrder(Sjediste, TVKontakt);
    setTabOrder(TVKontakt, TvZiro);
    setTabOrder(TvZiro, TvMBR);
    setTabOrder(TvMBR, Logo);
    setTabOrder(Logo, BitBtn1);
    setTabOrder(BitBtn1, MainNaslov);
    setTabOrder(MainNaslov, StartCheck);
    setTabOrder(EVPrinter, ShowBeforeEvIspis);
    setTabOrder(Server, Lokal);
    setTabOrder(Lokal, Edit1);
    setTabOrder(Edit1, Button27);
    setTabOrder(Button27, Edit2);
    setTabOrder(Edit2, CheckBox1);
    setTabOrder(CheckBox1, MaskEdit1);
    setTabOrder(MaskEdit1, ListBox1);
    setTabOrder(ListBox1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(RokRegistracije, RokOsiguranja);
    setTabOrder(RokOsiguranja, RokServisa);
    setTabOrder(RokServisa, RokServisaKm);
    setTabOrder(RokServisaKm, RokPovrata);

    // events
    for (QLineEdit* e : {Server, Edit1, Edit2, MaskEdit1}) {
        fw::connectGuarded(e, &QLineEdit::textChanged, this, &TOptionForm::ConnectionFieldChange);
        e->installEventFilter(this);
    }
    // Back to the typing limit once a longer stored company number is gone (or shortened to it).
    fw::connectGuarded(TvMBR, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The limit is set back only when it differs, so typing within 13 characters never touches
        // it.
        if (text.size() <= kMbrTyped && TvMBR->maxLength() != kMbrTyped) TvMBR->setMaxLength(kMbrTyped);
    });
    fw::connectGuarded(Lokal, &QCheckBox::clicked, this, &TOptionForm::LokalClick);
    fw::connectGuarded(CheckBox1, &QCheckBox::clicked, this, &TOptionForm::CheckBox1Click);
    fw::connectGuarded(Button27, &QPushButton::clicked, this, &TOptionForm::Button27Click);
    fw::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TOptionForm::BitBtn1Click);
    fw::connectGuarded(Button2, &QPushButton::clicked, this, &TOptionForm::Button2Click);
    fw::connectGuarded(Button3, &QPushButton::clicked, this, &TOptionForm::Button3Click);
    fw::connectGuarded(Button1, &QPushButton::clicked, this, &TOptionForm::Button1Click);
    // reject() ends in done(), so Cancel stores the settings just as Save does.
    fw::connectGuarded(Button7, &QPushButton::clicked, this, &QDialog::reject);

    // creation: built-in connection defaults, the stored settings, the printers, the print setup
    Edit1->setText(defaultDatabasePath());
    // These signals are already connected, so setting the defaults here and the stored values in
    // LoadSettings() sets the change mark; showEvent() clears it before the user sees the dialog.
    Edit2->setText(kDefaultUser);
    MaskEdit1->setText(kDefaultPassword);
    Lokal->setChecked(true);
    Server->clear();
    CheckBox1->setChecked(false);
    LoadSettings();
    // The printers are listed first, because LoadPrintSetup() selects among them.
    fillPrinters();
    LoadPrintSetup();
}

TOptionForm::~TOptionForm() = default;

// A value the store returns as a string list is joined back with comma and space, so {"a", "b"}
// shows as "a, b".
static QString textValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void TOptionForm::LoadSettings()
{
    // Each load opens the machine store afresh and reads the connection and company values from
    // its main key.
    auto s = machineStore();
    s->beginGroup(kMainKey);
    // A missing key gives `def`; a key that is present but empty gives the empty text.
    auto text = [&](const QString& key, QLineEdit* e, const QString& def) {
        e->setText(s->contains(key) ? textValue(s->value(key)) : def);
    };
    text(QStringLiteral("DB"), Edit1, defaultDatabasePath());
    text(QStringLiteral("USER"), Edit2, kDefaultUser);
    // The stored password goes through decodeStoredPassword and then ScramblePassword, the reverse
    // of the order SaveSettings() uses.
    if (s->contains(QStringLiteral("USER2")))
        MaskEdit1->setText(ScramblePassword(decodeStoredPassword(textValue(s->value(QStringLiteral("USER2"))))));
    else
        MaskEdit1->setText(kDefaultPassword);
    text(QStringLiteral("Tvrtka"), TvNaziv, kDefaultCompany);
    text(QStringLiteral("TAdresa"), TvAdresa, kDefaultAddress);
    text(QStringLiteral("TSjediste"), Sjediste, kDefaultTown);
    text(QStringLiteral("TKontakt"), TVKontakt, kDefaultContact);
    text(QStringLiteral("TZiro"), TvZiro, QString());
    // A stored value longer than the edit takes when typed is shown and written back whole:
    // the limit grows to it for as long as the value is there.
    TvMBR->setMaxLength(kMbrTyped);
    {
        // A missing key leaves the number empty, with no default.
        const QString mbr = s->contains(QStringLiteral("TMBR")) ? textValue(s->value(QStringLiteral("TMBR"))) : QString();
        // The limit is raised before setText(), because a QLineEdit cuts text longer than its
        // limit: 15 stored characters set the limit to 15, and all 15 are then shown.
        if (mbr.size() > kMbrTyped) TvMBR->setMaxLength(int(mbr.size()));
        TvMBR->setText(mbr);
    }
    text(QStringLiteral("LogoPrint"), Logo, defaultLogoPath());
    // setChecked() does not emit clicked, so each handler is called by hand to enable or disable
    // its dependent fields; the prompt is off unless stored as 1, local is on unless stored
    // otherwise.
    CheckBox1->setChecked(s->contains(QStringLiteral("Prompt")) && s->value(QStringLiteral("Prompt")).toInt() == 1);
    CheckBox1Click();
    Lokal->setChecked(!s->contains(QStringLiteral("Local")) || s->value(QStringLiteral("Local")).toInt() == 1);
    LokalClick();
    text(QStringLiteral("Server"), Server, QString());
    text(QStringLiteral("MainNaslov"), MainNaslov, kDefaultCompany);
    StartCheck->setChecked(s->contains(QStringLiteral("StartCheck")) && s->value(QStringLiteral("StartCheck")).toInt() != 0);
    // The backup page reads its two values inside the main key.
    KopijePage->load(*s);
    s->endGroup();
    // The lead times come from storedAlertLeadTimes() and not from this group.
    const AlertLeadTimes leads = storedAlertLeadTimes();
    RokRegistracije->setValue(leads.registrationDays);
    RokOsiguranja->setValue(leads.insuranceDays);
    RokServisa->setValue(leads.serviceDays);
    RokServisaKm->setValue(leads.serviceKm);
    RokPovrata->setValue(leads.returnDays);
    // Called after endGroup(), so the TUvjetiNajma page gets the store at its top level.
    UvjetiNajmaPage->load(*s);
}

void TOptionForm::SaveSettings()
{
    auto s = machineStore();
    s->beginGroup(kMainKey);
    // Every field is written, whether or not it changed.
    s->setValue(QStringLiteral("DB"), Edit1->text());
    s->setValue(QStringLiteral("USER"), Edit2->text());
    s->setValue(QStringLiteral("Server"), Server->text());
    s->setValue(QStringLiteral("USER2"), encodeStoredPassword(ScramblePassword(MaskEdit1->text())));
    s->setValue(QStringLiteral("Tvrtka"), TvNaziv->text());
    s->setValue(QStringLiteral("TAdresa"), TvAdresa->text());
    s->setValue(QStringLiteral("TSjediste"), Sjediste->text());
    s->setValue(QStringLiteral("TKontakt"), TVKontakt->text());
    s->setValue(QStringLiteral("TZiro"), TvZiro->text());
    s->setValue(QStringLiteral("TMBR"), TvMBR->text());
    s->setValue(QStringLiteral("LogoPrint"), Logo->text());
    s->setValue(QStringLiteral("MainNaslov"), MainNaslov->text());
    s->setValue(QStringLiteral("StartCheck"), StartCheck->isChecked() ? 1 : 0);
    s->setValue(QStringLiteral("Prompt"), CheckBox1->isChecked() ? 1 : 0);
    s->setValue(QStringLiteral("Local"), Lokal->isChecked() ? 1 : 0);
    // The lead times are written into the main key under the Upozorenje names.
    s->setValue(QStringLiteral("UpozorenjeRegistracija"), RokRegistracije->value());
    s->setValue(QStringLiteral("UpozorenjeOsiguranje"), RokOsiguranja->value());
    s->setValue(QStringLiteral("UpozorenjeServis"), RokServisa->value());
    s->setValue(QStringLiteral("UpozorenjeServisKm"), RokServisaKm->value());
    s->setValue(QStringLiteral("UpozorenjePovrat"), RokPovrata->value());
    KopijePage->save(*s);
    s->endGroup();
    // After endGroup(), matching the level its load() was given.
    UvjetiNajmaPage->save(*s);
    // When called from done(), storeFailed() only records the failure.
    if (!flush(*s)) storeFailed();
}

void TOptionForm::LoadPrintSetup()
{
    auto s = machineStore();
    s->beginGroup(kPrintSetupKey);
    const QStringList keys = s->childKeys();
    // The group is left unread, so the list keeps the empty selection fillPrinters() gave it.
    if (keys.isEmpty()) return;   // no print setup stored: nothing selected
    // An exact, case-sensitive match is needed; a stored printer that is no longer listed gives
    // index -1 and leaves nothing selected. With no stored printer but other print keys present,
    // the first printer is chosen.
    if (s->contains(QStringLiteral("EVPisac")))
        EVPrinter->setCurrentIndex(EVPrinter->findText(textValue(s->value(QStringLiteral("EVPisac"))), Qt::MatchExactly | Qt::MatchCaseSensitive));
    else if (EVPrinter->count() > 0)
        EVPrinter->setCurrentIndex(0);
    ShowBeforeEvIspis->setChecked(s->contains(QStringLiteral("EVShowBefore")) && s->value(QStringLiteral("EVShowBefore")).toInt() != 0);
}

void TOptionForm::SavePrintSetup()
{
    auto s = machineStore();
    s->beginGroup(kPrintSetupKey);
    // With nothing selected an empty name is stored, which LoadPrintSetup() then finds in no
    // printer list.
    s->setValue(QStringLiteral("EVPisac"), EVPrinter->currentIndex() >= 0 ? EVPrinter->currentText() : QString());
    s->setValue(QStringLiteral("EVShowBefore"), ShowBeforeEvIspis->isChecked() ? 1 : 0);
    s->endGroup();
    if (!flush(*s)) storeFailed();
}

void TOptionForm::storeFailed()
{
    // Inside done() only a flag is set, so failures of both SaveSettings() and SavePrintSetup()
    // end in a single warning.
    if (savePending_) {
        storeFailed_ = true;
        return;
    }
    // The warning names the store's file.
    fw::dialogs().warning(QStringLiteral("Postavke nisu spremljene: nema prava pisanja u postavke sustava (%1).\n"
                                         "Upisane postavke vrijede do izlaska iz programa.")
                              .arg(machineStore()->fileName()),
                          this);
}

void TOptionForm::fillPrinters()
{
    EVPrinter->clear();
    EVPrinter->addItems(printerSource()());
    // Nothing is selected until LoadPrintSetup() picks the stored printer.
    EVPrinter->setCurrentIndex(-1);
}

// Reads the connection tab as it stands, saved or not; Button2Click tests exactly these values.
db::ConnectionFields TOptionForm::connectionFields() const
{
    db::ConnectionFields f;
    f.server = Server->text();
    f.path = Edit1->text();
    f.local = Lokal->isChecked();
    f.loginPrompt = CheckBox1->isChecked();
    f.user = Edit2->text();
    f.password = MaskEdit1->text();
    return f;
}

AlertLeadTimes TOptionForm::alertLeadTimes() const
{
    return {RokRegistracije->value(), RokOsiguranja->value(), RokServisa->value(), RokServisaKm->value(),
            RokPovrata->value()};
}

// True once a connection field has been edited since the last programmatic show.
bool TOptionForm::changed() const { return DBPromjenaStatus->text() == QLatin1String("*"); }

void TOptionForm::ConnectionFieldChange() { DBPromjenaStatus->setText(QStringLiteral("*")); }

// The server can be typed only for a connection that is not local.
void TOptionForm::LokalClick() { Server->setEnabled(!Lokal->isChecked()); }

void TOptionForm::CheckBox1Click()
{
    // With the login prompt on, user and password are disabled.
    const bool on = !CheckBox1->isChecked();
    Edit2->setEnabled(on);
    MaskEdit1->setEnabled(on);
    LKorisnik->setEnabled(on);
    LLozinka->setEnabled(on);
}

void TOptionForm::Button27Click()
{
    // The browser starts from the current path; a cancelled choice returns empty and leaves the
    // field as it was.
    const QString path = fw::dialogs().openFileAt(QStringLiteral("Odredite bazu"), kDatabaseFilter, 1, Edit1->text(), this);
    if (!path.isEmpty()) Edit1->setText(QFileInfo(path).absoluteFilePath());
}

void TOptionForm::BitBtn1Click()
{
    const QString path = fw::dialogs().openPicture(QStringLiteral("Odaberite logotip"), kPictureFilter, Logo->text(), this);
    if (!path.isEmpty()) Logo->setText(QFileInfo(path).absoluteFilePath());
}

void TOptionForm::Button2Click()
{
    // The test runs on a connection of its own; the shared one is never touched.
    db::Connection test;
    // Any exception from setting the target, opening or listing the tables lands in the single
    // error message below.
    try {
        db::applyTarget(test, db::connectionTarget(connectionFields()));
        // A login the connection asks for is shown over this dialog, and its answer is handed back
        // to the connection.
        test.setLoginHandler([this](const QString& name, QString& user, QString& password) {
            return fw::dialogs().login(name, user, password, this);
        });
        test.open();
        QStringList tables = test.tableNames();
        // Names are trimmed and sorted before they are listed.
        for (QString& t : tables) t = t.trimmed();
        tables.sort();
        ListBox1->clear();
        ListBox1->addItems(tables);
        ListBox1->setVisible(true);
        fw::dialogs().information(QStringLiteral("Postavke su u redu - spajanje je uspjelo!"), this);
        test.close();
    } catch (...) {
        fw::dialogs().message(QStringLiteral("Pogreška prilikom spajanja na poslužitelj i bazu podataka!"), fw::MessageKind::Error, this);
        // Errors from closing are swallowed, so the message above is the only report.
        try { test.close(); } catch (...) {}
    }
}

void TOptionForm::Button3Click()
{
    // Writes only the connection keys; company details, printer and lead times wait for done().
    auto s = machineStore();
    s->beginGroup(kMainKey);
    s->setValue(QStringLiteral("DB"), Edit1->text());
    s->setValue(QStringLiteral("USER"), Edit2->text());
    s->setValue(QStringLiteral("USER2"), encodeStoredPassword(ScramblePassword(MaskEdit1->text())));
    s->setValue(QStringLiteral("Prompt"), CheckBox1->isChecked() ? 1 : 0);
    s->setValue(QStringLiteral("Local"), Lokal->isChecked() ? 1 : 0);
    s->setValue(QStringLiteral("Server"), Server->text());
    s->endGroup();
    const bool ok = flush(*s);
    // The list is hidden whether or not the flush succeeded; a failure is warned about afterwards.
    ListBox1->setVisible(false);
    if (!ok) storeFailed();
}

void TOptionForm::Button1Click()
{
    // Stores and closes with "OK"; the close itself writes the settings (see done()).
    accept();
}

void TOptionForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show the window system causes on its own, such as a restore, changes nothing here.
    if (e->spontaneous()) return;
    // A programmatic show lists the printers again, clears the change mark and reselects the
    // stored printer, in that order.
    fillPrinters();
    DBPromjenaStatus->clear();
    LoadPrintSetup();
}

bool TOptionForm::eventFilter(QObject* watched, QEvent* e)
{
    // Only the four connection edits have this filter installed.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            QPalette p = edit->palette();
            // Focus in takes the dialog's Midlight; focus out goes back to the application's Base
            // colour, not the edit's earlier one.
            p.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? palette().color(QPalette::Midlight)
                                                                     : QApplication::palette().color(QPalette::Base));
            edit->setPalette(p);
        }
    }
    // The event is passed on and never consumed, so the edits still get their focus handling.
    return QDialog::eventFilter(watched, e);
}

void TOptionForm::done(int result)
{
    // Every close stores, whatever closed the dialog; one warning when the store refuses.
    savePending_ = true;
    // Cleared first, so a failure from an earlier close cannot bring about a warning now.
    storeFailed_ = false;
    SaveSettings();
    SavePrintSetup();
    savePending_ = false;
    // Any failure recorded during the two writes is reported here, once, before the dialog closes.
    if (storeFailed_) {
        storeFailed_ = false;
        storeFailed();
    }
    QDialog::done(result);
}

} // namespace settings
