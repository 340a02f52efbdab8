/*
 * Decides where backups go and how many to keep, finds and rotates the KAVOR-named backup files,
 * and remembers the last verified backup per database. AutoBackup checks due() against its clock's
 * calendar day, then calls run(), either on its own thread (startIfDue) or on the caller's thread
 * (atClose). run() reports through progress and finished signals. running_ is shared across
 * threads, and wait() joins the previous thread before a new one starts and before destruction.
 */
#include "app/autobackup.h"
#include "app/sigurnosnakopija.h"
#include "settings/backuppage.h"
#include "settings/settingsstore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace kavor {

namespace {
// The database name is stored beside the time, so a remembered time counts only for the database
// it was noted for.
const QString kLastKey = QStringLiteral("Software/Brelmor/Kavor/SigurnosnaKopija/Zadnja");
const QString kLastDatabaseKey = QStringLiteral("Software/Brelmor/Kavor/SigurnosnaKopija/ZadnjaBaza");
} // namespace

QString defaultBackupFolder(const db::ServiceLogin& login)
{
    // An empty host means a local database, so its backups go beside the database file.
    const QString base = login.host.isEmpty() ? QFileInfo(login.path).absolutePath() : settings::userDataFolder();
    return QDir(base).filePath(QStringLiteral("Sigurnosne kopije"));
}

QString settingsBackupFolder(const db::ServiceLogin& login)
{
    auto s = settings::machineStore();
    const QString folder = s->value(settings::kMainKey + QLatin1Char('/') + settings::kBackupFolderValue).toString().trimmed();
    return folder.isEmpty() ? defaultBackupFolder(login) : folder;
}

int settingsBackupKeep()
{
    auto s = settings::machineStore();
    bool ok = false;
    const int keep = s->value(settings::kMainKey + QLatin1Char('/') + settings::kBackupKeepValue).toInt(&ok);
    // A value that is not a number, zero or negative gives the default count.
    return ok && keep > 0 ? keep : settings::kDefaultBackupKeep;
}

QDateTime backupNameTime(const QString& fileName)
{
    // The regex checks only the digit layout, so a name with an impossible date passes it but
    // fromString then returns an invalid time.
    static const QRegularExpression re(QStringLiteral("^KAVOR-(\\d{4}-\\d\\d-\\d\\d-\\d{4})\\.fbk$"));
    const auto m = re.match(fileName);
    if (!m.hasMatch()) return {};
    return QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmm"));
}

QStringList namedBackups(const QString& folder)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("KAVOR-*.fbk")}, QDir::Files))
        if (backupNameTime(name).isValid()) names << name;
    // The date fields are fixed-width and zero-padded, so descending string order is newest-first
    // time order.
    std::sort(names.begin(), names.end(), std::greater<>());   // the name sorts by its time
    return names;
}

QStringList rotateBackups(const QString& folder, int keep)
{
    const QStringList names = namedBackups(folder);
    QStringList deleted;
    // A keep below 1 acts as 1, so the newest backup is never deleted. For example, keep 3 with 5
    // names removes the 4th and 5th. Files that cannot be removed are left out of the returned
    // list.
    for (qsizetype i = std::max(keep, 1); i < names.size(); ++i)
        if (QFile::remove(QDir(folder).filePath(names[i]))) deleted << names[i];
    return deleted;
}

void noteVerifiedBackup(const QString& databaseName, const QDateTime& when)
{
    auto s = settings::userStore();
    s->setValue(kLastKey, when.toString(Qt::ISODate));
    s->setValue(kLastDatabaseKey, databaseName);
    settings::flush(*s);
}

QDateTime lastVerifiedBackup(const QString& databaseName, const QString& folder)
{
    auto s = settings::userStore();
    QDateTime last;
    if (s->value(kLastDatabaseKey).toString() == databaseName)
        last = QDateTime::fromString(s->value(kLastKey).toString(), Qt::ISODate);
    const QStringList names = namedBackups(folder);
    if (!names.isEmpty()) {
        const QDateTime newest = backupNameTime(names.first());
        // The result is the later of the remembered time and the newest backup named in the
        // folder.
        if (!last.isValid() || newest > last) last = newest;
    }
    return last;
}

bool backupTooOld(const QDateTime& last, const QDateTime& now)
{
    // No backup at all counts as too old. With 2 days, the limit is 172800 seconds.
    return !last.isValid() || last.secsTo(now) > qint64(kBackupAlertDays) * 24 * 3600;
}

// ------------------------------------------------------------------ the day's backup

AutoBackup::AutoBackup(Clock clock, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// Joining here keeps the thread from outliving the this it captures; destroying a joinable
// std::thread would call std::terminate.
AutoBackup::~AutoBackup() { wait(); }

void AutoBackup::wait()
{
    if (thread_.joinable()) thread_.join();
}

bool AutoBackup::due(const db::ServiceLogin& login, const QString& folder) const
{
    const QDateTime last = lastVerifiedBackup(login.databaseName(), folder);
    // Calendar days are compared, not 24 hours: a backup late yesterday makes one due today.
    return !last.isValid() || last.date() < clock_().date();
}

bool AutoBackup::startIfDue(const db::ServiceLogin& login, const QString& folder, int keep)
{
    // wait() joins the finished previous thread, since assigning to a still-joinable std::thread
    // terminates the program.
    if (running_ || !due(login, folder)) return false;
    wait();
    running_ = true;
    thread_ = std::thread([this, login, folder, keep] { run(login, folder, keep); });
    return true;
}

void AutoBackup::atClose(const db::ServiceLogin& login, const QString& folder, int keep)
{
    // Here the backup runs on the caller's thread, so closing blocks until the backup ends.
    wait();
    if (!due(login, folder)) return;
    running_ = true;
    run(login, folder, keep);
}

void AutoBackup::run(const db::ServiceLogin& login, const QString& folder, int keep)
{
    const QDateTime now = clock_();
    // The file name and the noted verified time both come from the same now.
    lastFile_ = QDir(folder).filePath(backupFileName(now));
    lastProblem_.clear();
    QString text;
    try {
        // A folder that cannot be made is thrown as DbError, so it is reported like any backup
        // failure.
        if (!QDir().mkpath(folder))
            throw db::DbError(QStringLiteral("Mapa %1 ne može se stvoriti.").arg(QDir::toNativeSeparators(folder)));
        const db::BackupReport r = db::backupDatabase(login, lastFile_, [this](const QString& step, int percent) {
            emit progress(step, percent);
        });
        lastProblem_ = r.problem;
        if (r.verified()) {
            noteVerifiedBackup(login.databaseName(), now);
            // Rotation runs only after a verified backup, so a failed one never deletes the older
            // copies.
            rotateBackups(folder, keep);
            text = QStringLiteral("Automatska sigurnosna kopija je provjerena: %1").arg(QDir::toNativeSeparators(lastFile_));
        }
    } catch (const db::DbError& e) {
        lastProblem_ = e.message();
    } catch (const std::exception& e) {
        lastProblem_ = QString::fromLocal8Bit(e.what());
    }
    if (!lastProblem_.isEmpty())
        text = QStringLiteral("Automatska sigurnosna kopija baze nije uspjela:\n%1\n\nPrethodne kopije u %2 nisu dirane.")
                   .arg(lastProblem_, QDir::toNativeSeparators(folder));
    // running_ is cleared before finished is emitted, so a receiver already sees the backup as
    // over.
    running_ = false;
    emit finished(lastProblem_.isEmpty(), text);
}

} // namespace kavor
