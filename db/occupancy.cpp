#include "db/occupancy.h"
#include <algorithm>

namespace db {

QDate plannedReturn(const QDate& date, int64_t days)
{
    return date.addDays(std::max<int64_t>(days, 1));
}

Occupancy occupancy(const QDate& date, int64_t days, const QDate& returned, const QDate& today)
{
    Occupancy o;
    o.from = date;
    if (returned.isValid()) {
        o.until = std::max(returned, date.addDays(1));
        return o;
    }
    o.until = plannedReturn(date, days);
    if (o.until < today) {
        o.overdue = true;
        o.until = noEnd();
    }
    return o;
}

bool clash(const Occupancy& a, const Occupancy& b)
{
    return a.from < b.until && b.from < a.until;
}

namespace {
QString planned(const QString& u)
{
    return QStringLiteral("%1.datum_ugovora + maxvalue(coalesce(%1.kol_dana, 1), 1)").arg(u);
}
} // namespace

QString overdueSql(const QString& u, const QString& today)
{
    return QStringLiteral("(%1.datum_zavrsetka is null and %2 < %3)").arg(u, planned(u), today);
}

QString occupancyEndSql(const QString& u, const QString& today)
{
    return QStringLiteral("(case when %1.datum_zavrsetka is not null then maxvalue(%1.datum_zavrsetka, %1.datum_ugovora + 1)"
                          " when %2 < %3 then date '9999-12-31' else %2 end)")
        .arg(u, planned(u), today);
}

QString occupiesSql(const QString& u, const QString& from, const QString& until, const QString& today)
{
    // The middle term follows from the end being after `from` (a returned contract ends at
    // max(return, date + 1)); it is there for the engine, which reads a vehicle's open
    // contracts, those returned after `from` and those dated from `from` on through its
    // indexes instead of every contract the vehicle ever had.
    return QStringLiteral("(%1.datum_ugovora < %2"
                          " and (%1.datum_zavrsetka is null or %1.datum_zavrsetka > %4 or %1.datum_ugovora >= %4)"
                          " and %3 > %4)")
        .arg(u, until, occupancyEndSql(u, today), from);
}

} // namespace db
