// The record editor base: generated statements, key splitting, the show sequence, saving with
// continuous entry, deleting, generators, the base's own messages, the UPDATE by the opened
// key, and what a refused statement leaves behind.
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/repunos.h"
#include "fixture.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using fw::RecordKey;
using fw::TFRepUnos;

namespace {

// The shared fixture with one vehicle.
struct Env : testing_support::DataFixture {
    // Puts one vehicle with IDVOZILA 1 into the fixture's database, because the SERVISI rows built
    // from kService and service() refer to vehicle 1.
    Env()
    {
        d.exec({"insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                "values (1, 'Škoda', 'Fabia', 255, 'M1', 'S1', 'DA')"});
    }
    // Reads a single value through dm.DB on IBTransaction3, not the editor's write transaction;
    // the tests use it after each editor step to see what reached the database.
    db::Value scalar(const QString& sql)
    {
        return db::queryValue(&dm.DB, &dm.IBTransaction3, sql);
    }
};

// A small editor: PuniFormu copies the loaded row into `loaded`, PuniSlog writes `row`
// (and, for a new row, a key drawn from `generator` into `generatorColumn`).
class TestEditor : public TFRepUnos {
public:
    // Both constructors add the OPIS edit on TabSheet1, so the show sequence has an input to
    // focus; showSequenceByTag expects focus to land there for a new row.
    explicit TestEditor(QWidget* parent = nullptr) : TFRepUnos(parent) { addControl(); }
    // Sets table, key fields and key value at construction; the default form needs TableName,
    // KeyFields, KeyValue and Tag assigned before show(), since show runs the load.
    TestEditor(QWidget* owner, const QString& t, const QString& k, const RecordKey& v) : TFRepUnos(owner, t, k, v) { addControl(); }

    QLineEdit* firstEdit = nullptr;
    // row holds the values PuniSlog binds, by column name; a column absent from row binds QMap's
    // default value, which is how the NOT NULL case in refusedStatementRollsBack leaves
    // NAZIV_KORISNIKA empty. loaded is what PuniFormu read back.
    QMap<QString, db::Value> row, loaded;
    // An empty generator means PuniSlog draws no key, so the key column must come from row.
    QString generator, generatorColumn;
    // Returned by ValidateInput; false makes SaveRecord return -1 and write nothing, as
    // refusedValidationWritesNothing checks.
    bool valid = true;
    // Records, in order, which of PrepareNewRecord and PuniFormu ran; showSequenceByTag compares
    // it with the expected sequence.
    QStringList calls;

protected:
    void PrepareNewRecord() override
    {
        calls << "PrepareNewRecord";
        TFRepUnos::PrepareNewRecord();
    }
    // Clears loaded before reading, so a load that matches no row leaves every column null instead
    // of keeping the previous load's values; singleKeyValue relies on this.
    void PuniFormu() override
    {
        calls << "PuniFormu";
        loaded.clear();
        // Reads each column from IBSQL1's current result; for a new row (Tag -1) the text columns
        // come back empty.
        for (const QString& c : ColumnNames) loaded[c] = IBSQL1.field(c);
    }
    bool ValidateInput() override { return valid; }
    // Binds every column from row, then, for a new row with a generator, overwrites the key column
    // with a freshly drawn value. Returning true lets the base run the statement. In
    // saveNewWithAndWithoutContinuousEntry the three inserts draw 1, 2 and 3.
    bool PuniSlog() override
    {
        for (const QString& c : ColumnNames) IBSQL1.setParam(c, row.value(c));
        if (Tag == -1 && !generator.isEmpty()) IBSQL1.setParam(generatorColumn, NextGeneratorValue(generator));
        return true;
    }

private:
    void addControl()
    {
        firstEdit = new QLineEdit(TabSheet1);
        firstEdit->setObjectName("OPIS");
        firstEdit->move(10, 10);
    }
};

// A SERVISI row for vehicle 1 with the same date as kService; the serviser argument sets the key
// column SERVISER, so passing a different name changes the key on update.
QMap<QString, db::Value> service(const QString& serviser, const QString& opis = "Mali servis")
{
    return {{"IDVOZILA", 1}, {"DATUM", QDate(2024, 3, 1)}, {"OPIS", opis}, {"TRAJANJE", 2},
            {"SERVISER", serviser}, {"TROSAK", db::Decimal(350)}};
}

// Carries no IDKORISNIKA: either the test sets it in row or the generator supplies it.
QMap<QString, db::Value> customer(const QString& name)
{
    return {{"NAZIV_KORISNIKA", name}, {"ZASTUPA_TVRTKU_DANE", "NE"}, {"ADRESA", "Ilica 1"}, {"MBR", "123"}};
}

// The one SERVISI row whose three-column key (IDVOZILA, DATUM, SERVISER) several tests open the
// editor with.
const char* kService = "insert into SERVISI (IDVOZILA, DATUM, OPIS, SERVISER, TROSAK) "
                       "values (1, '2024-03-01', 'Mali servis', 'Ante', 350)";

} // namespace

class TstRepUnos : public QObject {
    Q_OBJECT
private slots:
    // Set once in initTestCase, before any test builds an editor.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia)); }

    // The rows show SplitKeyFields' rules: names are split on ';' and trimmed of blanks and tabs.
    // A final empty piece after a trailing ';' is dropped ("A;B;" gives two names), but "A; "
    // keeps a blank second name, and an empty name between separators is kept. Empty text gives no
    // names.
    void splitKeyFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two") << "A;B" << QStringList{"A", "B"};
        QTest::newRow("trailing semicolon") << "A;B;" << QStringList{"A", "B"};
        QTest::newRow("empty between") << "A;;B" << QStringList{"A", "", "B"};
        QTest::newRow("blanks and tabs") << "  IDVOZILA ;\tREGOZNAKA\t; VRIJEDI_OD  " << QStringList{"IDVOZILA", "REGOZNAKA", "VRIJEDI_OD"};
        QTest::newRow("blank after last") << "A; " << QStringList{"A", ""};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one") << "IDKORISNIKA" << QStringList{"IDKORISNIKA"};
    }
    void splitKeyFields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(TFRepUnos::SplitKeyFields(text), names);
    }

    // Compares generated SELECT, INSERT, UPDATE and DELETE texts exactly, line by line, so any
    // change to spacing or separators in the base breaks it.
    void generatedStatementTexts()
    {
        Env e;
        e.d.exec({kService});
        // SELECT with three key columns (REGOZ)
        TestEditor reg(nullptr, "REGOZ", "IDVOZILA;REGOZNAKA;VRIJEDI_OD", {1, "ZG-123-A", QDate(2024, 1, 1)});
        // LoadRecord builds the SELECT with one key line per key column ("WHERE" on the first,
        // "and" on the rest). ColumnNames follows the table's column order, not the key order:
        // REGOZNAKA comes first although the key lists IDVOZILA first.
        reg.LoadRecord();
        QCOMPARE(reg.IBSQL1.sql(), (QStringList{" SELECT * FROM REGOZ\r", "WHERE    IDVOZILA=:IDVOZILA",
                                                "   and REGOZNAKA=:REGOZNAKA", "   and VRIJEDI_OD=:VRIJEDI_OD"}));
        QCOMPARE(reg.ColumnNames, (QStringList{"REGOZNAKA", "IDVOZILA", "VRIJEDI_OD", "VRIJEDI_DO", "STANJEKM", "DETALJNO"}));

        // INSERT: one line, a carriage return between the lists, "( A, B)" and "( :A, :B)"
        TestEditor kor(nullptr, "KORISNICI", "IDKORISNIKA", {-1});
        kor.LoadRecord();
        // The INSERT is a single statement line naming every entry of ColumnNames, with parameters
        // of the same names.
        kor.BuildInsertSql();
        QCOMPARE(kor.IBSQL1.sql().size(), 1);
        const QString cols = kor.ColumnNames.join(", ");
        const QString params = ":" + kor.ColumnNames.join(", :");
        QCOMPARE(kor.IBSQL1.sql().first(), "INSERT INTO KORISNICI ( " + cols + ")\rVALUES ( " + params + ")");
        QVERIFY(kor.IBSQL1.sql().first().startsWith("INSERT INTO KORISNICI ( IDKORISNIKA, NAZIV_KORISNIKA, MBR,"));
        QVERIFY(kor.IBSQL1.sql().first().endsWith(", :RABAT, :JEZIK_UGOVORA)"));

        // UPDATE (SERVISI): every column in SET, the key by the opened key (OLD_ parameters)
        TestEditor srv(nullptr, "SERVISI", "IDVOZILA;DATUM;SERVISER", {1, QDate(2024, 3, 1), "Ante"});
        srv.LoadRecord();
        // SET names every column, the key columns included, while WHERE binds OLD_ parameters; the
        // row is therefore found by the key it was opened with, even when SET changes a key
        // column.
        srv.BuildUpdateSql();
        QCOMPARE(srv.IBSQL1.sql(), (QStringList{"UPDATE SERVISI SET", " IDVOZILA= :IDVOZILA", ", DATUM= :DATUM",
                                                ", OPIS= :OPIS", ", TRAJANJE= :TRAJANJE", ", SERVISER= :SERVISER",
                                                ", TROSAK= :TROSAK", ", DATUM_SLJEDECEG= :DATUM_SLJEDECEG",
                                                ", SLJEDECIH_X_KM= :SLJEDECIH_X_KM", "WHERE",
                                                " IDVOZILA=:OLD_IDVOZILA", "   and DATUM=:OLD_DATUM",
                                                "   and SERVISER=:OLD_SERVISER"}));

        // DELETE with the key lines of the SELECT
        e.dialogs.confirmAnswers = {true};
        // With the confirmation answered yes, the delete reuses the SELECT's key lines under
        // "DELETE FROM" and removes kService's row.
        srv.BBrisanjeClick();
        QCOMPARE(srv.IBSQL1.sql(), (QStringList{"DELETE FROM SERVISI", "WHERE    IDVOZILA=:IDVOZILA",
                                                "   and DATUM=:DATUM", "   and SERVISER=:SERVISER"}));
        QCOMPARE(e.scalar("select count(*) from SERVISI").toInt(), 0);
    }

    // Tag -1 means a new row: PuniFormu then PrepareNewRecord, the continuous-entry box visible
    // and the delete button hidden. Any other Tag, 0 included, is an existing row: only PuniFormu
    // runs and the visibility is reversed.
    void showSequenceByTag_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("kontUnos");
        QTest::addColumn<bool>("brisanje");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("new row") << -1 << true << false << QStringList{"PuniFormu", "PrepareNewRecord"};
        QTest::newRow("existing row") << 1 << false << true << QStringList{"PuniFormu"};
        QTest::newRow("existing row, tag 0") << 0 << false << true << QStringList{"PuniFormu"};
    }
    void showSequenceByTag()
    {
        QFETCH(int, tag);
        QFETCH(bool, kontUnos);
        QFETCH(bool, brisanje);
        QFETCH(QStringList, calls);
        Env e;
        e.d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana', 'NE', 'Ilica 1')"});
        // Before any property is set, the default editor has the title "RepUnos" and the
        // continuous-entry box unchecked.
        TestEditor dlg;
        QCOMPARE(dlg.windowTitle(), QString("RepUnos"));
        QVERIFY(!dlg.KontUnos->isChecked());
        dlg.TableName = "KORISNICI";
        dlg.KeyFields = "IDKORISNIKA";
        dlg.KeyValue = {tag == -1 ? -1 : 1};
        dlg.Tag = tag;
        dlg.show();
        QCOMPARE(dlg.KontUnos->isVisible(), kontUnos);
        QCOMPARE(dlg.BBrisanje->isVisible(), brisanje);
        QCOMPARE(dlg.calls, calls);
        QCOMPARE(dlg.loaded.value("NAZIV_KORISNIKA").toString(), QString(tag == -1 ? "" : "Ana"));
        QCOMPARE(dlg.ColumnNames.size(), 21);
        if (tag == -1) QCOMPARE(dlg.focusWidget(), dlg.firstEdit);
        // The show sequence leaves the write transaction inactive and shows no message box.
        QVERIFY(!e.dm.IBTransaction1.isActive());
        QVERIFY(e.dialogs.shown.empty());
        // Saves a screenshot only when the variable is set, and only for the new-row case.
        if (QString dir = qEnvironmentVariable("KAVOR_SCREENSHOT_DIR"); !dir.isEmpty() && tag == -1)
            dlg.grab().save(dir + "/record-editor-new.png");
    }

    void saveNewWithAndWithoutContinuousEntry()
    {
        Env e;
        TestEditor dlg;
        dlg.TableName = "KORISNICI";
        dlg.KeyFields = "IDKORISNIKA";
        dlg.KeyValue = {-1};
        dlg.generator = "GEN_KORISNICI_ID";
        dlg.generatorColumn = "IDKORISNIKA";
        dlg.Tag = -1;
        dlg.show();
        // Checked after show(): a save of a new row then keeps the dialog open with Tag -1 and
        // runs PrepareNewRecord again, without a second LoadRecord, so PrepareNewRecord counts 2
        // (show plus save) and PuniFormu counts 1.
        dlg.KontUnos->setChecked(true);
        dlg.row = customer("Ana");
        dlg.BSnimiClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.Tag, -1);
        QCOMPARE(dlg.calls.count("PrepareNewRecord"), 2);
        QCOMPARE(dlg.calls.count("PuniFormu"), 1);     // no new LoadRecord
        dlg.row = customer("Boris");
        dlg.BSnimiClick();
        QVERIFY(dlg.isVisible());
        // The generator drew 1 and then 2, so the second customer's key is 2.
        QCOMPARE(e.scalar("select count(*) from KORISNICI").toInt(), 2);
        QCOMPARE(e.scalar("select NAZIV_KORISNIKA from KORISNICI where IDKORISNIKA = 2").toString(), QString("Boris"));
        // the values just written stay readable by column name
        QCOMPARE(dlg.IBSQL1.param("IDKORISNIKA").toInt(), 2);
        QCOMPARE(dlg.IBSQL1.param("NAZIV_KORISNIKA").toString(), QString("Boris"));

        // without continuous entry the save closes with OK and Tag 0
        dlg.KontUnos->setChecked(false);
        dlg.row = customer("Cvita");
        dlg.BSnimiClick();
        // With the box unchecked the save accepts the dialog and resets Tag to 0; the generator's
        // third value, 3, was bound.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Tag, 0);
        QCOMPARE(dlg.IBSQL1.param("IDKORISNIKA").toInt(), 3);

        // editing: the box is hidden, so a save closes even when it was left checked
        dlg.KontUnos->setChecked(true);
        // Reopening with Tag 3 loads that row and hides the box, so its checked state no longer
        // keeps the dialog open.
        dlg.KeyValue = {3};
        dlg.Tag = 3;
        dlg.show();
        QVERIFY(!dlg.KontUnos->isVisible());
        // Starts from the loaded values, so the UPDATE writes back the stored row with only ADRESA
        // changed.
        dlg.row = dlg.loaded;
        dlg.row["ADRESA"] = "Vukovarska 5";
        dlg.BSnimiClick();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.Tag, 0);
        QCOMPARE(e.scalar("select ADRESA from KORISNICI where IDKORISNIKA = 3").toString(), QString("Vukovarska 5"));
        QVERIFY(!e.dm.IBTransaction1.isActive());
    }

    void refusedValidationWritesNothing()
    {
        Env e;
        TestEditor dlg(nullptr, "KORISNICI", "IDKORISNIKA", {-1});
        dlg.Tag = -1;
        dlg.show();
        dlg.valid = false;
        dlg.row = customer("Ana");
        dlg.row["IDKORISNIKA"] = 9;
        // With validation refused, SaveRecord returns -1 and BSnimiClick keeps the dialog open
        // with Tag -1; the row with key 9 is never inserted.
        QCOMPARE(dlg.SaveRecord(), -1);
        dlg.BSnimiClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.Tag, -1);
        QCOMPARE(e.scalar("select count(*) from KORISNICI").toInt(), 0);
    }

    // A "no" answer keeps both the row and the open dialog; a "yes" deletes the row and closes the
    // dialog as accepted.
    void deleteAsksFirst()
    {
        Env e;
        e.d.exec({kService});
        TestEditor dlg(nullptr, "SERVISI", "IDVOZILA;DATUM;SERVISER", {1, QDate(2024, 3, 1), "Ante"});
        dlg.Tag = 0;
        dlg.show();
        e.dialogs.confirmAnswers = {false};
        dlg.BBrisanjeClick();
        QCOMPARE(e.dialogs.texts("confirm"), QStringList{"Želite li obrisati zapis?"});
        QVERIFY(dlg.isVisible());
        QCOMPARE(e.scalar("select count(*) from SERVISI").toInt(), 1);
        e.dialogs.confirmAnswers = {true};
        dlg.BBrisanjeClick();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(e.scalar("select count(*) from SERVISI").toInt(), 0);
    }

    // A single (non-array) key value binds the first key parameter only; with one key column
    // that is the whole key.
    void singleKeyValue()
    {
        Env e;
        e.d.exec({kService, "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (7, 'Ana', 'NE', 'Ilica 1')"});
        // A plain integer rather than a list becomes a non-array KeyValue.
        TestEditor kor(nullptr, "KORISNICI", "IDKORISNIKA", 7);
        QVERIFY(!kor.KeyValue.isArray());
        kor.LoadRecord();
        QCOMPARE(kor.loaded.value("NAZIV_KORISNIKA").toString(), QString("Ana"));
        kor.BBrisanjeClick();
        QCOMPARE(e.scalar("select count(*) from KORISNICI").toInt(), 0);

        TestEditor srv(nullptr, "SERVISI", "IDVOZILA;DATUM;SERVISER", {1, QDate(2024, 3, 1), "Ante"});
        srv.LoadRecord();
        QCOMPARE(srv.loaded.value("SERVISER").toString(), QString("Ante"));
        // A single value for three key columns binds only the first parameter. The other two come
        // out null, not the earlier load's values, so no row matches and loaded ends up all null.
        srv.KeyValue = 1;   // a single value for three key columns
        srv.LoadRecord();
        QCOMPARE(srv.IBSQL1.param(0).toInt(), 1);
        QVERIFY(srv.IBSQL1.param(1).isNull());   // not the value of the earlier load
        QVERIFY(srv.IBSQL1.param(2).isNull());
        QVERIFY(srv.loaded.value("SERVISER").isNull());   // no row matches
    }

    // With Read inactive, NextGeneratorValue commits plainly and Read stays inactive. With Read
    // active (an open dataset), it commits retaining, so the dataset stays open with its record
    // and the generator still advances.
    void generatorWithReadActiveAndInactive()
    {
        Env e;
        TFRepUnos dlg;
        QVERIFY(!e.dm.Read.isActive());
        QCOMPARE(dlg.NextGeneratorValue("GEN_KORISNICI_ID"), 1);
        QVERIFY(!e.dm.Read.isActive());        // committed plainly
        // The exact statement text, including the space before the comma.
        QCOMPARE(dlg.IBSQL_ID.sql(), QStringList{"SELECT GEN_ID(GEN_KORISNICI_ID , 1) FROM RDB$DATABASE"});

        db::Dataset list(&e.dm.DB, &e.dm.Read);
        list.setSql("select * from VOZILA");
        list.open();
        QCOMPARE(dlg.NextGeneratorValue("GEN_KORISNICI_ID"), 2);
        QVERIFY(e.dm.Read.isActive());         // commit-retaining keeps the list open
        QVERIFY(list.isActive());
        QCOMPARE(list.recordCount(), 1);
        // the value is committed: another transaction sees the generator moved on
        QCOMPARE(e.scalar("select gen_id(GEN_KORISNICI_ID, 0) from RDB$DATABASE").toInt(), 2);
    }

    // The plain base class runs with no overrides: show displays the PuniFormu notice as one plain
    // box. SaveRecord shows the PuniSlog notice followed by IBSQL1's INSERT text, returns -1 and
    // leaves Tag -1, and nothing is written.
    void baseMessages()
    {
        Env e;
        TFRepUnos dlg(nullptr, "KORISNICI", "IDKORISNIKA", {-1});
        dlg.Tag = -1;
        dlg.show();
        QCOMPARE(e.dialogs.shown.size(), size_t(1));
        QCOMPARE(e.dialogs.shown[0].kind, QString("plain"));
        QCOMPARE(e.dialogs.shown[0].text, QString("Virtualna funkcija PuniFormu. Potrebno je napuniti polja forme iz IBSQL"));
        e.dialogs.clear();
        QCOMPARE(dlg.SaveRecord(), -1);
        QCOMPARE(e.dialogs.texts("plain"), QStringList{"Virtualna funkcija PuniSlog. potrebno je napunit IBSQL1:\r" + dlg.IBSQL1.text()});
        QVERIFY(dlg.IBSQL1.text().startsWith("INSERT INTO KORISNICI ( IDKORISNIKA"));
        QCOMPARE(dlg.Tag, -1);
        dlg.BSnimiClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(e.scalar("select count(*) from KORISNICI").toInt(), 0);
    }

    // With TraceStatements set, LoadRecord shows one plain box: the statement lines joined by
    // "\n", then each parameter with its bound value.
    void traceShowsTheStatement()
    {
        Env e;
        TestEditor dlg(nullptr, "KORISNICI", "IDKORISNIKA", {5});
        dlg.TraceStatements = true;
        dlg.LoadRecord();
        QCOMPARE(e.dialogs.texts("plain"),
                 QStringList{" SELECT * FROM KORISNICI\r\nWHERE    IDKORISNIKA=:IDKORISNIKA\n\r Parametri:IDKORISNIKA=5\r"});
    }

    // The UPDATE finds its row by the key the dialog was opened with, so a changed key column
    // is saved; a row deleted meanwhile is reported and the dialog stays open.
    void updateByOpenedKey()
    {
        Env e;
        e.d.exec({kService});
        TestEditor dlg(nullptr, "SERVISI", "IDVOZILA;DATUM;SERVISER", {1, QDate(2024, 3, 1), "Ante"});
        dlg.Tag = 0;
        dlg.show();
        dlg.row = service("Marko", "Veliki servis");
        // The save changes the key column SERVISER. The UPDATE finds the row through the OLD_
        // parameters, so there is still exactly one row, now carrying the new key.
        dlg.BSnimiClick();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(e.scalar("select count(*) from SERVISI").toInt(), 1);
        QCOMPARE(e.scalar("select SERVISER from SERVISI").toString(), QString("Marko"));
        QCOMPARE(e.scalar("select OPIS from SERVISI").toString(), QString("Veliki servis"));
        QVERIFY(e.dialogs.texts("warning").isEmpty());

        // the row vanishes under the dialog
        dlg.KeyValue = {1, QDate(2024, 3, 1), "Marko"};
        dlg.Tag = 0;
        dlg.show();
        // The row is deleted outside the dialog after show() has loaded it.
        e.d.exec({"delete from SERVISI"});
        dlg.row = service("Marko");
        // The UPDATE matches no row. The base warns with goneText, keeps the dialog open with Tag
        // 0 and leaves no active write transaction.
        dlg.BSnimiClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.Tag, 0);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{fw::StoredRow::goneText()});
        QCOMPARE(e.scalar("select count(*) from SERVISI").toInt(), 0);
        QVERIFY(!e.dm.IBTransaction1.isActive());

        e.dialogs.clear();
        // Deleting the vanished row gives its own warning, and the dialog stays open.
        dlg.BBrisanjeClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(e.dialogs.texts("warning"), QStringList{TFRepUnos::rowMissingOnDeleteText()});
    }

    // A key column beyond the elements of a single KeyValue is found by the value PuniSlog gives.
    void updateWithSingleValueForSeveralKeys()
    {
        Env e;
        e.d.exec({kService});
        TestEditor dlg(nullptr, "SERVISI", "IDVOZILA;DATUM;SERVISER", 1);
        dlg.Tag = 0;
        dlg.row = service("Ante", "Promjena ulja");
        // The single KeyValue binds only the first OLD_ parameter; DATUM and SERVISER are matched
        // by the values PuniSlog binds from row, so row must hold the stored key. SaveRecord
        // returns 0 on success.
        dlg.LoadRecord();
        QCOMPARE(dlg.SaveRecord(), 0);
        QCOMPARE(e.scalar("select OPIS from SERVISI").toString(), QString("Promjena ulja"));
    }

    // A statement the server refuses propagates its error; the write transaction is rolled
    // back at once and the dialog keeps its state.
    void refusedStatementRollsBack_data()
    {
        // The three refusals: key 1 is already taken, a name of 71 characters, and no
        // NAZIV_KORISNIKA at all.
        QTest::addColumn<QString>("name");
        QTest::newRow("duplicate key") << "Ana";
        QTest::newRow("text longer than its column") << QString(71, QChar('x'));
        QTest::newRow("empty NOT NULL column") << QString();
    }
    void refusedStatementRollsBack()
    {
        QFETCH(QString, name);
        Env e;
        e.d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana', 'NE', 'Ilica 1')"});
        TestEditor dlg(nullptr, "KORISNICI", "IDKORISNIKA", {-1});
        dlg.Tag = -1;
        dlg.show();
        dlg.row = customer(name);
        dlg.row["IDKORISNIKA"] = name == "Ana" ? 1 : 2;
        if (name.isEmpty()) dlg.row.remove("NAZIV_KORISNIKA");
        // The DbError escapes BSnimiClick. Afterwards the write transaction is inactive, the
        // dialog is open with Tag -1, and only the seeded row exists.
        QVERIFY_THROWS_EXCEPTION(db::DbError, dlg.BSnimiClick());
        QVERIFY(!e.dm.IBTransaction1.isActive());
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.Tag, -1);
        QCOMPARE(e.scalar("select count(*) from KORISNICI").toInt(), 1);
        // the next save goes through in a fresh transaction
        dlg.row = customer("Boris");
        dlg.row["IDKORISNIKA"] = 5;
        // Key 5 is free, so this save succeeds in a new transaction.
        dlg.BSnimiClick();
        QCOMPARE(e.scalar("select count(*) from KORISNICI").toInt(), 2);
    }

    // A refused generator-drawn insert uses up the key.
    void failedInsertLeavesGeneratorGap()
    {
        Env e;
        TestEditor dlg(nullptr, "KORISNICI", "IDKORISNIKA", {-1});
        dlg.generator = "GEN_KORISNICI_ID";
        dlg.generatorColumn = "IDKORISNIKA";
        dlg.Tag = -1;
        dlg.show();
        dlg.row = customer(QString(80, QChar('x')));
        // The refused insert already drew value 1 from the generator, so the next insert stores
        // key 2.
        QVERIFY_THROWS_EXCEPTION(db::DbError, dlg.BSnimiClick());
        dlg.row = customer("Ana");
        dlg.BSnimiClick();
        QCOMPARE(e.scalar("select IDKORISNIKA from KORISNICI").toInt(), 2);
    }

    // The modal showing of a constructed dialog: OK after a save, cancel with "Otkaži";
    // a failure in the show sequence reaches the standard error box.
    void modalShowing()
    {
        Env e;
        TestEditor dlg(nullptr, "KORISNICI", "IDKORISNIKA", {-1});
        dlg.Tag = -1;
        dlg.row = customer("Ana");
        dlg.row["IDKORISNIKA"] = 4;
        // The single-shot timer fires once exec() runs its event loop, after the show sequence, so
        // the click saves the new row with key 4 and exec returns Accepted.
        QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.BSnimi, Qt::LeftButton); });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(e.scalar("select count(*) from KORISNICI").toInt(), 1);

        dlg.KeyValue = {4};
        dlg.Tag = 4;
        // BIzlaz rejects the dialog; loaded shows that the show sequence had loaded row 4.
        QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.BIzlaz, Qt::LeftButton); });
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QCOMPARE(dlg.loaded.value("NAZIV_KORISNIKA").toString(), QString("Ana"));

        // An unknown table makes the show sequence fail. The failure produces exactly one error
        // box, reject() then ends exec, and no write transaction is left active.
        dlg.TableName = "NEPOSTOJECA";
        QTimer::singleShot(0, &dlg, [&] { dlg.reject(); });
        dlg.exec();
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        QVERIFY(!e.dm.IBTransaction1.isActive());
    }
};

// Creates the application and runs each private slot of TstRepUnos in declaration order.
QTEST_MAIN(TstRepUnos)
#include "tst_repunos.moc"
