#pragma once
// Backup and restore through Firebird's own backup (gbak run by the service manager of
// fbclient: the embedded engine for a file on this machine, the server's for host:path).
// The backup travels as a stream to this machine and the restore from it, so the backup file
// always lies where the user chose it, whichever machine holds the database.
//
// Every backup is verified: restored into a temporary database on this machine, whose row
// counts, generators and a digest of every table's rows in key order are compared with the
// live database's, read in one snapshot transaction at the backup's start. A backup is
// written beside its file and takes its name only when verified; a local restore goes into a
// new file beside the database and takes its name only when complete and verified.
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
// "host:path", "host/port:path" or a local path ("/x", "C:\\x", "x.fdb").
ServiceLogin parseDatabaseName(const QString& name);
ServiceLogin serviceLogin(const Connection& c);

// The row counts of the eight tables and the four generators' values.
struct Census {
    struct Count { QString name; int64_t value = 0; };
    std::vector<Count> tables, generators;
    // Every table's rows in key order, hashed (SHA-256); only when read with digests.
    struct Digest { QString name; QByteArray value; };
    std::vector<Digest> digests;
    QByteArray digest(const QString& table) const;
    int64_t rows(const QString& table) const;
    int64_t generator(const QString& name) const;
    // "Vozila: 18, Boje: 12, ..." in the tables' order, one per line
    QString describe() const;
    // "Vozila: 18 (sada 20)": these counts beside those of `now`, one table per line
    QString describeBeside(const Census& now) const;
};
// Reads the census in one read-only snapshot transaction of its own on an open connection;
// with the digests of every user table when asked (reads every row).
Census readCensus(Connection& c, bool withDigests = false);

// The verifying restore's census against the live database's: empty when they agree, else
// the differences. `atStart` is read just before the backup begins, `afterStart` once its
// stream flows: when other workstations committed in between, the backup's own snapshot lies
// between the two, so a table's rows may lie between them too. Generators stand outside
// transactions and may only have grown. A table whose digest is the same at both readings
// must have that digest in the copy (its rows, not only their number, are the same).
QString compareCensus(const Census& atStart, const Census& afterStart, const Census& restored);

// step: what is being done ("VOZILA", or a sentence), percent: 0..100
using BackupProgress = std::function<void(const QString& step, int percent)>;

struct BackupReport {
    Census live;          // read at the backup's start
    Census restored;      // of the verifying restore
    QString problem;      // empty when the backup is verified
    bool verified() const { return problem.isEmpty(); }
};

// Backs the database of `login` up into `file` and verifies it. The backup is written into a
// new file beside `file` (readable by its owner only) and renamed over it only when verified:
// a backup that fails its check lies in FILE.neispravna and is reported so, the previous
// FILE untouched. A file that is the database itself (also through a link or a second name)
// or its kept copy is refused before anything is written; a failure of the backup itself
// throws DbError with the engine's text.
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

// Replaces the database by the backup `file` (or creates it where none exists). The caller
// has closed its own connection and checked the backup with inspectBackup; `expected`, when
// given, is what that check found, and the restored database must hold exactly that.
// Local: restored into PATH.vracanje beside the database, verified, then renamed over it, so
// that the old database stays whole at its path until the new one is. On a server (where no
// file can be renamed) the old database is first backed up into PATH.prije-vracanja on the
// server, then replaced, and put back when the restore fails; a restore cut off there (the
// server killed) leaves the database shut down, which refuseInterruptedRestore reports.
// Refused while another connection uses the database.
void restoreDatabase(const ServiceLogin& login, const QString& file, const BackupProgress& progress = {},
                     const Census* expected = nullptr);

// The suffixes of the old database kept during a server restore and of a local restore's new file.
inline const QString kBeforeRestoreSuffix = QStringLiteral(".prije-vracanja");
inline const QString kRestoringSuffix = QStringLiteral(".vracanje");

// A database left shut down by a restore cut off on its server.
class InterruptedRestore : public DbError {
public:
    using DbError::DbError;
};
// Throws InterruptedRestore, a Croatian text naming the kept copy and the command that puts
// it back, when the database of `c` is shut down; nothing otherwise.
void refuseInterruptedRestore(Connection& c, const ServiceLogin& login);
// The command that puts the kept copy back ("kavor-db restore-kept host:path").
QString restoreKeptCommand(const ServiceLogin& login);
// Puts the kept copy PATH.prije-vracanja (on the server) back over the database.
void restoreKeptCopy(const ServiceLogin& login, const BackupProgress& progress = {});

// Ctrl+C of the database tool: the running backup or restore stops at its next step, cleans
// up after itself and throws DbError (safe to call from a signal handler).
void requestCancel();
bool cancelRequested();

} // namespace db
