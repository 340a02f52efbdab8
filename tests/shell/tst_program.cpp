// The program as the workstations run it, on a local (embedded) database: it ends cleanly on
// SIGTERM and SIGINT, and its main window reconnects at the first try after the connection
// was dropped under it.
#include "app/startup.h"
#include "app/testmain.h"
#include "framework/dialogs.h"
#include "settings/settingsstore.h"
#include "testdb.h"
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>

using testing_support::TempDatabase;

// Every detach of a connection that has not marked itself as the test's own leaves a row in
// ODJAVE. A connection that is killed, or shut down by the engine, leaves none.
static void logDetaches(const TempDatabase& d)
{
    d.exec({"create table ODJAVE (KADA timestamp)"});
    d.exec({"create trigger ZAPISI_ODJAVU on disconnect as begin "
            "if (rdb$get_context('USER_SESSION', 'TEST') is null) then insert into ODJAVE values (current_timestamp); end"});
}

static int loggedDetaches(const TempDatabase& d)
{
    db::Connection c;
    d.connect(c);
    db::Transaction t(&c);
    db::queryValue(&c, &t, "select rdb$set_context('USER_SESSION', 'TEST', '1') from RDB$DATABASE");
    const int n = db::queryValue(&c, &t, "select count(*) from ODJAVE").toInt32();
    c.close();
    return n;
}

// The process has the file open: it is attached.
static bool holdsOpen(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == path) return true;
    return false;
}

class TstProgram : public QObject {
    Q_OBJECT
private slots:
    void endsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM (logout, shutdown)") << int(SIGTERM);
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    }
    void endsCleanlyOnSignal()
    {
        QFETCH(int, signal);
        TempDatabase d;
        logDetaches(d);
        const int before = loggedDetaches(d);

        // the machine-wide settings (system scope: XDG_CONFIG_DIRS) name the database
        QTemporaryDir home;
        QSettings machine(home.filePath("system/Brelmor/Kavor.conf"), QSettings::IniFormat);
        machine.setValue(settings::kMainKey + "/DB", d.path());
        machine.sync();
        // the day's automatic backup is there already: the program's connection is the only one
        QDir(d.dir()).mkpath("Sigurnosne kopije");
        QFile made(d.dir() + "/Sigurnosne kopije/KAVOR-" + QDate::currentDate().toString("yyyy-MM-dd") + "-0000.fbk");
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.filePath("home"));
        env.insert("XDG_CONFIG_HOME", home.filePath("user"));
        env.insert("XDG_CONFIG_DIRS", home.filePath("system"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor"), {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(program.processId(), d.path()), 30000);
        QTest::qWait(500);   // past the counters, in the event loop
        QCOMPARE(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), signal);
        QVERIFY2(program.waitForFinished(5000), "still running after the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // a new connection opens the file, and finds the program's connection detached
        QCOMPARE(loggedDetaches(d), before + 1);
    }

    // The start-up box (no database at the path) is open when SIGTERM comes: the program ends.
    void endsOnSignalWhileTheStartUpBoxIsOpen()
    {
        QTemporaryDir home;
        QSettings machine(home.filePath("system/Brelmor/Kavor.conf"), QSettings::IniFormat);
        machine.setValue(settings::kMainKey + "/DB", home.filePath("nema/KAVOR.FDB"));
        machine.sync();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.filePath("home"));
        env.insert("XDG_CONFIG_HOME", home.filePath("user"));
        env.insert("XDG_CONFIG_DIRS", home.filePath("system"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor"), {});
        QVERIFY(program.waitForStarted());
        QTest::qWait(4000);   // the attach has failed, the box waits for its OK
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY2(program.waitForFinished(5000), "still running after the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void reconnectsAfterTheConnectionWasDropped()
    {
        TempDatabase d;
        QTemporaryDir stores;
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::SystemScope, stores.filePath("system"));
            QSettings::setPath(format, QSettings::UserScope, stores.filePath("user"));
        }
        settings::machineStore()->setValue(settings::kMainKey + "/DB", d.path());
        fw::ScriptedDialogs dialogs;
        fw::installDialogs(&dialogs);
        {
            kavor::Startup s;
            s.MainForm->show();
            QVERIFY(s.DataModule1->DB.isOpen());
            s.DataModule1->Read.start();

            // the administrator ends the program's attachment, as a shutdown of the database does
            db::Connection admin;
            d.connect(admin);
            db::Transaction t(&admin);
            db::Statement end(&admin, &t);
            end.setSql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
            end.execQuery();
            t.commit();
            admin.close();
            // the next activation reconnects and reads the counters again, with no message
            s.MainForm->FormActivate();
            QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('\n')));
            QVERIFY(s.DataModule1->DB.isOpen());
            QVERIFY(!s.DataModule1->DB.isLost());

            // "Snimi promjene" after the path was edited (and put back): reconnects
            QTimer::singleShot(0, this, [&] {
                auto* opt = qobject_cast<settings::TOptionForm*>(QApplication::activeModalWidget());
                QVERIFY(opt);
                opt->Edit1->setText(d.path() + " ");
                opt->Edit1->setText(d.path());
                QTest::mouseClick(opt->Button1, Qt::LeftButton);
            });
            s.MainForm->Action4Execute();
            QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('\n')));
            QVERIFY(s.DataModule1->DB.isOpen());
            s.MainForm->RefreshStatus();
            QCOMPARE(s.MainForm->StatKupci->text(), QStringLiteral("0"));
        }
        fw::installDialogs(nullptr);
    }
};

KAVOR_APP_TEST_MAIN(TstProgram)
#include "tst_program.moc"
