#include "settings/settingsstore.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace settings {

static const QString kOrganization = QStringLiteral("Brelmor");
static const QString kApplication = QStringLiteral("Kavor");

std::unique_ptr<QSettings> machineStore()
{
    return std::make_unique<QSettings>(QSettings::SystemScope, kOrganization, kApplication);
}

std::unique_ptr<QSettings> userStore()
{
    auto s = std::make_unique<QSettings>(QSettings::UserScope, kOrganization, kApplication);
    s->setFallbacksEnabled(false);   // the position is the user's own, never the machine's
    return s;
}

// The machine-wide file holds the scrambled database password: readable and writable by its
// owner and its group (the agency's staff) only, never by every user of the machine.
static constexpr QFileDevice::Permissions kMachineFileRights =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;

bool flush(QSettings& store)
{
    const bool machine = store.scope() == QSettings::SystemScope && store.format() == QSettings::NativeFormat;
    const QString file = store.fileName();
    if (machine && !QFileInfo::exists(file)) {
        // made empty with its rights before the first write, so that the password is never in
        // a file others can read (a later write keeps a file's rights)
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly, kMachineFileRights)) f.close();
    }
    store.sync();
    if (store.status() != QSettings::NoError) return false;
    // a file written before, or by hand, loses the others' rights too (only its owner may
    // change them; for anyone else it stays as it is)
    if (machine) QFile::setPermissions(file, kMachineFileRights);
    return true;
}

QString ScramblePassword(const QString& text)
{
    static const QString key = QStringLiteral("#Q7r-Kd9");
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(out[i].unicode() ^ key[i % key.size()].unicode()));
    return out;
}

QString encodeStoredPassword(const QString& scrambled)
{
    if (!scrambled.contains(QChar(0)) && !scrambled.startsWith(kEscapeMark)) return scrambled;
    QString out(kEscapeMark);
    for (QChar c : scrambled) out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

QString decodeStoredPassword(const QString& stored)
{
    if (!stored.startsWith(kEscapeMark) || (stored.size() - 1) % 4 != 0) return stored;
    QString out;
    for (qsizetype i = 1; i < stored.size(); i += 4) {
        bool ok = false;
        const uint code = stored.mid(i, 4).toUInt(&ok, 16);
        if (!ok) return stored;
        out += QChar(char16_t(code));
    }
    return out;
}

QString programFolder() { return QCoreApplication::applicationDirPath(); }

static const QString kDatabaseFile = QStringLiteral("Baza/KAVOR.FDB");

// The installed layout: <prefix>/bin/kavor and <prefix>/share/kavor/.
static QString installedShareFolder(const QString& folder)
{
    QDir bin(folder);
    if (bin.dirName() != QLatin1String("bin")) return QString();
    const QString share = QDir::cleanPath(bin.filePath(QStringLiteral("../share/kavor")));
    return QFileInfo(share).isDir() ? share : QString();
}

bool dataBesideProgram(const QString& folder)
{
    // root may write /usr/bin; the layout says the program is installed all the same
    return installedShareFolder(folder).isEmpty() && QFileInfo(folder).isWritable();
}

QString userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(kOrganization + QLatin1Char('/') + kApplication);
}

QString defaultDatabasePath(const QString& folder)
{
    return QDir(dataBesideProgram(folder) ? folder : userDataFolder()).filePath(kDatabaseFile);
}

bool isUserDefaultDatabase(const QString& path)
{
    return !dataBesideProgram() && QDir::cleanPath(path) == QDir(userDataFolder()).filePath(kDatabaseFile);
}

QString defaultLogoPath()
{
    const QString share = installedShareFolder(programFolder());
    return QDir(share.isEmpty() ? programFolder() : share).filePath(kLogoFileName);
}

AlertLeadTimes storedAlertLeadTimes()
{
    AlertLeadTimes t;
    auto s = machineStore();
    s->beginGroup(kMainKey);
    auto read = [&](const char* key, int& value) {
        bool ok = false;
        const int v = s->value(QLatin1String(key)).toInt(&ok);
        if (ok && v >= 0) value = v;
    };
    read("UpozorenjeRegistracija", t.registrationDays);
    read("UpozorenjeOsiguranje", t.insuranceDays);
    read("UpozorenjeServis", t.serviceDays);
    read("UpozorenjeServisKm", t.serviceKm);
    read("UpozorenjePovrat", t.returnDays);
    return t;
}

} // namespace settings
