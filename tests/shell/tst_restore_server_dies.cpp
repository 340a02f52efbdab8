// A restore on the Firebird server cut off by the server's death: the server (a private
// instance of the test's own, never the machine's shared one) is killed while `kavor-db restore`
// writes the database. Afterwards neither the program at its start nor `kavor-db` works on the
// half-restored database: both say so in Croatian and name the kept copy and the command that
// puts it back, and that command brings the old database back whole. The server's name
// carries its port ("localhost/PORT:path") throughout.
#include "app/startup.h"
#include "app/testmain.h"
#include "db/backup.h"
#include "fixture.h"
#include "privateserver.h"
#include <QElapsedTimer>

using namespace testing_support;

class TstRestoreServerDies : public QObject {
    Q_OBJECT
    PrivateServer server;
    TempStores stores;
    fw::ScriptedDialogs dialogs;
    QString path, password;
    QTemporaryDir dir;

    QString name() const { return server.host() + QLatin1Char(':') + path; }
    db::ServiceLogin login() const { return db::ServiceLogin{server.host(), path, QStringLiteral("SYSDBA"), password}; }
    void open(db::Connection& c) const
    {
        db::applyTarget(c, db::connectionTarget({server.host(), path, false, false, QStringLiteral("SYSDBA"), password}));
        c.open();
    }
    db::Census census()
    {
        db::Connection c;
        open(c);
        db::Census r = db::readCensus(c, true);
        c.close();
        return r;
    }
    // kavor-db with the password in ISC_PASSWORD only (never on its command line)
    struct Run { int code; QString out; };
    Run tool(const QStringList& args, const QString& until = {}, const std::function<void()>& then = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), args);
        p.waitForStarted();
        QString out;
        QElapsedTimer t;
        t.start();
        while (!until.isEmpty() && t.elapsed() < 120000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(20);
            out += QString::fromUtf8(p.readAll());
            const qsizetype begun = out.indexOf(QStringLiteral("Vraćanje baze"));
            if (begun >= 0 && out.indexOf(until, begun) >= 0) {
                then();
                break;
            }
        }
        p.waitForFinished(180000);
        return {p.exitCode(), out + QString::fromUtf8(p.readAll())};
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
        password = testServer().password;
        if (password.isEmpty()) QFAIL("KAVOR_TEST_PASSWORD is not set: no Firebird server for the server group");
        const QString started = server.start();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        path = server.folder() + QStringLiteral("/kavor.fdb");
        const Run r = tool({QStringLiteral("demo"), name(), QStringLiteral("SYSDBA"), password});
        QVERIFY2(r.code == 0, qPrintable(r.out));
        TempStores::setMain(QStringLiteral("DB"), path);
        TempStores::setMain(QStringLiteral("Server"), server.host());
        TempStores::setMain(QStringLiteral("Local"), 0);
        TempStores::setMain(QStringLiteral("USER"), QStringLiteral("SYSDBA"));
        TempStores::setMain(QStringLiteral("USER2"), settings::encodeStoredPassword(settings::ScramblePassword(password)));
        fw::installDialogs(&dialogs);
    }
    void cleanupTestCase()
    {
        fw::installDialogs(nullptr);
        server.kill();
    }

    void restoreCutOffByTheServersDeath()
    {
        // a backup through the port in the server's name, then later work
        const QString file = dir.filePath(QStringLiteral("kopija.fbk"));
        Run r = tool({QStringLiteral("backup"), name(), file});
        QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("Sigurnosna kopija je provjerena.")), qPrintable(r.out));
        {
            db::Connection c;
            open(c);
            db::Transaction t(&c);
            db::queryValue(&c, &t, QStringLiteral("select count(*) from BOJE"));
            db::Statement s(&c, &t);
            s.setSql(QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (8080, 'Poslije kopije')"));
            s.execQuery();
            t.commit();
            c.close();
        }
        const db::Census before = census();

        // the server dies while the contracts are being restored
        r = tool({QStringLiteral("restore"), file, name()}, QStringLiteral("Ugovori"), [this] { server.kill(); });
        QVERIFY2(r.code != 0, qPrintable(r.out));
        QVERIFY(server.start().isEmpty());

        // the program does not open it as if it were good: it says why and what to do
        {
            kavor::Startup s;
            dialogs.clear();
            s.MainForm->show();
            QVERIFY(!s.DataModule1->DB.isOpen());
            const QStringList errors = dialogs.texts(QStringLiteral("error"));
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains(QStringLiteral("vraćanje iz sigurnosne kopije prekinuto je prije kraja"))
                         && errors[0].contains(path + db::kBeforeRestoreSuffix)
                         && errors[0].contains(QStringLiteral("kavor-db restore-kept ") + name()),
                     qPrintable(errors[0]));
            QVERIFY(dialogs.texts(QStringLiteral("plain")).isEmpty());
        }
        // nor does the tool: no backup of it (which would replace good ones), no second restore
        // (which would replace the kept copy by it)
        r = tool({QStringLiteral("backup"), name(), dir.filePath(QStringLiteral("polovna.fbk"))});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QStringLiteral("kavor-db restore-kept")), qPrintable(r.out));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("polovna.fbk"))));

        // the command it names puts the old database back, every row of it
        r = tool({QStringLiteral("restore-kept"), name()});
        QVERIFY2(r.code == 0, qPrintable(r.out));
        const db::Census after = census();
        QCOMPARE(after.describe(), before.describe());
        for (const auto& d : before.digests) QCOMPARE(after.digest(d.name), d.value);
        {
            kavor::Startup s;
            dialogs.clear();
            s.MainForm->show();
            QVERIFY(s.DataModule1->DB.isOpen());
            QVERIFY2(dialogs.texts(QStringLiteral("error")).isEmpty(), qPrintable(dialogs.texts().join('|')));
        }

        // and the restore, done again to its end, brings the backup's rows
        r = tool({QStringLiteral("restore"), file, name()});
        QVERIFY2(r.code == 0, qPrintable(r.out));
        QCOMPARE(census().rows(QStringLiteral("BOJE")), before.rows(QStringLiteral("BOJE")) - 1);
    }
};

KAVOR_APP_TEST_MAIN(TstRestoreServerDies)
#include "tst_restore_server_dies.moc"
