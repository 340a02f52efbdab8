#pragma once
// The set-up the window tests share, header only (each program links what it uses):
//  - DataFixture: a fresh database, the data module connected to it and the scripted dialog
//    service installed, for tests of windows over the data module;
//  - TempStores: the machine-wide and the per-user settings store in a temporary folder;
//  - SettingsFixture: the stores redirected and the scripted dialog service installed;
//  - ProgramFixture: that, plus a fresh database stored as the program's database path, for
//    tests that start the program's windows (kavor::Startup);
//  - DemoFixture: the database of `kavor-db demo`, connected, for the pictures of the windows.
#include "framework/dialogs.h"
#include "settings/settingsstore.h"
#include "testdb.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace testing_support {

struct DataFixture {
    TempDatabase d;
    db::TDataModule1 dm;
    fw::ScriptedDialogs dialogs;
    DataFixture()
    {
        d.connect(dm);
        fw::installDialogs(&dialogs);
    }
    ~DataFixture() { fw::installDialogs(nullptr); }
    DataFixture(const DataFixture&) = delete;
    DataFixture& operator=(const DataFixture&) = delete;
};

// Both settings stores in a temporary folder of their own, never the real configuration
// folders; pointed elsewhere again when it ends.
class TempStores {
public:
    TempStores()
    {
        systemDir_ = dir_.filePath(QStringLiteral("system"));
        userDir_ = dir_.filePath(QStringLiteral("user"));
        QDir().mkpath(systemDir_);
        QDir().mkpath(userDir_);
        point(systemDir_, userDir_);
    }
    ~TempStores() { point(dir_.filePath(QStringLiteral("gone/system")), dir_.filePath(QStringLiteral("gone/user"))); }
    TempStores(const TempStores&) = delete;
    TempStores& operator=(const TempStores&) = delete;

    // Makes the machine-wide store unwritable: its folder lies under a plain file, which
    // no user (not even root) can create folders in.
    void makeSystemUnwritable()
    {
        QFile f(dir_.filePath(QStringLiteral("plainfile")));
        f.open(QIODevice::WriteOnly);
        f.close();
        point(dir_.filePath(QStringLiteral("plainfile/system")), userDir_);
    }

    // Direct access for fixtures and checks.
    static void setMain(const QString& key, const QVariant& value) { set(settings::kMainKey, key, value); }
    static void setPrint(const QString& key, const QVariant& value) { set(settings::kPrintSetupKey, key, value); }
    static void setPosition(const QString& key, const QVariant& value)
    {
        auto s = settings::userStore();
        s->setValue(settings::kPositionKey + QLatin1Char('/') + key, value);
        s->sync();
    }
    static QVariant main(const QString& key) { return settings::machineStore()->value(settings::kMainKey + QLatin1Char('/') + key); }
    static QVariant print(const QString& key) { return settings::machineStore()->value(settings::kPrintSetupKey + QLatin1Char('/') + key); }
    static QVariant position(const QString& key) { return settings::userStore()->value(settings::kPositionKey + QLatin1Char('/') + key); }

private:
    static void set(const QString& group, const QString& key, const QVariant& value)
    {
        auto s = settings::machineStore();
        s->setValue(group + QLatin1Char('/') + key, value);
        s->sync();
    }
    static void point(const QString& system, const QString& user)
    {
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::SystemScope, system);
            QSettings::setPath(format, QSettings::UserScope, user);
        }
    }
    QTemporaryDir dir_;
    QString systemDir_, userDir_;
};

struct SettingsFixture {
    TempStores stores;
    fw::ScriptedDialogs dialogs;
    SettingsFixture() { fw::installDialogs(&dialogs); }
    ~SettingsFixture() { fw::installDialogs(nullptr); }
    SettingsFixture(const SettingsFixture&) = delete;
    SettingsFixture& operator=(const SettingsFixture&) = delete;
};

struct ProgramFixture : SettingsFixture {
    TempDatabase db;
    ProgramFixture() { TempStores::setMain(QStringLiteral("DB"), db.path()); }
};

// The demo database that `kavor-db demo` builds, the data module connected to it and the
// scripted dialog service, for drawing the windows with real data. The pictures go to the
// folder KAVOR_SCREENS names, or to a temporary one (the windows are still drawn every run).
struct DemoFixture {
    QTemporaryDir scratch;
    QString folder;
    QString error;   // empty when the database is there and connected
    db::TDataModule1 dm;
    fw::ScriptedDialogs dialogs;
    explicit DemoFixture(const QString& buildDir)
    {
        folder = qEnvironmentVariable("KAVOR_SCREENS");
        if (folder.isEmpty()) folder = scratch.path();
        const QString path = scratch.filePath(QStringLiteral("demo.fdb"));
        QProcess tool;
        tool.start(buildDir + QStringLiteral("/kavor-db"), {QStringLiteral("demo"), path});
        if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
            error = QStringLiteral("kavor-db demo: ") + QString::fromLocal8Bit(tool.readAllStandardError());
            return;
        }
        db::applyTarget(dm.DB, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
        dm.DB.open();
        fw::installDialogs(&dialogs);
    }
    ~DemoFixture() { fw::installDialogs(nullptr); }
    DemoFixture(const DemoFixture&) = delete;
    DemoFixture& operator=(const DemoFixture&) = delete;
    db::Value value(const QString& sql) { return db::queryValue(&dm.DB, &dm.Read, sql); }
    QString picture(const QString& name) const { return folder + QLatin1Char('/') + name; }
};

} // namespace testing_support
