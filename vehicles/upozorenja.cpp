/*
 * Lists everything that falls due in the fleet and its rentals, using one statement. The statement
 * is a shared CTE for each vehicle's latest registration, insurance, service and odometer
 * readings, followed by one SELECT per alert kind joined with union all. Calculated fields turn
 * each row's kind, date and kilometres into a text, a deadline and a row colour. RefreshAlerts
 * records the day it reads for, sets the lead-time and backup parameters and reopens the list;
 * after the open, the count label is updated. A double-click opens the editor for the row's kind
 * and then reads the list again. When a kind's editor or factory is unset, a double-click on that
 * kind does nothing.
 */
#include "vehicles/upozorenja.h"
#include "db/datamodule.h"
#include "db/occupancy.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include "framework/repunos.h"
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vehicles {

namespace {

// "dan" after 1, 21, 31 …, "dana" after every other number.
QString days(int n)
{
    // The sign is dropped because daysText adds "za" or "prije". For example, 21 gives "21 dan",
    // 11 and 12 give "dana", and -1 gives "1 dan".
    const int a = n < 0 ? -n : n;
    return QString::number(a) + (a % 10 == 1 && a % 100 != 11 ? QStringLiteral(" dan") : QStringLiteral(" dana"));
}

} // namespace

// ------------------------------------------------------------------ statements

// The shared head of the statement: each vehicle once, with the plate of its latest
// registration, the end of its latest registration and insurance, and the next service (date,
// kilometres and its own date) its latest service set.
QStringList TFUpozorenja::fleetSql()
{
    // The plate is that of the registration with the latest end, with ties broken by the later
    // start. servis_do and servis_km come from the service with the latest DATUM, and servis_datum
    // is that date. Only readings above zero count, and a return with no end date is dated on the
    // contract day.
    return {
        QStringLiteral("with vozni_park as ("),
        QStringLiteral("  select vozila.idvozila, vozila.marka, vozila.tip, vozila.aktivno,"),
        QStringLiteral("    (select first 1 regoz.regoznaka from regoz where regoz.idvozila = vozila.idvozila"),
        QStringLiteral("       order by regoz.vrijedi_do desc, regoz.vrijedi_od desc) as regoznaka,"),
        QStringLiteral("    (select max(regoz.vrijedi_do) from regoz where regoz.idvozila = vozila.idvozila) as registracija_do,"),
        QStringLiteral("    (select max(osiguranja.vrijedi_do) from osiguranja where osiguranja.idvozila = vozila.idvozila) as osiguranje_do,"),
        QStringLiteral("    (select first 1 servisi.datum_sljedeceg from servisi where servisi.idvozila = vozila.idvozila"),
        QStringLiteral("       order by servisi.datum desc, servisi.datum_sljedeceg desc) as servis_do,"),
        QStringLiteral("    (select first 1 servisi.sljedecih_x_km from servisi where servisi.idvozila = vozila.idvozila"),
        QStringLiteral("       order by servisi.datum desc, servisi.datum_sljedeceg desc) as servis_km,"),
        QStringLiteral("    (select max(servisi.datum) from servisi where servisi.idvozila = vozila.idvozila) as servis_datum"),
        QStringLiteral("  from vozila),"),
        // every odometer reading with its day: a registration's, a rental's departure and return
        QStringLiteral("ocitanja as ("),
        QStringLiteral("  select regoz.idvozila, regoz.vrijedi_od as datum, regoz.stanjekm as km from regoz where regoz.stanjekm > 0"),
        QStringLiteral("  union all select ugovori.idvozila, ugovori.datum_ugovora, ugovori.km_polazak from ugovori"),
        QStringLiteral("    where ugovori.km_polazak > 0"),
        QStringLiteral("  union all select ugovori.idvozila, coalesce(ugovori.datum_zavrsetka, ugovori.datum_ugovora), ugovori.km_dolazak"),
        QStringLiteral("    from ugovori where ugovori.km_dolazak > 0)"),
    };
}

// One SELECT per kind of alert, all with the same columns: VRSTA, IDVOZILA, REGOZNAKA, MARKA,
// TIP, DATUM (the day it falls due; NULL when it has none), IDUGOVORA and BROJ_UGOVORA (of a
// rental), KM (kilometres left to a service, negative when passed). A new kind is one more
// entry here, with its texts in whatText and the editor that settles it in the double-click.
std::vector<QStringList> TFUpozorenja::kindsSql()
{
    // The typed nulls fill IDUGOVORA, BROJ_UGOVORA and KM for kinds with no rental or distance, so
    // every branch of the union has the same column count.
    const QString noRental = QStringLiteral("  cast(null as integer), cast(null as varchar(10)), cast(null as integer)");
    // Only active vehicles are listed; each kind appends its own condition after the "and".
    const QString fleet = QStringLiteral("from vozni_park where aktivno = 'DA' and ");
    return {
        {QStringLiteral("select 1 as vrsta, idvozila, regoznaka, marka, tip, registracija_do as datum,"),
         QStringLiteral("  cast(null as integer) as idugovora, cast(null as varchar(24)) as broj_ugovora, cast(null as integer) as km"),
         fleet + QStringLiteral("registracija_do <= :rok_registracije")},
        {QStringLiteral("select 2, idvozila, regoznaka, marka, tip, osiguranje_do,"), noRental,
         fleet + QStringLiteral("osiguranje_do <= :rok_osiguranja")},
        {QStringLiteral("select 3, idvozila, regoznaka, marka, tip, servis_do,"), noRental,
         fleet + QStringLiteral("servis_do <= :rok_servisa")},
        // overdue by the occupancy rule; the date is the planned return
        {QStringLiteral("select 4, vozni_park.idvozila, vozni_park.regoznaka, vozni_park.marka, vozni_park.tip,"),
         QStringLiteral("  ugovori.datum_ugovora + maxvalue(coalesce(ugovori.kol_dana, 1), 1), ugovori.idugovora, ugovori.broj_ugovora,"),
         QStringLiteral("  cast(null as integer)"),
         QStringLiteral("from ugovori join vozni_park on vozni_park.idvozila = ugovori.idvozila"),
         QStringLiteral("where ") + db::overdueSql(QStringLiteral("ugovori"), QStringLiteral(":danas"))},
        // an active vehicle that was never registered or insured must not be rented at all
        {QStringLiteral("select 5, idvozila, regoznaka, marka, tip, cast(null as date),"), noRental,
         fleet + QStringLiteral("registracija_do is null")},
        {QStringLiteral("select 6, idvozila, regoznaka, marka, tip, cast(null as date),"), noRental,
         fleet + QStringLiteral("osiguranje_do is null")},
        // open rentals due back today or within the lead time, planned as the overdue ones
        {QStringLiteral("select 7, vozni_park.idvozila, vozni_park.regoznaka, vozni_park.marka, vozni_park.tip,"),
         QStringLiteral("  ugovori.datum_ugovora + maxvalue(coalesce(ugovori.kol_dana, 1), 1), ugovori.idugovora, ugovori.broj_ugovora,"),
         QStringLiteral("  cast(null as integer)"),
         QStringLiteral("from ugovori join vozni_park on vozni_park.idvozila = ugovori.idvozila"),
         QStringLiteral("where ugovori.datum_zavrsetka is null"),
         QStringLiteral("  and ugovori.datum_ugovora + maxvalue(coalesce(ugovori.kol_dana, 1), 1) between :danas and :rok_povrata")},
        // two contracts that hold one vehicle at once: a late return (or a car still out) ran into
        // a later booking. Saving refuses every other clash, so only those are looked for; the
        // row stays until one of the two is changed. Its date is the later one's, which it opens.
        {QStringLiteral("select 9, vozni_park.idvozila, vozni_park.regoznaka, vozni_park.marka, vozni_park.tip,"),
         QStringLiteral("  b.datum_ugovora, b.idugovora, trim(a.broj_ugovora) || ' i ' || trim(b.broj_ugovora), cast(null as integer)"),
         QStringLiteral("from ugovori a"),
         QStringLiteral("join ugovori b on b.idvozila = a.idvozila and b.idugovora <> a.idugovora"),
         QStringLiteral("  and (b.datum_ugovora > a.datum_ugovora or (b.datum_ugovora = a.datum_ugovora and b.idugovora > a.idugovora))"),
         QStringLiteral("  and ") + db::occupiesSql(QStringLiteral("b"), QStringLiteral("a.datum_ugovora"),
                                                   db::occupancyEndSql(QStringLiteral("a"), QStringLiteral(":danas")),
                                                   QStringLiteral(":danas")),
         QStringLiteral("join vozni_park on vozni_park.idvozila = a.idvozila"),
         QStringLiteral("where a.datum_zavrsetka > a.datum_ugovora + maxvalue(coalesce(a.kol_dana, 1), 1) or ") +
             db::overdueSql(QStringLiteral("a"), QStringLiteral(":danas"))},
        // the latest service's kilometres counted from the odometer on its day (the last reading
        // by then, else the first after it) against the latest reading of the vehicle
        {QStringLiteral("select 8, idvozila, regoznaka, marka, tip, cast(null as date),"),
         QStringLiteral("  cast(null as integer), cast(null as varchar(10)), cast(km_servis + servis_km - km_zadnje as integer)"),
         QStringLiteral("from (select vozni_park.*,"),
         // (datum + 0: each car's readings through its own index, not every contract up to the day)
        QStringLiteral("    coalesce((select max(o.km) from ocitanja o where o.idvozila = vozni_park.idvozila and o.datum + 0 <= vozni_park.servis_datum),"),
         QStringLiteral("             (select min(o.km) from ocitanja o where o.idvozila = vozni_park.idvozila)) as km_servis,"),
         QStringLiteral("    (select max(o.km) from ocitanja o where o.idvozila = vozni_park.idvozila) as km_zadnje"),
         QStringLiteral("  from vozni_park where aktivno = 'DA' and servis_km > 0) servis_po_km"),
         QStringLiteral("where km_zadnje >= km_servis + servis_km - :km_servisa")},
        // the database's last verified backup (none: no date), when too old; the running program
        // sets it (the command does not know the workstation's backups)
        {QStringLiteral("select 10, null, null, null, null, cast(:kopija_od as date), null, null, null"),
         QStringLiteral("from rdb$database where :kopija_stara = 1")},
    };
}

// The kinds together, the most urgent first: what has no date at all (no registration or
// insurance), then by the day it falls due; a service due by kilometres counts as due today.
QStringList TFUpozorenja::alertsSql()
{
    // Rows with neither a date nor kilometres come first: kinds 5 and 6, and a backup alert
    // without a date. Then come the rest by due date, with rows due by kilometres placed at
    // :danas, then by kind and plate.
    QStringList sql = fleetSql();
    sql << QStringLiteral("select * from (");
    const std::vector<QStringList> kinds = kindsSql();
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) sql << QStringLiteral("union all");
        sql << kinds[i];
    }
    // The union is wrapped as the derived table upozorenja, so a single ordering covers every kind
    // together.
    sql << QStringLiteral(") upozorenja")
        << QStringLiteral("order by case when datum is null and km is null then 0 else 1 end,")
        << QStringLiteral("  coalesce(datum, cast(:danas as date)), vrsta, regoznaka");
    return sql;
}

// Each date limit is today plus its lead; a registrationDays of 30 lists registrations ending
// within 30 days, or already ended. km_servisa is a distance, not a date.
void TFUpozorenja::setParams(db::Params& params, const QDate& today, const settings::AlertLeadTimes& leads)
{
    params.set(QStringLiteral("danas"), today);
    params.set(QStringLiteral("rok_registracije"), today.addDays(leads.registrationDays));
    params.set(QStringLiteral("rok_osiguranja"), today.addDays(leads.insuranceDays));
    params.set(QStringLiteral("rok_servisa"), today.addDays(leads.serviceDays));
    params.set(QStringLiteral("rok_povrata"), today.addDays(leads.returnDays));
    params.set(QStringLiteral("km_servisa"), leads.serviceKm);
}

// 0 gives "danas", 5 gives "za 5 dana" and -1 gives "prije 1 dan".
QString TFUpozorenja::daysText(int n)
{
    if (n == 0) return QStringLiteral("danas");
    return n > 0 ? QStringLiteral("za ") + days(n) : QStringLiteral("prije ") + days(n);
}

// Dated kinds choose the past text for a negative count. A service by kilometres counts as passed
// from 0 km left. An unknown kind gives an empty text.
QString TFUpozorenja::whatText(int kind, int n, const QString& contractNumber)
{
    const bool past = n < 0;
    switch (kind) {
    case Registration: return past ? QStringLiteral("Registracija je istekla") : QStringLiteral("Registracija ističe");
    case Insurance: return past ? QStringLiteral("Osiguranje je isteklo") : QStringLiteral("Osiguranje ističe");
    case Service: return past ? QStringLiteral("Rok servisa je prošao") : QStringLiteral("Servis je na redu");
    case OverdueRental:
        return QStringLiteral("Vozilo nije vraćeno (ugovor ") + contractNumber.trimmed() + QLatin1Char(')');
    case NoRegistration: return QStringLiteral("Vozilo nema evidentiranu registraciju");
    case NoInsurance: return QStringLiteral("Vozilo nema evidentirano osiguranje");
    case ReturnDue: return QStringLiteral("Povrat vozila (ugovor ") + contractNumber.trimmed() + QLatin1Char(')');
    case RentalClash:
        return QStringLiteral("Preklapanje: ugovori ") + contractNumber.trimmed() + QStringLiteral(" drže isto vozilo");
    case ServiceByKm:
        return n <= 0 ? QStringLiteral("Servis po kilometraži je prošao") : QStringLiteral("Servis po kilometraži je na redu");
    case OldBackup: return QStringLiteral("Zadnja provjerena sigurnosna kopija baze je stara");
    }
    return QString();
}

// A negative count is red, and a count up to kSoonDays is orange. Later ones give an invalid
// colour, which calcFields stores as an empty string, so the grid keeps its own colour.
QColor TFUpozorenja::rowColour(int n)
{
    if (n < 0) return QColor(255, 185, 185);
    if (n <= kSoonDays) return QColor(255, 218, 160);
    return QColor();
}

TFUpozorenja::RowText TFUpozorenja::describe(int kind, const QDate& date, const db::Value& km,
                                              const QString& contractNumber, const QDate& today)
{
    RowText t;
    // For a service by kilometres, 1,500 km left gives "za 1.500 km" in orange. A 200 km overrun
    // (KM −200) gives "prekoračen 200 km" in red, and a null KM counts as 0, which is overrun.
    // days stays empty.
    if (kind == ServiceByKm) {
        const int left = km.isNull() ? 0 : km.toInt32();
        t.what = whatText(kind, left, contractNumber);
        t.when = left > 0 ? QStringLiteral("za ") + QLocale().toString(left) + QStringLiteral(" km")
                          : QStringLiteral("prekoračen ") + QLocale().toString(-left) + QStringLiteral(" km");
        t.colour = rowColour(left > 0 ? 0 : -1);
        return t;
    }
    if (kind == OldBackup && !date.isValid()) {
        // A backup alert with no date counts as a day in the past, so it is red and has a day
        // count.
        t.days = -1;
        t.what = QStringLiteral("Nema provjerene sigurnosne kopije baze");
        t.when = QStringLiteral("nikad");
        t.colour = rowColour(-1);
        return t;
    }
    if (!date.isValid()) {   // never registered or insured: it must not be rented now
        // -1 makes whatText choose the past wording; days stays empty, so DANA is null.
        t.what = whatText(kind, -1, contractNumber);
        t.when = QStringLiteral("odmah");
        t.colour = rowColour(-1);
        return t;
    }
    // The count runs from the day read for to the due date: a date one day before it gives -1,
    // "prije 1 dan", in red.
    t.days = int(today.daysTo(date));
    t.what = whatText(kind, *t.days, contractNumber);
    t.when = daysText(*t.days);
    t.colour = rowColour(*t.days);
    return t;
}

// ------------------------------------------------------------------ creation

TFUpozorenja::TFUpozorenja(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FUpozorenja"));
    setWindowTitle(QStringLiteral("Upozorenja"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(760, 420);
    // The list's dataset, statement and calculated fields are set up before the grid is bound to
    // them.
    defineList();

    auto* outer = fw::columnLayout(this);
    QHBoxLayout* top = fw::panel(PanelTop, this, QStringLiteral("PanelTop"), 30, QMargins(8, 4, 8, 4));
    LStanje = fw::label(QString(), PanelTop, QStringLiteral("LStanje"));
    QFont bold = LStanje->font();
    bold.setBold(true);
    LStanje->setFont(bold);
    top->addWidget(LStanje);
    top->addStretch(1);

    TFrGridUpozorenja = new fw::TFrGrid(this);
    TFrGridUpozorenja->setObjectName(QStringLiteral("TFrGridUpozorenja"));
    TFrGridUpozorenja->setDataSet(&IBQueryUpozorenja);
    TFrGridUpozorenja->setColumns({{QStringLiteral("REGOZNAKA"), QStringLiteral("Registracija"), 90},
                                   {QStringLiteral("MARKA"), QStringLiteral("Marka"), 110},
                                   {QStringLiteral("TIP"), QStringLiteral("Tip"), 90},
                                   {QStringLiteral("UPOZORENJE"), QStringLiteral("Upozorenje"), 250},
                                   {QStringLiteral("DATUM"), QStringLiteral("Datum"), 96, Qt::AlignHCenter, Qt::AlignHCenter},
                                   {QStringLiteral("ROK"), QStringLiteral("Rok"), 90}});
    // Each row takes its colour from BOJA_REDA; an empty value leaves the grid's own colour.
    TFrGridUpozorenja->Grid->RowColor = [this](int row) {
        const QString c = IBQueryUpozorenja.valueAt(row, IBQueryUpozorenja.field(QStringLiteral("BOJA_REDA"))).toString();
        return c.isEmpty() ? QColor() : QColor(c);
    };

    QFrame* bottom = nullptr;
    QHBoxLayout* bl = fw::panel(bottom, this, QStringLiteral("PanelBottom"), 44, QMargins(8, 6, 8, 6));
    QLabel* hint = fw::label(QStringLiteral("Dvostruki klik otvara unos koji rješava upozorenje."), bottom,
                             QStringLiteral("LUputa"));
    BPovratak = fw::button(QStringLiteral("Povratak"), QStringLiteral("BPovratak"), 91, bottom);
    bl->addWidget(hint);
    bl->addStretch(1);
    bl->addWidget(BPovratak);

    outer->addWidget(PanelTop);
    outer->addWidget(TFrGridUpozorenja, 1);
    outer->addWidget(bottom);

    fw::connectGuarded(TFrGridUpozorenja->Grid, &fw::TThemeDBGrid::DblClick, this, &TFUpozorenja::TFrGridUpozorenjaDblClick);
    // Povratak only hides the window, so the same instance, with its list and placement, is shown
    // again later.
    fw::connectGuarded(BPovratak, &QPushButton::clicked, this, [this] { hide(); });
}

TFUpozorenja::~TFUpozorenja()
{
    IBQueryUpozorenja.close();
}

void TFUpozorenja::defineList()
{
    if (db::TDataModule1* dm = db::DataModule1()) IBQueryUpozorenja.setTransaction(&dm->Read);
    IBQueryUpozorenja.setObjectName(QStringLiteral("IBQueryUpozorenja"));
    IBQueryUpozorenja.sql() = alertsSql();
    IBQueryUpozorenja.addCalculated(QStringLiteral("DANA"), db::FieldType::Integer);
    IBQueryUpozorenja.addCalculated(QStringLiteral("UPOZORENJE"), db::FieldType::Text);
    IBQueryUpozorenja.addCalculated(QStringLiteral("ROK"), db::FieldType::Text);
    IBQueryUpozorenja.addCalculated(QStringLiteral("BOJA_REDA"), db::FieldType::Text);   // the row's colour, #rrggbb
    // The calculated fields are filled for each record from its VRSTA, DATUM, KM and BROJ_UGOVORA.
    IBQueryUpozorenja.onCalcFields = [this](db::Dataset& d) { calcFields(d); };
    IBQueryUpozorenja.afterOpen = [this](db::Dataset&) { updateCount(); };
}

void TFUpozorenja::calcFields(db::Dataset& d)
{
    // readFor_ is used instead of the clock, so the day counts match the day in the label even
    // when the list is read just before midnight.
    const RowText t = describe(d.value(QStringLiteral("VRSTA")).toInt32(), d.value(QStringLiteral("DATUM")).toDate(),
                               d.value(QStringLiteral("KM")), d.value(QStringLiteral("BROJ_UGOVORA")).toString(), readFor_);
    d.setValue(QStringLiteral("DANA"), t.days ? db::Value(*t.days) : db::Value());
    d.setValue(QStringLiteral("UPOZORENJE"), t.what);
    d.setValue(QStringLiteral("ROK"), t.when);
    d.setValue(QStringLiteral("BOJA_REDA"), t.colour.isValid() ? t.colour.name() : QString());
}

void TFUpozorenja::updateCount()
{
    // Every row is fetched so that recordCount is the full number.
    IBQueryUpozorenja.fetchAll();   // a short list: counted as read
    const int n = IBQueryUpozorenja.recordCount();
    const QString day = QLocale().toString(readFor_, QLocale::ShortFormat);
    if (n == 0) {
        LStanje->setText(QStringLiteral("Stanje na dan ") + day + QStringLiteral(": nema upozorenja."));
        return;
    }
    // The same plural rule as days: 1 and 21 take "upozorenje", while 11 and 5 take "upozorenja".
    const bool one = n % 10 == 1 && n % 100 != 11;
    LStanje->setText(QStringLiteral("Stanje na dan ") + day + QStringLiteral(": ") + QString::number(n) +
                     (one ? QStringLiteral(" upozorenje") : QStringLiteral(" upozorenja")));
}

// ------------------------------------------------------------------ reading and showing

void TFUpozorenja::RefreshAlerts()
{
    readFor_ = QDate::currentDate();
    // Bound controls are disabled during the reread; Resume enables them again when the method
    // returns, including when the open throws.
    IBQueryUpozorenja.disableControls();
    struct Resume {
        db::Dataset& d;
        ~Resume() { d.enableControls(); }
    } resume{IBQueryUpozorenja};
    if (db::Transaction* t = IBQueryUpozorenja.transaction(); t && !t->isActive()) t->start();
    // The list is closed before its parameters change, and is then reopened with them.
    IBQueryUpozorenja.close();
    // The lead times come from the leadTimes_ hook when it is set, or else from the stored
    // settings.
    setParams(IBQueryUpozorenja.params(), readFor_, leadTimes_ ? leadTimes_() : settings::storedAlertLeadTimes());
    const std::optional<QDateTime> backup = lastBackup_ ? lastBackup_() : std::nullopt;
    // The backup counts as old only when lastBackup_ is set and gives a value that is either
    // invalid (no verified backup) or more than 172,800 seconds old. With no hook, or no value
    // from it, kind 10 is never listed.
    const bool old = backup && (!backup->isValid() || backup->secsTo(QDateTime::currentDateTime()) > 2 * 24 * 3600);
    // With no valid backup date, kopija_od is null, which describe shows as "nikad".
    IBQueryUpozorenja.setParam(QStringLiteral("kopija_od"), old && backup->isValid() ? db::Value(backup->date()) : db::Value());
    IBQueryUpozorenja.setParam(QStringLiteral("kopija_stara"), old ? 1 : 0);
    IBQueryUpozorenja.open();
}

void TFUpozorenja::showAlerts()
{
    // A hidden window is only shown, and its showEvent does the reading; a visible one is read
    // again here.
    if (isVisible()) RefreshAlerts();
    else show();
    raise();
    activateWindow();
}

bool TFUpozorenja::showIfAny()
{
    RefreshAlerts();
    if (IBQueryUpozorenja.isEmpty()) return false;
    // freshlyRead_ keeps showEvent from reading the list again straight after the read above.
    freshlyRead_ = true;
    showAlerts();
    freshlyRead_ = false;
    return true;
}

void TFUpozorenja::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show, such as a restore from minimised, neither re-centres nor rereads. The
    // window is centred only on the first showing made by the program.
    if (e->spontaneous()) return;
    if (!placed_) {
        placed_ = true;
        fw::centreOnScreen(this);
    }
    if (!freshlyRead_) fw::guard([this] { RefreshAlerts(); });
}

// ------------------------------------------------------------------ opening the editors

void TFUpozorenja::openEditor(fw::TFRepUnos* editor, const QString& table, const QString& keyFields,
                              std::initializer_list<db::Value> key)
{
    editor->TableName = table;
    editor->KeyFields = keyFields;
    editor->KeyValue = fw::RecordKey(key);
    // Tag -1 opens the editor on a new record for the given key.
    editor->Tag = -1;
    editor->exec();
}

void TFUpozorenja::TFrGridUpozorenjaDblClick()
{
    // A closed or empty list gives nothing to open.
    if (!IBQueryUpozorenja.isActive() || IBQueryUpozorenja.isEmpty()) return;
    const int kind = IBQueryUpozorenja.value(QStringLiteral("VRSTA")).toInt32();
    const db::Value vehicle = IBQueryUpozorenja.value(QStringLiteral("IDVOZILA"));
    const QDate today = QDate::currentDate();
    switch (kind) {
    case Registration:
    case NoRegistration:
        if (!makeRegistrationEditor_) return;
        {
            // The registration editor is made for this one use and is destroyed when the block
            // ends. Its key has the plate " " and starts today.
            std::unique_ptr<fw::TFRepUnos> editor = makeRegistrationEditor_(this);
            openEditor(editor.get(), QStringLiteral("REGOZ"), QStringLiteral("IDVOZILA;REGOZNAKA;VRIJEDI_OD"),
                       {vehicle, QStringLiteral(" "), today});
        }
        break;
    case Insurance:
    case NoInsurance:
        if (!FOsiguranjeUnos_) return;
        // The insurance key is the vehicle with IDOSIGURANJA -1.
        openEditor(FOsiguranjeUnos_, QStringLiteral("OSIGURANJA"), QStringLiteral("IDVOZILA;IDOSIGURANJA"), {vehicle, -1});
        break;
    case Service:
    case ServiceByKm:
        if (!FServisUnos_) return;
        openEditor(FServisUnos_, QStringLiteral("SERVISI"), QStringLiteral("IDVOZILA;DATUM;SERVISER"),
                   {vehicle, today, QString()});
        break;
    case OverdueRental:
    case ReturnDue:
    case RentalClash:
        if (!FUgovorUnos_) return;
        // Rental alerts open the contract editor by its id through Tag. For a clash this is the
        // later of the two contracts.
        FUgovorUnos_->Tag = IBQueryUpozorenja.value(QStringLiteral("IDUGOVORA")).toInt32();
        FUgovorUnos_->exec();
        break;
    default: return;
    }
    // whatever the editor did, the list shows what is due now
    RefreshAlerts();
}

} // namespace vehicles
