// Datasets: navigation, fields, edit states, change callbacks, held changes with OLD_
// parameters, the required-field check and the table model.
#include "db/datamodule.h"
#include "db/datasetmodel.h"
#include "testdb.h"
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace db;
using testing_support::TempDatabase;

// Four rows for BOJE. Ordered by BOJA they come as 0, 255, 65280 and 16711680, that is Crna,
// Crvena, Zelena, Plava, and the tests below rely on that order for their row positions.
static const QStringList kColours{
    "insert into BOJE values (255, 'Crvena')", "insert into BOJE values (65280, 'Zelena')",
    "insert into BOJE values (16711680, 'Plava')", "insert into BOJE values (0, 'Crna')"};

// Each slot builds its own TempDatabase and data module, so no slot depends on rows or settings
// left by another.
class TstDataset : public QObject {
    Q_OBJECT
private slots:
    // With the default locale Croatian, the display texts checked later group thousands with '.'
    // and use ',' before the decimals, as in "12.345,50".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia)); }

    void navigationAndPositions()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.Read);
        // The two streamed lines form one statement, so the rows come ordered by boja.
        q.sql() << "select * from BOJE" << "order by boja";
        q.open();
        QCOMPARE(q.recordCount(), 4);
        // After open the cursor stands on the first row, so bof() is already true, eof() is false
        // and value() reads Crna.
        QVERIFY(q.bof() && !q.eof());
        QCOMPARE(q.value("NAZIV_BOJE").toString(), QString("Crna"));
        QStringList seen;
        // The loop stops once next() moves past the final row. The cursor stays on that row, which
        // is why recNo() is 3 afterwards and not 4.
        for (q.first(); !q.eof(); q.next()) seen << q.value("NAZIV_BOJE").toString();
        QCOMPARE(seen, (QStringList{"Crna", "Crvena", "Zelena", "Plava"}));
        QCOMPARE(q.recNo(), 3);
        q.prior();
        QCOMPARE(q.recNo(), 2);
        int remembered = q.recNo();
        q.first();
        // setRecNo brings back a remembered zero-based position: index 2 is Zelena, with BOJA
        // 65280.
        q.setRecNo(remembered);
        QCOMPARE(q.value("BOJA").toInt(), 65280);
        q.setRecNo(99);
        QCOMPARE(q.recNo(), 3);   // clamped to the last row
        // last() also leaves eof() true, just as next() past the final row does.
        q.last();
        QVERIFY(q.eof());
        QCOMPARE(q.fieldNames(), (QStringList{"BOJA", "NAZIV_BOJE"}));
        // origin() is the source column as quoted table and column names, which only a plain
        // column has.
        QCOMPARE(q.field("NAZIV_BOJE").origin(), QString("\"BOJE\".\"NAZIV_BOJE\""));
        // No define() was made for BOJA, so the required flag comes from the opened query's own
        // field information, as does the size of 20 below.
        QVERIFY(q.field("BOJA").isRequired());
        QCOMPARE(q.field("NAZIV_BOJE").size(), 20);
    }

    // Settings given through define() and addCalculated() before open are kept by the dataset and
    // applied again on every open, not just the first.
    void fieldSettingsSurviveReopening()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.Read);
        q.setSql("select BOJA, NAZIV_BOJE, BOJA / 256 as ZELENO from BOJE order by BOJA");
        // define() returns the Field, so its setters chain, and it works before open, when no
        // column exists yet.
        q.define("NAZIV_BOJE").setTitle("Naziv boje").setDisplayWidth(20);
        q.define("BOJA").setVisible(false);
        // The calculated field comes after the three query columns, as the fieldNames() check at
        // the end shows.
        q.addCalculated("DULJINA", FieldType::Integer).setTitle("Duljina");
        // onCalcFields fills DULJINA for each row through setValue, even in browse state, where an
        // ordinary assignment to a data field throws (see editStatesAndChangeCallbacks).
        q.onCalcFields = [](Dataset& ds) { ds.setValue("DULJINA", int(ds.value("NAZIV_BOJE").toString().size())); };
        q.open();
        QCOMPARE(q.field("NAZIV_BOJE").title(), QString("Naziv boje"));
        QVERIFY(q.field("ZELENO").origin().isEmpty());   // an expression: no table column
        QCOMPARE(q.field("DULJINA").kind(), Field::Kind::Calculated);
        // isData() is false for a calculated field: it has no column in the query.
        QVERIFY(!q.field("DULJINA").isData());
        QCOMPARE(q.value("DULJINA").toInt(), 4);   // "Crna"
        q.close();
        q.open();
        QCOMPARE(q.field("NAZIV_BOJE").title(), QString("Naziv boje"));
        QVERIFY(!q.field("BOJA").isVisible());
        QCOMPARE(q.fieldNames(), (QStringList{"BOJA", "NAZIV_BOJE", "ZELENO", "DULJINA"}));
    }

    void editStatesAndChangeCallbacks()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.Read);
        q.setSql("select * from BOJE order by BOJA");
        QStringList events;
        // The NAZIV_BOJE callback assigns BOJA from inside its own assignment, so BOJA's callback
        // runs nested within it.
        q.define("NAZIV_BOJE").setOnChange([&](Field& f) {
            events << "naziv:" + f.asString();
            f.dataset()->setValue("BOJA", 1);   // runs inside the assignment, nested
        });
        q.define("BOJA").setOnChange([&](Field& f) { events << "boja:" + f.asString(); });
        q.open();
        // Assigning in browse state throws DbError; edit() has to come first.
        QVERIFY_THROWS_EXCEPTION(DbError, q.setValue("NAZIV_BOJE", "x"));   // browse state
        q.edit();
        QCOMPARE(q.state(), Dataset::State::Edit);
        q.setValue("NAZIV_BOJE", "Ugljen");
        // The outer callback logs before it assigns, so its entry comes ahead of the nested one.
        QCOMPARE(events, (QStringList{"naziv:Ugljen", "boja:1"}));
        // cancel() rolls back both fields, including the BOJA set by the nested callback: 0 is
        // Crna's original value.
        q.cancel();
        QCOMPARE(q.value("NAZIV_BOJE").toString(), QString("Crna"));
        QCOMPARE(q.value("BOJA").toInt(), 0);
        q.edit();
        // The callback runs again here, so BOJA becomes 1 before post. The test checks only the
        // name.
        q.setValue("NAZIV_BOJE", "Ugljen");
        q.post();
        QCOMPARE(q.state(), Dataset::State::Browse);
        QCOMPARE(q.value("NAZIV_BOJE").toString(), QString("Ugljen"));
        QVERIFY(!q.updatesPending());   // no cached updates: nothing held
    }

    // A change callback that fails (an amount beyond the range, say) leaves the row as it was
    // before the assignment, with what the callback had already assigned.
    void failedChangeCallbackLeavesTheRowAsItWas()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.Read);
        q.setSql("select * from BOJE order by BOJA");
        // The callback assigns the name first and only then checks the range. This lets the test
        // see that a failure also undoes the callback's own earlier assignment.
        q.define("BOJA").setOnChange([](Field& f) {
            f.dataset()->setValue("NAZIV_BOJE", "izračunato");   // done first, then the failure
            if (f.asInt() > 1000000) throw DbError("prevelik");
        });
        q.open();
        q.edit();
        // 7 passes the check, so the nested assignment of the name stays.
        q.setValue("BOJA", 7);
        QCOMPARE(q.value("NAZIV_BOJE").toString(), QString("izračunato"));
        // The name is set back to Crna so that the rollback of the failing assignment can be seen
        // in it.
        q.setValue("NAZIV_BOJE", "Crna");
        // The spy starts before the failing assignment so that it catches the rowChanged sent when
        // the row is restored.
        QSignalSpy changed(&q, &Dataset::rowChanged);
        // 2000000 is above 1000000, so the callback throws and the DbError leaves setValue.
        QVERIFY_THROWS_EXCEPTION(DbError, q.setValue("BOJA", 2000000));
        QCOMPARE(q.value("BOJA").toInt(), 7);
        QCOMPARE(q.value("NAZIV_BOJE").toString(), QString("Crna"));
        QVERIFY(!changed.isEmpty());   // the views show it as it is again
        // The failure leaves the dataset in Edit, so the row can still be corrected and posted.
        QCOMPARE(q.state(), Dataset::State::Edit);
    }

    // VOZILA has no rows in this database and the where clause matches none anyway. The columns
    // are still known, so a row can be appended and filled.
    void oneRowHolderOverAnEmptyQuery()
    {
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        Dataset holder(&dm.DB, &dm.Read);
        holder.sql() << "select * from VOZILA" << "where IDVOZILA=-99";
        holder.open();
        QVERIFY(holder.isEmpty());
        holder.append();
        QCOMPARE(holder.state(), Dataset::State::Insert);
        holder.setValue("BOJA", 255);
        QCOMPARE(holder.value("BOJA").toInt(), 255);
        // Columns not assigned in a freshly appended row read as null.
        QVERIFY(holder.value("MARKA").isNull());
    }

    void heldChangesWithOldParameters()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        // IBTransaction3 is committed by hand at the end. Only after that does the separate
        // connection see the changes.
        Dataset q(&dm.DB, &dm.IBTransaction3);
        q.sql() << "select * from BOJE" << "order by boja";
        // With cached updates, post() only holds the change in the dataset. applyUpdates() later
        // runs the matching SQL below for each held row.
        q.setCachedUpdates(true);
        q.setInsertSql({"insert into BOJE", "  (BOJA, NAZIV_BOJE)", "values", "  (:BOJA, :NAZIV_BOJE)"});
        // :OLD_BOJA takes the value the row had when read, so the delete and update still find
        // their row after BOJA itself has been changed.
        q.setDeleteSql({"delete from BOJE", "where", "  BOJA = :OLD_BOJA"});
        // The update changes the key from 255 to 254. That is why its where clause must use
        // OLD_BOJA: with :BOJA it would look for 254 and find nothing.
        q.setModifySql({"update BOJE", "set", "  BOJA = :BOJA,", "  NAZIV_BOJE = :NAZIV_BOJE", "where", "  BOJA = :OLD_BOJA"});
        q.open();
        q.append();
        q.setValue("BOJA", 12345);
        q.setValue("NAZIV_BOJE", "Smeđa");
        q.post();
        QVERIFY(q.updatesPending());
        q.setRecNo(1);   // Crvena (255): change its key, found by the OLD_ value
        q.edit();
        q.setValue("BOJA", 254);
        q.post();
        q.first();       // Crna (0): delete
        q.remove();
        // Applying runs the held insert, update and delete in IBTransaction3 and clears the
        // pending state.
        q.applyUpdates();
        QVERIFY(!q.updatesPending());
        dm.IBTransaction3.commit();
        // A fresh connection and transaction see only what was committed.
        Connection c;
        d.connect(c);
        Transaction t(&c);
        Dataset check(&c, &t);
        check.setSql("select BOJA, NAZIV_BOJE from BOJE order by BOJA");
        check.open();
        QStringList rows;
        for (; !check.eof(); check.next()) rows << check.value("BOJA").toString() + "=" + check.value("NAZIV_BOJE").toString();
        // 0 is gone, 255 became 254 and 12345 was added, all listed by BOJA.
        QCOMPARE(rows, (QStringList{"254=Crvena", "12345=Smeđa", "65280=Zelena", "16711680=Plava"}));
    }

    void refusedApplyKeepsTheRowHeld()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.IBTransaction3);
        q.setSql("select * from BOJE order by boja");
        q.setCachedUpdates(true);
        q.setInsertSql({"insert into BOJE (BOJA, NAZIV_BOJE) values (:BOJA, :NAZIV_BOJE)"});
        q.open();
        q.append();
        q.setValue("BOJA", 0);   // already there
        q.setValue("NAZIV_BOJE", "Druga crna");
        q.post();
        // The held insert repeats BOJA 0, so applyUpdates() throws, and the row stays held rather
        // than being dropped.
        QVERIFY_THROWS_EXCEPTION(DbError, q.applyUpdates());
        QVERIFY(q.updatesPending());
        // cancelUpdates() discards the held insert, leaving the four rows as read.
        q.cancelUpdates();
        QVERIFY(!q.updatesPending());
        QCOMPARE(q.recordCount(), 4);
    }

    // BOJE has no rows here, so after cancel nothing is left in the dataset.
    void requiredFieldCheckNamesTheTitle()
    {
        TempDatabase d;
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.IBTransaction3);
        q.setSql("select * from BOJE");
        // The title set here is what the required-field message names, not the column name.
        q.define("NAZIV_BOJE").setTitle("Naziv boje");
        q.setCachedUpdates(true);
        q.open();
        q.append();
        q.setValue("BOJA", 5);
        q.setValue("NAZIV_BOJE", "");   // an empty text is no value
        // post() refuses the empty name with a message built from the field's title.
        try { q.post(); QFAIL("posted without a name"); }
        catch (const DbError& e) { QCOMPARE(e.message(), QString("Polje 'Naziv boje' mora imati vrijednost.")); }
        // A refused post leaves the row in Insert, so the user can fill the field and post again.
        QCOMPARE(q.state(), Dataset::State::Insert);
        // The immediately called lambda lets the macro check all three calls. cancel() drops the
        // unposted row, so remove() finds no row to delete.
        QVERIFY_THROWS_EXCEPTION(DbError, [&] { q.cancel(); q.first(); q.remove(); }());   // empty list
    }

    void textsBlobsDatesAndAmounts()
    {
        TempDatabase d;
        d.exec({"insert into VOZILA values (1, 'Škoda', 'Octavia', 0, '1.6 TDI', 'TMB123', 'DA', 'Prvi red\r\nDrugi red č')",
                "insert into REGOZ values ('ZG123AB', 1, '2026-01-01', '2026-12-31', 12345.5, null)",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, RABAT) values (1, 'Ana', 'NE', 'Ilica 1', 5)"});
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.Read);
        // T is a constant timestamp, cast in the query, so its conversion to date and time can be
        // checked apart from the tables.
        q.setSql("select v.DETALJNO, r.REGOZNAKA, r.VRIJEDI_OD, r.STANJEKM, cast('2026-03-04 10:30:00' as timestamp) as T "
                 "from VOZILA v join REGOZ r on r.IDVOZILA = v.IDVOZILA where r.REGOZNAKA = :P");
        q.setParam("P", "ZG123AB");      // unpadded comparison with the CHAR(10) plate
        q.open();
        QCOMPARE(q.recordCount(), 1);
        // The memo text comes back whole, with its CR LF and non-ASCII letters.
        QCOMPARE(q.value("DETALJNO").toString(), QString("Prvi red\r\nDrugi red č"));
        QCOMPARE(q.field("DETALJNO").type(), FieldType::Memo);
        QCOMPARE(q.value("REGOZNAKA").toString(), QString("ZG123AB   "));   // blank-padded to 10
        QCOMPARE(q.value("VRIJEDI_OD").toDate(), QDate(2026, 1, 1));
        QCOMPARE(q.value("T").toDateTime(), wallClock(QDate(2026, 3, 4), QTime(10, 30)));
        // The format ends in 0 with no decimals, so 12345.5 is rounded to a whole number, and the
        // Croatian default locale puts '.' between the thousands.
        q.field("STANJEKM").setDisplayFormat("###,###,##0");
        QCOMPARE(q.field("STANJEKM").displayText(), QString("12.346"));   // 12345.5 -> even 12346
        q.field("STANJEKM").setDisplayFormat("###,###,##0.00");
        QCOMPARE(q.field("STANJEKM").displayText(), QString("12.345,50"));
        // A numeric field is aligned right.
        QCOMPARE(q.field("STANJEKM").alignment(), Field::Align::Right);
    }

    void modelFollowsTheDataset()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        Dataset q(&dm.DB, &dm.Read);
        q.setSql("select * from BOJE order by BOJA");
        q.define("NAZIV_BOJE").setTitle("Naziv boje");
        DatasetModel model;
        // The tester checks the model's consistency after each change it signals and reports
        // failures through QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A dataset attached before open gives the model zero rows until open() runs.
        model.setDataset(&q);
        QCOMPARE(model.rowCount(), 0);
        q.open();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 2);
        // The column header is the field's title set through define().
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Naziv boje"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("Crvena"));
        // Each column entry gives a field name, a caption and a width. The caption replaces the
        // field's title in the header, and only the listed columns are shown.
        model.setColumns({{"NAZIV_BOJE", "Boja", 80}});
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Boja"));
        // While controls are disabled the model is not told of changes, so after close it still
        // reports the old four rows.
        q.disableControls();
        q.close();
        QCOMPARE(model.rowCount(), 4);   // display updates suspended
        q.enableControls();
        // enableControls() brings the model up to date with the closed dataset at once.
        QCOMPARE(model.rowCount(), 0);
        q.open();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        q.edit();
        q.setValue("NAZIV_BOJE", "Antracit");
        QVERIFY(changed.count() >= 1);
        // After setColumns, column 0 is NAZIV_BOJE, and it shows the edited value before any post.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("Antracit"));
    }

    // A contract row names its customer through a look-up into the customer list; a customer
    // created meanwhile is not in the open list yet, so the name is assigned and stays until
    // the key changes.
    void lookUpFieldsCanBeAssigned()
    {
        TempDatabase d;
        d.exec(kColours);
        TDataModule1 dm;
        d.connect(dm);
        // The look-up list must be open for names to be found. Its open rows, edits included, are
        // what the look-up reads.
        Dataset boje(&dm.DB, &dm.Read);
        boje.sql() << "select * from BOJE";
        boje.open();
        Dataset v(&dm.DB, &dm.IBTransaction2);
        v.sql() << "select * from VOZILA where IDVOZILA=-99";
        // The NAZIV_BOJE look-up takes its value from the boje row whose BOJA matches this row's
        // BOJA, as the Crvena result for 255 shows.
        v.addLookup("NAZIV_BOJE", FieldType::Text, &boje, "BOJA", "BOJA", "NAZIV_BOJE");
        v.open();
        v.append();
        int changes = 0;
        // Only the direct assignment counts: the three key changes refill the look-up without
        // calling its change callback, so changes ends at 1.
        v.field("NAZIV_BOJE").setOnChange([&](Field&) { ++changes; });
        v.setValue("BOJA", 255);
        QCOMPARE(v.value("NAZIV_BOJE").toString(), QString("Crvena"));
        v.setValue("BOJA", 123);                              // not in the list
        QVERIFY(v.value("NAZIV_BOJE").isNull());
        // A direct assignment to the look-up holds even though BOJA 123 matches nothing in the
        // list.
        v.setValue("NAZIV_BOJE", QString("Nova boja"));
        QCOMPARE(v.value("NAZIV_BOJE").toString(), QString("Nova boja"));
        QCOMPARE(changes, 1);
        v.setValue("BOJA", 124);                              // a new key drops it
        QVERIFY(v.value("NAZIV_BOJE").isNull());
        v.setValue("BOJA", 0);
        QCOMPARE(v.value("NAZIV_BOJE").toString(), QString("Crna"));
        // the look-up follows its list: a row added and the list read again, a name edited in it
        d.exec({"insert into BOJE values (8421504, 'Siva')"});
        // The new row exists in the database, but the open list was read before it, so no name is
        // found.
        v.setValue("BOJA", 8421504);
        QVERIFY(v.value("NAZIV_BOJE").isNull());
        // Reading the list again is enough: the look-up shows Siva without BOJA being assigned
        // again.
        boje.close();
        boje.open();
        QCOMPARE(v.value("NAZIV_BOJE").toString(), QString("Siva"));
        boje.edit();   // the first row, Crna or another: renamed in the open list
        const int64_t first = boje.value("BOJA").toInt();
        boje.setValue("NAZIV_BOJE", QString("Preimenovana"));
        // The unposted rename in the open list is what the look-up finds.
        v.setValue("BOJA", first);
        QCOMPARE(v.value("NAZIV_BOJE").toString(), QString("Preimenovana"));
        // Cancelling the rename in the list changes the look-up result as well.
        boje.cancel();
        QVERIFY(v.value("NAZIV_BOJE").toString() != QString("Preimenovana"));
        // read-only is the controls' business: code still assigns
        v.field("MARKA").setReadOnly(true);
        // The read-only flag is only stored on the field: setValue still assigns, as the next
        // lines show.
        QVERIFY(v.field("MARKA").isReadOnly());
        v.setValue("MARKA", QString("Škoda"));
        QCOMPARE(v.value("MARKA").toString(), QString("Škoda"));
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
