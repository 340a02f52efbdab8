/*
 * Checks a vehicle's registrations and insurances against the days of a rental and words the
 * warnings. rentalCoverProblem reads the vehicle's periods and its display name, then passes them
 * to coverProblems. For each kind, coverProblems asks coveredUntil for the last day of unbroken
 * cover from the contract date and compares it with the rental's last day, which lastDayOut
 * derives from the contract's date, days and return date. The code only reads, and each statement
 * is closed before returning.
 */
#include "contracts/rentalcover.h"
#include "db/statement.h"
#include <QLocale>
#include <algorithm>

namespace contracts {

namespace {
QString shortDate(const QDate& d) { return QLocale().toString(d, QLocale::ShortFormat); }

// Runs `sql` for one vehicle and keeps the first two columns as a period. A row whose dates do not
// both read as valid dates is dropped.
Periods readPeriods(db::Connection* c, db::Transaction* t, const QString& sql, int64_t vehicle)
{
    db::Statement s(c, t);
    s.setSql(sql);
    s.setParam(QStringLiteral("IDVOZILA"), db::Value(vehicle));
    Periods p;
    for (s.execQuery(); !s.eof(); s.next()) {
        const QDate first = s.column(0).toDate(), last = s.column(1).toDate();
        if (first.isValid() && last.isValid()) p.emplace_back(first, last);
    }
    s.close();
    return p;
}
} // namespace

QDate coveredUntil(Periods periods, const QDate& from)
{
    // Sorting by first day lets one pass join the periods: a period extends the cover only if it
    // starts on or before the day after the cover so far. E.g. from 1.3. with 1.1.–10.3. and
    // 11.3.–30.4. gives 30.4.; with 12.3.–30.4. instead, the gap on 11.3. stops it at 10.3.
    std::sort(periods.begin(), periods.end());
    QDate last;   // the last covered day so far
    for (const auto& [first, end] : periods) {
        const QDate next = last.isValid() ? last.addDays(1) : from;
        // A period that ends before `next` is passed over. One that starts after `next` leaves a
        // gap, so neither it nor any later period (they start no earlier) is joined.
        if (first <= next && end >= next) last = end;
    }
    return last;
}

QDate lastDayOut(const QDate& date, int64_t days, const QDate& returned)
{
    // A returned contract ends on its return day, but never before its own date.
    if (returned.isValid()) return std::max(returned, date);
    // no day of the database lies beyond 31.12.9999 (nor beyond the days from year 1 to it)
    const QDate last(9999, 12, 31);
    // While open, the last day is the planned return: the date plus its days, at least one. So
    // 1.3. with 0 or 1 days gives 2.3., and with 3 days gives 4.3. The clamp keeps addDays within
    // the calendar.
    return std::min(date.addDays(std::clamp<int64_t>(days, 1, 3660000)), last);
}

QStringList coverProblems(const QString& name, const Periods& registrations, const Periods& insurances,
                          const QDate& from, const QDate& to)
{
    QStringList problems;
    // the registration: one valid on the contract date is the free-vehicle list's own rule (a
    // date without one has its own warning there); here only its end within the rental
    const QDate registered = coveredUntil(registrations, from);
    // An invalid result (no registration on `from`) gives no line here. A valid one before `to`
    // means the last days of the rental are uncovered.
    if (registered.isValid() && registered < to)
        problems << QStringLiteral("Pozor! Registracija vozila ") + name + QStringLiteral(" ističe ") + shortDate(registered) +
                        QStringLiteral(", a najam traje do ") + shortDate(to) + QStringLiteral("!");

    // a vehicle with no insurance recorded at all is the fleet alerts' concern, not a warning here
    const QDate insured = coveredUntil(insurances, from);
    if (insurances.empty()) {
    } else if (!insured.isValid()) {
        // the latest cover that ended before the date, if any
        QDate ended;
        // Only periods that had begun by the contract date and ended before it count here. The
        // latest such end is quoted; with none, the text carries no date.
        for (const auto& [first, end] : insurances)
            if (first <= from && end < from && (!ended.isValid() || end > ended)) ended = end;
        problems << (ended.isValid() ? QStringLiteral("Pozor! Osiguranje vozila ") + name + QStringLiteral(" isteklo je ") +
                                           shortDate(ended) + QStringLiteral(" - vozilo na datum ugovora ") + shortDate(from) +
                                           QStringLiteral(" nije osigurano!")
                                     : QStringLiteral("Pozor! Vozilo ") + name + QStringLiteral(" na datum ugovora ") +
                                           shortDate(from) + QStringLiteral(" nije osigurano!"));
    } else if (insured < to) {
        problems << QStringLiteral("Pozor! Osiguranje vozila ") + name + QStringLiteral(" ističe ") + shortDate(insured) +
                        QStringLiteral(", a najam traje do ") + shortDate(to) + QStringLiteral("!");
    }
    return problems;
}

QString rentalCoverProblem(db::Connection* connection, db::Transaction* read, int64_t vehicle, const QDate& from,
                           const QDate& to)
{
    const Periods registrations = readPeriods(
        connection, read, QStringLiteral("select VRIJEDI_OD, VRIJEDI_DO from REGOZ where IDVOZILA = :IDVOZILA"), vehicle);
    const Periods insurances = readPeriods(
        connection, read, QStringLiteral("select DATUM_OSIGURANJA, VRIJEDI_DO from OSIGURANJA where IDVOZILA = :IDVOZILA"),
        vehicle);
    db::Statement s(connection, read);
    // The one-row rdb$database carries two scalar subqueries. One gives the plate valid on `from`,
    // taking the latest-ending plate if several are valid. The other gives make and type as the
    // fallback name.
    s.sql() << QStringLiteral("select")
            << QStringLiteral("  (select first 1 regoz.regoznaka from regoz where regoz.idvozila = :idvozila")
            << QStringLiteral("     and :datum between regoz.vrijedi_od and regoz.vrijedi_do order by regoz.vrijedi_do desc) as regoznaka,")
            << QStringLiteral("  (select vozila.marka || ' ' || vozila.tip from vozila where vozila.idvozila = :idvozila) as vozilo")
            << QStringLiteral("from rdb$database");
    s.setParam(QStringLiteral("idvozila"), db::Value(vehicle));
    s.setParam(QStringLiteral("datum"), db::Value(from));
    s.execQuery();
    QString name = s.field(QStringLiteral("REGOZNAKA")).toString().trimmed();
    if (name.isEmpty()) name = s.field(QStringLiteral("VOZILO")).toString().trimmed();
    s.close();
    // The lines are joined by newlines, so a vehicle without problems gives an empty string.
    return coverProblems(name, registrations, insurances, from, to).join(QLatin1Char('\n'));
}

} // namespace contracts
