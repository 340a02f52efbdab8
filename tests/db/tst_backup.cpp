// Backup and verified restore of the embedded database: the round trip through `kavor-db
// backup` and `kavor-db restore` on the demo database, a truncated backup refused with the live
// database untouched, a backup taken while a second connection writes, and a restore refused
// while another connection uses the database.
#include "db/backup.h"
#include "db/datamodule.h"
#include "testdb.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

const QString kTool = QStringLiteral(KAVOR_BUILD_DIR "/kavor-db");

struct Run { int code; QString out, err; };

Run tool(const QStringList& args)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(kTool, args);
    p.waitForFinished(180000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

db::ServiceLogin local(const QString& path) { return db::ServiceLogin{QString(), path, QStringLiteral("SYSDBA"), QString()}; }

db::Census censusOf(const QString& path)
{
    db::Connection c;
    db::applyTarget(c, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
    c.open();
    db::Census census = db::readCensus(c);
    c.close();
    return census;
}

void exec(const QString& path, const QStringList& statements)
{
    db::Connection c;
    db::applyTarget(c, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
    c.open();
    db::Transaction t(&c);
    for (const QString& sql : statements) {
        db::Statement s(&c, &t);
        s.setSql(sql);
        s.execQuery();
    }
    t.commit();
    c.close();
}

void sameCensus(const db::Census& a, const db::Census& b)
{
    QCOMPARE(a.describe(), b.describe());
    for (const auto& g : a.generators) QCOMPARE(b.generator(g.name), g.value);
}

} // namespace

class TstBackup : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString demo;   // the demo database, copied for each test
    QString fresh(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(demo, path)) return {};
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
        demo = dir.filePath(QStringLiteral("demo.fdb"));
        const Run r = tool({QStringLiteral("demo"), demo});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void backupVerifiesAndRestoreBringsTheBackupBack()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const QString file = dir.filePath(QStringLiteral("KAVOR-kopija.fbk"));
        const db::Census before = censusOf(path);
        QVERIFY(before.rows(QStringLiteral("UGOVORI")) > 100);

        Run r = tool({QStringLiteral("backup"), path, file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Sigurnosna kopija je provjerena.")));
        QVERIFY(r.out.contains(QStringLiteral("Ugovori: %1").arg(before.rows(QStringLiteral("UGOVORI")))));
        QVERIFY(r.out.contains(QStringLiteral("Vozila")));   // the progress names the tables

        // what the backup holds, as the restore's confirmation names it
        const db::BackupContents contents = db::inspectBackup(file);
        sameCensus(before, contents.census);
        QVERIFY(contents.made.isValid());
        QVERIFY(qAbs(contents.made.secsTo(QDateTime::currentDateTime())) < 600);

        // later work, then the restore: the rows are as at the backup
        exec(path, {QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (123456, 'Nova boja')"),
                    QStringLiteral("delete from CJENIK where IDCJENIKA = (select min(IDCJENIKA) from CJENIK)"),
                    QStringLiteral("select gen_id(GEN_UGOVORI_ID, 5) from RDB$DATABASE")});
        QVERIFY(censusOf(path).describe() != before.describe());
        r = tool({QStringLiteral("restore"), file, path});
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        QVERIFY(r.out.contains(QStringLiteral("Ugovori: %1").arg(before.rows(QStringLiteral("UGOVORI")))));
        sameCensus(before, censusOf(path));
        QVERIFY(!QFile::exists(path + db::kBeforeRestoreSuffix));   // kept only until the restore succeeded
    }

    void truncatedBackupIsRefusedAndTheDatabaseUntouched()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const QString file = dir.filePath(QStringLiteral("cijela.fbk"));
        QCOMPARE(db::backupDatabase(local(path), file).problem, QString());
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = dir.filePath(QStringLiteral("odrezana.fbk"));
        QFile half(cut);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(bytes.left(bytes.size() * 2 / 3));
        half.close();

        exec(path, {QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (654321, 'Poslije kopije')")});
        const db::Census now = censusOf(path);
        const Run r = tool({QStringLiteral("restore"), cut, path});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("nije ispravna ili nije potpuna")), qPrintable(r.err));
        sameCensus(now, censusOf(path));
        QVERIFY(!QFile::exists(path + db::kBeforeRestoreSuffix));
    }

    void backupWhileASecondConnectionWrites()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const QString file = dir.filePath(QStringLiteral("za-vrijeme-rada.fbk"));
        // another workstation adds two colours per transaction, without pause
        std::atomic<bool> stop{false};
        std::atomic<int> commits{0};
        QString writerError;
        std::thread writer([&] {
            try {
                db::Connection c;
                db::applyTarget(c, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
                c.open();
                for (int n = 0; !stop; ++n) {
                    db::Transaction t(&c);
                    for (int k = 0; k < 2; ++k) {
                        db::Statement s(&c, &t);
                        s.setSql(QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (%1, 'Boja %1')").arg(1000000 + 2 * n + k));
                        s.execQuery();
                    }
                    db::Statement g(&c, &t);
                    g.setSql(QStringLiteral("select gen_id(GEN_VOZILA_ID, 1) from RDB$DATABASE"));
                    g.execQuery();
                    g.close();
                    t.commit();
                    ++commits;
                }
                c.close();
            } catch (const db::DbError& e) {
                writerError = e.message();
            }
        });
        while (commits < 3 && writerError.isEmpty()) QThread::msleep(5);
        const int before = commits;
        const db::BackupReport r = db::backupDatabase(local(path), file);
        const int during = commits - before;
        stop = true;
        writer.join();
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        QVERIFY2(r.verified(), qPrintable(r.problem));
        QVERIFY2(during > 0, "the writer did not commit while the backup ran");
        // one consistent snapshot: whole transactions only, at or after the backup's start
        const int64_t colours = r.restored.rows(QStringLiteral("BOJE"));
        QCOMPARE((colours - r.live.rows(QStringLiteral("BOJE"))) % 2, int64_t(0));
        QVERIFY(colours >= r.live.rows(QStringLiteral("BOJE")));
        QVERIFY(r.restored.generator(QStringLiteral("GEN_VOZILA_ID")) >= r.live.generator(QStringLiteral("GEN_VOZILA_ID")));
        QVERIFY(QFile::exists(file));
    }

    void restoreIsRefusedWhileAnotherConnectionUsesTheDatabase()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const QString file = dir.filePath(QStringLiteral("kopija.fbk"));
        QVERIFY(db::backupDatabase(local(path), file).verified());
        exec(path, {QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (777, 'U uporabi')")});
        const db::Census now = censusOf(path);

        db::Connection other;
        db::applyTarget(other, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
        other.open();
        QCOMPARE(db::otherAttachments(local(path)), 1);
        try {
            db::restoreDatabase(local(path), file);
            QFAIL("a database in use was replaced");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Bazu koriste i druge veze")), qPrintable(e.message()));
        }
        other.close();
        sameCensus(now, censusOf(path));
        QVERIFY(!QFile::exists(path + db::kBeforeRestoreSuffix));
        QCOMPARE(db::otherAttachments(local(path)), 0);
    }

    void censusComparison_data()
    {
        QTest::addColumn<QList<qint64>>("atStart");      // rows of VOZILA, UGOVORI, then GEN_UGOVORI_ID
        QTest::addColumn<QList<qint64>>("afterStart");
        QTest::addColumn<QList<qint64>>("restored");
        QTest::addColumn<QString>("problem");            // a part of the problem's text, empty: verified
        using L = QList<qint64>;
        QTest::newRow("equal") << L{18, 200, 200} << L{18, 200, 200} << L{18, 200, 200} << QString();
        QTest::newRow("a row missing") << L{18, 200, 200} << L{18, 200, 200} << L{18, 199, 200} << QString("Ugovori: u bazi 200, u kopiji 199");
        QTest::newRow("a row too many") << L{18, 200, 200} << L{18, 200, 200} << L{19, 200, 200} << QString("Vozila: u bazi 18, u kopiji 19");
        QTest::newRow("written meanwhile") << L{18, 200, 200} << L{18, 203, 203} << L{18, 202, 203} << QString();
        QTest::newRow("beyond the writes") << L{18, 200, 200} << L{18, 203, 203} << L{18, 204, 204} << QString("Ugovori");
        QTest::newRow("key drawn meanwhile") << L{18, 200, 200} << L{18, 200, 200} << L{18, 200, 201} << QString();
        QTest::newRow("generator behind") << L{18, 200, 200} << L{18, 200, 200} << L{18, 200, 150} << QString("GEN_UGOVORI_ID: u bazi 200, u kopiji 150");
    }

    void censusComparison()
    {
        QFETCH(QList<qint64>, atStart);
        QFETCH(QList<qint64>, afterStart);
        QFETCH(QList<qint64>, restored);
        QFETCH(QString, problem);
        auto census = [](const QList<qint64>& v) {
            db::Census c;
            c.tables = {{QStringLiteral("VOZILA"), v[0]}, {QStringLiteral("UGOVORI"), v[1]}};
            c.generators = {{QStringLiteral("GEN_UGOVORI_ID"), v[2]}};
            return c;
        };
        const QString got = db::compareCensus(census(atStart), census(afterStart), census(restored));
        if (problem.isEmpty()) QCOMPARE(got, QString());
        else QVERIFY2(got.startsWith(QStringLiteral("Sigurnosna kopija nije prošla provjeru")) && got.contains(problem), qPrintable(got));
    }

    void backupIntoAMissingFolderFails()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::backupDatabase(local(path), dir.filePath(QStringLiteral("nema/x.fbk"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nema"))));
    }
};

QTEST_MAIN(TstBackup)
#include "tst_backup.moc"
