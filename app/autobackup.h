#pragma once
// The automatic daily backup: once a day, at the first start of the program that day (or at
// its close when none was made), a verified backup into the folder of the settings, keeping
// the newest N and deleting the older ones. It runs on a thread of its own, with a connection
// of its own, so that the start is not held up; its progress shows in the main window.
//
// The day's backup is due when the folder holds no backup of that day and none was made from
// the menu that day: every workstation of one database may share the folder, and one backup a
// day is enough for all of them.
#include "db/backup.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace kavor {

// "Sigurnosne kopije" beside a local database; for a server database the user's data folder.
QString defaultBackupFolder(const db::ServiceLogin& login);
// The folder (the default when the stored one is empty) and the count of the settings
// (settings/backuppage.h).
QString settingsBackupFolder(const db::ServiceLogin& login);
int settingsBackupKeep();

// The backups of `folder` named as the program names them (KAVOR-yyyy-MM-dd-HHmm.fbk), newest first.
QStringList namedBackups(const QString& folder);
// When a backup of that name was made (invalid for another name).
QDateTime backupNameTime(const QString& fileName);
// Deletes all but the newest `keep` of namedBackups; the names deleted.
QStringList rotateBackups(const QString& folder, int keep);

// The last verified backup of the database `databaseName`, made from the menu or the automatic
// backup on this workstation (remembered in the user's store) or found in `folder`.
void noteVerifiedBackup(const QString& databaseName, const QDateTime& when);
QDateTime lastVerifiedBackup(const QString& databaseName, const QString& folder);
// "Upozorenja" warns when the last verified backup is older than this, or when there is none.
inline constexpr int kBackupAlertDays = 2;
bool backupTooOld(const QDateTime& last, const QDateTime& now);

class AutoBackup : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit AutoBackup(Clock clock = {}, QObject* parent = nullptr);
    ~AutoBackup() override;   // waits for a running backup

    // Whether the day's backup into `folder` is still to be made.
    bool due(const db::ServiceLogin& login, const QString& folder) const;
    // At the start: begins the day's backup on its own thread when due. True when begun.
    bool startIfDue(const db::ServiceLogin& login, const QString& folder, int keep);
    // At the close: waits for a running backup, then makes the day's backup when none was made.
    void atClose(const db::ServiceLogin& login, const QString& folder, int keep);
    bool running() const { return running_; }
    void wait();
    // The last run's outcome: the backup's file and its problem (empty: verified).
    QString lastFile() const { return lastFile_; }
    QString lastProblem() const { return lastProblem_; }

signals:
    // From the backup's thread (queued to the receivers' thread).
    void progress(const QString& step, int percent);
    void finished(bool verified, const QString& text);

private:
    void run(const db::ServiceLogin& login, const QString& folder, int keep);
    Clock clock_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    QString lastFile_, lastProblem_;
};

} // namespace kavor
