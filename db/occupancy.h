#pragma once
// Who holds a car: the one rule that the free-vehicle list, the save's check, the timeline,
// the vehicle overview, the main window's counter and the alerts all ask. It is written twice,
// once as SQL for the statements and once in C++ for what is computed on rows already read;
// the tests hold the two against each other.
//
//  - A contract holds its car on the days from its date up to, not including, its end.
//  - Its end is its return date when it has one (at least the day after its date), else its
//    planned return: date + days (at least one day).
//  - An open contract whose planned return has passed is overdue: the car is still out, and
//    the contract holds it without end until it is returned.
//  - Two rentals clash when each starts before the other ends.
//
// So a car back today (returned or planned) goes out again today, bookings ahead follow one
// another, and an overdue car is offered to nobody.
#include <QDate>
#include <QString>
#include <cstdint>

namespace db {

// The end of a rental that has none (an overdue one): later than any date the program writes.
inline QDate noEnd() { return QDate(9999, 12, 31); }

struct Occupancy {
    QDate from;               // the contract date: the first day held
    QDate until;              // the first day no longer held; noEnd() while overdue
    bool overdue = false;     // open, planned return passed
    bool holds(const QDate& day) const { return from <= day && day < until; }
};

// A contract of `date` for `days` days, returned on `returned` (invalid while open), seen on `today`.
Occupancy occupancy(const QDate& date, int64_t days, const QDate& returned, const QDate& today);
// The planned return: date + days, at least one day.
QDate plannedReturn(const QDate& date, int64_t days);
// Each starts before the other ends.
bool clash(const Occupancy& a, const Occupancy& b);

// The same rule as SQL over a UGOVORI row named `u` (a table name or alias), with `today` an
// expression of the day it is seen on (":danas", "current_date").
// The end: the first day the contract no longer holds its car.
QString occupancyEndSql(const QString& u, const QString& today);
// True when the contract is open and its planned return has passed.
QString overdueSql(const QString& u, const QString& today);
// True when the contract holds its car on a day of [from, until) (both expressions).
QString occupiesSql(const QString& u, const QString& from, const QString& until, const QString& today);

} // namespace db
