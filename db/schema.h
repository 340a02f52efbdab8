#pragma once
// Creating a database of the application from the schema script.
#include "db/connection.h"
#include <QStringList>

namespace db {

QString schemaScript();                               // the text of schema.sql
QStringList splitScript(const QString& script);       // statements, without comments and COMMIT
// Runs the script's statements on an open connection, committing at the end.
void runSchema(Connection& c);
// Creates the script's indexes that a database made by an earlier version lacks. They only
// speed up reading, so one that cannot be made now (no rights, the table in use elsewhere)
// is left for a later start. Returns the names of the indexes made.
QStringList addMissingIndexes(Connection& c);
// Adds the script's columns that a database made by an earlier version lacks (to tables it
// has), with their types and defaults (which the engine gives to new rows only). A column
// that cannot be added now (no rights, the table in use elsewhere) is left for a later start.
// Returns the columns added, as TABLE.COLUMN; those that could not be added go to `failed`.
QStringList addMissingColumns(Connection& c, QStringList* failed = nullptr);
// Measures again how selective each index of the program's tables is. The engine keeps the
// measure from when the index was made (an empty table in a new database) and chooses its
// plans by it: with none, a year of contracts was read through the date index for one
// vehicle's few dozen. Like the indexes themselves, a measure that cannot be taken now is
// left for later. Returns how many indexes were measured.
int refreshIndexStatistics(Connection& c);
// The plate of a contract's vehicle on the contract's date, as a subquery over the columns
// ugovori.idvozila and ugovori.datum_ugovora: of the registrations valid then, the one that
// runs longest (ties by start, then plate), so each contract gives one row; NULL when none
// was valid. Lines of a statement; the lists, the history and the print-out share it.
QStringList contractPlateSql();
// The plate of a vehicle's current registration, as one expression: of the registrations
// valid today the one that runs longest, else the latest; NULL when it has none. `vehicleKey`
// names the vehicle's key column (vozila.idvozila).
QString currentPlateSql(const QString& vehicleKey);

// The days of the period :datum_od .. :datum_do on which the vehicle vozila.idvozila was out,
// as a subquery (0 when none). A contract holds its vehicle from its date to its return date
// or, while it is not returned, to the last of its days and at least to today (the vehicle is
// still out); each contract counts only its days inside the period.
QStringList rentedDaysSql();

// Creates the database `name` (a file path or host:path) and its tables; leaves `c` open on it.
void createDatabase(Connection& c, const QString& name, const QString& user = QStringLiteral("SYSDBA"),
                    const QString& password = QString());

} // namespace db
