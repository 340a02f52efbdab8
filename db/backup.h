#pragma once
// Backup and restore through Firebird's own backup (gbak run by the service manager of
// fbclient: the embedded engine for a file on this machine, the server's for host:path).
// The backup travels as a stream to this machine and the restore from it, so the backup file
// always lies where the user chose it, whichever machine holds the database.
//
// Every backup is verified: restored into a temporary database on this machine, whose row
// counts of the eight tables and values of the four generators are compared with the live
// database's, read in one snapshot transaction at the backup's start.
#include "db/connection.h"
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace db {

// How the service manager is reached, from a connection's name and parameters.
struct ServiceLogin {
    QString host;        // empty: the embedded engine of this process
    QString path;        // the database as its engine sees it
    QString user, password;
    QString databaseName() const { return host.isEmpty() ? path : host + QLatin1Char(':') + path; }
};
ServiceLogin serviceLogin(const Connection& c);

// The row counts of the eight tables and the four generators' values.
struct Census {
    struct Count { QString name; int64_t value = 0; };
    std::vector<Count> tables, generators;
    int64_t rows(const QString& table) const;
    int64_t generator(const QString& name) const;
    // "Vozila: 18, Boje: 12, ..." in the tables' order, one per line
    QString describe() const;
};
// Reads the census in one read-only snapshot transaction of its own on an open connection.
Census readCensus(Connection& c);

// The verifying restore's census against the live database's: empty when they agree, else
// the differences. `atStart` is read just before the backup begins, `afterStart` once its
// stream flows: when other workstations committed in between, the backup's own snapshot lies
// between the two, so a table's rows may lie between them too. Generators stand outside
// transactions and may only have grown.
QString compareCensus(const Census& atStart, const Census& afterStart, const Census& restored);

// step: what is being done ("VOZILA", or a sentence), percent: 0..100
using BackupProgress = std::function<void(const QString& step, int percent)>;

struct BackupReport {
    Census live;          // read at the backup's start
    Census restored;      // of the verifying restore
    QString problem;      // empty when the backup is verified
    bool verified() const { return problem.isEmpty(); }
};

// Backs the database of `login` up into `file` (replaced only by a complete backup) and
// verifies it. A backup that fails its check is renamed FILE.neispravna and reported so; a
// failure of the backup itself throws DbError with the engine's text.
BackupReport backupDatabase(const ServiceLogin& login, const QString& file, const BackupProgress& progress = {});

// What a backup file holds: its date and its census, from a restore into a temporary
// database. Throws DbError ("Sigurnosna kopija ... nije ispravna ...") for a damaged file.
struct BackupContents {
    QDateTime made;       // when the backup was made (the file's own record), invalid if unknown
    Census census;
};
BackupContents inspectBackup(const QString& file, const BackupProgress& progress = {});

// The other connections to the database (attachments other than this one's own check).
int otherAttachments(const ServiceLogin& login);

// Replaces the database by the backup `file`. The caller has closed its own connection and
// checked the backup with inspectBackup. The old database is kept beside it until the
// restore succeeded (a copy PATH.prije-vracanja of the file; on a server, a backup of it in
// PATH.prije-vracanja on the server) and put back when the restore fails. The engine refuses
// to replace a database that another connection uses.
void restoreDatabase(const ServiceLogin& login, const QString& file, const BackupProgress& progress = {});

// The suffix of the old database kept during a restore.
inline const QString kBeforeRestoreSuffix = QStringLiteral(".prije-vracanja");

} // namespace db
