// Backup and verified restore of a database on the Firebird server: the backup streams to a
// file on this machine, a restore is refused while another workstation is connected, and the
// restore brings the backed-up rows back.
#include "db/backup.h"
#include "db/datamodule.h"
#include "testdb.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using testing_support::testServer;

class TstBackupServer : public QObject {
    Q_OBJECT
    testing_support::ServerInfo server = testServer();
    // Empty until initTestCase has chosen the database file, and cleanupTestCase takes an empty
    // path to mean that nothing was made on the server.
    QString path;
    // Holds the backup file on this machine; QTemporaryDir deletes the folder and its contents
    // when the test object is destroyed.
    QTemporaryDir dir;

    // Login for the service calls (backup, restore, otherAttachments), always aimed at the
    // database in path.
    db::ServiceLogin login() const { return db::ServiceLogin{server.host, path, server.user, server.password}; }
    void open(db::Connection& c) const
    {
        // A remote target (local and prompt both false) carrying the user and password, so open
        // needs no login handler.
        db::applyTarget(c, db::connectionTarget({server.host, path, false, false, server.user, server.password}));
        c.open();
    }
    // Opens its own connection and closes it before returning, so a census taken between steps
    // leaves no attachment behind to be counted by otherAttachments.
    db::Census census() const
    {
        db::Connection c;
        open(c);
        db::Census r = db::readCensus(c);
        c.close();
        return r;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
        if (!server.available()) QFAIL("KAVOR_TEST_PASSWORD is not set: no Firebird server for the server group");
        // A fresh UUID names the file, so runs sharing the server's scratch folder never meet on
        // one database.
        path = testing_support::serverScratchDir() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".fdb";
        QProcess tool;
        // The database tool fills the new database with its demo data; this can take minutes,
        // hence the 180-second wait.
        tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), {"demo", server.host + ":" + path, server.user, server.password});
        QVERIFY(tool.waitForFinished(180000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        if (path.isEmpty()) return;
        QFile::remove(path);
        // Also removes the file named with kBeforeRestoreSuffix beside the database, which a
        // restore may leave there.
        QFile::remove(path + db::kBeforeRestoreSuffix);
    }

    void backupRestoreOnTheServer()
    {
        const QString file = dir.filePath("server.fbk");
        const db::Census before = census();
        QStringList steps;
        // The progress callback records each step name and ignores the number passed with it.
        const db::BackupReport r = db::backupDatabase(login(), file, [&](const QString& step, int) { steps << step; });
        QVERIFY2(r.verified(), qPrintable(r.problem));
        // The census of the test restore must match the live database, so a verified backup holds
        // every row.
        QCOMPARE(r.restored.describe(), before.describe());
        QVERIFY(steps.contains("Ugovori"));            // the table being copied
        QVERIFY(steps.contains("Provjera: Ugovori"));
        QVERIFY(QFileInfo(file).size() > 10000);       // the file lies here, not on the server

        // another workstation works on: the restore waits for it
        db::Connection other;
        open(other);
        {
            db::Transaction t(&other);
            db::Statement s(&other, &t);
            s.setSql("insert into BOJE (BOJA, NAZIV_BOJE) values (99, 'Nakon kopije')");
            s.execQuery();
            t.commit();
        }
        // The other connection is still open, so the server counts at least one attachment besides
        // the service's own.
        QVERIFY(db::otherAttachments(login()) >= 1);
        const db::Census changed = census();
        try {
            db::restoreDatabase(login(), file);
            QFAIL("a database in use was replaced");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("Bazu koriste i druge veze"), qPrintable(e.message()));
        }
        // The refused restore left the database as it was, row 99 included.
        QCOMPARE(census().describe(), changed.describe());
        other.close();

        QCOMPARE(db::otherAttachments(login()), 0);
        // With no other attachment the restore goes ahead; the census afterwards equals the one
        // taken before, so row 99 is gone again.
        db::restoreDatabase(login(), file);
        const db::Census after = census();
        QCOMPARE(after.describe(), before.describe());
        // Generators are compared one by one, since describe may not show their values.
        for (const auto& g : before.generators) QCOMPARE(after.generator(g.name), g.value);
    }
};

QTEST_MAIN(TstBackupServer)
#include "tst_backup_server.moc"
