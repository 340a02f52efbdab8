/*
 * Prices a rental contract held in a db::Dataset row. ContractCharges attaches a change handler to
 * each contract column, so every change first recomputes the display totals and then, depending on
 * the column, re-lists the free vehicles, looks up the price in CJENIK, recomputes the charges or
 * re-sums the services. Free functions build the SQL for the contract row, the free-vehicle list
 * and the price lookup, and do the cent-exact arithmetic. Shared state decides whether a saved
 * contract keeps its price and which warnings are shown only once: the stored-price key taken when
 * a saved row is read, the re-entry flags guarded by Running, the hold counter of withOneRefresh
 * and the last-warning keys. attach must run before changes are followed, and the operations that
 * write act only while the row is in Edit or Insert.
 */
#include "contracts/charges.h"
#include "contracts/rentalcover.h"
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include "db/occupancy.h"
#include <QLocale>
#include <utility>

using db::Decimal;
using db::Value;

namespace contracts {

namespace {

// Marks an operation as running for the time of one call; a nested call of the same
// operation finds it set and returns at once.
class Running {
public:
    // entered_ is true only when the flag was clear on entry. The flag is set either way, so an
    // inner call on the same flag sees it set and reports false.
    explicit Running(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    // Only the outermost instance clears the flag. An inner, refused instance leaves it set for
    // the call still running.
    ~Running() { if (entered_) flag_ = false; }
    // Callers write `if (!running ...) return;`, so a re-entered operation does nothing.
    explicit operator bool() const { return entered_; }
private:
    // The flag is held by reference: it is a member of ContractCharges that outlives the guard.
    bool& flag_;
    // Records whether this instance took the flag, so that the destructor knows whether to release
    // it.
    bool entered_;
};

// The six service amounts that servicesSum and displayTotals add up. KASNJENJE is filled from
// IZNOS_ZAKASNINE by SumServices, not typed in.
const char* const kServices[] = {"REZERVACIJA_IZNOS", "DOSTAVA_IZNOS", "KASNJENJE",
                                 "GORIVO_IZNOS", "PRANJE_IZNOS", "OSTECENJA_IZNOS"};

// Amounts are shown with group separators and two decimals. Kilometres use the same grouping with
// no decimals.
const QString kAmountFormat = QStringLiteral("###,###,##0.00");
const QString kKmFormat = QStringLiteral("###,###,##0");

// An invalid (null) date gives an empty string, so the warning texts show a blank rather than an
// invalid-date text.
QString shortDate(const QDate& d) { return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString(); }

} // namespace

// ------------------------------------------------------------------ statements

const QStringList& contractColumns()
{
    // Built once. It lists the stored columns whose changes attach and detach follow; the
    // calculated columns added by prepareContractRow are not among them.
    static const QStringList columns = {
        "IDUGOVORA", "BROJ_UGOVORA", "IDVOZILA", "IDKORISNIKA", "DATUM_UGOVORA", "IDCJENIKA",
        "CIJENA", "CDW", "KOL_DANA", "RABAT_POSTO", "RABAT_IZNOS", "PDV", "VALUTA",
        "NACIN_PLACANJA", "BR_AUT", "BR_CEKA", "NACIN_PL_ODOBRIO", "RABAT_ODOBRIO",
        "STARA_OSTECENJA", "NOVA_OSTECENJA", "OSTECENJA_IZNOS", "NAPLATIO_OSTECENJA",
        "NACIN_PLACANJA_OST", "VALUTA_OSTECENJA", "PRVA_POMOC_DN", "TROKUT_DN", "REZ_GUMA_DN",
        "ZARULJE_DN", "SLEP_UZE", "KM_POLAZAK", "KM_PLANIRANO", "KM_DOLAZAK", "IZNOS_ZAKASNINE",
        "RELACIJA", "SATI_OD", "SATI_DO", "IZNOS_POLOGA", "OBLIK_PLACANJA_POLOGA",
        "REZERVACIJA_IZNOS", "NAJAM_IZNOS", "UKUPNO_CDW", "DOSTAVA_IZNOS", "PRANJE_IZNOS",
        "KASNJENJE", "SVEUKUPNO", "DATUM_ZAVRSETKA", "GORIVO_IZNOS", "JEZIK_UGOVORA"};
    return columns;
}

QStringList contractRowSql()
{
    // A single contract by key: the row is reopened for another contract by setting :IDUGOVORA, as
    // openContract does.
    return {QStringLiteral("select * from UGOVORI"), QStringLiteral("where IDUGOVORA= :IDUGOVORA")};
}

// The active vehicles with a registration valid on the contract date (of several, the one that
// runs longest gives the plate, so each vehicle is listed once) that no other contract holds on
// a day of the rental, from :datum_ugovora up to (not including) :datum_kraja, seen on :danas
// (the occupancy rule). :vlastito, the vehicle a stored contract was saved with, stays listed
// while its vehicle, date and days are as saved: it is that contract's own, clash or not.
QStringList freeVehiclesSql()
{
    // Among registrations valid on the date, the second NOT EXISTS keeps the one with the latest
    // vrijedi_do. On a tie it keeps the later vrijedi_od, then the smaller regoznaka, so exactly
    // one row per vehicle survives.
    return {
        QStringLiteral("select"),
        QStringLiteral("cast(regoz.idvozila as char(6)) ||  regoz.regoznaka || CAST('  ' as char(1)) || vozila.marka || CAST('  ' as char(1))  ||  vozila.tip as regoznaka,"),
        QStringLiteral("REGOZ.vrijedi_do,"),
        QStringLiteral("vozila.idvozila,"),
        QStringLiteral("vozila.marka,"),
        QStringLiteral("vozila.tip,"),
        QStringLiteral("vozila.boja,"),
        QStringLiteral("vozila.motor"),
        QStringLiteral("from vozila"),
        QStringLiteral("join regoz"),
        QStringLiteral("    on vozila.idvozila=regoz.idvozila"),
        QStringLiteral("    and :datum_ugovora between regoz.vrijedi_od and regoz.vrijedi_do"),
        QStringLiteral("where vozila.aktivno='DA'"),
        // NOT EXISTS tied to the vehicle: the engine reads each vehicle's contracts up to the
        // rental's end through IX_UGOVORI_VOZILO_DATUM
        QStringLiteral("and (vozila.idvozila=:vlastito or not exists"),
        QStringLiteral("    (select 1"),
        QStringLiteral("    from ugovori"),
        QStringLiteral("    where ugovori.idvozila=vozila.idvozila"),
        QStringLiteral("    and ugovori.idugovora<>:idugovora"),
        QStringLiteral("    and ") + db::occupiesSql(QStringLiteral("ugovori"), QStringLiteral(":datum_ugovora"),
                                                      QStringLiteral(":datum_kraja"), QStringLiteral(":danas")),
        QStringLiteral("    ))"),
        QStringLiteral("and not exists"),
        QStringLiteral("    (select 1"),
        QStringLiteral("    from regoz r2"),
        QStringLiteral("    where r2.idvozila=regoz.idvozila"),
        QStringLiteral("    and :datum_ugovora between r2.vrijedi_od and r2.vrijedi_do"),
        QStringLiteral("    and (r2.vrijedi_do>regoz.vrijedi_do"),
        QStringLiteral("      or (r2.vrijedi_do=regoz.vrijedi_do and (r2.vrijedi_od>regoz.vrijedi_od"),
        QStringLiteral("        or (r2.vrijedi_od=regoz.vrijedi_od and r2.regoznaka<regoz.regoznaka)))))"),
    };
}

// The names here must match the placeholders of freeVehiclesSql. warnNoVehicles binds ownVehicle
// as 0 for its day-only check, and RefreshVehiclesAndPrice does the same when the contract is not
// its stored self.
void bindFreeVehicles(db::Params& p, const QDate& date, const QDate& until, int64_t contract, int64_t ownVehicle,
                      const QDate& today)
{
    p.set(QStringLiteral("datum_ugovora"), Value(date));
    p.set(QStringLiteral("datum_kraja"), Value(until));
    p.set(QStringLiteral("idugovora"), Value(contract));
    p.set(QStringLiteral("vlastito"), Value(ownVehicle));
    p.set(QStringLiteral("danas"), Value(today));
}

// The occupancy of the row's own rental as db::occupancy computes it from start date, days, end
// date and today. Its until field is the exclusive end of the rental used for the vehicle list.
db::Occupancy rowOccupancy(db::Dataset& row, const QDate& today)
{
    return db::occupancy(row.field(QStringLiteral("DATUM_UGOVORA")).asDate(), row.field(QStringLiteral("KOL_DANA")).asInt(),
                         row.field(QStringLiteral("DATUM_ZAVRSETKA")).asDate(), today);
}

// With first 1 and do_dana ascending, the narrowest band that still covers the days wins. Example:
// bands up to 3, 7 and 30 days with 5 days asked: 3 is excluded by do_dana>=5, and 7 sorts before
// 30, so the 7-day row is taken.
QStringList priceLookupSql()
{
    return {
        QStringLiteral("select first 1"),
        QStringLiteral(" *"),
        QStringLiteral("from CJENIK"),
        QStringLiteral("where IDVOZILA=:IDVOZILA"),
        QStringLiteral("and DATUMCJENE<=:DATUM_UGOVORA"),
        QStringLiteral("and cjenik.do_dana>=:kol_dana"),
        // of rows with the same band, the newest price date (and of those the last entered)
        QStringLiteral("order by cjenik.do_dana, cjenik.datumcjene desc, cjenik.idcjenika desc"),
    };
}

// Sets up a closed contract row: its SQL, display formats, and the calculated columns that
// ComputeTotals and RecomputeCharges write into. It can be called again, because calculated
// columns are added only when missing.
void prepareContractRow(db::Dataset& row)
{
    // Changing the SQL and the field definitions is refused while the row is open.
    if (row.isActive()) throw db::DbError(QStringLiteral("Ugovor se priprema dok je zatvoren."));
    row.sql() = contractRowSql();
    for (const char* name : {"CIJENA", "CDW", "RABAT_POSTO", "RABAT_IZNOS", "PDV", "OSTECENJA_IZNOS",
                             "IZNOS_ZAKASNINE", "IZNOS_POLOGA", "REZERVACIJA_IZNOS", "NAJAM_IZNOS",
                             "UKUPNO_CDW", "DOSTAVA_IZNOS", "PRANJE_IZNOS", "KASNJENJE", "SVEUKUPNO",
                             "GORIVO_IZNOS"})
        row.define(QLatin1String(name)).setDisplayFormat(kAmountFormat);
    for (const char* name : {"KM_POLAZAK", "KM_PLANIRANO", "KM_DOLAZAK"})
        row.define(QLatin1String(name)).setDisplayFormat(kKmFormat);
    // These calculated columns are written by ComputeTotals and RecomputeCharges; each set() on
    // them fails unless they exist.
    for (const char* name : {"UKUPNO1", "UKUPNO2", "UKUPNO3", "OSTALE_USLUGE"})
        if (!row.findField(QLatin1String(name)))
            row.addCalculated(QLatin1String(name), db::FieldType::Numeric).setDisplayFormat(kAmountFormat);
    if (!row.findField(QStringLiteral("RAZLIKA_SATI")))
        row.addCalculated(QStringLiteral("RAZLIKA_SATI"), db::FieldType::Integer);
    if (!row.findField(QStringLiteral("NAZIV_KORISNIKA")))
        row.addCalculated(QStringLiteral("NAZIV_KORISNIKA"), db::FieldType::Text);
    if (!row.findField(QStringLiteral("JMBG")))
        row.addCalculated(QStringLiteral("JMBG"), db::FieldType::Text);
}

// ------------------------------------------------------------------ arithmetic

int64_t wholeHours(const QDateTime& from, const QDateTime& to)
{
    // Works on the written date and time parts (Julian day and ms since midnight), so time zones
    // and daylight shifts play no part. Example: from day 1 10:00 to day 2 13:30 is 86,400,000 +
    // 12,600,000 ms, that is 27.5 h, truncated to 27.
    const int64_t ms = (to.date().toJulianDay() - from.date().toJulianDay()) * 86400000LL
                     + (to.time().msecsSinceStartOfDay() - from.time().msecsSinceStartOfDay());
    // The absolute value makes the order of the two arguments irrelevant. ComputeLateFee tests the
    // direction itself.
    return (ms < 0 ? -ms : ms) / 3600000LL;
}

Decimal lateFee(Decimal dailyPrice, int64_t hours)
{
    // No hours, or a negative count, means no fee.
    if (hours <= 0) return Decimal();
    const int64_t days = hours / 24, rest = hours % 24;
    // A leftover of 1 to 3 hours is charged as that many tenths of a day; 4 hours or more counts
    // as a whole day. Example: price 100.00, 27 h gives 1 day + 3 tenths, so 13 tenths and 130.00;
    // 28 h gives 1 day + a whole day, so 200.00.
    const int64_t tenths = rest == 0 ? 0 : rest <= 3 ? rest : 10;   // share of a day, in tenths
    // CIJENA × Days + CIJENA × Fraction, rounded once
    const __int128 units = __int128(dailyPrice.units()) * (days * 10 + tenths);
    // to the cent, as every stored amount
    const int64_t cents = db::roundHalfEven(units, 10 * (Decimal::One / 100));
    // The result is whole cents, scaled back to Decimal units.
    return Decimal::fromUnits(cents) * (Decimal::One / 100);   // checked: never wraps
}

// value × percent / 100, rounded half-even to Decimal units (not to the cent).
Decimal percentOf(Decimal value, Decimal percent)
{
    return Decimal::fromUnits(db::roundHalfEven(__int128(value.units()) * percent.units(),
                                                __int128(Decimal::One) * 100));
}

// Example: 99.99 at 22 % is 21.9978, which rounds once to 22.00. RecomputeCharges uses this for
// the CDW, the discount and the tax, so every stored amount is whole cents.
Decimal percentToCent(Decimal value, Decimal percent)
{
    // one rounding, straight to the cent: value × percent / 100 in units of 0.01
    const __int128 cents = db::roundHalfEven(__int128(value.units()) * percent.units(),
                                             __int128(Decimal::One) * 100 * (Decimal::One / 100));
    return Decimal::fromUnits(int64_t(cents)) * (Decimal::One / 100);   // checked: never wraps
}

// Computes the calculated columns from what the row holds. UKUPNO1 = (CIJENA + CDW) × KOL_DANA,
// UKUPNO2 subtracts RABAT_IZNOS, UKUPNO3 adds the six services. RAZLIKA_SATI is 0 unless both
// hours are entered.
DisplayTotals displayTotals(db::Dataset& row)
{
    auto amount = [&](const char* n) { return row.field(QLatin1String(n)).asDecimal(); };
    DisplayTotals t;
    t.ukupno1 = (amount("CIJENA") + amount("CDW")) * row.field(QStringLiteral("KOL_DANA")).asInt();
    t.ukupno2 = t.ukupno1 - amount("RABAT_IZNOS");
    for (const char* s : kServices) t.ostaleUsluge += amount(s);
    t.ukupno3 = t.ukupno2 + t.ostaleUsluge;
    const db::Field& od = row.field(QStringLiteral("SATI_OD"));
    const db::Field& dd = row.field(QStringLiteral("SATI_DO"));
    t.razlikaSati = (od.isNull() || dd.isNull()) ? 0 : wholeHours(od.asDateTime(), dd.asDateTime());
    return t;
}

// ------------------------------------------------------------------ ContractCharges

ContractCharges::ContractCharges(db::Dataset& row, db::Connection* connection, db::Transaction* read)
    : row_(&row), connection_(connection), read_(read), vehicles_(connection, read), price_(connection, read)
{
    // The object names let the two datasets be found by name. Each is given its SQL here once;
    // later only its parameters change.
    vehicles_.setObjectName(QStringLiteral("IBQueryVozila"));
    vehicles_.sql() = freeVehiclesSql();
    price_.setObjectName(QStringLiteral("IBQueryCjenik"));
    price_.sql() = priceLookupSql();
}

// Uses the data module's connection and its Read transaction for the vehicle list, the price
// lookup and the ad-hoc statements.
ContractCharges::ContractCharges(db::Dataset& row, db::TDataModule1& dm)
    : ContractCharges(row, &dm.DB, &dm.Read)
{
}

ContractCharges::~ContractCharges()
{
    // Detaching removes the column handlers, which capture this, so the row does not call into a
    // destroyed object.
    detach();
}

// Builds the column's own reaction; the handler installed below always runs ComputeTotals first
// and then that reaction. Columns not named here get only the totals.
void ContractCharges::bindColumn(const QString& column)
{
    std::function<void()> own;
    if (column == QLatin1String("IDUGOVORA")) {
        // the key drawn at saving does not price the row again (see assignKey)
        own = [this] { if (!assigningKey_) RefreshVehiclesAndPrice(); };
    } else if (column == QLatin1String("DATUM_UGOVORA") || column == QLatin1String("IDVOZILA")) {
        // A new date or vehicle can change both the free vehicles and the price band, so both are
        // re-read.
        own = [this] { RefreshVehiclesAndPrice(); };
    } else if (column == QLatin1String("KOL_DANA")) {
        // Days change the occupancy range and the price band, and the charges are multiplied by
        // days, so the charges are recomputed even when the price did not change.
        own = [this] { RefreshVehiclesAndPrice(); RecomputeCharges(); };
    } else if (column == QLatin1String("RABAT_POSTO")) {
        // Only the discount percentage changed, so the price stays as it is and only the charges
        // are recomputed.
        own = [this] { RecomputeCharges(); };
    } else if (column == QLatin1String("REZERVACIJA_IZNOS") || column == QLatin1String("DOSTAVA_IZNOS") ||
               column == QLatin1String("PRANJE_IZNOS") || column == QLatin1String("GORIVO_IZNOS") ||
               column == QLatin1String("OSTECENJA_IZNOS") || column == QLatin1String("IZNOS_ZAKASNINE")) {
        // A service or late-fee amount changed: the services are re-summed, and SumServices then
        // recomputes the charges.
        own = [this] { SumServices(); };
    } else if (column == QLatin1String("CIJENA") || column == QLatin1String("IDCJENIKA")) {
        // A new price always carries its charges along at once (LookUpPrice recomputes
        // once, after setting both columns).
        own = [this] { if (!inLookUp_) RecomputeCharges(); };
    }
    // The handler ignores the field argument; it acts through row_ and the reaction captured by
    // value.
    row_->define(column).setOnChange([this, own](db::Field&) {
        ComputeTotals();
        if (own) own();
    });
}

void ContractCharges::attach()
{
    // Attaching twice, or with no row, does nothing.
    if (attached_ || !row_) return;
    for (const QString& c : contractColumns()) bindColumn(c);
    wasActive_ = row_->isActive();
    // Opening, closing and appending are seen through the dataset's reset signal. rowReset decides
    // there whether a stored contract was just read.
    resetConnection_ = fw::connectGuarded(row_.data(), &db::Dataset::reset, row_.data(), [this] { rowReset(); });
    attached_ = true;
    // A row that is already open on a saved contract is treated as just opened. Clearing
    // wasActive_ makes rowReset see the transition and capture the stored price.
    if (row_->isActive() && !row_->isEmpty() && row_->state() == db::Dataset::State::Browse) {
        wasActive_ = false;
        rowReset();
    }
}

void ContractCharges::detach()
{
    // With attached_ cleared first, a second detach, for instance from the destructor, returns
    // here.
    if (!attached_) return;
    attached_ = false;
    QObject::disconnect(resetConnection_);
    // If the row is already gone, only the signal connection needed undoing.
    if (!row_) return;
    for (const QString& c : contractColumns())
        if (db::Field* f = row_->findField(c)) f->setOnChange(nullptr);
}

// The row was opened, closed, appended to: a freshly read stored contract keeps its own
// price until its vehicle, date or days change; a new row has none.
void ContractCharges::rowReset()
{
    // opened is true only on the step from closed to open, so re-emitted resets while the row
    // stays open keep the stored state.
    const bool active = row_->isActive();
    const bool opened = active && !wasActive_;
    wasActive_ = active;
    if (opened && !row_->isEmpty() && row_->state() == db::Dataset::State::Browse) {
        // a stored contract's own vehicle and date were checked when it was written
        const QDate date = row_->field(QStringLiteral("DATUM_UGOVORA")).asDate();
        // Marks the saved vehicle and period as already checked, so checkCover does not warn about
        // a cover the contract was written with.
        coverChecked_ = CoverKey{integer("IDVOZILA"), date,
                                 lastDayOut(date, integer("KOL_DANA"), row_->field(QStringLiteral("DATUM_ZAVRSETKA")).asDate())};
        // From here RefreshVehiclesAndPrice keeps the saved price while currentKey() equals
        // storedKey_. loadPending_ asks for one ComputeTotals on the first refresh.
        storedPrice_ = true;
        loadPending_ = true;
        storedKey_ = currentKey();
        // The cached CDW rate belongs to the previous contract, so cdwPosto must read it again.
        storedRateRead_ = false;
        storedRate_.reset();
        price_.close();
    } else if (!active || row_->state() == db::Dataset::State::Insert) {
        coverChecked_.reset();
        coverWarned_.clear();
        storedPrice_ = false;
        loadPending_ = false;
    }
}

// The key that decides whether a stored contract is still as saved: vehicle, days and date, with
// the nullness of vehicle and days kept beside the values.
ContractCharges::PriceKey ContractCharges::currentKey()
{
    PriceKey k;
    const db::Field& v = row_->field(QStringLiteral("IDVOZILA"));
    const db::Field& d = row_->field(QStringLiteral("KOL_DANA"));
    k.hasVehicle = !v.isNull();
    k.vehicle = v.asInt();
    k.hasDays = !d.isNull();
    k.days = d.asInt();
    k.date = row_->field(QStringLiteral("DATUM_UGOVORA")).asDate();
    return k;
}

// Every operation that writes fields checks this first, so browsing a contract never changes it.
bool ContractCharges::writable() const
{
    if (!row_ || !row_->isActive()) return false;
    const auto s = row_->state();
    return s == db::Dataset::State::Edit || s == db::Dataset::State::Insert;
}

void ContractCharges::warn(const QString& text)
{
    // dialogParent_ is the parent widget given to the warning.
    fw::dialogs().warning(text, dialogParent_);
}

void ContractCharges::set(const char* name, const Value& v)
{
    // set, amount and integer look a column up by name on the row; each assumes the row is there
    // and holds that column.
    row_->field(QLatin1String(name)).setValue(v);
}

Decimal ContractCharges::amount(const char* name)
{
    return row_->field(QLatin1String(name)).asDecimal();
}

int64_t ContractCharges::integer(const char* name)
{
    return row_->field(QLatin1String(name)).asInt();
}

// Includes KASNJENJE, so the late fee counts once SumServices has copied it there.
Decimal ContractCharges::servicesSum()
{
    Decimal sum;
    for (const char* s : kServices) sum += amount(s);
    return sum;
}

Decimal ContractCharges::cdwPosto()
{
    // A stored contract's rate comes from its own CJENIK row. It is read once per loaded contract,
    // and only while that row's CIJENA still equals the contract's CIJENA; otherwise it is 0.
    if (storedPrice_) {
        // the stored contract's price row, as long as it still carries the stored price
        if (!storedRateRead_ && row_ && row_->isActive()) {
            storedRateRead_ = true;
            storedRate_.reset();
            const db::Field& id = row_->field(QStringLiteral("IDCJENIKA"));
            if (!id.isNull()) {
                db::Statement s(connection_, read_);
                s.sql() << QStringLiteral("select CIJENA, CDW_POSTO from CJENIK")
                        << QStringLiteral("where IDCJENIKA = :IDCJENIKA");
                s.setParam(QStringLiteral("IDCJENIKA"), id.value());
                s.execQuery();
                if (!s.eof() && s.field(QStringLiteral("CIJENA")).toDecimal() == amount("CIJENA"))
                    storedRate_ = s.field(QStringLiteral("CDW_POSTO")).toDecimal();
                s.close();
            }
        }
        return storedRate_.value_or(Decimal());
    }
    // For a looked-up price, the rate comes from the row LookUpPrice left in price_; with no such
    // row it is 0.
    if (!hasPriceRow()) return Decimal();
    return price_.field(QStringLiteral("CDW_POSTO")).asDecimal();
}

// ------------------------------------------------------------------ operations

void ContractCharges::RefreshVehiclesAndPrice()
{
    // Inside withOneRefresh the refresh is only noted, and it runs once when the outermost hold
    // ends.
    if (held_ > 0) {
        refreshPending_ = true;
        return;
    }
    Running running(inRefresh_);
    // Guarded against re-entry, because the sets done further down fire column handlers that call
    // back here.
    if (!running || !row_ || !row_->isActive() || row_->isEmpty()) return;
    const QDate now = today();
    const QDate date = row_->field(QStringLiteral("DATUM_UGOVORA")).asDate();
    const db::Occupancy occ = rowOccupancy(*row_, now);
    // a stored contract's own vehicle stays listed while it is as saved
    const int64_t own = storedPrice_ && currentKey() == storedKey_ ? storedKey_.vehicle : 0;
    const db::Field& chosen = row_->field(QStringLiteral("IDVOZILA"));
    // Taken before the list is reopened: whether the chosen vehicle showed in the old list is what
    // tells that it has now dropped out.
    const bool wasListed = !chosen.isNull() && !vehicleText().isEmpty();
    vehicles_.close();
    bindFreeVehicles(vehicles_.params(), date, occ.until, integer("IDUGOVORA"), own, now);
    vehicles_.open();
    listReads_.noteRead();
    // Remembered so that warnNoVehicles, also called from activated, warns for the range this list
    // was read for.
    listedFor_ = {date, occ.until};
    // Warnings are shown only when windowActive_ is set and reports the window as active; the list
    // itself is refreshed either way.
    const bool active = windowActive_ && windowActive_();
    if (active) {
        // the chosen vehicle dropped out: say why, in the warning of an empty list when there is one
        QString dropped;
        if (wasListed && vehicleText().isEmpty() && writable()) {
            const std::tuple<int64_t, QDate, QDate> key{chosen.asInt(), date, occ.until};
            // Each vehicle and period is explained once; a repeated refresh with the same key
            // stays silent.
            if (droppedTold_ != key) {
                droppedTold_ = key;
                dropped = unavailableReason(chosen.asInt(), date, occ.until);
            }
        }
        // When the list is empty, the reason is appended to the empty-list warning; otherwise it
        // is shown on its own.
        if (!warnNoVehicles(dropped) && !dropped.isEmpty()) warn(dropped);
        checkCover(date);
    }
    // Outside Edit and Insert the list is refreshed but the price and charges are left alone.
    if (!writable()) return;
    if (storedPrice_) {
        // Unchanged key: the saved price stands. The first refresh after loading recomputes only
        // the display totals.
        if (currentKey() == storedKey_) {
            // a stored contract keeps the price it was saved with
            if (loadPending_) {
                loadPending_ = false;
                ComputeTotals();
            }
            return;
        }
        // The key changed, so the contract is no longer its stored self and gets a price looked up
        // like a new one.
        storedPrice_ = false;
        loadPending_ = false;
    }
    LookUpPrice();
}

QString ContractCharges::noVehiclesText(const QDate& date, const QDate& until, bool dayFree)
{
    // Two texts: nothing free on the date at all, or free on that day but not for the whole
    // rental. The second ends with the return date, or, when until is db::noEnd(), with the note
    // that the planned return has passed.
    if (!dayFree) return QStringLiteral("Pozor! Nema slobodnih vozila za datum dokumenta: ") + shortDate(date);
    QString text = QStringLiteral("Pozor! Na datum dokumenta ") + shortDate(date) +
                   QStringLiteral(" ima slobodnih vozila, ali nijedno nije slobodno za cijeli najam");
    if (until != db::noEnd()) return text + QStringLiteral(" do povratka ") + shortDate(until);
    return text + QStringLiteral(": planirani povratak je prošao, pa ugovor drži vozilo do povratka.");
}

bool ContractCharges::warnNoVehicles(const QString& also)
{
    // Returns false when there is nothing to warn about. A non-empty list clears the remembered
    // key, so a later empty list warns again.
    if (!vehicles_.isActive() || !vehicles_.isEmpty()) {
        if (vehicles_.isActive()) warnedNoVehicles_.reset();
        return false;
    }
    const auto [date, until] = listedFor_;
    // is any car free on the day itself?
    bool dayFree = false;
    // For a rental longer than one day, the same query over the first day alone tells whether any
    // vehicle is free on the date. A one-day rental would repeat the list just read, so dayFree
    // stays false.
    if (until > date.addDays(1)) {
        db::Statement s(connection_, read_);
        s.sql() = freeVehiclesSql();
        bindFreeVehicles(s.params(), date, date.addDays(1), integer("IDUGOVORA"), 0, today());
        s.execQuery();
        dayFree = !s.eof();
        s.close();
    }
    // once for a date: a change of the days alone does not repeat it
    const std::pair<QDate, bool> key{date, dayFree};
    // Example: date the 10th, days changed from 3 to 5, both lists empty with the day free. The
    // key (10th, true) repeats, so only the first change warns, unless a dropped-vehicle reason
    // comes with it.
    if (warnedNoVehicles_ == key && also.isEmpty()) return true;
    warnedNoVehicles_ = key;
    QString text = noVehiclesText(date, until, dayFree);
    if (!also.isEmpty()) text += QLatin1Char('\n') + also;
    warn(text);
    return true;
}

void ContractCharges::activated()
{
    // Runs the empty-list check again for the list already read. The remembered key keeps a
    // warning already shown for the same date from repeating.
    if (!row_ || !row_->isActive() || row_->isEmpty()) return;
    warnNoVehicles();
}

QStringList ContractCharges::unavailableSql()
{
    // One row for the vehicle: make, type and active flag, the plate of its newest registration,
    // how many registrations cover :datum, and the number of the earliest other contract that
    // occupies the period.
    return {
        QStringLiteral("select v.marka, v.tip, v.aktivno,"),
        QStringLiteral("  (select first 1 r.regoznaka from regoz r where r.idvozila = v.idvozila"),
        QStringLiteral("     order by r.vrijedi_do desc, r.vrijedi_od desc) as regoznaka,"),
        QStringLiteral("  (select count(*) from regoz r where r.idvozila = v.idvozila"),
        QStringLiteral("     and :datum between r.vrijedi_od and r.vrijedi_do) as registrirano,"),
        QStringLiteral("  (select first 1 u.broj_ugovora from ugovori u where u.idvozila = v.idvozila"),
        QStringLiteral("     and u.idugovora <> :idugovora and ") +
            db::occupiesSql(QStringLiteral("u"), QStringLiteral(":datum"), QStringLiteral(":datum_kraja"), QStringLiteral(":danas")),
        QStringLiteral("     order by u.datum_ugovora) as ugovor"),
        QStringLiteral("from vozila v where v.idvozila = :idvozila"),
    };
}

QString ContractCharges::unavailableReason(int64_t vehicle, const QDate& date, const QDate& until)
{
    db::Statement s(connection_, read_);
    s.sql() = unavailableSql();
    s.setParam(QStringLiteral("idvozila"), Value(vehicle));
    s.setParam(QStringLiteral("datum"), Value(date));
    s.setParam(QStringLiteral("datum_kraja"), Value(until));
    // The current contract is excluded so that it does not hold its own vehicle. With no loaded
    // row, 0 is bound.
    s.setParam(QStringLiteral("idugovora"), Value(row_ && row_->isActive() && !row_->isEmpty() ? integer("IDUGOVORA") : int64_t(0)));
    s.setParam(QStringLiteral("danas"), Value(today()));
    s.execQuery();
    // An unknown vehicle gives no reason.
    if (s.eof()) return QString();
    QString name = s.field(QStringLiteral("REGOZNAKA")).toString().trimmed();
    // A vehicle with no registration at all is named by make and type.
    if (name.isEmpty()) name = s.field(QStringLiteral("MARKA")).toString().trimmed() + QLatin1Char(' ') +
                               s.field(QStringLiteral("TIP")).toString().trimmed();
    const bool active = s.field(QStringLiteral("AKTIVNO")).toString() == QLatin1String("DA");
    const bool registered = s.field(QStringLiteral("REGISTRIRANO")).toInt() > 0;
    const QString other = s.field(QStringLiteral("UGOVOR")).toString().trimmed();
    s.close();
    // The reasons are tried in order: inactive, then not registered on the date, then held by
    // another contract. If none applies the text is empty.
    if (!active) return QStringLiteral("Vozilo ") + name + QStringLiteral(" nije aktivno.");
    if (!registered)
        return QStringLiteral("Vozilo ") + name + QStringLiteral(" nema valjanu registraciju za datum ") + shortDate(date);
    if (!other.isEmpty())
        return QStringLiteral("Vozilo ") + name + QStringLiteral(" nije slobodno u tom razdoblju: drži ga ugovor broj ") +
               other + QLatin1Char('.');
    return QString();
}

void ContractCharges::withOneRefresh(const std::function<void()>& assignments)
{
    // held_ counts nesting, so only the outermost call runs the refresh. Example: setting
    // DATUM_UGOVORA and IDVOZILA inside gives one refresh instead of two.
    ++held_;
    try {
        assignments();
    } catch (...) {
        // After a failure a pending refresh is dropped at the outermost level, and the exception
        // goes on to the caller.
        if (--held_ == 0) refreshPending_ = false;
        throw;
    }
    // std::exchange clears the pending flag before the refresh, so a refresh requested during it
    // is not lost to a stale flag.
    if (--held_ == 0 && std::exchange(refreshPending_, false)) RefreshVehiclesAndPrice();
}

void ContractCharges::LookUpPrice()
{
    Running running(inLookUp_);
    // Guarded because setting IDCJENIKA and CIJENA below fires their handlers; while inLookUp_ is
    // set those handlers skip the recompute.
    if (!running || !writable()) return;
    const db::Field& vehicle = row_->field(QStringLiteral("IDVOZILA"));
    const db::Field& days = row_->field(QStringLiteral("KOL_DANA"));
    price_.close();
    // A null vehicle or null days is bound as 0.
    price_.setParam(QStringLiteral("IDVOZILA"), Value(vehicle.isNull() ? int64_t(0) : vehicle.asInt()));
    price_.setParam(QStringLiteral("DATUM_UGOVORA"), Value(row_->field(QStringLiteral("DATUM_UGOVORA")).asDate()));
    price_.setParam(QStringLiteral("kol_dana"), Value(days.isNull() ? int64_t(0) : days.asInt()));
    price_.open();
    // Any lookup ends the stored-price state: the contract is now priced from the price list.
    storedPrice_ = false;
    loadPending_ = false;
    // With no matching price row the price is cleared: IDCJENIKA null and CIJENA 0, which
    // priceProblem later reports.
    if (!price_.isEmpty()) {
        set("IDCJENIKA", price_.field(QStringLiteral("IDCJENIKA")).value());
        set("CIJENA", Value(price_.field(QStringLiteral("CIJENA")).asDecimal()));
    } else {
        set("IDCJENIKA", Value());
        set("CIJENA", Value(Decimal()));
    }
    // The single recompute after both price columns are set.
    RecomputeCharges();
}

void ContractCharges::RecomputeCharges()
{
    Running running(inRecompute_);
    // Example: CIJENA 100.00 at 10 % CDW gives CDW 10.00. With 3 days, base is 330.00; at 5 %
    // discount, 16.50. With services 20.00, UKUPNO3 is 333.50, PDV 73.37 and SVEUKUPNO 406.87.
    // UKUPNO_CDW is 30.00 and NAJAM_IZNOS is 406.87 − 20.00 − 30.00 = 356.87.
    if (!running || !writable()) return;
    // Every amount is a whole number of cents, so that what the row shows is what is stored
    // and the stored amounts add up exactly: UKUPNO3 + PDV = SVEUKUPNO, the services +
    // NAJAM_IZNOS + UKUPNO_CDW = SVEUKUPNO, KOL_DANA × CDW = UKUPNO_CDW.
    const Decimal cijena = amount("CIJENA").rounded(2);
    // 1. CDW per day; a stored contract keeps the CDW it was signed with
    Decimal cdw;
    // A stored contract keeps the CDW amount on the row instead of applying a rate again.
    if (storedPrice_) {
        cdw = amount("CDW");
    } else {
        cdw = percentToCent(cijena, cdwPosto());
        set("CDW", Value(cdw));
    }
    const int64_t days = integer("KOL_DANA");
    // 2. base, exact
    const Decimal base = (cijena + cdw) * days;
    // 3. discount
    const Decimal rabat = percentToCent(base, amount("RABAT_POSTO"));
    set("RABAT_IZNOS", Value(rabat));
    // 4. with the services
    const Decimal ukupno3 = amount("OSTALE_USLUGE") + (base - rabat);
    set("UKUPNO3", Value(ukupno3));
    // 5. tax, 22 %
    const Decimal pdv = percentToCent(ukupno3, Decimal(22));
    set("PDV", Value(pdv));
    // 6. grand total
    const Decimal sveukupno = ukupno3 + pdv;
    set("SVEUKUPNO", Value(sveukupno));
    // 7. CDW for all days
    const Decimal ukupnoCdw = cdw * days;
    set("UKUPNO_CDW", Value(ukupnoCdw));
    // 8. the rental's share
    set("NAJAM_IZNOS", Value(sveukupno - servicesSum() - ukupnoCdw));
}

void ContractCharges::SumServices()
{
    // Guarded because the sets below fire column handlers that can lead back here.
    Running running(inSum_);
    if (!running || !writable()) return;
    set("KASNJENJE", Value(amount("IZNOS_ZAKASNINE")));
    set("OSTALE_USLUGE", Value(servicesSum()));
    RecomputeCharges();
}

void ContractCharges::ComputeTotals()
{
    // Every bound column change calls this, so it is guarded against the changes its own sets
    // cause.
    Running running(inTotals_);
    if (!running || !writable()) return;
    const DisplayTotals t = displayTotals(*row_);
    set("UKUPNO1", Value(t.ukupno1));
    set("UKUPNO2", Value(t.ukupno2));
    set("OSTALE_USLUGE", Value(t.ostaleUsluge));
    set("UKUPNO3", Value(t.ukupno3));
    set("RAZLIKA_SATI", Value(t.razlikaSati));
}

LateFeeResult ContractCharges::ComputeLateFee()
{
    Running running(inLateFee_);
    // A refused call, either re-entered or not writable, reports Computed and changes nothing.
    if (!running || !writable()) return LateFeeResult::Computed;
    const db::Field& od = row_->field(QStringLiteral("SATI_OD"));
    const db::Field& dd = row_->field(QStringLiteral("SATI_DO"));
    if (od.isNull()) {
        warn(QStringLiteral("Niste unijeli polje \"Sati od\". Zakasnina se ne može obračunati!"));
        return LateFeeResult::MissingFrom;
    }
    if (dd.isNull()) {
        warn(QStringLiteral("Niste unijeli polje \"Sati do\". Zakasnina se ne može obračunati!"));
        return LateFeeResult::MissingTo;
    }
    const QDateTime from = od.asDateTime(), to = dd.asDateTime();
    // The difference in whole hours is stored even when no fee follows.
    const int64_t hours = wholeHours(from, to);
    set("RAZLIKA_SATI", Value(hours));
    // on or after, compared as written
    const bool notLater = from.date() > to.date() ||
                          (from.date() == to.date() && from.time() >= to.time());
    // Because wholeHours is absolute, a return on or before the departure must be caught here, or
    // it would be charged. The date is compared first, then the time.
    if (notLater) {
        set("IZNOS_ZAKASNINE", Value(Decimal()));
        return LateFeeResult::Computed;
    }
    set("IZNOS_ZAKASNINE", Value(lateFee(amount("CIJENA"), hours)));
    return LateFeeResult::Computed;
}

void ContractCharges::ResetAmounts()
{
    Running running(inReset_);
    // Each zero written fires that column's handler. KOL_DANA = 0 re-lists the vehicles and
    // recomputes, which the guards and withOneRefresh keep from looping.
    if (!running || !writable()) return;
    const Value zero(Decimal{});
    for (const char* n : {"CIJENA", "CDW"}) set(n, zero);
    set("KOL_DANA", Value(int64_t(0)));
    for (const char* n : {"RABAT_POSTO", "RABAT_IZNOS", "PDV", "UKUPNO1", "UKUPNO2", "UKUPNO3", "SVEUKUPNO",
                          "DOSTAVA_IZNOS", "REZERVACIJA_IZNOS", "IZNOS_ZAKASNINE", "PRANJE_IZNOS",
                          "OSTECENJA_IZNOS", "GORIVO_IZNOS", "OSTALE_USLUGE"})
        set(n, zero);
}

// ------------------------------------------------------------------ editor helpers

void ContractCharges::openContract(int id)
{
    // Reopening by key fires the reset signal, and rowReset marks the saved contract as stored.
    row_->close();
    row_->setParam(QStringLiteral("IDUGOVORA"), Value(id));
    row_->open();
    // No contract has that key, so nothing is edited.
    if (row_->isEmpty()) return;
    // Edit comes first, because ComputeTotals and the pricing in RefreshVehiclesAndPrice write
    // only while the row is writable.
    row_->edit();
    ComputeTotals();
    RefreshVehiclesAndPrice();
}

void ContractCharges::newContractDefaults(const QDate& date)
{
    set("DATUM_UGOVORA", Value(date));
    set("IDUGOVORA", Value(int64_t(0)));
    // A new contract starts with every equipment flag set to NE.
    for (const char* n : {"PRVA_POMOC_DN", "TROKUT_DN", "REZ_GUMA_DN", "ZARULJE_DN", "SLEP_UZE"})
        set(n, Value(QStringLiteral("NE")));
    ResetAmounts();
}

void ContractCharges::assignKey(int id)
{
    // The flag makes the IDUGOVORA handler skip pricing while the key is written. It is cleared on
    // both paths, because the set can throw.
    assigningKey_ = true;
    try {
        set("IDUGOVORA", Value(id));
    } catch (...) {
        assigningKey_ = false;
        throw;
    }
    assigningKey_ = false;
}

QString ContractCharges::vehicleText()
{
    // Empty when the list is closed, no vehicle is chosen, or the chosen vehicle is not in the
    // list. RefreshVehiclesAndPrice reads an empty text as a dropped vehicle.
    if (!row_ || !vehicles_.isActive()) return QString();
    const db::Field& v = row_->field(QStringLiteral("IDVOZILA"));
    if (v.isNull()) return QString();
    const db::Field& key = vehicles_.field(QStringLiteral("IDVOZILA"));
    const db::Field& text = vehicles_.field(QStringLiteral("REGOZNAKA"));
    // A linear scan of the free-vehicle list, which holds at most one row per vehicle.
    for (int i = 0; i < vehicles_.recordCount(); ++i)
        if (vehicles_.valueAt(i, key).toInt() == v.asInt()) return vehicles_.valueAt(i, text).toString();
    return QString();
}

QString ContractCharges::coverProblem(int64_t vehicle, const QDate& from, const QDate& to)
{
    return rentalCoverProblem(connection_, read_, vehicle, from, to);
}

void ContractCharges::checkCover(const QDate& date)
{
    const db::Field& v = row_->field(QStringLiteral("IDVOZILA"));
    // Only a positive vehicle with a valid date is checked.
    if (v.isNull() || v.asInt() <= 0 || !date.isValid()) return;
    const CoverKey key{v.asInt(), date, lastDayOut(date, integer("KOL_DANA"), row_->field(QStringLiteral("DATUM_ZAVRSETKA")).asDate())};
    // The same vehicle and period, including the one rowReset marked for a stored contract, is not
    // checked again.
    if (coverChecked_ == key) return;
    coverChecked_ = key;
    // the same problem is not told again while only the days change (a lapsed insurance)
    const QString problem = coverProblem(key.vehicle, key.from, key.to);
    // coverWarned_ holds the last problem. An identical text is not shown twice, and an empty
    // result resets it so that a problem that comes back is told again.
    if (problem != coverWarned_ && !problem.isEmpty()) warn(problem);
    coverWarned_ = problem;
}

QStringList ContractCharges::customerOverdueSql()
{
    // The customer's earliest overdue contract other than this one, with the vehicle's latest
    // plate.
    return {
        QStringLiteral("select first 1 u.broj_ugovora, u.datum_ugovora, u.kol_dana, v.marka, v.tip,"),
        QStringLiteral("  (select first 1 r.regoznaka from regoz r where r.idvozila = v.idvozila"),
        QStringLiteral("     order by r.vrijedi_do desc, r.vrijedi_od desc) as regoznaka"),
        QStringLiteral("from ugovori u join vozila v on v.idvozila = u.idvozila"),
        QStringLiteral("where u.idkorisnika = :idkorisnika and u.idugovora <> :idugovora"),
        QStringLiteral("  and ") + db::overdueSql(QStringLiteral("u"), QStringLiteral(":danas")),
        QStringLiteral("order by u.datum_ugovora"),
    };
}

QString ContractCharges::customerOverdueProblem(int64_t customer, const QString& name)
{
    db::Statement s(connection_, read_);
    s.sql() = customerOverdueSql();
    s.setParam(QStringLiteral("idkorisnika"), Value(customer));
    s.setParam(QStringLiteral("idugovora"), Value(row_ && row_->isActive() && !row_->isEmpty() ? integer("IDUGOVORA") : int64_t(0)));
    s.setParam(QStringLiteral("danas"), Value(today()));
    s.execQuery();
    // Empty when the customer has no overdue contract.
    if (s.eof()) return QString();
    QString vehicle = s.field(QStringLiteral("REGOZNAKA")).toString().trimmed();
    if (vehicle.isEmpty()) vehicle = s.field(QStringLiteral("MARKA")).toString().trimmed() + QLatin1Char(' ') +
                                     s.field(QStringLiteral("TIP")).toString().trimmed();
    const QString number = s.field(QStringLiteral("BROJ_UGOVORA")).toString().trimmed();
    // The planned return comes from db::plannedReturn on the other contract's date and days.
    const QDate planned = db::plannedReturn(s.field(QStringLiteral("DATUM_UGOVORA")).toDate(),
                                            s.field(QStringLiteral("KOL_DANA")).toInt());
    s.close();
    return QStringLiteral("Pozor! Korisnik ") + name.trimmed() + QStringLiteral(" nije vratio vozilo ") + vehicle +
           QStringLiteral(" (ugovor broj ") + number + QStringLiteral("), čiji je povratak bio planiran ") + shortDate(planned);
}

QString ContractCharges::priceProblem()
{
    const db::Field& id = row_->field(QStringLiteral("IDCJENIKA"));
    // A price counts only when CIJENA rounds to at least 1 and a positive price-list row is set.
    // The cleared price left by LookUpPrice fails both tests.
    const bool valid = amount("CIJENA").roundToInteger() >= 1 && !id.isNull() && id.asInt() > 0;
    if (valid) return QString();
    return QStringLiteral("Vozilo: ") + vehicleText().trimmed() + QStringLiteral(", za broj dana: ") +
           QString::number(integer("KOL_DANA")) + QStringLiteral(" i datum: ") +
           shortDate(row_->field(QStringLiteral("DATUM_UGOVORA")).asDate()) +
           QStringLiteral(" nema cijenu u cjeniku!");
}

// Returns true when the price is usable. Otherwise it shows the problem and returns false.
bool ContractCharges::checkPrice()
{
    const QString problem = priceProblem();
    if (problem.isEmpty()) return true;
    warn(problem);
    return false;
}

} // namespace contracts
