#include "contracts/ugovoripregled.h"
#include "contracts/ugovorigrafikon.h"
#include "contracts/pickers.h"
#include "db/datamodule.h"
#include "db/schema.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include "framework/repunos.h"
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace contracts {

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");

// Resumes a dataset's display updates when it goes out of scope.
struct ControlsDisabled {
    db::Dataset& ds;
    explicit ControlsDisabled(db::Dataset& d) : ds(d) { ds.disableControls(); }
    ~ControlsDisabled() { ds.enableControls(); }
};

// The totals, in the order of the sums statement.
const char* const kTotals[] = {"SVEUKUPNO",    "KASNJENJE",   "OSTECENJA_IZNOS", "REZERVACIJA_IZNOS", "PRANJE_IZNOS",
                               "GORIVO_IZNOS", "DOSTAVA_IZNOS", "NAJAM_IZNOS",   "UKUPNO_CDW",        "OSTALE_USLUGE"};

// The filter's parameters, read by both statements.
const QString kFrom = QStringLiteral("datum_od");
const QString kTo = QStringLiteral("datum_do");
const QString kVehicle = QStringLiteral("idvozila");
const QString kCustomer = QStringLiteral("idkorisnika");

// The vehicle and the customer conditions, as each statement is written (either choice or
// none) and as it is asked when one is chosen. "or :x <=0", which lets one statement serve
// every choice, also keeps the engine off the vehicle's and the customer's indexes: a year of
// contracts was read by date for one vehicle's few dozen.
struct ChoiceCondition {
    QString any, one;
};
const ChoiceCondition kVehicleCondition{QStringLiteral("(ugovori.idvozila=:idvozila or :idvozila <=0)"),
                                        QStringLiteral("(ugovori.idvozila=:idvozila)")};
const ChoiceCondition kCustomerCondition{QStringLiteral("(ugovori.idkorisnika=:idkorisnika or :idkorisnika <=0)"),
                                         QStringLiteral("(ugovori.idkorisnika=:idkorisnika)")};

// The statement's text with each condition in the form its choice needs; the rest (a sort
// chosen in the grid) stays as it is.
void askForChoices(db::Dataset& d, bool vehicle, bool customer)
{
    QString text = d.text();
    const QString before = text;
    for (const auto& [c, chosen] : {std::pair{&kVehicleCondition, vehicle}, std::pair{&kCustomerCondition, customer}})
        text.replace(chosen ? c->any : c->one, chosen ? c->one : c->any);
    if (text != before) d.setSql(text);
}

} // namespace

// ------------------------------------------------------------------ statements

// Each contract of the period once, also one whose vehicle had no registration valid on the
// contract date (its plate is then empty): the list holds exactly what the totals count.
// Of several registrations valid on the date the one that runs longest gives the plate.
QStringList TFUgovoriPregled::listSql()
{
    QStringList sql = {QStringLiteral("select"),
            QStringLiteral("korisnici.naziv_korisnika,")};
    // without a valid plate the text starts with the make, not with the plate's blanks
    QStringList plate = db::contractPlateSql();
    plate.first().prepend(QStringLiteral("coalesce("));
    plate.last().append(QStringLiteral(" || CAST('  ' as char(1)), '')"));
    return sql << plate << QStringList{
            QStringLiteral("  || vozila.marka || CAST('  ' as char(1)) || vozila.tip as vozilo,"),
            QStringLiteral("ugovori.*"),
            QStringLiteral("from ugovori"),
            QStringLiteral("join vozila on vozila.idvozila=ugovori.idvozila"),
            QStringLiteral("join korisnici on korisnici.idkorisnika=ugovori.idkorisnika"),
            QStringLiteral("where ugovori.datum_ugovora between :datum_od and :datum_do"),
            QStringLiteral("  and ") + kVehicleCondition.any,
            QStringLiteral("  and ") + kCustomerCondition.any,
            // contracts of one day in the order they were written, the same at every reading
            QStringLiteral("order by ugovori.datum_ugovora, ugovori.idugovora")};
}

// An empty service amount counts as 0 in the sum of the services, as it does in each
// service's own total.
QStringList TFUgovoriPregled::sumSql()
{
    return {QStringLiteral("select"),
            QStringLiteral("sum(ugovori.sveukupno) as sveukupno,"),
            QStringLiteral("sum(ugovori.kasnjenje) as kasnjenje,"),
            QStringLiteral("sum(ugovori.ostecenja_iznos) as ostecenja_iznos,"),
            QStringLiteral("sum(ugovori.rezervacija_iznos) as rezervacija_iznos,"),
            QStringLiteral("sum(ugovori.pranje_iznos) as pranje_iznos,"),
            QStringLiteral("sum(ugovori.gorivo_iznos) as gorivo_iznos,"),
            QStringLiteral("sum(ugovori.dostava_iznos) as dostava_iznos,"),
            QStringLiteral("sum(ugovori.najam_iznos) as najam_iznos,"),
            QStringLiteral("sum(ugovori.ukupno_cdw) as ukupno_cdw,"),
            QStringLiteral("sum(coalesce(ugovori.kasnjenje, 0)"),
            QStringLiteral(" + coalesce(ugovori.ostecenja_iznos, 0)"),
            QStringLiteral(" + coalesce(ugovori.rezervacija_iznos, 0)"),
            QStringLiteral(" + coalesce(ugovori.pranje_iznos, 0)"),
            QStringLiteral(" + coalesce(ugovori.gorivo_iznos, 0)"),
            QStringLiteral(" + coalesce(ugovori.dostava_iznos, 0)) as ostale_usluge"),
            QString(),
            QStringLiteral("from ugovori"),
            QStringLiteral("where ugovori.datum_ugovora between :datum_od and :datum_do"),
            QStringLiteral("  and ") + kVehicleCondition.any,
            QStringLiteral("  and ") + kCustomerCondition.any};
}

// ------------------------------------------------------------------ creation

TFUgovoriPregled::TFUgovoriPregled(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FUgovoriPregled"));
    setWindowTitle(QStringLiteral("Ugovori"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(892, 550);
    defineLists();

    auto* outer = fw::columnLayout(this);
    buildFilterStrip();
    buildList();
    outer->addWidget(PanelTop);
    outer->addWidget(TFrGridUgovor, 1);
    outer->addWidget(buildBottomStrip());

    // FormCreate
    const QDate today = QDate::currentDate();
    DATUM_OD->setValue(today);
    DATUM_DO->setValue(today);

    fw::connectGuarded(DATUM_OD, &QAbstractSpinBox::editingFinished, this, &TFUgovoriPregled::DATUM_ODExit);
    fw::connectGuarded(DATUM_DO, &QAbstractSpinBox::editingFinished, this, &TFUgovoriPregled::DATUM_DOExit);
    fw::connectGuarded(FrVozila, &TTFrVozila::changed, this, &TFUgovoriPregled::FrVozilaIBQuerypomIDVOZILAChange);
    fw::connectGuarded(FrKorisnici1, &TTFrKorisnici::changed, this,
                       &TFUgovoriPregled::TTFrKorisnici1IBQuerypomIDKORISNIKAChange);
    fw::connectGuarded(TFrGridUgovor->Grid, &fw::TThemeDBGrid::DblClick, this, &TFUgovoriPregled::TFrGrid1GridDblClick);
    fw::connectGuarded(Unosnovogugovora1, &QAction::triggered, this, &TFUgovoriPregled::Unosnovogugovora1Click);
    fw::connectGuarded(BIspis, &QPushButton::clicked, this, &TFUgovoriPregled::BIspisClick);
    fw::connectGuarded(BGrafikon, &QPushButton::clicked, this, &TFUgovoriPregled::BGrafikonClick);
    fw::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFUgovoriPregled::BitBtn1Click);
}

TFUgovoriPregled::~TFUgovoriPregled()
{
    // hiding the window on its way out moves the focus out of a date box or a drop-down;
    // nothing of this window may answer then
    for (QObject* sender : std::initializer_list<QObject*>{DATUM_OD, DATUM_DO, FrVozila, FrKorisnici1})
        sender->disconnect(this);
    IBQuery1.close();
    IBQuerySum.close();
}

void TFUgovoriPregled::defineLists()
{
    if (db::TDataModule1* dm = db::DataModule1()) {
        IBQuery1.setTransaction(&dm->Read);
        IBQuerySum.setTransaction(&dm->Read);
    }
    IBQuery1.setObjectName(QStringLiteral("IBQuery1"));
    IBQuery1.sql() = listSql();
    IBQuery1.afterOpen = [this](db::Dataset&) { IBQuery1AfterOpen(); };
    IBQuerySum.setObjectName(QStringLiteral("IBQuerySum"));
    IBQuerySum.sql() = sumSql();
    for (const char* f : kTotals) IBQuerySum.define(QLatin1String(f)).setDisplayFormat(kMoney);
}

void TFUgovoriPregled::buildFilterStrip()
{
    PanelTop = new QFrame(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    DATUM_OD = new fw::TDatePicker(PanelTop);
    DATUM_OD->setObjectName(QStringLiteral("DATUM_OD"));
    DATUM_DO = new fw::TDatePicker(PanelTop);
    DATUM_DO->setObjectName(QStringLiteral("DATUM_DO"));
    // the period always has both ends
    const int dateWidth = DATUM_OD->fontMetrics().horizontalAdvance(QLocale().toString(QDate(2024, 12, 31), QLocale::ShortFormat)) + 44;
    for (fw::TDatePicker* d : {DATUM_OD, DATUM_DO}) {
        d->setEmptyAllowed(false);
        d->setFixedWidth(dateWidth);
    }
    QLabel* datum = fw::label(QStringLiteral("Datum:"), PanelTop, QStringLiteral("Label1"));
    datum->setBuddy(DATUM_OD);
    FrVozila = new TTFrVozila(PanelTop);
    FrVozila->setObjectName(QStringLiteral("FrVozila"));
    FrKorisnici1 = new TTFrKorisnici(PanelTop);
    FrKorisnici1->setObjectName(QStringLiteral("FrKorisnici1"));
    row->addWidget(datum);
    row->addWidget(DATUM_OD);
    row->addWidget(fw::label(QStringLiteral("   -  "), PanelTop, QStringLiteral("Label2")));
    row->addWidget(DATUM_DO);
    row->addSpacing(6);
    row->addWidget(FrVozila);
    row->addWidget(FrKorisnici1);
    row->addStretch(1);
}

void TFUgovoriPregled::buildList()
{
    TFrGridUgovor = new fw::TFrGrid(this);
    TFrGridUgovor->setObjectName(QStringLiteral("TFrGridUgovor"));
    TFrGridUgovor->setDataSet(&IBQuery1);
    TFrGridUgovor->setColumns({{QStringLiteral("IDUGOVORA"), QStringLiteral("##"), 46, {}, Qt::AlignHCenter},
                               {QStringLiteral("BROJ_UGOVORA"), QStringLiteral("Broj"), 68},
                               {QStringLiteral("DATUM_UGOVORA"), QStringLiteral("Datum")},
                               {QStringLiteral("NAZIV_KORISNIKA"), QStringLiteral("Korisnik"), 180},
                               {QStringLiteral("VOZILO"), QStringLiteral("Vozilo"), 200},
                               {QStringLiteral("KOL_DANA"), QStringLiteral("Dana"), 40},
                               {QStringLiteral("SVEUKUPNO"), QStringLiteral("Iznos"), 90, {}, {}, kMoney},
                               {QStringLiteral("VALUTA"), QStringLiteral("Valuta")},
                               {QStringLiteral("DATUM_ZAVRSETKA"), QStringLiteral("Datum završetka")},
                               {QStringLiteral("NAJAM_IZNOS"), QStringLiteral("NAJAM IZNOS"), 0, {}, {}, kMoney},
                               {QStringLiteral("UKUPNO_CDW"), QStringLiteral("UKUPNO CDW"), 0, {}, {}, kMoney},
                               {QStringLiteral("REZERVACIJA_IZNOS"), QStringLiteral("REZERVACIJA IZNOS"), 0, {}, {}, kMoney},
                               {QStringLiteral("DOSTAVA_IZNOS"), QStringLiteral("DOSTAVA IZNOS"), 0, {}, {}, kMoney},
                               {QStringLiteral("PRANJE_IZNOS"), QStringLiteral("PRANJE IZNOS"), 0, {}, {}, kMoney},
                               {QStringLiteral("GORIVO_IZNOS"), QStringLiteral("GORIVO"), 0, {}, {}, kMoney},
                               {QStringLiteral("KASNJENJE"), QStringLiteral("KAŠNJENJE"), 0, {}, {}, kMoney},
                               {QStringLiteral("RABAT_IZNOS"), QStringLiteral("Rabat"), 0, {}, {}, kMoney},
                               {QStringLiteral("PDV"), QStringLiteral("PDV"), 0, {}, {}, kMoney}});
    Unosnovogugovora1 = TFrGridUgovor->PopupMenu->addAction(QStringLiteral("Unos novog ugovora"));
    Unosnovogugovora1->setObjectName(QStringLiteral("Unosnovogugovora1"));
}

// The totals laid out as the contract editor's payment summary: the services in a row, their
// sum last and in bold, and under it the rent, the CDW and the grand total.
QWidget* TFUgovoriPregled::buildBottomStrip()
{
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 2, 8, 6);
    bl->setSpacing(8);

    GroupBox1 = new QGroupBox(QStringLiteral("Ukupno:"), bottom);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = font();
    bold.setBold(true);
    const QFont plain = font();
    GroupBox1->setFont(bold);
    auto* g = new QGridLayout(GroupBox1);
    g->setContentsMargins(6, 4, 6, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);

    auto amount = [&](const char* field, bool strong) {
        auto* e = new fw::TDBEdit(GroupBox1, &IBQuerySum, QLatin1String(field), fw::TDBEdit::Kind::Decimal);
        e->setFieldReadOnly(true);
        e->setFont(strong ? bold : plain);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999,99")) + 14);
        return e;
    };
    auto caption = [&](const QString& text, bool strong, QWidget* buddy) {
        QLabel* l = fw::label(text, GroupBox1);
        l->setFont(strong ? bold : plain);
        l->setBuddy(buddy);
        return l;
    };

    REZERVACIJA_IZNOS = amount("REZERVACIJA_IZNOS", false);
    DOSTAVA_IZNOS = amount("DOSTAVA_IZNOS", false);
    PRANJE_IZNOS = amount("PRANJE_IZNOS", false);
    GORIVO_IZNOS = amount("GORIVO_IZNOS", false);
    OSTECENJA_IZNOS = amount("OSTECENJA_IZNOS", false);
    KASNJENJE = amount("KASNJENJE", false);
    OSTALE_USLUGE = amount("OSTALE_USLUGE", true);
    NAJAM_IZNOS = amount("NAJAM_IZNOS", true);
    UKUPNO_CDW = amount("UKUPNO_CDW", true);
    SVEUKUPNO = amount("SVEUKUPNO", true);

    const std::pair<QString, fw::TDBEdit*> services[] = {
        {QStringLiteral("REZERVACIJA:"), REZERVACIJA_IZNOS}, {QStringLiteral("DOSTAVA:"), DOSTAVA_IZNOS},
        {QStringLiteral("PRANJE:"), PRANJE_IZNOS},           {QStringLiteral("GORIVO:"), GORIVO_IZNOS},
        {QStringLiteral("OŠTEĆENJA:"), OSTECENJA_IZNOS},     {QStringLiteral("KAŠNJENJE:"), KASNJENJE}};
    int col = 0;
    for (const auto& [text, box] : services) {
        g->addWidget(caption(text, false, box), 0, col);
        g->addWidget(box, 1, col);
        ++col;
    }
    const int last = col;   // the sum of the services and the column of the totals under it
    g->addWidget(caption(QStringLiteral("UKUPNO USLUGE:"), true, OSTALE_USLUGE), 0, last);
    g->addWidget(OSTALE_USLUGE, 1, last);
    auto rightRow = [&](int row, const QString& text, fw::TDBEdit* box) {
        QLabel* l = caption(text, true, box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, last - 1);
        g->addWidget(box, row, last);
    };
    g->setRowMinimumHeight(2, 4);
    rightRow(3, QStringLiteral("NAJAM:"), NAJAM_IZNOS);
    rightRow(4, QStringLiteral("CDW:"), UKUPNO_CDW);
    auto* rule = new QFrame(GroupBox1);
    rule->setObjectName(QStringLiteral("Bevel1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    g->addWidget(rule, 5, last);
    rightRow(6, QStringLiteral("UKUPNO:"), SVEUKUPNO);
    // an exported list carries these totals below it
    TFrGridUgovor->setExportTotals(&IBQuerySum, {{QStringLiteral("REZERVACIJA_IZNOS"), QStringLiteral("Rezervacija")},
                                                 {QStringLiteral("DOSTAVA_IZNOS"), QStringLiteral("Dostava")},
                                                 {QStringLiteral("PRANJE_IZNOS"), QStringLiteral("Pranje")},
                                                 {QStringLiteral("GORIVO_IZNOS"), QStringLiteral("Gorivo")},
                                                 {QStringLiteral("OSTECENJA_IZNOS"), QStringLiteral("Oštećenja")},
                                                 {QStringLiteral("KASNJENJE"), QStringLiteral("Kašnjenje")},
                                                 {QStringLiteral("OSTALE_USLUGE"), QStringLiteral("Ukupno usluge")},
                                                 {QStringLiteral("NAJAM_IZNOS"), QStringLiteral("Najam")},
                                                 {QStringLiteral("UKUPNO_CDW"), QStringLiteral("CDW")},
                                                 {QStringLiteral("SVEUKUPNO"), QStringLiteral("Ukupno")}});
    TFrGridUgovor->setExportTitle([this] { return exportTitle(); });

    BIspis = fw::button(QStringLiteral("Ispis ugovora"), QStringLiteral("BIspis"), 120, bottom);
    BIspis->setToolTip(QStringLiteral("Ispis označenog ugovora"));
    BGrafikon = fw::button(QStringLiteral("Grafikon"), QStringLiteral("BGrafikon"), 120, bottom);
    BGrafikon->setToolTip(QStringLiteral("Prihod po danima ili mjesecima i iskorištenost voznog parka u razdoblju"));
    BitBtn1 = fw::button(QStringLiteral("Povratak"), QStringLiteral("BitBtn1"), 120, bottom);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addWidget(BIspis);
    buttons->addWidget(BGrafikon);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);

    bl->addWidget(GroupBox1);
    bl->addStretch(1);
    bl->addLayout(buttons);
    return bottom;
}

// ------------------------------------------------------------------ showing and reading

void TFUgovoriPregled::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    if (!placed_) {
        placed_ = true;
        fw::centreOnScreen(this);
    }
    fw::guard([this] { FormShow(); });
}

// The day's business is read anew at every showing: what was saved meanwhile from elsewhere
// shows, and a list closed by a reconnection is read again.
void TFUgovoriPregled::FormShow()
{
    RefreshContracts(true);
    FrVozila->OpenPicker();
    FrKorisnici1->OpenPicker();
}

void TFUgovoriPregled::showPeriod(const QDate& from, const QDate& to)
{
    DATUM_OD->setValue(from);
    DATUM_DO->setValue(to);
    if (isVisible()) FormShow();   // already open: the list follows the new dates at once
    else show();
    raise();
    activateWindow();
}

void TFUgovoriPregled::RefreshContracts(bool force)
{
    const QDate from = DATUM_OD->value(), to = DATUM_DO->value();
    const int vehicle = FrVozila->choice(), customer = FrKorisnici1->choice();
    const db::Params& last = IBQuery1.params();
    auto same = [&] {
        return last.contains(kFrom) && last.value(kFrom).toDate() == from && last.value(kTo).toDate() == to &&
               !last.value(kVehicle).isNull() && last.value(kVehicle).toInt() == vehicle &&
               !last.value(kCustomer).isNull() && last.value(kCustomer).toInt() == customer;
    };
    if (!force && IBQuery1.isActive() && IBQuerySum.isActive() && same()) return;
    ControlsDisabled off(IBQuery1);
    IBQuery1.close();
    IBQuerySum.close();
    for (db::Dataset* d : {&IBQuery1, &IBQuerySum}) {
        askForChoices(*d, vehicle > 0, customer > 0);
        d->setParam(kFrom, from);
        d->setParam(kTo, to);
        d->setParam(kVehicle, vehicle);
        d->setParam(kCustomer, customer);
    }
    IBQuery1.open();   // its opening reads the totals with the same values
}

// The totals follow every opening of the list (a filter change, a refresh in place, a sort),
// always with the list's own values.
void TFUgovoriPregled::IBQuery1AfterOpen()
{
    IBQuerySum.close();
    for (const QString& p : {kFrom, kTo, kVehicle, kCustomer}) IBQuerySum.setParam(p, IBQuery1.params().value(p));
    IBQuerySum.open();
}

QString TFUgovoriPregled::exportTitle()
{
    const QLocale loc;
    const db::Params& p = IBQuery1.params();
    // the period the list was read for (the boxes may hold a date not yet taken)
    const QDate from = p.contains(kFrom) ? p.value(kFrom).toDate() : DATUM_OD->value();
    const QDate to = p.contains(kTo) ? p.value(kTo).toDate() : DATUM_DO->value();
    QString title = QStringLiteral("Ugovori od %1 do %2")
                        .arg(loc.toString(from, QLocale::ShortFormat), loc.toString(to, QLocale::ShortFormat));
    auto chosen = [](TPickerFrame* picker, const QString& what) {
        const int id = picker->choice();
        if (id <= 0) return QString();
        QString text = picker->comboBox()->currentText().simplified();
        if (text.isEmpty()) text = QStringLiteral("#%1").arg(id);
        return QStringLiteral(", %1: %2").arg(what, text);
    };
    return title + chosen(FrVozila, QStringLiteral("vozilo")) + chosen(FrKorisnici1, QStringLiteral("korisnik"));
}

bool TFUgovoriPregled::hasContract() const { return IBQuery1.isActive() && !IBQuery1.isEmpty() && IBQuery1.recNo() >= 0; }

int TFUgovoriPregled::currentContract() { return int(IBQuery1.value(QStringLiteral("IDUGOVORA")).toInt()); }

// ------------------------------------------------------------------ actions

void TFUgovoriPregled::TFrGrid1GridDblClick()
{
    if (!editor_ || !hasContract()) return;
    editor_->Tag = currentContract();
    editor_->exec();
    TFrGridUgovor->RefreshList();
}

void TFUgovoriPregled::Unosnovogugovora1Click()
{
    if (!editor_) return;
    editor_->Tag = -1;
    editor_->exec();
    if (IBQuery1.isActive()) TFrGridUgovor->RefreshList();
    else RefreshContracts(true);
}

void TFUgovoriPregled::BIspisClick()
{
    if (!print_ || !hasContract()) return;
    print_(currentContract());
}

void TFUgovoriPregled::BitBtn1Click() { hide(); }

} // namespace contracts

namespace contracts {

// The charts of the filter values as they stand (the list's own reading aside).
void TFUgovoriPregled::BGrafikonClick()
{
    db::TDataModule1* dm = db::DataModule1();
    if (!dm) return;
    if (!FGrafikon) FGrafikon = new TFUgovoriGrafikon(this);
    FGrafikon->showFor(&dm->DB, &dm->Read, DATUM_OD->value(), DATUM_DO->value(), FrVozila->choice(), FrKorisnici1->choice());
    FGrafikon->show();
    FGrafikon->raise();
    FGrafikon->activateWindow();
}

} // namespace contracts
