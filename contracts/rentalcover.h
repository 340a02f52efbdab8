#pragma once
// Whether a vehicle may be on the road for every day of a rental: its registrations and its
// insurances (each a period of days) must cover, without a gap, the days from the contract
// date to the last day the car is out (its return date, else the planned return: the date
// plus its days, at least one; the car is driven back on that day). The contract editor
// warns with these texts; it never refuses the save.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace db {
class Connection;
class Transaction;
}

namespace contracts {

using Periods = std::vector<std::pair<QDate, QDate>>;   // first and last day of each

// The last day of unbroken cover from `from` (periods joined where one starts by the day
// after the other ends); invalid when `from` itself is not covered.
QDate coveredUntil(Periods periods, const QDate& from);

// The last day a rental keeps its car on the road (see above), at most 31.12.9999.
QDate lastDayOut(const QDate& date, int64_t days, const QDate& returned);

// The warnings for a vehicle named `name` rented from `from` to `to`: one line for the
// registration and one for the insurance, each only when it does not cover every day (a
// vehicle with no insurance recorded at all is left to the fleet's alerts).
QStringList coverProblems(const QString& name, const Periods& registrations, const Periods& insurances,
                          const QDate& from, const QDate& to);

// The same, reading the vehicle's registrations and insurances (its name: the plate valid on
// `from`, else make and type). Empty when all is well.
QString rentalCoverProblem(db::Connection* connection, db::Transaction* read, int64_t vehicle, const QDate& from,
                           const QDate& to);

} // namespace contracts
