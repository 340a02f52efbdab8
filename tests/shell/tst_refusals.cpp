// The server's refusals a user can meet, each provoked for real, and the Croatian sentence
// that tells it, with the server's own text below. The lost connection, the wrong password
// and the file in use come from a server of the test's own (killed, or holding the file).
#include "db/datamodule.h"
#include "db/refusal.h"
#include "privateserver.h"
#include "testdb.h"
#include <QProcess>
#include <QTest>
#include <functional>

using namespace testing_support;

// Provokes each database refusal for real and checks that the error message starts with the
// matching Croatian sentence, followed by the server's own text. The constraint and lock cases run
// on a TempDatabase. The missing-file and shutdown cases open a file directly, with no host. The
// wrong-password, file-in-use and lost-connection cases use a private server, whose databases are
// made with the kavor-db tool. initTestCase has to run first, because it reads the password and
// starts that server; the lost-connection case kills the server and then starts it again.
class TstRefusals : public QObject {
    Q_OBJECT
    PrivateServer server;
    // This is set in initTestCase from testServer(), and serverDatabase and connectToServer both
    // use it.
    QString password;

    // A database on the private server, created through the server.
    QString serverDatabase(const QString& name)
    {
        const QString path = server.folder() + '/' + name;
        QProcess tool;
        tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), {"create", server.host() + ":" + path, "SYSDBA", password});
        // Returns an empty path if the tool runs past 60 s or exits with a non-zero code, so the
        // later connect fails on that empty path.
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return QString();
        return path;
    }
    void connectToServer(db::Connection& c, const QString& path, const QString& pass)
    {
        // The target is the private server's host with a path on it, logging in as SYSDBA with the
        // given password.
        db::applyTarget(c, db::connectionTarget({server.host(), path, false, false, "SYSDBA", pass}));
        c.open();
    }

    // Runs f, which must fail; the error it threw.
    static db::DbError failure(const std::function<void()>& f)
    {
        // Only db::DbError is caught here; any other exception escapes and fails the test.
        try {
            f();
        } catch (const db::DbError& e) {
            return e;
        }
        // If nothing was thrown, this placeholder message will not start with any refusal
        // sentence, so the comparison fails and shows it.
        return db::DbError(QStringLiteral("(no failure)"));
    }

    db::DbError provoke(const QString& what)
    {
        // These three cases share one database where vehicle 1 has a REGOZ row pointing to it.
        if (what == "row in use" || what == "duplicate key" || what == "lock conflict") {
            TempDatabase d;
            d.exec({"insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
                    "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 1-A', 1, '2024-01-01', '2025-01-01', 0)"});
            db::Connection c;
            d.connect(c);
            db::Transaction t(&c);
            if (what == "row in use")
                return failure([&] { db::queryValue(&c, &t, "delete from VOZILA where IDVOZILA = 1 returning IDVOZILA"); });
            if (what == "duplicate key")
                return failure([&] {
                    // IDVOZILA 1 already exists, so a second vehicle with that key is refused.
                    db::queryValue(&c, &t, "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                                           "values (1, 'Fiat', 'Punto', 0, 'M', 'S', 'DA') returning IDVOZILA");
                });
            // another workstation's change not yet committed
            db::Connection other;
            d.connect(other);
            db::Transaction ot(&other);
            db::Statement change(&other, &ot);
            change.setSql("update VOZILA set TIP = 'Astra' where IDVOZILA = 1");
            // ot stays open without a commit, so the row stays locked until the function returns.
            change.execQuery();
            // c updates the same row while other's change is pending, which gives the lock
            // conflict.
            return failure([&] { db::queryValue(&c, &t, "update VOZILA set TIP = 'Vectra' where IDVOZILA = 1 returning IDVOZILA"); });
        }
        if (what == "missing file") {
            TempDatabase d;
            db::Connection c;
            // The "nema" subfolder does not exist, so the file cannot be found.
            c.setDatabaseName(d.dir() + "/nema/KAVOR.FDB");
            c.setParams({"lc_ctype=NONE", "user_name=SYSDBA"});
            return failure([&] { c.open(); });
        }
        if (what == "shutdown") {
            TempDatabase d;
            QProcess gfix;
            // The result of gfix is not checked; a failed shutdown shows up as a wrong refusal, or
            // no refusal, in the test.
            gfix.start("gfix", {"-shut", "full", "-force", "0", d.path()});
            gfix.waitForFinished(30000);
            db::Connection c;
            c.setDatabaseName(d.path());
            c.setParams({"lc_ctype=NONE", "user_name=SYSDBA"});
            return failure([&] { c.open(); });
        }
        if (what == "wrong password") {
            const QString path = serverDatabase("login.fdb");
            db::Connection c;
            // Adding "x" makes a password that can never match the correct one.
            return failure([&] { connectToServer(c, path, password + "x"); });
        }
        if (what == "file in use") {
            // the private server holds the file open; this program's own engine cannot take it
            const QString path = serverDatabase("held.fdb");
            db::Connection held;
            // held lives until the function returns, so the server keeps the file open while c
            // tries to open it with the local engine.
            connectToServer(held, path, password);
            db::Connection c;
            c.setDatabaseName(path);
            c.setParams({"lc_ctype=NONE", "user_name=SYSDBA"});
            return failure([&] { c.open(); });
        }
        // lost connection: the server dies under an open connection
        const QString path = serverDatabase("lost.fdb");
        db::Connection c;
        connectToServer(c, path, password);
        db::Transaction t(&c);
        // This first query proves the connection works, so the later failure comes from the kill
        // and not from the setup.
        db::queryValue(&c, &t, "select 1 from RDB$DATABASE");
        server.kill();
        const db::DbError e = failure([&] { db::queryValue(&c, &t, "select 1 from RDB$DATABASE"); });
        // The error is copied before the restart, and the server comes back up for any later row
        // that needs it.
        server.start();
        return e;
    }

private slots:
    void initTestCase()
    {
        password = testServer().password;
        // Without a password, none of the three server cases can run, so the whole test fails at
        // once.
        if (password.isEmpty()) QFAIL("KAVOR_TEST_PASSWORD is not set: no Firebird server for the server group");
        const QString started = server.start();
        // start() returns an empty string on success; any other text is the reason it failed, and
        // that text is reported.
        QVERIFY2(started.isEmpty(), qPrintable(started));
    }

    void croatianSentenceAboveTheServersText_data()
    {
        QTest::addColumn<QString>("what");
        // The refusal is stored as an int and cast back to db::Refusal when the test reads it.
        QTest::addColumn<int>("refusal");
        QTest::newRow("row in use (foreign key)") << "row in use" << int(db::Refusal::RowInUse);
        QTest::newRow("duplicate key") << "duplicate key" << int(db::Refusal::DuplicateKey);
        QTest::newRow("lock conflict") << "lock conflict" << int(db::Refusal::LockConflict);
        QTest::newRow("lost connection") << "lost connection" << int(db::Refusal::ConnectionLost);
        QTest::newRow("database shut down") << "shutdown" << int(db::Refusal::Shutdown);
        QTest::newRow("wrong password") << "wrong password" << int(db::Refusal::WrongLogin);
        QTest::newRow("file in use by another program") << "file in use" << int(db::Refusal::FileInUse);
        QTest::newRow("missing file") << "missing file" << int(db::Refusal::MissingFile);
    }
    void croatianSentenceAboveTheServersText()
    {
        QFETCH(QString, what);
        QFETCH(int, refusal);
        // The provoked error is compared with the sentence for the expected refusal, so a case
        // that fails for some other reason does not pass.
        const db::DbError e = provoke(what);
        const QString sentence = db::refusalText(db::Refusal(refusal));
        // The full message is logged, so the server's text can be read even when the test passes.
        qInfo("%s", qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(sentence), qPrintable(e.message()));
        // the server's own text follows, for support
        QVERIFY2(e.message().size() > sentence.size() + 10, qPrintable(e.message()));
        // The text after the sentence must not contain the words "ne postoji na zadanom".
        QVERIFY(!e.message().mid(sentence.size()).contains(QStringLiteral("ne postoji na zadanom")));
    }
};

// The test needs no GUI, so it runs without a window system.
QTEST_GUILESS_MAIN(TstRefusals)
#include "tst_refusals.moc"
