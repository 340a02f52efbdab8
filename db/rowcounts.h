#pragma once
// The main window's counters without counting every row. Triggers on the customers, the
// contracts and the vehicles write each change of their number as a row of BROJACI (+1 for a
// row added, -1 for a row deleted, and the same for a contract opened or closed); a counter is
// the sum of its rows. Each workstation's transaction only adds rows, so several workstations
// never wait for one another, and a change counts exactly when its transaction commits.
//
// A database made by an earlier version gets the table and its triggers at the next start
// (like a missing index), set to the rows it holds then; a start that finds many change rows
// folds them into one per counter, so that the sums stay short.
#include "db/connection.h"
#include <QString>
#include <QStringList>

namespace db {

// What the counters count: the names of their rows in BROJACI.
namespace rowcount {
inline const QString kCustomers = QStringLiteral("KORISNICI");
inline const QString kContracts = QStringLiteral("UGOVORI");
inline const QString kOpenContracts = QStringLiteral("UGOVORI_OTVORENI");
inline const QString kVehicles = QStringLiteral("VOZILA");
}

// Makes the table and the triggers when missing and sets the counts from the rows; true when
// the counts can be read. A failure (no rights, another workstation making them at the same
// moment) is logged, and the counters count rows as before.
bool ensureRowCounts(Connection& c);
// Folds the change rows into one row per counter once there are `atLeast` rows in all; false
// (logged) when another workstation is folding them at the same moment, which leaves them
// for the next start.
bool foldRowCounts(Connection& c, int atLeast = 0);
// The statement that reads one counter.
QString rowCountSql(const QString& counter);

} // namespace db
