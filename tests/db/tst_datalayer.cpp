// The connection rules, file names with Croatian letters, closing a connection the server
// dropped, statements with named parameters, the transactions of the data
// module and text in Windows-1250, on fresh embedded databases.
#include "db/datamodule.h"
#include "db/cp1250.h"
#include "db/fb.h"
#include "testdb.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <ibase.h>

using namespace db;
using testing_support::TempDatabase;

// The transaction exists only for this query and ends when t goes out of scope; queryValue's
// result is narrowed to int.
static int count(Connection& c, const QString& sql)
{
    Transaction t(&c);
    return int(queryValue(&c, &t, sql).toInt());
}

// Shuts the database down (full, every attachment forced off at once) or brings it back
// online, through the engine's service manager, as "gfix -shut full -force 0" and
// "gfix -online" do.
static void setShutdown(const QString& path, bool down)
{
    using namespace Firebird;
    fb::Status st;
    // The attach block carries only the user name, with no password.
    IXpbBuilder* login = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    login->insertString(&st, isc_spb_user_name, "SYSDBA");
    IService* svc = fb::provider()->attachServiceManager(&st, "service_mgr", login->getBufferLength(&st),
                                                         login->getBuffer(&st));
    // The builder is freed before st.check(), so it is released even when the attach failed.
    login->dispose();
    st.check();
    IXpbBuilder* req = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
    req->insertTag(&st, isc_action_svc_properties);
    req->insertString(&st, isc_spb_dbname, QFile::encodeName(path).constData());
    if (down) {
        // Full shutdown with a force timeout of 0 seconds puts every attachment off at once rather
        // than waiting for them to leave.
        const unsigned char full = isc_spb_prp_sm_full;
        req->insertBytes(&st, isc_spb_prp_shutdown_mode, &full, 1);
        req->insertInt(&st, isc_spb_prp_force_shutdown, 0);
    } else {
        const unsigned char normal = isc_spb_prp_sm_normal;
        // Normal online mode lets ordinary attachments in again.
        req->insertBytes(&st, isc_spb_prp_online_mode, &normal, 1);
    }
    svc->start(&st, req->getBufferLength(&st), req->getBuffer(&st));
    req->dispose();
    // the service's output read to its end: the change is done
    const unsigned char items[] = {isc_info_svc_line};
    // Each reply starts with the item tag followed by a two-byte line length; the loop stops on
    // another tag or a length of 0, which marks the end of the output.
    unsigned char out[512] = {};
    while (!st.failed()) {
        svc->query(&st, 0, nullptr, sizeof items, items, sizeof out, out);
        if (out[0] != isc_info_svc_line || (out[1] == 0 && out[2] == 0)) break;
    }
    // Detach gets its own status, so a detach error cannot overwrite the failure that st.check()
    // reports from start or query.
    fb::Status detach;
    svc->detach(&detach);
    st.check();
}

class TstDataLayer : public QObject {
    Q_OBJECT
private slots:
    // Rows: a local target drops the server; a remote one joins server and path with a colon,
    // giving ":/d/K.FDB" even for an empty server; with the login prompt on, the user and password
    // are left out and only lc_ctype=NONE remains.
    void connectionRules_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("params");
        const QStringList withUser{"lc_ctype=NONE", "user_name=SYSDBA", "password=tajna"};
        QTest::newRow("local ignores the server") << true << "srv" << false << "/d/K.FDB" << withUser;
        QTest::newRow("server and path") << false << "srv" << false << "srv:/d/K.FDB" << withUser;
        QTest::newRow("empty server") << false << "" << false << ":/d/K.FDB" << withUser;
        QTest::newRow("prompt sends no login") << false << "10.0.0.5" << true << "10.0.0.5:/d/K.FDB"
                                               << QStringList{"lc_ctype=NONE"};
    }
    void connectionRules()
    {
        QFETCH(bool, local);
        QFETCH(QString, server);
        QFETCH(bool, prompt);
        QFETCH(QString, name);
        QFETCH(QStringList, params);
        // The fields run server, path, local, prompt, user, password.
        ConnectionTarget t = connectionTarget({server, "/d/K.FDB", local, prompt, "SYSDBA", "tajna"});
        QCOMPARE(t.databaseName, name);
        QCOMPARE(t.params, params);
        QCOMPARE(t.loginPrompt, prompt);
        Connection c;
        // A leftover parameter that applyTarget must discard.
        c.params() << "stale=1";
        applyTarget(c, t);
        QCOMPARE(c.params(), params);   // the list is cleared first
    }

    void loginPromptCancelledIsAFailure()
    {
        TempDatabase d;
        Connection c;
        // A local target with the prompt on and no user, so open has to ask the login handler.
        applyTarget(c, connectionTarget({"", d.path(), true, true, "", ""}));
        QString askedFor;
        // The handler receives the database name and fills user and password by reference;
        // returning false cancels, and open then throws and leaves the connection closed.
        c.setLoginHandler([&](const QString& dbName, QString&, QString&) { askedFor = dbName; return false; });
        QVERIFY_THROWS_EXCEPTION(DbError, c.open());
        QCOMPARE(askedFor, d.path());
        QVERIFY(!c.isOpen());
        // Once a handler supplies credentials, the same Connection opens without being rebuilt.
        c.setLoginHandler([](const QString&, QString& u, QString& p) { u = "SYSDBA"; p = "x"; return true; });
        c.open();
        QVERIFY(c.isOpen());
    }

    void missingDatabaseFails()
    {
        Connection c;
        applyTarget(c, connectionTarget({"", "/nonexistent/KAVOR.FDB", true, false, "SYSDBA", ""}));
        try { c.open(); QFAIL("opened a missing file"); }
        catch (const DbError& e) { QVERIFY(!e.message().isEmpty()); }
        QVERIFY(!c.isOpen());
    }

    void parameterParsing()
    {
        // Markers inside quotes and comments stay as written. :A and :a are one name (case is
        // ignored), so the three markers map to slots 0, 1, 0 under the two names A and b, and
        // each marker becomes a ?.
        ParsedSql p = parseParameters("select ':X' , \":Y\" from T -- :Z\nwhere a=:A and b=:b and c=:a /* :W */");
        QCOMPARE(p.names, (QStringList{"A", "b"}));
        QCOMPARE(p.positions, (std::vector<int>{0, 1, 0}));
        QVERIFY(p.sql.contains("':X'"));
        QVERIFY(p.sql.contains("-- :Z"));
        QVERIFY(p.sql.contains("a=? and b=? and c=?"));
    }

    void repeatedNameTakesOneValueAndValuesStay()
    {
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        Statement& s = dm.IBSQL1;
        dm.IBTransaction1.start();
        // sql() takes lines one at a time; together they make a single statement.
        s.sql() << "insert into BOJE (BOJA, NAZIV_BOJE)" << "values (:BOJA, :NAZIV)";
        s.setParam("BOJA", 255);
        // Index 1 is the second distinct name, NAZIV.
        s.setParam(1, "Crvena");
        s.execQuery();
        QCOMPARE(s.rowsAffected(), 1);
        s.clearSql();
        // BOJA is named twice but is one parameter, so both markers receive the single value set
        // below.
        s.sql() << "update BOJE set BOJA= :BOJA, NAZIV_BOJE= :NAZIV" << "where BOJA=:BOJA";
        s.setParam("boja", 255);            // names are not case-sensitive
        s.setParam("NAZIV", "Tamnocrvena");
        s.execQuery();
        QCOMPARE(s.rowsAffected(), 1);       // the WHERE saw the same value as the SET
        s.close();
        dm.IBTransaction1.commit();
        // Three markers, two parameters; the values stay readable after close and commit.
        QCOMPARE(s.paramCount(), 2);
        QCOMPARE(s.param("NAZIV").toString(), QString("Tamnocrvena"));   // readable after execution
        QCOMPARE(s.param(0).toInt(), 255);
        QCOMPARE(count(dm.DB, "select count(*) from BOJE where NAZIV_BOJE='Tamnocrvena'"), 1);
    }

    void columnNamesInResultOrder()
    {
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        Statement s(&dm.DB, &dm.Read);
        s.setSql("SELECT * FROM KORISNICI WHERE IDKORISNIKA=:ID");
        // No user has id -1, so the query returns no row.
        s.setParam(0, -1);
        s.execQuery();
        QVERIFY(s.eof());
        QStringList names = s.columnNames();
        QCOMPARE(names.size(), 21);
        QCOMPARE(names.first(), QString("IDKORISNIKA"));
        QCOMPARE(names[6], QString("BR_0SOBNE"));
        QCOMPARE(names.last(), QString("JEZIK_UGOVORA"));
        QVERIFY(s.field("NAZIV_KORISNIKA").isNull());   // no row: every column reads empty
        // An unknown column name throws instead of reading as null.
        QVERIFY_THROWS_EXCEPTION(DbError, s.field("NEMA"));
    }

    void commitClosesRetainingKeeps()
    {
        TempDatabase d;
        d.exec({"insert into BOJE values (1, 'Bijela')", "insert into BOJE values (2, 'Crna')"});
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.Read);
        q.setSql("select * from BOJE order by BOJA");
        q.open();
        QCOMPARE(q.recordCount(), 2);
        // commitRetaining keeps both the transaction and the open dataset, while a plain commit
        // closes both.
        dm.Read.commitRetaining();
        QVERIFY(q.isActive());
        QVERIFY(dm.Read.isActive());
        dm.Read.commit();
        QVERIFY(!q.isActive());
        QVERIFY(!dm.Read.isActive());
    }

    void generatorDraws()
    {
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        // Each draw is a separate statement on the Read transaction; GEN_ID with step 1 returns
        // the generator's new value, which starts at 1 on a fresh database.
        auto draw = [&](const char* gen) {
            Statement s(&dm.DB, &dm.Read);
            s.setSql(QString("SELECT GEN_ID(%1 , 1) FROM RDB$DATABASE").arg(gen));
            s.execQuery();
            int v = s.column(0).toInt32();
            s.close();
            return v;
        };
        QCOMPARE(draw("GEN_KORISNICI_ID"), 1);
        QCOMPARE(draw("GEN_KORISNICI_ID"), 2);
        QCOMPARE(draw("GEN_VOZILA_ID"), 1);
        // The rollback does not give back 1 and 2, so the next draw is 3.
        dm.Read.rollback();   // a generator is not transactional: the draws stay used
        QCOMPARE(draw("GEN_KORISNICI_ID"), 3);
    }

    // Four transactions each write a row, then the connection is closed with them still active;
    // afterwards rows 10, 30 and 40 are present and 20 is not, so only the transaction used by
    // IBSQL2 rolls back on close.
    void closingEndsTransactionsByTheirDefault()
    {
        TempDatabase d;
        {
            TDataModule1 dm;
            d.connect(dm);
            Dataset q(&dm.DB, &dm.IBTransaction3);
            q.setSql("select * from BOJE");
            q.open();
            dm.IBSQL1.setSql("insert into BOJE values (10, 'Kroz prvu')");
            dm.IBSQL1.execQuery();
            dm.IBSQL2.setSql("insert into BOJE values (20, 'Kroz drugu')");
            dm.IBSQL2.execQuery();
            Statement s3(&dm.DB, &dm.IBTransaction3);
            s3.setSql("insert into BOJE values (30, 'Kroz treću')");
            s3.execQuery();
            Statement s4(&dm.DB, &dm.Read);
            s4.setSql("insert into BOJE values (40, 'Kroz Read')");
            s4.execQuery();
            dm.DB.close();
            QVERIFY(!q.isActive());
            QVERIFY(!dm.IBTransaction1.isActive() && !dm.IBTransaction2.isActive());
        }
        // The data module was destroyed at the closing brace, so the new connection sees only what
        // the close committed.
        Connection c;
        d.connect(c);
        QCOMPARE(count(c, "select count(*) from BOJE where BOJA in (10, 30, 40)"), 3);
        QCOMPARE(count(c, "select count(*) from BOJE where BOJA = 20"), 0);   // rolled back
    }

    void failedStatementLeavesTransactionActive()
    {
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        dm.IBSQL1.setSql("insert into BOJE values (1, 'Prva')");
        dm.IBSQL1.execQuery();
        dm.IBSQL1.setSql("insert into BOJE values (1, 'Dvojnik')");
        // The second row repeats key 1 and must be refused by the primary key.
        try { dm.IBSQL1.execQuery(); QFAIL("duplicate accepted"); }
        catch (const DbError& e) {
            // Either the constraint's name or the word "violation" in the message will do.
            QVERIFY2(e.message().contains("PK_BOJE") || e.message().contains("violation"), qPrintable(e.message()));
            QVERIFY(!e.sqlState().isEmpty());
            // A key violation is not a lock conflict, so code that retries lock conflicts would
            // not retry this.
            QVERIFY(!e.isLockConflict());
        }
        // The error did not end the transaction; the next insert and the commit carry row 1 along
        // with row 2.
        QVERIFY(dm.IBTransaction1.isActive());
        dm.IBSQL1.setSql("insert into BOJE values (2, 'Druga')");
        dm.IBSQL1.execQuery();
        dm.IBTransaction1.commit();
        Connection c;
        d.connect(c);
        QCOMPARE(count(c, "select count(*) from BOJE"), 2);   // the first and the last, in one commit
    }

    void windowsMayOutliveTheDataModule()
    {
        // windows are destroyed after the data module at the end of a run
        TempDatabase d;
        d.exec({"insert into BOJE values (1, 'Bijela')"});
        // Kept in a unique_ptr so it can be destroyed while the dataset and statement below still
        // exist.
        auto dm = std::make_unique<TDataModule1>();
        d.connect(*dm);
        Dataset list(&dm->DB, &dm->Read);
        Statement single(&dm->DB, &dm->IBTransaction1);
        list.setSql("select * from BOJE");
        list.open();
        single.setSql("select count(*) from BOJE");
        single.execQuery();
        // Destroying the data module closes the dataset and leaves the statement without a
        // connection or transaction, rather than pointing at freed objects.
        dm.reset();
        QVERIFY(!list.isActive());
        QVERIFY(single.transaction() == nullptr && single.connection() == nullptr);
    }

    void statementOnClosedConnectionFails()
    {
        TDataModule1 dm;
        // DB was never connected, so running the statement throws.
        dm.IBSQL1.setSql("select count(*) from BOJE");
        QVERIFY_THROWS_EXCEPTION(DbError, dm.IBSQL1.execQuery());
    }

    void croatianLettersRoundTrip()
    {
        TempDatabase d;
        const QString letters = QString::fromUtf8("čćđšžČĆĐŠŽ");
        TDataModule1 dm;
        d.connect(dm);
        dm.IBSQL1.setSql("insert into BOJE values (:B, :N)");
        dm.IBSQL1.setParam("B", 7);
        dm.IBSQL1.setParam("N", letters);
        dm.IBSQL1.execQuery();
        dm.IBTransaction1.commit();
        // the bytes stored are Windows-1250
        Statement s(&dm.DB, &dm.Read);
        s.setSql("select NAZIV_BOJE, octet_length(NAZIV_BOJE) from BOJE where NAZIV_BOJE = :N");
        s.setParam("N", letters);
        s.execQuery();
        QVERIFY(!s.eof());
        QCOMPARE(s.column(0).toString(), letters);
        // Ten letters take ten bytes: one byte each, as the database's WIN1250 column stores them.
        QCOMPARE(s.column(1).toInt(), 10);
        s.close();
        dm.DB.close();
        // toCp1250 on its own turns these ten letters into these ten bytes.
        QCOMPARE(toCp1250(letters), QByteArray("\xE8\xE6\xF0\x9A\x9E\xC8\xC6\xD0\x8A\x8E"));
        // another tool reading as UTF-8 sees the same letters (the database says WIN1250)
        QProcess isql;
        // isql asks for UTF-8 and the engine converts from the column's WIN1250; the query goes in
        // on standard input, and closing that channel lets isql reach the end of its input and
        // exit.
        isql.start("isql-fb", {"-q", "-ch", "UTF8", "-u", "SYSDBA", d.path()});
        isql.write("select NAZIV_BOJE from BOJE where BOJA = 7;\n");
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(30000));
        QVERIFY2(QString::fromUtf8(isql.readAllStandardOutput()).contains(letters), "isql-fb did not show the letters");
    }

    // What the WIN1250 columns can hold is stored byte for byte (control characters too); a
    // character they cannot hold is refused with a Croatian message naming it, for a column
    // and for a text BLOB alike, and nothing is written: never a '?' in its place.
    void textsOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused");   // the character named, empty when stored
        QTest::newRow("croatian") << QStringLiteral("Čćđšž ČĆĐŠŽ") << QString();
        QTest::newRow("central european") << QStringLiteral("Łódź Ő ű ß €") << QString();
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x01\x1f") << QString();
        QTest::newRow("cyrillic") << QStringLiteral("Жарко") << QStringLiteral("Ж");
        QTest::newRow("emoji") << QStringLiteral("Ana 😀") << QStringLiteral("😀");
        QTest::newRow("greek after letters") << QStringLiteral("Šime Ω") << QStringLiteral("Ω");
        QTest::newRow("chinese") << QStringLiteral("车") << QStringLiteral("车");
    }
    // Each text goes into the VARCHAR column NAZIV_BOJE and then into the BLOB DETALJNO. For "Šime
    // Ω" the letter Š is in the code page and Ω is not, so Ω is named and has to be the first
    // character outside it.
    void textsOutsideTheCodePage()
    {
        QFETCH(QString, text);
        QFETCH(QString, refused);
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        for (const char* sql : {"insert into BOJE values (1, :N)",
                                "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, DETALJNO) "
                                "values (1, 'M', 'T', 1, 'M', 'S', :N)"}) {
            dm.IBSQL1.setSql(QString::fromLatin1(sql));
            dm.IBSQL1.setParam("N", text);
            try {
                dm.IBSQL1.execQuery();
                QVERIFY2(refused.isEmpty(), sql);
            } catch (const DbError& e) {
                QVERIFY2(!refused.isEmpty(), qPrintable(e.message()));
                // The message opens with Znak followed by the refused character in Croatian
                // quotation marks and names the parameter as (polje N); the SQLSTATE is 22021.
                QVERIFY2(e.message().startsWith(QStringLiteral("Znak \u201E") + refused + QStringLiteral("\u201C")), qPrintable(e.message()));
                QVERIFY2(e.message().contains(QStringLiteral("(polje N)")), qPrintable(e.message()));
                QCOMPARE(e.sqlState(), QStringLiteral("22021"));
            }
        }
        // Committed even after refusals, so the zero counts below show that the refused statements
        // wrote nothing.
        dm.IBTransaction1.commit();
        if (!refused.isEmpty()) {
            QCOMPARE(d.committed("select count(*) from BOJE").toInt() + d.committed("select count(*) from VOZILA").toInt(), 0);
            QCOMPARE(firstOutsideCp1250(text), refused);
            return;
        }
        // committed reads back through its own path, so the text must match character for
        // character, control characters included.
        QCOMPARE(d.committed("select NAZIV_BOJE from BOJE").toString(), text);
        QCOMPARE(d.committed("select DETALJNO from VOZILA").toString(), text);
        QVERIFY(firstOutsideCp1250(text).isEmpty());
    }

    // A file whose path holds Croatian letters: the name travels in the file system's
    // encoding (UTF-8), the column texts in Windows-1250.
    // A database made before an index joined the schema gets it at the next connection, once.
    void missingIndexesAreAdded()
    {
        // Dropping both indexes mimics a database made before they joined the schema.
        TempDatabase d;
        d.exec({"drop index IX_UGOVORI_POVRATAK", "drop index IX_CJENIK_VOZILO_DATUM"});
        Connection c;
        d.connect(c);
        // The names come back in this order, and the second call finds nothing to add.
        QCOMPARE(addMissingIndexes(c), QStringList({"IX_UGOVORI_POVRATAK", "IX_CJENIK_VOZILO_DATUM"}));
        QCOMPARE(d.committed("select count(*) from rdb$indices where rdb$index_name in "
                             "('IX_UGOVORI_POVRATAK', 'IX_CJENIK_VOZILO_DATUM')").toInt(), 2);
        QVERIFY(addMissingIndexes(c).isEmpty());
        c.close();
    }

    // A database made before the contract's language joined the schema gets the two columns
    // at the next connection, once. The engine gives a new column's default to new rows only:
    // the customers already there hold none (which the program reads as Croatian).
    void missingColumnsAreAdded()
    {
        TempDatabase d;
        // Ana's row is inserted while the column still exists, then both columns are dropped, so
        // she has a row but no value once the column is added again.
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana', 'NE', 'Ilica 1')",
                "alter table KORISNICI drop JEZIK_UGOVORA", "alter table UGOVORI drop JEZIK_UGOVORA"});
        Connection c;
        d.connect(c);
        QCOMPARE(addMissingColumns(c), QStringList({"KORISNICI.JEZIK_UGOVORA", "UGOVORI.JEZIK_UGOVORA"}));
        QVERIFY(d.committed("select JEZIK_UGOVORA from KORISNICI where IDKORISNIKA = 1").isNull());
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (2, 'Ivo', 'NE', 'Pula')"});
        // A row inserted after the column was added gets the default hr.
        QCOMPARE(d.committed("select JEZIK_UGOVORA from KORISNICI where IDKORISNIKA = 2").toString(), QString("hr"));
        QVERIFY(addMissingColumns(c).isEmpty());
        QVERIFY(addMissingIndexes(c).isEmpty());
        c.close();
        // each column is added and committed on its own: a start stopped between the two (the
        // program killed, the server gone) leaves one of them, and the next start adds the other
        d.exec({"alter table UGOVORI drop JEZIK_UGOVORA"});
        // The same Connection object is opened again after close; connecting does not add the
        // column, the call below does.
        d.connect(c);
        // a user who may not change the tables is told which columns are missing
        d.exec({"grant select on UGOVORI to ANA"});
        Connection ana;
        db::applyTarget(ana, db::connectionTarget({QString(), d.path(), true, false, "ANA", QString()}));
        ana.open();
        QStringList failed;
        // Nothing is added; the failure goes to failed as the qualified column name, a colon and
        // space, then the reason.
        QVERIFY(addMissingColumns(ana, &failed).isEmpty());
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed[0].startsWith("UGOVORI.JEZIK_UGOVORA: "), qPrintable(failed[0]));
        ana.close();
        // The SYSDBA connection can still add the column that ANA could not.
        QCOMPARE(addMissingColumns(c, &failed), QStringList({"UGOVORI.JEZIK_UGOVORA"}));
        c.close();
    }

    void croatianLettersInTheFilePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("folder") << QStringLiteral("Čakovec/baza.fdb");
        // Letters in both the folder and the file name, so each part of the path has to be
        // encoded.
        QTest::newRow("folder and file") << QStringLiteral("Đakovo/Požega šećer.fdb");
    }
    void croatianLettersInTheFilePath()
    {
        QFETCH(QString, name);
        QTemporaryDir scratch;
        const QString path = scratch.filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QString letters = QStringLiteral("čćđšž");
        {
            Connection c;
            createDatabase(c, path);
            Transaction t(&c);
            Statement s(&c, &t);
            s.setSql("insert into BOJE values (1, :N)");
            s.setParam("N", letters);
            s.execQuery();
            t.commit();
            c.close();
        }
        // The file exists under exactly this name, so no second copy was made under a garbled
        // name.
        QVERIFY(QFileInfo::exists(path));   // under the very name given
        Connection c;
        applyTarget(c, connectionTarget({"", path, true, false, "SYSDBA", ""}));
        c.open();
        Transaction t(&c);
        Statement s(&c, &t);
        s.setSql("select NAZIV_BOJE, octet_length(NAZIV_BOJE) from BOJE where BOJA = 1");
        s.execQuery();
        QCOMPARE(s.column(0).toString(), letters);
        // Five letters take five bytes.
        QCOMPARE(s.column(1).toInt(), 5);   // one byte a letter: Windows-1250
        s.close();
        c.close();

        // the database tool makes one there as well
        const QString made = QFileInfo(path).absolutePath() + QStringLiteral("/alat čž.fdb");
        QProcess tool;
        tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), {"create", made});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(made));
        applyTarget(c, connectionTarget({"", made, true, false, "SYSDBA", ""}));
        c.open();
        // The database the tool made carries the schema, UGOVORI included.
        QVERIFY(c.tableNames().contains("UGOVORI"));
        c.close();

        // a missing file there is named in the error as written
        const QString missing = QFileInfo(path).absolutePath() + QStringLiteral("/nema.fdb");
        applyTarget(c, connectionTarget({"", missing, true, false, "SYSDBA", ""}));
        try { c.open(); QFAIL("opened a missing file"); }
        catch (const DbError& e) { QVERIFY2(e.message().contains(missing), qPrintable(e.message())); }
    }

    // The server drops the connection while every transaction has work in flight; closing it
    // is then quiet and the next open works at once. A commit the database itself refuses is
    // still reported, and the connection closes all the same.
    void reopenAfterTheConnectionWasDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closeReports");
        QTest::newRow("database shut down and brought back") << "shutdown" << false;
        QTest::newRow("attachment ended by the administrator") << "monitoring" << false;
        QTest::newRow("commit refused by a trigger") << "trigger" << true;
    }
    void reopenAfterTheConnectionWasDropped()
    {
        QFETCH(QString, how);
        QFETCH(bool, closeReports);
        TempDatabase d;
        // A commit trigger raises E_ODBIJENO when the session variable ODBIJ is '1', so a commit
        // can be made to fail on demand.
        d.exec({"create exception E_ODBIJENO 'Zaključak je odbijen.'"});
        d.exec({"create trigger ODBIJ_ZAKLJUCAK on transaction commit as begin "
                "if (rdb$get_context('USER_SESSION', 'ODBIJ') = '1') then exception E_ODBIJENO; end"});
        TDataModule1 dm;
        d.connect(dm);
        Dataset list(&dm.DB, &dm.Read);
        list.setSql("select * from BOJE");
        list.open();
        dm.IBSQL1.setSql("insert into BOJE values (1, 'Prije')");
        dm.IBSQL1.execQuery();
        dm.IBSQL2.setSql("insert into BOJE values (2, 'Prije')");
        dm.IBSQL2.execQuery();
        // A cursor left open on a third transaction with rows still unread.
        Statement cursor(&dm.DB, &dm.IBTransaction3);
        cursor.setSql("select RDB$RELATION_NAME from RDB$RELATIONS");
        cursor.execQuery();
        QVERIFY(!cursor.eof());

        if (how == "shutdown") {
            setShutdown(d.path(), true);
            setShutdown(d.path(), false);
        } else if (how == "monitoring") {
            Connection admin;
            d.connect(admin);
            Transaction t(&admin);
            Statement s(&admin, &t);
            // Deleting rows from MON$ATTACHMENTS ends those attachments; every one but the admin's
            // own is ended, dm.DB's among them.
            s.setSql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
            s.execQuery();
            t.commit();
            admin.close();
        } else {
            Statement s(&dm.DB, &dm.IBTransaction1);
            // USER_SESSION values belong to the attachment, so once this runs any commit on dm.DB
            // raises E_ODBIJENO.
            s.setSql("select rdb$set_context('USER_SESSION', 'ODBIJ', '1') from RDB$DATABASE");
            s.execQuery();
        }
        if (!closeReports) {
            // the old connection is gone indeed
            try { dm.IBSQL1.execQuery(); QFAIL("a statement ran on the dropped connection"); }
            catch (const DbError& e) { QVERIFY2(e.isConnectionLost(), qPrintable(e.message())); }
        }

        QString reported;
        try { dm.DB.close(); }
        catch (const DbError& e) { reported = e.message(); }
        // A report must come only in the trigger case; after a lost connection the close is quiet.
        QVERIFY2(reported.isEmpty() != closeReports, qPrintable(reported));
        // The report carries the exception's own text.
        if (closeReports) QVERIFY2(reported.contains("Zaključak je odbijen."), qPrintable(reported));
        // Even when the close reports an error, the connection, the dataset, the cursor and all
        // four transactions end up closed.
        QVERIFY(!dm.DB.isOpen());
        QVERIFY(!list.isActive() && !cursor.isOpen());
        for (Transaction* t : {&dm.IBTransaction1, &dm.Read, &dm.IBTransaction2, &dm.IBTransaction3})
            QVERIFY(!t->isActive());

        // The same Connection reopens at once.
        dm.DB.open();
        dm.IBSQL1.setSql("insert into BOJE values (3, 'Poslije')");
        dm.IBSQL1.execQuery();
        dm.IBTransaction1.commit();
        list.open();
        // Rows 1 and 2 were never committed, so the list holds only row 3.
        QCOMPARE(list.recordCount(), 1);   // what was in flight went with the old connection
        QCOMPARE(list.value("NAZIV_BOJE").toString(), QStringLiteral("Poslije"));
    }

    void exactDecimalsThroughTheServer()
    {
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        dm.IBSQL1.setSql("insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                         "values (1, '2026-01-01', 1, 3, :C, :P)");
        // 35.8350 to two places is exactly half a cent; halving to even gives 35.84, and 12.345
        // gives 12.34 the same way.
        dm.IBSQL1.setParam("C", *Decimal::parse("35.8350"));   // halves to even: 35.84
        dm.IBSQL1.setParam("P", *Decimal::parse("12.345"));    // 12.34
        // no vehicle 1 yet: the foreign key refuses it; add it and retry
        QVERIFY_THROWS_EXCEPTION(DbError, dm.IBSQL1.execQuery());
        dm.IBTransaction1.rollback();
        d.exec({"insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                "values (1, 'Škoda', 'Fabia', 0, '1.0', 'TMB1', 'DA')"});
        // The same statement runs again with the parameters set earlier, which are still held.
        dm.IBSQL1.execQuery();
        dm.IBTransaction1.commit();
        Statement s(&dm.DB, &dm.Read);
        s.setSql("select CIJENA, CDW_POSTO, CIJENA * 3 from CJENIK");
        s.execQuery();
        QCOMPARE(s.column(0).toDecimal().toString(), QString("35.8400"));
        QCOMPARE(s.column(1).toDecimal().toString(), QString("12.3400"));
        // 35.84 × 3 = 107.52, so the multiplication saw the stored, rounded value and not 35.835.
        QCOMPARE(s.column(2).toDecimal().toString(), QString("107.5200"));
        // The column reads as an exact Decimal, not a floating-point number.
        QCOMPARE(s.column(0).kind(), Value::Kind::Decimal);
    }
};

QTEST_GUILESS_MAIN(TstDataLayer)
#include "tst_datalayer.moc"
