/*
 * Window over the fleet. On top is the vehicle list, limited to all, active or inactive vehicles.
 * Below are the current vehicle's description and registrations, and for the chosen period its
 * services, insurances, contracts, chart and one row of totals. A move in the vehicle list reloads
 * the registrations and then, through RefreshDetails, the period lists. RefreshDetails skips
 * reading when the vehicle and period equal the last ones read, unless it is forced. Editors
 * handed in from outside open a row, and on return the list they served is read again, with the
 * totals when they sum it. Each requested showing resets the period to the year so far and reads
 * everything anew.
 */
#include "vehicles/vozilapregled.h"
#include "db/datamodule.h"
#include "db/occupancy.h"
#include "db/schema.h"
#include "db/error.h"
#include "framework/colors.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include "framework/repunos.h"
#include "vehicles/cjenikpregled.h"
#include "vehicles/vozilagrafikon.h"
#include "vehicles/vozilounos.h"
#include <QActionGroup>
#include <map>
#include <utility>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vehicles {

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");
const Qt::Alignment kCentre = Qt::AlignHCenter;

// Runs `f` when the scope ends, also when an exception leaves it.
template <class F> struct AtExit {
    // Used to enable a dataset's controls again and clear flags even when closing or opening the
    // dataset throws.
    F f;
    ~AtExit() { f(); }
};
// The deduction guide lets AtExit{lambda} be written without naming the lambda's type.
template <class F> AtExit(F) -> AtExit<F>;

// The services and insurances lists share this form: every row of the vehicle whose date lies in
// the period, both ends included. The indent only shapes the statement's text.
QStringList periodListSql(const QString& table, const QString& dateColumn, const QString& indent)
{
    return {QStringLiteral("select *"), QStringLiteral("from ") + table, QStringLiteral("where IDVOZILA = :IDVOZILA"),
            indent + QStringLiteral("and ") + dateColumn + QStringLiteral(" between :datum_od  and :datum_do")};
}

} // namespace

// ------------------------------------------------------------------ statements

QStringList TFVozilaPregled::vehicleListSql(Filter filter)
{
    // free today by the occupancy rule: no contract holds the vehicle today
    QStringList sql = {QStringLiteral("select vozila.*,"),
                       // the current registration's plate, so a desk that thinks in plates finds its car
                       db::currentPlateSql(QStringLiteral("vozila.idvozila")) + QStringLiteral(" as regoznaka,"),
                       QStringLiteral("case when (select first 1 ugovori.idvozila from ugovori"),
                       QStringLiteral("    where ugovori.idvozila=vozila.idvozila"),
                       QStringLiteral("    and ") + db::occupiesSql(QStringLiteral("ugovori"), QStringLiteral("current_date"),
                                                                    QStringLiteral("current_date + 1"), QStringLiteral("current_date")),
                       QStringLiteral("    ) is null then 'DA'"),
                       QStringLiteral("else 'NE'"),
                       QStringLiteral("end slobodno"),
                       QStringLiteral("from VOZILA")};
    // For All nothing is added, since filterLine gives no text for it; the other filters add one
    // WHERE line before the order.
    if (filter != Filter::All) sql << filterLine(filter);
    sql << QStringLiteral("ORDER BY IDVOZILA");
    return sql;
}

QString TFVozilaPregled::filterLine(Filter filter)
{
    // The switch covers every Filter. The empty text after it is what All gets, and vehicleListSql
    // never adds it.
    switch (filter) {
    case Filter::Active: return QStringLiteral("WHERE AKTIVNO='DA'");
    case Filter::Inactive: return QStringLiteral("WHERE AKTIVNO='NE'");
    case Filter::All: break;
    }
    return QString();
}

// Each contract of the period once: the plate is that of the registration valid on the
// contract date that runs longest, and empty when none was valid, so that the list and the
// contract income of the totals always agree.
QStringList TFVozilaPregled::contractListSql()
{
    // The plate expression is wrapped in coalesce because concatenating a null gives null. A
    // contract with no valid registration still gets its make and type in VOZILO, behind an empty
    // plate.
    QStringList sql = {QStringLiteral("select"),
            QStringLiteral("korisnici.naziv_korisnika,")};
    QStringList plate = db::contractPlateSql();
    plate.first().prepend(QStringLiteral("coalesce("));
    plate.last().append(QStringLiteral(", '')"));
    return sql << plate << QStringList{
            QStringLiteral("  || CAST('  ' as char(1)) || vozila.marka || CAST('  ' as char(1)) || vozila.tip as vozilo,"),
            QStringLiteral("ugovori.*"),
            QStringLiteral("from ugovori"),
            QStringLiteral("join vozila on vozila.idvozila=ugovori.idvozila"),
            QStringLiteral("join korisnici on korisnici.idkorisnika=ugovori.idkorisnika"),
            QStringLiteral("where ugovori.idvozila=:idvozila "),
            QStringLiteral("and ugovori.datum_ugovora between :datum_od and :datum_do"),
            QStringLiteral("order by ugovori.datum_ugovora")};
}

// ------------------------------------------------------------------ creation

TFVozilaPregled::TFVozilaPregled(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FVozilaPregled"));
    setWindowTitle(QStringLiteral("Pregled vozila"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(980, 700);
    // The datasets get their statements, widths and parameters before the halves are built, so
    // each grid is bound to a dataset that is already defined.
    defineLists();

    auto* outer = fw::columnLayout(this);
    buildUpperHalf();
    buildLowerHalf();
    // The vehicle list and the tabs share a vertical splitter that cannot collapse either part.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(TFrGridVozila);
    split->addWidget(PageControl1);
    split->setSizes({300, 260});
    outer->addWidget(PanelTop);
    outer->addWidget(split, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 4, 8, 6);
    bl->addWidget(GroupSuma);
    bl->addStretch(1);
    BPovratak = fw::button(QStringLiteral("Povratak"), QStringLiteral("BPovratak"), 91, bottom);
    bl->addWidget(BPovratak, 0, Qt::AlignBottom);
    outer->addWidget(bottom);
    // Povratak only hides the window: the datasets, period and filter stay for the next showing,
    // which reads them anew.
    fw::connectGuarded(BPovratak, &QPushButton::clicked, this, [this] { hide(); });

    PageControl1->setCurrentIndex(0);
}

TFVozilaPregled::~TFVozilaPregled()
{
    // the dialog's own destructor hides it, which moves the focus out of a period date: its
    // handler must not run on a window that is already half destroyed
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

void TFVozilaPregled::defineLists()
{
    db::TDataModule1* dm = db::DataModule1();
    // With a data module, all six datasets read through its Read transaction; without one, they
    // are left without a transaction.
    for (db::Dataset* d : {&QueryVozila, &QueryREGOZ, &QueryServisi, &QueryOsiguranja, &IBQueryUgovori, &IBQuerysuma})
        if (dm) d->setTransaction(&dm->Read);

    QueryVozila.setObjectName(QStringLiteral("QueryVozila"));
    QueryVozila.sql() = vehicleListSql(Filter::All);
    QueryVozila.define(QStringLiteral("SLOBODNO")).setOrigin(QStringLiteral("vozila.idvozila"));
    // makes and types are short: the columns need not be as wide as the text columns allow
    QueryVozila.define(QStringLiteral("MARKA")).setDisplayWidth(20);
    QueryVozila.define(QStringLiteral("TIP")).setDisplayWidth(16);
    // Each move in the vehicle list reloads the registrations and the period lists through
    // vehicleChanged. RefreshAll blocks this while it reopens the list, then calls it once.
    QueryVozila.afterScroll = [this](db::Dataset&) { vehicleChanged(); };

    QueryREGOZ.setObjectName(QStringLiteral("QueryREGOZ"));
    QueryREGOZ.define(QStringLiteral("REGOZNAKA")).setDisplayWidth(13);   // plates are capitals and digits
    QueryREGOZ.sql() = QStringList{QStringLiteral("select * "), QStringLiteral("from REGOZ"),
                                   QStringLiteral("where IDVOZILA=:IDVOZILA")};
    QueryServisi.setObjectName(QStringLiteral("QueryServisi"));
    QueryServisi.sql() = periodListSql(QStringLiteral("SERVISI"), QStringLiteral("datum"), QStringLiteral("    "));
    // long free texts get columns of a readable width; the rest of the text is one click away
    QueryServisi.define(QStringLiteral("OPIS")).setDisplayWidth(40);
    QueryServisi.define(QStringLiteral("SERVISER")).setDisplayWidth(25);
    QueryOsiguranja.define(QStringLiteral("OSIGURAVATELJ")).setDisplayWidth(25);
    QueryOsiguranja.define(QStringLiteral("NAPOMENA")).setDisplayWidth(40);
    QueryOsiguranja.setObjectName(QStringLiteral("QueryOsiguranja"));
    QueryOsiguranja.sql() = periodListSql(QStringLiteral("OSIGURANJA"), QStringLiteral("datum_osiguranja"), QStringLiteral("  "));
    IBQueryUgovori.setObjectName(QStringLiteral("IBQueryUgovori"));
    IBQueryUgovori.sql() = contractListSql();

    IBQuerysuma.setObjectName(QStringLiteral("IBQuerysuma"));
    // The contracts' sum is tied to the vehicle row rather than to the parameter: the same
    // contracts, but the engine then reads them by vehicle and date (IX_UGOVORI_VOZILO_DATUM)
    // also where the indexes have no statistics, instead of every contract of the period.
    IBQuerysuma.sql() = QStringList{
        QStringLiteral("select"),
        QStringLiteral(" coalesce((select sum(servisi.trosak) from servisi where servisi.idvozila=:idvozila and servisi.datum between :datum_od and :datum_do),0) as servisi_troskovi,"),
        QStringLiteral(" coalesce((select sum(osiguranja.iznos) from osiguranja where osiguranja.idvozila=:idvozila and osiguranja.datum_osiguranja between :datum_od and :datum_do),0) as osiguranja_troskovi,"),
        QStringLiteral(" coalesce((select sum(sveukupno) from ugovori  where ugovori.idvozila=vozila.idvozila and ugovori.datum_ugovora between :datum_od and :datum_do), 0) as ukupno_ugovori"),
        QStringLiteral("from vozila"),
        QStringLiteral("where vozila.idvozila=:idvozila")};
    // The two calculated fields are filled by onCalcFields from the three sums the statement
    // returns.
    IBQuerysuma.addCalculated(QStringLiteral("UKUPNI_TROSKOVI"), db::FieldType::Numeric);
    IBQuerysuma.addCalculated(QStringLiteral("RAZLIKA"), db::FieldType::Numeric);
    // Services 300 and insurances 200 give costs of 500; with contracts of 1000 the difference is
    // 500. A negative difference means the period cost more than it earned.
    IBQuerysuma.onCalcFields = [](db::Dataset& d) {
        const db::Decimal costs = d.value(QStringLiteral("SERVISI_TROSKOVI")).toDecimal() +
                                  d.value(QStringLiteral("OSIGURANJA_TROSKOVI")).toDecimal();
        d.setValue(QStringLiteral("UKUPNI_TROSKOVI"), costs);
        d.setValue(QStringLiteral("RAZLIKA"), d.value(QStringLiteral("UKUPNO_UGOVORI")).toDecimal() - costs);
    };

    // no vehicle yet: the period lists match nothing
    for (db::Dataset* d : {&QueryREGOZ, &QueryServisi, &QueryOsiguranja, &IBQueryUgovori, &IBQuerysuma})
        d->setParam(QStringLiteral("IDVOZILA"), 0);
}

void TFVozilaPregled::buildUpperHalf()
{
    auto* top = fw::panel(PanelTop, this, QStringLiteral("PanelTop"), 41, QMargins(6, 4, 8, 4));
    top->setSpacing(6);
    QLabel* period = fw::label(QStringLiteral("Datum najma/nastanka troška:"), PanelTop);
    QFont bold = period->font();
    bold.setBold(true);
    period->setFont(bold);
    DATUM_OD = new fw::TDatePicker(PanelTop);
    DATUM_OD->setObjectName(QStringLiteral("DATUM_OD"));
    DATUM_DO = new fw::TDatePicker(PanelTop);
    DATUM_DO->setObjectName(QStringLiteral("DATUM_DO"));
    for (fw::TDatePicker* d : {DATUM_OD, DATUM_DO}) d->setEmptyAllowed(false);   // an empty period reads nothing
    BVozilo = fw::button(QStringLiteral("Vozilo"), QStringLiteral("BVozilo"), 75, PanelTop, false);
    BVozilo->setToolTip(QStringLiteral("Unos novog vozila u evidenciju"));
    BServis = fw::button(QStringLiteral("Servis"), QStringLiteral("BServis"), 75, PanelTop, false);
    BServis->setToolTip(QStringLiteral("Novi servis za označeno vozilo"));
    BOsiguranje = fw::button(QStringLiteral("Osiguranje"), QStringLiteral("BOsiguranje"), 85, PanelTop, false);
    BOsiguranje->setToolTip(QStringLiteral("Unos osiguranja za označeno vozilo"));
    Bregistracija = new QToolButton(PanelTop);
    Bregistracija->setObjectName(QStringLiteral("Bregistracija"));
    Bregistracija->setIcon(QIcon(QStringLiteral(":/kavor/icons/registracija.png")));
    Bregistracija->setIconSize(QSize(28, 28));
    Bregistracija->setToolTip(QStringLiteral("Nova registracija za označeno vozilo"));
    Bregistracija->setFixedSize(32, 32);
    BCjenik = fw::button(QStringLiteral("Cjenik"), QStringLiteral("BCjenik"), 75, PanelTop);
    top->addWidget(period);
    top->addWidget(DATUM_OD);
    top->addWidget(fw::label(QStringLiteral("-"), PanelTop));
    top->addWidget(DATUM_DO);
    top->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{BVozilo, BServis, BOsiguranje, Bregistracija, BCjenik}) top->addWidget(w);

    // the period is read again when the focus leaves one of its dates
    fw::connectGuarded(DATUM_OD, &QDateTimeEdit::editingFinished, this, [this] { RefreshDetails(); });
    fw::connectGuarded(DATUM_DO, &QDateTimeEdit::editingFinished, this, [this] { RefreshDetails(); });
    fw::connectGuarded(BVozilo, &QPushButton::clicked, this, &TFVozilaPregled::BVoziloClick);
    fw::connectGuarded(BServis, &QPushButton::clicked, this, &TFVozilaPregled::BServisClick);
    fw::connectGuarded(BOsiguranje, &QPushButton::clicked, this, &TFVozilaPregled::BOsiguranjeClick);
    fw::connectGuarded(Bregistracija, &QToolButton::clicked, this, &TFVozilaPregled::BregistracijaClick);
    fw::connectGuarded(BCjenik, &QPushButton::clicked, this, &TFVozilaPregled::BCjenikClick);

    TFrGridVozila = new fw::TFrGrid(this);
    TFrGridVozila->setObjectName(QStringLiteral("TFrGridVozila"));
    TFrGridVozila->setDataSet(&QueryVozila);
    TFrGridVozila->setColumns({{QStringLiteral("IDVOZILA"), QStringLiteral("##"), 0, {}, kCentre},
                               {QStringLiteral("REGOZNAKA"), QStringLiteral("Registracija"), 90, {}, kCentre},
                               {QStringLiteral("MARKA"), QStringLiteral("Marka"), 0, {}, kCentre},
                               {QStringLiteral("TIP"), QStringLiteral("Tip"), 0, {}, kCentre},
                               {QStringLiteral("BOJA"), QStringLiteral("Boja"), 40, {}, kCentre},
                               {QStringLiteral("MOTOR"), QStringLiteral("Motor"), 97, kCentre, kCentre},
                               {QStringLiteral("SASIJA"), QStringLiteral("Broj šasije"), 132, kCentre, kCentre},
                               {QStringLiteral("AKTIVNO"), QStringLiteral("Aktivno"), 48, {}, kCentre},
                               {QStringLiteral("SLOBODNO"), QStringLiteral("Slobodno")}});
    fw::TThemeDBGrid* grid = TFrGridVozila->Grid;
    // Active and free show as check boxes, ticked on 'DA', and the colour as a block. The lambda
    // draws nothing for the other columns.
    grid->OnDrawColumnCell = [grid](const fw::TThemeDBGrid::DrawCell& c) {
        if (!c.field) return;
        const QString& name = c.field->name();
        const db::Value v = c.field->dataset()->valueAt(c.row, *c.field);
        if (name == QLatin1String("AKTIVNO") || name == QLatin1String("SLOBODNO")) {
            c.painter->fillRect(c.rect, c.background);
            fw::TThemeDBGrid::drawFlatCheckBox(c.painter, c.rect.adjusted(1, 1, -1, -1),
                                               v.toString() == QLatin1String("DA"), grid);
        } else if (name == QLatin1String("BOJA")) {
            c.painter->fillRect(c.rect, c.background);
            fw::drawColorBlock(*c.painter, c.rect, v);
        }
    };
    fw::connectGuarded(grid, &fw::TThemeDBGrid::DblClick, this, &TFVozilaPregled::VozilaDblClick);
    // exported, the colour block is the colour's name from the colour list (read once per export)
    TFrGridVozila->setExportText(QStringLiteral("BOJA"), [names = std::map<int64_t, QString>()](const db::Value& v, int row) mutable {
        if (v.isNull()) return QString();
        if (row == 0 || names.empty()) {
            names.clear();
            db::TDataModule1& dm = *db::DataModule1();
            db::Statement s(&dm.DB, &dm.Read);
            s.setSql(QStringLiteral("select BOJA, NAZIV_BOJE from BOJE"));
            for (s.execQuery(); !s.eof(); s.next()) names[s.column(0).toInt()] = s.column(1).toString();
            s.close();
            // The -1 entry keeps names non-empty after reading an empty colour table, so the table
            // is not read again at every later row.
            names[-1] = QString();   // read, even when the list is empty
        }
        const auto it = names.find(v.toInt());
        // A colour missing from the list is exported as the name of its unpacked colour value.
        return it != names.end() ? it->second : fw::unpackColor(v.toInt()).name();
    });

    // the list's own popup items after the frame's two
    QMenu* menu = TFrGridVozila->PopupMenu;
    TFrGridVozila->OBnovaprikaza1->setShortcut(Qt::Key_F5);
    menu->addSeparator();
    ObrisiOznaceno = menu->addAction(QStringLiteral("Obriši označeno"));
    ObrisiOznaceno->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PromijeniAktivno = menu->addAction(QStringLiteral("Promijeni aktivno"));
    menu->addSeparator();
    QMenu* limit = menu->addMenu(QStringLiteral("Ograničenje prikaza"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    Sve = limit->addAction(QStringLiteral("Sve"));
    SamoAktivna = limit->addAction(QStringLiteral("Samo aktivna"));
    SamoNeaktivna = limit->addAction(QStringLiteral("Samo neaktivna"));
    // The three limits are exclusive in one group. Any of them re-reads the vehicle list, whose
    // statement RefreshAll rebuilds from filter().
    for (QAction* a : {Sve, SamoAktivna, SamoNeaktivna}) {
        a->setCheckable(true);
        group->addAction(a);
        fw::connectGuarded(a, &QAction::triggered, this, [this] { RefreshAll(QueryVozila); });
    }
    Sve->setChecked(true);
    // Refresh and delete are added to the grid itself with a widget-with-children context, so
    // their shortcuts act while the vehicle list or a child of it has the focus.
    for (QAction* a : {TFrGridVozila->OBnovaprikaza1, ObrisiOznaceno}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid->addAction(a);
    }
    fw::connectGuarded(ObrisiOznaceno, &QAction::triggered, this, &TFVozilaPregled::ObrisiOznacenoClick);
    fw::connectGuarded(PromijeniAktivno, &QAction::triggered, this, &TFVozilaPregled::PromijeniAktivnoClick);
}

void TFVozilaPregled::buildLowerHalf()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto page = [this](const char* name, const QString& title) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        PageControl1->addTab(w, title);
        return w;
    };
    TabDetaljno = page("TabDetaljno", QStringLiteral("&Detaljan opis i registracija"));
    TabServisi = page("TabServisi", QStringLiteral("&Servisi"));
    TabOsiguranja = page("TabOsiguranja", QStringLiteral("&Osiguranja"));
    TabUgovori = page("TabUgovori", QStringLiteral("&Ugovori - najam vozila"));
    TabGrafikon = page("TabGrafikon", QStringLiteral("&Grafikon"));
    FrGrafikon = new TFrVoziloGrafikon(TabGrafikon);
    (new QVBoxLayout(TabGrafikon))->addWidget(FrGrafikon);
    TabGrafikon->layout()->setContentsMargins(2, 2, 2, 2);
    // The chart is read only when its tab becomes current while the figures are stale, not at
    // every change of vehicle or period.
    fw::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (chartStale_ && PageControl1->currentWidget() == TabGrafikon) refreshChart();
    });

    // page 1: the description, the registrations and the registration's description
    auto* p1 = new QVBoxLayout(TabDetaljno);
    p1->setContentsMargins(2, 2, 2, 2);
    p1->setSpacing(2);
    MemoDETALJNO = new fw::TDBMemo(TabDetaljno, &QueryVozila, QStringLiteral("DETALJNO"));
    MemoDETALJNO->setObjectName(QStringLiteral("MemoDETALJNO"));
    MemoDETALJNO->link().setReadOnly(true);   // descriptions are changed in the vehicle editor
    MemoDETALJNO->setFixedHeight(60);
    MemoDETALJNO->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    p1->addWidget(MemoDETALJNO);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    FrGridRegistracijmje = new fw::TFrGrid(TabDetaljno);
    FrGridRegistracijmje->setObjectName(QStringLiteral("FrGridRegistracijmje"));
    FrGridRegistracijmje->setFixedWidth(362);
    FrGridRegistracijmje->setDataSet(&QueryREGOZ);
    FrGridRegistracijmje->setColumns({{QStringLiteral("REGOZNAKA"), QStringLiteral("Registracija")},
                                      {QStringLiteral("VRIJEDI_OD"), QStringLiteral("Vrijedi od"), 69},
                                      {QStringLiteral("VRIJEDI_DO"), QStringLiteral("Vrijedi do")},
                                      {QStringLiteral("STANJEKM"), QStringLiteral("Prijeđeno km"), 83, {}, {},
                                       QStringLiteral("###,##0")}});
    MDETALJNO_REGOZ = new fw::TDBMemo(TabDetaljno, &QueryREGOZ, QStringLiteral("DETALJNO"));
    MDETALJNO_REGOZ->setObjectName(QStringLiteral("MDETALJNO_REGOZ"));
    MDETALJNO_REGOZ->link().setReadOnly(true);
    MDETALJNO_REGOZ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row->addWidget(FrGridRegistracijmje);
    row->addWidget(MDETALJNO_REGOZ, 1);
    p1->addLayout(row, 1);

    auto fill = [](QWidget* tab, fw::TFrGrid* frame) {
        auto* l = new QVBoxLayout(tab);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(frame);
    };
    FrGridServisi = new fw::TFrGrid(TabServisi);
    FrGridServisi->setObjectName(QStringLiteral("FrGridServisi"));
    FrGridServisi->setDataSet(&QueryServisi);
    FrGridServisi->setColumns({{QStringLiteral("DATUM"), QStringLiteral("Datum servisa"), 90},
                               {QStringLiteral("OPIS"), QStringLiteral("Opis")},
                               {QStringLiteral("TRAJANJE"), QStringLiteral("Trajanje"), 54},
                               {QStringLiteral("SERVISER"), QStringLiteral("Serviser")},
                               {QStringLiteral("TROSAK"), QStringLiteral("Trošak"), 89, {}, {}, kMoney},
                               {QStringLiteral("DATUM_SLJEDECEG"), QStringLiteral("Sljedeći servis"), 92},
                               {QStringLiteral("SLJEDECIH_X_KM"), QStringLiteral("Nakon koliko km"), 100}});
    fill(TabServisi, FrGridServisi);

    TFrGrid1 = new fw::TFrGrid(TabOsiguranja);
    TFrGrid1->setObjectName(QStringLiteral("TFrGrid1"));
    TFrGrid1->setDataSet(&QueryOsiguranja);
    TFrGrid1->setColumns({{QStringLiteral("IDOSIGURANJA"), QStringLiteral("##"), 43},
                          {QStringLiteral("DATUM_OSIGURANJA"), QStringLiteral("Datum")},
                          {QStringLiteral("VRIJEDI_DO"), QStringLiteral("Vrijedi do")},
                          {QStringLiteral("OSIGURAVATELJ"), QStringLiteral("Osiguravatelj")},
                          {QStringLiteral("IZNOS"), QStringLiteral("Iznos"), 0, {}, {}, kMoney},
                          {QStringLiteral("NAPOMENA"), QStringLiteral("Napomena")}});
    fill(TabOsiguranja, TFrGrid1);

    TFrGridUgovor = new fw::TFrGrid(TabUgovori);
    TFrGridUgovor->setObjectName(QStringLiteral("TFrGridUgovor"));
    TFrGridUgovor->setDataSet(&IBQueryUgovori);
    TFrGridUgovor->setColumns({{QStringLiteral("IDUGOVORA"), QStringLiteral("##"), 46, {}, kCentre},
                               {QStringLiteral("BROJ_UGOVORA"), QStringLiteral("Broj"), 68},
                               {QStringLiteral("DATUM_UGOVORA"), QStringLiteral("Datum"), 65},
                               {QStringLiteral("NAZIV_KORISNIKA"), QStringLiteral("Korisnik"), 200},
                               {QStringLiteral("KOL_DANA"), QStringLiteral("Dana"), 46},
                               {QStringLiteral("SVEUKUPNO"), QStringLiteral("Iznos"), 98, {}, {}, kMoney},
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
    fill(TabUgovori, TFrGridUgovor);

    // "Obnova prikaza" of a list the totals sum up re-reads the totals too (after the list)
    for (fw::TFrGrid* list : {FrGridServisi, TFrGrid1, TFrGridUgovor})
        fw::connectGuarded(list->OBnovaprikaza1, &QAction::triggered, this, [this] { RefreshAll(IBQuerysuma); });
    fw::connectGuarded(FrGridRegistracijmje->Grid, &fw::TThemeDBGrid::DblClick, this, &TFVozilaPregled::RegistracijeDblClick);
    fw::connectGuarded(FrGridServisi->Grid, &fw::TThemeDBGrid::DblClick, this, &TFVozilaPregled::ServisiDblClick);
    fw::connectGuarded(TFrGrid1->Grid, &fw::TThemeDBGrid::DblClick, this, &TFVozilaPregled::OsiguranjaDblClick);

    // the totals: one read-only row, amounts right-aligned on coloured cells
    GroupSuma = new QGroupBox(QStringLiteral("Financijski kumulativi:"), this);
    GroupSuma->setObjectName(QStringLiteral("GroupSuma"));
    QFont sumFont(QStringLiteral("Arial"), 10);
    sumFont.setBold(true);
    GroupSuma->setFont(sumFont);
    auto* gl = new QVBoxLayout(GroupSuma);
    gl->setContentsMargins(4, 2, 4, 4);
    GridSuma = new fw::TThemeDBGrid(GroupSuma);
    GridSuma->setObjectName(QStringLiteral("GridSuma"));
    GridSuma->datasetModel()->setDataset(&IBQuerysuma);
    // the period's lists carry these totals below them when exported
    for (fw::TFrGrid* list : {FrGridServisi, TFrGrid1, TFrGridUgovor})
        list->setExportTotals(&IBQuerysuma, {{QStringLiteral("UKUPNO_UGOVORI"), QStringLiteral("Najam (ugovori)")},
                                             {QStringLiteral("SERVISI_TROSKOVI"), QStringLiteral("Servisi")},
                                             {QStringLiteral("OSIGURANJA_TROSKOVI"), QStringLiteral("Osiguranja")},
                                             {QStringLiteral("UKUPNI_TROSKOVI"), QStringLiteral("Ukupni troškovi")},
                                             {QStringLiteral("RAZLIKA"), QStringLiteral("Razlika")}});
    GridSuma->datasetModel()->setColumns({{QStringLiteral("UKUPNO_UGOVORI"), QStringLiteral("Najam (ugovori)"), 111},
                                          {QStringLiteral("SERVISI_TROSKOVI"), QStringLiteral("Servisi"), 79},
                                          {QStringLiteral("OSIGURANJA_TROSKOVI"), QStringLiteral("Osiguranja"), 88},
                                          {QStringLiteral("UKUPNI_TROSKOVI"), QStringLiteral("Ukupni troškovi"), 116},
                                          {QStringLiteral("RAZLIKA"), QStringLiteral("Razlika"), 100}});
    // The five totals format as money. The widths below repeat those given to setColumns, so the
    // fixed size fits them exactly.
    for (const char* f : {"UKUPNO_UGOVORI", "SERVISI_TROSKOVI", "OSIGURANJA_TROSKOVI", "UKUPNI_TROSKOVI", "RAZLIKA"})
        IBQuerysuma.define(QLatin1String(f)).setDisplayFormat(kMoney);
    const int widths[] = {111, 79, 88, 116, 100};
    for (int i = 0; i < 5; ++i) {
        GridSuma->setColumnWidth(i, widths[i]);
        GridSuma->titleHeader()->setTitleAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    GridSuma->verticalHeader()->hide();
    GridSuma->setAllowTitleClick(false);
    GridSuma->setSelectionMode(QAbstractItemView::NoSelection);
    GridSuma->setFocusPolicy(Qt::NoFocus);
    GridSuma->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridSuma->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed to the five widths plus a margin, and to the header plus one row, since the totals are
    // always a single row.
    GridSuma->setFixedSize(111 + 79 + 88 + 116 + 100 + 4, GridSuma->horizontalHeader()->sizeHint().height() +
                                                            GridSuma->verticalHeader()->defaultSectionSize() + 6);
    // cell colours: the scroll-bar colour, the menu-bar colour, silver for the difference
    GridSuma->OnDrawColumnCell = [this](const fw::TThemeDBGrid::DrawCell& c) {
        static const QColor scrollBar(0xC8, 0xC8, 0xC8), silver(0xC0, 0xC0, 0xC0);
        const QColor menuBar = palette().color(QPalette::Window);
        const QColor colours[] = {scrollBar, menuBar, menuBar, scrollBar, silver};
        // The column is clamped to 0..4, so any column beyond the five takes the difference's
        // colour.
        c.painter->fillRect(c.rect, colours[std::clamp(c.column, 0, 4)]);
        // A cell without a field is only filled with its colour.
        if (!c.field) return;
        c.painter->setPen(palette().color(QPalette::WindowText));
        c.painter->drawText(c.rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                            c.field->displayText());
    };
    gl->addWidget(GridSuma);
}

// ------------------------------------------------------------------ showing and reading

void TFVozilaPregled::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only showings the program asks for read anew. A spontaneous one, sent by the window system
    // as when the window is restored from minimised, keeps what is shown.
    if (e->spontaneous()) return;
    fw::guard([this] {
        const QDate today = QDate::currentDate();
        // Every showing resets the period to 1 January of the current year through today.
        DATUM_DO->setValue(today);
        DATUM_OD->setValue(QDate(today.year(), 1, 1));
        // what others changed meanwhile shows at once: the details are read once, by the
        // change of vehicle the list's reading makes, even when vehicle and period stay
        forceDetails_ = true;
        // The forced reading is taken by whichever call of RefreshDetails comes first. If reading
        // the list led to none, it happens on the next line.
        RefreshAll(QueryVozila);
        if (forceDetails_) RefreshDetails(true);
    });
}

TFVozilaPregled::Filter TFVozilaPregled::filter() const
{
    // With Sve ticked, or no limit ticked, the list shows every vehicle.
    if (SamoAktivna->isChecked()) return Filter::Active;
    if (SamoNeaktivna->isChecked()) return Filter::Inactive;
    return Filter::All;
}

// A closed or empty list has no current vehicle; the callers then use id 0 or do nothing.
bool TFVozilaPregled::hasVehicle() const { return QueryVozila.isActive() && !QueryVozila.isEmpty(); }

db::Value TFVozilaPregled::currentVehicle() const
{
    if (!hasVehicle()) return db::Value();
    // The dataset's value() is reached through a non-const reference, so this const member casts
    // the constness away to read the current row.
    auto& q = const_cast<db::Dataset&>(QueryVozila);
    return q.value(QStringLiteral("IDVOZILA"));
}

void TFVozilaPregled::RefreshAll(db::Dataset& list)
{
    // Reopening the vehicle list also rebuilds its statement from the current filter, and it ends
    // with one vehicleChanged instead of one per scroll.
    const bool vehicles = &list == &QueryVozila;
    list.disableControls();
    {
        // Even when closing or opening throws, the controls are enabled again and the vehicle flag
        // is cleared, so later moves in the list are not ignored.
        AtExit restore{[&] {
            list.enableControls();
            if (vehicles) refreshingVehicles_ = false;
        }};
        if (list.transaction() && !list.transaction()->isActive()) list.transaction()->start();
        // The list returns to the same row number, not the same record: after a vehicle is
        // deleted, the vehicle that moves up takes its place.
        const int position = list.recNo();
        if (vehicles) refreshingVehicles_ = true;   // one change of vehicle at the end, not two
        list.close();
        if (vehicles) list.sql() = vehicleListSql(filter());
        list.open();
        // For an empty list, or with no position, the cursor stays where open put it.
        if (!list.isEmpty() && position >= 0) list.setRecNo(position);
    }
    // The change of vehicle is reported once, after the controls work again, even when the current
    // vehicle did not change.
    if (vehicles) vehicleChanged();
}

// The registration list follows the current vehicle; the period lists follow it through
// RefreshDetails.
void TFVozilaPregled::vehicleChanged()
{
    // Scrolls during RefreshAll's reopening are ignored; RefreshAll calls this once when it is
    // done.
    if (refreshingVehicles_) return;
    // With no vehicle, id 0 empties the registrations and, through RefreshDetails, the period
    // lists.
    const db::Value id = hasVehicle() ? currentVehicle() : db::Value(0);
    QueryREGOZ.disableControls();
    {
        AtExit restore{[this] { QueryREGOZ.enableControls(); }};
        QueryREGOZ.close();
        QueryREGOZ.setParam(QStringLiteral("IDVOZILA"), id);
        QueryREGOZ.open();
    }
    RefreshDetails();
}

void TFVozilaPregled::RefreshDetails(bool force)
{
    // A pending forced reading from showEvent is consumed here, whichever path calls first, so it
    // runs once.
    force = std::exchange(forceDetails_, false) || force;
    const QDate from = DATUM_OD->value(), to = DATUM_DO->value();
    const db::Value id = hasVehicle() ? currentVehicle() : db::Value(0);
    db::Params& last = QueryServisi.params();
    // The services list's parameters stand for all four lists, since they are always set together
    // in the loop below. The vehicle ids are compared as text. An unchanged vehicle and period
    // with services and totals open need no reading.
    if (!force && QueryServisi.isActive() && IBQuerysuma.isActive() && last.value(QStringLiteral("DATUM_OD")) == db::Value(from) &&
        last.value(QStringLiteral("DATUM_DO")) == db::Value(to) && last.value(QStringLiteral("IDVOZILA")).toString() == id.toString())
        return;
    for (db::Dataset* d : {&QueryServisi, &QueryOsiguranja, &IBQueryUgovori, &IBQuerysuma}) {
        d->disableControls();
        // AtExit is inside the loop body, so each list's controls come back at the end of its own
        // turn, also when its open throws.
        AtExit restore{[d] { d->enableControls(); }};
        d->close();
        d->setParam(QStringLiteral("DATUM_OD"), from);
        d->setParam(QStringLiteral("DATUM_DO"), to);
        d->setParam(QStringLiteral("IDVOZILA"), id);
        d->open();
    }
    // The chart is only marked stale. It is read now when its tab shows, otherwise when the tab is
    // next chosen.
    chartStale_ = true;
    if (PageControl1->currentWidget() == TabGrafikon) refreshChart();
}

void TFVozilaPregled::refreshChart()
{
    db::TDataModule1* dm = db::DataModule1();
    if (!dm) return;
    // Without a vehicle, the chart reads id 0 and shows each month of the period at zero, with no
    // title name.
    const int id = hasVehicle() ? currentVehicle().toInt32() : 0;
    const QString name = hasVehicle() ? QueryVozila.value(QStringLiteral("MARKA")).toString().trimmed() + QLatin1Char(' ') +
                                            QueryVozila.value(QStringLiteral("TIP")).toString().trimmed()
                                      : QString();
    FrGrafikon->showFigures(readVehicleChart(&dm->DB, &dm->Read, id, DATUM_OD->value(), DATUM_DO->value()), name);
    chartStale_ = false;
}

// ------------------------------------------------------------------ the vehicle list's operations

void TFVozilaPregled::ObrisiOznacenoClick()
{
    if (!hasVehicle()) return;
    if (!fw::dialogs().confirm(QStringLiteral("Jeste li sigurni da želite obrisati označeno vozilo?"), this)) return;
    db::TDataModule1& dm = *db::DataModule1();
    if (!dm.IBTransaction1.isActive()) dm.IBTransaction1.start();
    // IBSQL1 belongs to the data module, so it is closed before its statement is replaced.
    dm.IBSQL1.close();
    dm.IBSQL1.setSql(QStringLiteral("DELETE FROM VOZILA WHERE IDVOZILA=:ID"));
    try {
        dm.IBSQL1.setParam(QStringLiteral("ID"), currentVehicle());
        dm.IBSQL1.execQuery();
        dm.IBSQL1.close();
    } catch (const db::DbError&) {
        fw::dialogs().message(QStringLiteral("Podatke nije moguće obrisati!"), fw::MessageKind::Plain, this);
        dm.IBSQL1.close();
    }
    // The transaction is committed after either outcome. The list is then read anew and keeps its
    // row number.
    dm.IBTransaction1.commit();
    RefreshAll(QueryVozila);
}

void TFVozilaPregled::PromijeniAktivnoClick()
{
    if (!hasVehicle()) return;
    db::TDataModule1& dm = *db::DataModule1();
    if (!dm.IBTransaction1.isActive()) dm.IBTransaction1.start();
    dm.IBSQL1.close();
    dm.IBSQL1.setSql(QStringLiteral("UPDATE VOZILA SET AKTIVNO=:AK WHERE IDVOZILA=:ID"));
    try {
        dm.IBSQL1.setParam(QStringLiteral("ID"), currentVehicle());
        // The flag toggles: 'DA' becomes 'NE', and any other value becomes 'DA'.
        const bool active = QueryVozila.value(QStringLiteral("AKTIVNO")).toString() == QLatin1String("DA");
        dm.IBSQL1.setParam(QStringLiteral("AK"), QString(active ? QStringLiteral("NE") : QStringLiteral("DA")));
        dm.IBSQL1.execQuery();
        dm.IBSQL1.close();
    } catch (const db::DbError&) {
        fw::dialogs().message(QStringLiteral("Podatke nije moguće promijeniti!"), fw::MessageKind::Plain, this);
        dm.IBSQL1.close();
    }
    dm.IBTransaction1.commit();
    RefreshAll(QueryVozila);
}

void TFVozilaPregled::BVoziloClick()
{
    if (!FVoziloUnos_) return;
    // Tag -1 is set for a new vehicle; VozilaDblClick sets the current vehicle's id instead.
    FVoziloUnos_->Tag = -1;
    // After exec returns the list is read again, whatever was done in the editor.
    FVoziloUnos_->exec();
    RefreshAll(QueryVozila);
}

void TFVozilaPregled::VozilaDblClick()
{
    if (!hasVehicle() || !FVoziloUnos_) return;
    FVoziloUnos_->Tag = currentVehicle().toInt32();
    FVoziloUnos_->exec();
    RefreshAll(QueryVozila);
}

void TFVozilaPregled::BCjenikClick()
{
    // The price list opens only while a vehicle is current. It is shown without blocking and
    // brought to the front.
    if (!hasVehicle() || !FCjenikPregled_) return;
    FCjenikPregled_->show();
    FCjenikPregled_->raise();
    FCjenikPregled_->activateWindow();
}

// ------------------------------------------------------------------ the editors of the lower half

void TFVozilaPregled::openEditor(fw::TFRepUnos* editor, const QString& table, const QString& keyFields,
                                 std::initializer_list<db::Value> key, int tag, db::Dataset& served)
{
    // The editor gets its table, its key fields separated by ';' and the row's key. The callers
    // pass tag -1 for a new row, and 0 or the row's id for an existing one.
    editor->TableName = table;
    editor->KeyFields = keyFields;
    editor->KeyValue = fw::RecordKey(key);
    editor->Tag = tag;
    editor->exec();
    // The served list is re-read, keeping its row number; the registrations have no share in the
    // totals.
    RefreshAll(served);
    // the totals are read again with the list they sum up
    if (&served != &QueryREGOZ) RefreshAll(IBQuerysuma);
}

void TFVozilaPregled::BregistracijaClick()
{
    if (!hasVehicle() || !makeRegistrationEditor_) return;
    // A fresh registration editor is made for each use and destroyed when this method returns.
    std::unique_ptr<fw::TFRepUnos> editor = makeRegistrationEditor_(this);
    // A new registration's key has the vehicle, a blank plate and today as its start of validity.
    openEditor(editor.get(), QStringLiteral("REGOZ"), QStringLiteral("IDVOZILA;REGOZNAKA;VRIJEDI_OD"),
               {currentVehicle(), QStringLiteral(" "), QDate::currentDate()}, -1, QueryREGOZ);
}

void TFVozilaPregled::RegistracijeDblClick()
{
    if (!hasVehicle() || !makeRegistrationEditor_ || QueryREGOZ.isEmpty()) return;
    std::unique_ptr<fw::TFRepUnos> editor = makeRegistrationEditor_(this);
    openEditor(editor.get(), QStringLiteral("REGOZ"), QStringLiteral("IDVOZILA;REGOZNAKA;VRIJEDI_OD"),
               {currentVehicle(), QueryREGOZ.value(QStringLiteral("REGOZNAKA")), QueryREGOZ.value(QStringLiteral("VRIJEDI_OD"))},
               0, QueryREGOZ);
}

void TFVozilaPregled::BServisClick()
{
    if (!hasVehicle() || !FServisUnos_) return;
    // The services tab is brought forward first, so the re-read list is in view when the editor
    // closes.
    PageControl1->setCurrentWidget(TabServisi);
    // A new service is keyed by the vehicle, today and an empty serviser.
    openEditor(FServisUnos_, QStringLiteral("SERVISI"), QStringLiteral("IDVOZILA;DATUM;SERVISER"),
               {currentVehicle(), QDate::currentDate(), QString()}, -1, QueryServisi);
}

void TFVozilaPregled::ServisiDblClick()
{
    if (!hasVehicle() || !FServisUnos_ || !QueryServisi.isActive() || QueryServisi.isEmpty()) return;
    openEditor(FServisUnos_, QStringLiteral("SERVISI"), QStringLiteral("IDVOZILA;DATUM;SERVISER"),
               {currentVehicle(), QueryServisi.value(QStringLiteral("DATUM")), QueryServisi.value(QStringLiteral("SERVISER"))},
               0, QueryServisi);
}

void TFVozilaPregled::BOsiguranjeClick()
{
    if (!hasVehicle() || !FOsiguranjeUnos_) return;
    PageControl1->setCurrentWidget(TabOsiguranja);
    // A new insurance is keyed by the vehicle and id -1.
    openEditor(FOsiguranjeUnos_, QStringLiteral("OSIGURANJA"), QStringLiteral("IDVOZILA;IDOSIGURANJA"),
               {currentVehicle(), -1}, -1, QueryOsiguranja);
}

void TFVozilaPregled::OsiguranjaDblClick()
{
    if (!hasVehicle() || !FOsiguranjeUnos_ || !QueryOsiguranja.isActive() || QueryOsiguranja.isEmpty()) return;
    PageControl1->setCurrentWidget(TabOsiguranja);
    const db::Value id = QueryOsiguranja.value(QStringLiteral("IDOSIGURANJA"));
    // An existing insurance passes its id both in the key and as the editor's tag.
    openEditor(FOsiguranjeUnos_, QStringLiteral("OSIGURANJA"), QStringLiteral("IDVOZILA;IDOSIGURANJA"),
               {currentVehicle(), id}, id.toInt32(), QueryOsiguranja);
}

} // namespace vehicles
