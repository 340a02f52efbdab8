// Backup and verified restore of the embedded database: the round trip through `kavor-db
// backup` and `kavor-db restore` on the demo database, a truncated backup refused with the live
// database untouched, a backup taken while a second connection writes, and a restore refused
// while another connection uses the database. Against faults: a backup onto the database
// (itself, a link, a second name, the kept copy), a failing verification that must keep the
// previous backup, the backups' rights under umask 022, a restore into a path with no
// database, a restore killed or interrupted (Ctrl+C) half-way, and the names of servers.
#include "db/backup.h"
#include "db/datamodule.h"
#include "testdb.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Path of the command-line tool under test, built into the build folder given by KAVOR_BUILD_DIR.
const QString kTool = QStringLiteral(KAVOR_BUILD_DIR "/kavor-db");

// Exit code plus the captured standard output and standard error of one tool run.
struct Run { int code; QString out, err; };

// Runs the tool to its end, waiting up to 180 s. Standard input comes from the null device, so a
// confirmation prompt reads end of input instead of blocking the test.
Run tool(const QStringList& args)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(kTool, args);
    p.waitForFinished(180000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Login for a database file given by path, with no host, as SYSDBA and an empty password.
db::ServiceLogin local(const QString& path) { return db::ServiceLogin{QString(), path, QStringLiteral("SYSDBA"), QString()}; }

// Counts rows and generators through a connection of its own that is closed before returning. No
// attachment is left open, which matters where a test counts other attachments.
db::Census censusOf(const QString& path)
{
    db::Connection c;
    db::applyTarget(c, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
    c.open();
    db::Census census = db::readCensus(c);
    c.close();
    return census;
}

// Runs all statements in one transaction and commits only after the last one, so if a statement
// throws, nothing is committed.
void exec(const QString& path, const QStringList& statements)
{
    db::Connection c;
    db::applyTarget(c, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
    c.open();
    db::Transaction t(&c);
    for (const QString& sql : statements) {
        db::Statement s(&c, &t);
        s.setParamCheck(false);   // an execute block's :variables are its own
        s.setSql(sql);
        s.execQuery();
    }
    t.commit();
    c.close();
}

// Like censusOf, but readCensus is asked for the full census, whose per-table digests the fault
// tests compare row content with.
db::Census fullCensusOf(const QString& path)
{
    db::Connection c;
    db::applyTarget(c, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
    c.open();
    db::Census census = db::readCensus(c, true);
    c.close();
    return census;
}

// Two censuses match when their descriptions are equal and each generator of a has the same value
// in b; generators that exist only in b are not looked at.
void sameCensus(const db::Census& a, const db::Census& b)
{
    QCOMPARE(a.describe(), b.describe());
    for (const auto& g : a.generators) QCOMPARE(b.generator(g.name), g.value);
}

// A missing or unreadable file yields an empty array, so "nothing written" can also be checked for
// a target that did not exist.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `kavor-db` started, stopped by `sig` once its output shows `when` after `begin`; its exit.
struct Stopped { bool crashed; int code; QString out; };
// Output is read every 20 ms for at most 120 s. The signal goes only once `when` appears after the
// first `begin`, so a table name printed by an earlier stage does not set it off. If the process
// outlives the signal by 90 s it is killed and the output says so. A SIGKILL shows as
// crashed=true.
Stopped toolStoppedAt(const QStringList& args, const QString& begin, const QString& when, int sig)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kTool, args);
    p.waitForStarted();
    QString out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(20);
        out += QString::fromUtf8(p.readAll());
        const qsizetype begun = out.indexOf(begin);
        if (begun >= 0 && out.indexOf(when, begun) >= 0) {
            ::kill(pid_t(p.processId()), sig);
            break;
        }
    }
    if (!p.waitForFinished(90000)) {
        out += QStringLiteral("\n[still running after the signal: killed]");
        p.kill();
        p.waitForFinished();
    }
    out += QString::fromUtf8(p.readAll());
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(), out};
}

} // namespace

// Tests run against copies of one demo database made once in initTestCase; each test works in the
// shared temporary folder.
class TstBackup : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the demo database that fresh() and bigDatabase() copy from.
    QString demo;   // the demo database, copied for each test
    // The old file is removed first because QFile::copy does not overwrite. The copy is set to
    // owner read/write, and an empty path is returned if copying fails.
    QString fresh(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(demo, path)) return {};
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

private slots:
    // Sets the Croatian locale so the tool's messages, and any numbers in them, appear in the form
    // the assertions search for. It then builds the demo database once with `kavor-db demo`.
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
        // More than 100 contracts ensures the "Ugovori: N" line checked below reports a real
        // count.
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
        // The timestamp stored in the backup must be within 10 minutes of now, on either side.
        QVERIFY(qAbs(contents.made.secsTo(QDateTime::currentDateTime())) < 600);

        // later work, then the restore: the rows are as at the backup
        exec(path, {QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (123456, 'Nova boja')"),
                    QStringLiteral("delete from CJENIK where IDCJENIKA = (select min(IDCJENIKA) from CJENIK)"),
                    QStringLiteral("select gen_id(GEN_UGOVORI_ID, 5) from RDB$DATABASE")});
        // The three statements change a row count in two tables and advance GEN_UGOVORI_ID by 5,
        // so the census differs before the restore is checked to undo all of it.
        QVERIFY(censusOf(path).describe() != before.describe());
        r = tool({QStringLiteral("restore"), file, path});
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        QVERIFY(r.out.contains(QStringLiteral("Ugovori: %1").arg(before.rows(QStringLiteral("UGOVORI")))));
        sameCensus(before, censusOf(path));
        // The copy of the database kept under kBeforeRestoreSuffix is removed once the restore has
        // succeeded.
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
        // Keeps the first two thirds of a verified backup, for example 3000 of 4500 bytes, so the
        // file starts right but ends early.
        half.write(bytes.left(bytes.size() * 2 / 3));
        half.close();

        exec(path, {QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (654321, 'Poslije kopije')")});
        const db::Census now = censusOf(path);
        const Run r = tool({QStringLiteral("restore"), cut, path});
        // The tool refuses with exit code 1. The database still holds the colour added after the
        // backup, so "untouched" means equal to the census taken just before the attempt.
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
        // The writer uses its own connection. Each transaction inserts two colours, keys
        // 1000000+2n and 1000000+2n+1, which never repeat, and draws GEN_VOZILA_ID once. Any
        // DbError is stored for the main thread instead of escaping the thread.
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
        // Each commit adds two colours, so a snapshot that holds only whole transactions differs
        // from the report's live count by an even number. For example, live 20 and restored 26
        // means three transactions.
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
        // Exactly one other attachment, `other`, because the census and exec helpers close their
        // own connections.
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
        // With `other` closed, and the failed restore having left no attachment behind, the count
        // is back to 0.
        QCOMPARE(db::otherAttachments(local(path)), 0);
    }

    void censusComparison_data()
    {
        // Each row lists three censuses: at the backup's start, after it, and in the restored
        // copy. A restored count between the first two is accepted, such as 202 between 200 and
        // 203, while 204 is beyond the writes. The generator may go higher than at the start (201)
        // but not lower (150).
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
        // Builds a census holding only the two tables and the one generator, from a three-number
        // row.
        auto census = [](const QList<qint64>& v) {
            db::Census c;
            c.tables = {{QStringLiteral("VOZILA"), v[0]}, {QStringLiteral("UGOVORI"), v[1]}};
            c.generators = {{QStringLiteral("GEN_UGOVORI_ID"), v[2]}};
            return c;
        };
        // compareCensus returns empty when the copy passes. Otherwise the text starts with the
        // fixed heading and names the table or generator with both values.
        const QString got = db::compareCensus(census(atStart), census(afterStart), census(restored));
        if (problem.isEmpty()) QCOMPARE(got, QString());
        else QVERIFY2(got.startsWith(QStringLiteral("Sigurnosna kopija nije prošla provjeru")) && got.contains(problem), qPrintable(got));
    }

    void backupOntoTheDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("itself") << "itself";
        QTest::newRow("a symbolic link") << "link";
        QTest::newRow("a second name") << "hard link";
        QTest::newRow("the kept copy") << "kept";
        QTest::newRow("a relative name") << "relative";
    }

    void backupOntoTheDatabaseIsRefused()
    {
        QFETCH(QString, how);
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const db::Census before = fullCensusOf(path);
        QString target = path;
        // Each case makes target another name for the same database: a symbolic link, a hard link
        // made with link(2), a copy under the kept-copy suffix, or a path relative to the current
        // folder. "itself" leaves target equal to path.
        if (how == "link") QVERIFY(QFile::link(path, target = dir.filePath(QStringLiteral("poveznica.fbk"))));
        if (how == "hard link") QCOMPARE(::link(qPrintable(path), qPrintable(target = dir.filePath(QStringLiteral("ime2.fbk")))), 0);
        if (how == "kept") QVERIFY(QFile::copy(path, target = path + db::kBeforeRestoreSuffix));
        if (how == "relative") target = QDir::current().relativeFilePath(path);
        // Taken before the attempt, so the target's bytes can be shown unchanged afterwards. For
        // "kept", a copy of the database is at that name.
        const QByteArray bytes = bytesOf(target);
        const Run r = tool({QStringLiteral("backup"), path, target});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Sigurnosna kopija ne može se zapisati u")), qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral("provjerena")));
        QCOMPARE(bytesOf(target), bytes);   // nothing written
        const db::Census after = fullCensusOf(path);
        sameCensus(before, after);
        // Digests show that the row contents of every table are unchanged, not only the counts.
        QCOMPARE(after.digests.size(), before.digests.size());
        for (const auto& d : before.digests) QCOMPARE(after.digest(d.name), d.value);
        // No file ending in .nova may be left in the folder after the refusal.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.nova")}).isEmpty());
        // Removes the extra names so later rows start without them; QFile::remove just returns
        // false for names this row never made.
        for (const QString& extra : {dir.filePath("poveznica.fbk"), dir.filePath("ime2.fbk"), path + db::kBeforeRestoreSuffix})
            QFile::remove(extra);
    }

    void failedVerificationKeepsThePreviousBackup()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const QString file = dir.filePath(QStringLiteral("dnevna.fbk"));
        QVERIFY(db::backupDatabase(local(path), file).verified());
        const QByteArray good = bytesOf(file);
        exec(path, {QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (4242, 'Kasnija')")});

        // the temporary folder of the verifying restore takes nothing (a plain file here)
        const QString notAFolder = dir.filePath(QStringLiteral("nije-mapa"));
        QFile plain(notAFolder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.toUtf8());
        const db::BackupReport r = db::backupDatabase(local(path), file);
        qputenv("TMPDIR", tmp);
        QVERIFY(!r.verified());
        // The earlier backup keeps all its bytes, while the failed attempt is left beside it under
        // the .neispravna ending.
        QCOMPARE(bytesOf(file), good);   // the previous backup, whole
        QVERIFY(QFile::exists(file + ".neispravna"));
        // One colour fewer than the live database, because of the colour inserted after the first
        // backup. This shows the file still holds the older backup.
        QCOMPARE(db::inspectBackup(file).census.rows(QStringLiteral("BOJE")), censusOf(path).rows(QStringLiteral("BOJE")) - 1);
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.nova")}).isEmpty());
    }

    void backupsAreTheOwnersOnly()
    {
        // Under umask 022, a file created with default rights would get 0644, so 0600 shows the
        // backup sets its own rights. The previous umask is restored right after the backup.
        const mode_t before = ::umask(022);
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const QString file = dir.filePath(QStringLiteral("prava.fbk"));
        QVERIFY(db::backupDatabase(local(path), file).verified());
        ::umask(before);
        struct stat st {};
        QCOMPARE(::stat(qPrintable(file), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // a restore keeps the database's own rights
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::WriteGroup));
        db::restoreDatabase(local(path), file);
        QCOMPARE(::stat(qPrintable(path), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0660));
    }

    // Restores into a folder chain that does not exist. The tool reports that the database will be
    // created, and the result matches the source in counts, generators and digests.
    void restoreIntoAPathWithoutADatabase()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        const QString file = dir.filePath(QStringLiteral("za-novo-racunalo.fbk"));
        QVERIFY(db::backupDatabase(local(path), file).verified());
        const QString target = dir.filePath(QStringLiteral("novo/racunalo/KAVOR.FDB"));
        const Run r = tool({QStringLiteral("restore"), file, target});
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        QVERIFY(r.out.contains(QStringLiteral("ne postoji: bit će stvorena")));
        const db::Census a = fullCensusOf(path), b = fullCensusOf(target);
        sameCensus(a, b);
        for (const auto& d : a.digests) QCOMPARE(b.digest(d.name), d.value);
    }

    // Killed (a power cut) or interrupted (Ctrl+C) at each stage of the restore: the old
    // database stays whole at its path, the tool ends without crashing, and a later restore
    // works.
    // A database large enough for a backup or restore to take a while (many colours), made once
    // for the test functions that interrupt one; empty when it could not be made.
    QString bigDatabase()
    {
        // The large database is reused once made. Later calls just return it, so it carries over
        // between test functions and data rows.
        const QString big = dir.filePath(QStringLiteral("velika.fdb"));
        if (QFile::exists(big)) return big;
        if (!QFile::copy(demo, big)) return QString();
        QFile::setPermissions(big, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // One execute block inserts 300000 colours with keys 10000000+i. exec turns parameter
        // checking off, so :i stays the block's own variable.
        exec(big, {QStringLiteral("execute block as declare i integer = 0; begin while (i < 300000) do begin "
                                  "insert into BOJE (BOJA, NAZIV_BOJE) values (10000000 + :i, 'Boja ' || :i); i = i + 1; end end")});
        return big;
    }

    // `when` is a progress line of the restore, and the signal is sent once that line appears:
    // SIGKILL stands for a power cut, SIGINT for Ctrl+C.
    void restoreStoppedHalfWay_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("sig");
        QTest::newRow("killed at the vehicles") << "Vozila" << int(SIGKILL);
        QTest::newRow("killed at the contracts") << "Ugovori" << int(SIGKILL);
        QTest::newRow("killed while checking") << "Provjera vraćene baze" << int(SIGKILL);
        QTest::newRow("Ctrl+C at the customers") << "Korisnici" << int(SIGINT);
        QTest::newRow("Ctrl+C at the colours") << "Boje" << int(SIGINT);
    }

    void restoreStoppedHalfWay()
    {
        QFETCH(QString, when);
        QFETCH(int, sig);
        // The backup of the large database is made for the first data row only, and later rows
        // reuse the file.
        const QString big = bigDatabase(), file = dir.filePath(QStringLiteral("prekid.fbk"));
        QVERIFY(!big.isEmpty());
        if (!QFile::exists(file)) QVERIFY(db::backupDatabase(local(big), file).verified());
        const QString path = dir.filePath(QStringLiteral("kavor.fdb"));
        // Each row starts from a new copy of the large database, because a finished restore from
        // an earlier row would change it.
        QFile::remove(path);
        QVERIFY(QFile::copy(big, path));
        // One colour added and the newest contract removed, so the database differs from the
        // backup and a half-done restore would show.
        exec(path, {QStringLiteral("insert into BOJE (BOJA, NAZIV_BOJE) values (5151, 'Nakon kopije')"),
                    QStringLiteral("delete from UGOVORI where IDUGOVORA = (select max(IDUGOVORA) from UGOVORI)")});
        const db::Census now = fullCensusOf(path);

        // Matching starts only at the restore's opening line, so a table name printed before it
        // does not trigger the signal.
        const Stopped s = toolStoppedAt({QStringLiteral("restore"), file, path}, QStringLiteral("Vraćanje baze"), when, sig);
        if (sig == SIGINT) {
            QVERIFY2(!s.crashed, qPrintable(s.out));
            // On Ctrl+C the tool must exit normally with code 130, print "Prekinuto" and leave no
            // file with kRestoringSuffix.
            QCOMPARE(s.code, 130);
            QVERIFY2(s.out.contains(QStringLiteral("Prekinuto")), qPrintable(s.out));
            QVERIFY(!QFile::exists(path + db::kRestoringSuffix));
        } else {
            QVERIFY2(s.crashed, qPrintable(s.out));   // killed before it finished
        }
        // the old database, every row of it, at its path
        const db::Census after = fullCensusOf(path);
        sameCensus(now, after);
        for (const auto& d : now.digests) QCOMPARE(after.digest(d.name), d.value);

        // and the restore, done again, completes
        const Run r = tool({QStringLiteral("restore"), file, path});
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        QVERIFY(!QFile::exists(path + db::kRestoringSuffix));
        // The finished restore brings back the backup's colours: the count now, minus the one
        // colour added after the backup.
        QCOMPARE(censusOf(path).rows(QStringLiteral("BOJE")), now.rows(QStringLiteral("BOJE")) - 1);
    }

    // Ctrl+C while the backup streams or while it is being checked: the tool ends at once,
    // leaving no file behind and the previous backup as it was.
    void backupInterrupted_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while copying") << "Boje";
        QTest::newRow("while checking") << "Provjera: Boje";
    }

    void backupInterrupted()
    {
        QFETCH(QString, when);
        const QString big = bigDatabase();
        QVERIFY(!big.isEmpty());
        const QString file = dir.filePath(QStringLiteral("prekinuta.fbk"));
        QFile previous(file);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("prethodna");
        previous.close();
        // Matching starts at the "Čitanje" line. The second case waits for the checking stage's
        // own "Provjera: Boje" line, not the copying stage's "Boje".
        const Stopped s = toolStoppedAt({QStringLiteral("backup"), big, file}, QStringLiteral("Čitanje"), when, SIGINT);
        QVERIFY2(!s.crashed && s.code == 130, qPrintable(s.out));
        QVERIFY2(s.out.contains(QStringLiteral("Prekinuto")), qPrintable(s.out));
        // The earlier file keeps its nine bytes. No .neispravna or .nova file is left, so the
        // interrupted run wrote nothing that stays.
        QCOMPARE(bytesOf(file), QByteArray("prethodna"));
        QVERIFY(!QFile::exists(file + ".neispravna"));
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.nova")}).isEmpty());
    }

    void digestsCatchChangedRows()
    {
        // Builds a census that counts two rows for BOJE and has digests for BOJE and UGOVORI, with
        // UGOVORI only among the digests.
        auto census = [](const QByteArray& a, const QByteArray& b) {
            db::Census c;
            c.tables = {{QStringLiteral("BOJE"), 2}};
            c.digests = {{QStringLiteral("BOJE"), a}, {QStringLiteral("UGOVORI"), b}};
            return c;
        };
        // the same rows
        QCOMPARE(db::compareCensus(census("a", "u"), census("a", "u"), census("a", "u")), QString());
        // as many rows, another content
        QVERIFY(db::compareCensus(census("a", "u"), census("a", "u"), census("a", "x")).contains(QStringLiteral("Ugovori: sadržaj kopije")));
        // a table missing in the copy
        QVERIFY(!db::compareCensus(census("a", "u"), census("a", "u"), census("a", {})).isEmpty());
        // written while the backup started: its rows are not known, the counts decide
        QCOMPARE(db::compareCensus(census("a", "u"), census("b", "u"), census("c", "u")), QString());
    }

    void serverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        // Text before the first colon counts as a host only when it is not a local path or a drive
        // letter. A host may end in /port, and databaseName() must give back the original string.
        QTest::newRow("local file") << "/var/kavor/KAVOR.FDB" << "" << "/var/kavor/KAVOR.FDB";
        QTest::newRow("relative file") << "Baza/KAVOR.FDB" << "" << "Baza/KAVOR.FDB";
        QTest::newRow("colon in a local path") << "/data/a:b.fdb" << "" << "/data/a:b.fdb";
        QTest::newRow("drive letter") << "C:\\Baza\\KAVOR.FDB" << "" << "C:\\Baza\\KAVOR.FDB";
        QTest::newRow("server") << "server.local:/var/lib/firebird/KAVOR.FDB" << "server.local" << "/var/lib/firebird/KAVOR.FDB";
        QTest::newRow("server with port") << "localhost/3051:/srv/KAVOR.FDB" << "localhost/3051" << "/srv/KAVOR.FDB";
        QTest::newRow("address with port") << "192.168.1.5/3050:C:\\Baza\\K.FDB" << "192.168.1.5/3050" << "C:\\Baza\\K.FDB";
    }

    void serverNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(QString, path);
        const db::ServiceLogin l = db::parseDatabaseName(name);
        QCOMPARE(l.host, host);
        QCOMPARE(l.path, path);
        QCOMPARE(l.databaseName(), name);
    }

    void backupIntoAMissingFolderFails()
    {
        const QString path = fresh(QStringLiteral("kavor.fdb"));
        // A backup into a folder that does not exist throws DbError and does not create the
        // folder.
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::backupDatabase(local(path), dir.filePath(QStringLiteral("nema/x.fbk"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nema"))));
    }
};

QTEST_MAIN(TstBackup)
#include "tst_backup.moc"
