// The fleet register on a fresh database, through its real windows: the colour list with its
// held changes committed on closing, the vehicle editor with its colour kept in step three
// ways, and the price list with its editor over the scratch row.
#include "app/testmain.h"
#include "db/datamodule.h"
#include "framework/colors.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include "framework/frgrid.h"
#include "contracts/pickers.h"
#include "vehicles/boje.h"
#include "vehicles/cjenikpregled.h"
#include "vehicles/cjenikunos.h"
#include "vehicles/vozilounos.h"
#include "fixture.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using vehicles::TFBoje;
using vehicles::TFCjenikPregled;
using vehicles::TFCjenikUnos;
using vehicles::TFVoziloUnos;
using db::Value;

namespace {

// Fixture for every test below, built on DataFixture. Each test builds its own Env, and the
// windows it opens live on the same stack frame. Its helpers read through d.committed, so what
// they return shows what a window has committed, not what it still holds in its own transaction.
struct Env : testing_support::DataFixture {
    // A value read on a connection of its own, so that only committed rows are seen.
    Value query(const QString& sql) { return d.committed(sql); }
    // The table name is concatenated into the SQL as it stands, so callers pass a bare table name
    // such as "BOJE" or "VOZILA".
    int count(const QString& table) { return query("select count(*) from " + table).toInt32(); }
    // gen_id(g, 0) reads a generator without advancing it. A test can therefore tell whether a
    // save drew an id: 0 after a refused save means none was taken. RDB$DATABASE gives the single
    // row the select needs.
    int generator(const QString& g) { return query("select gen_id(" + g + ", 0) from RDB$DATABASE").toInt32(); }
    // Inserts an active ('DA') vehicle whose type, engine and chassis are built from its id. The
    // generator is then set to that id, so the next drawn id is id + 1. For example, addVehicle(2,
    // "Fiat") stores TIP 'T2', which is why the pickers later show "2     Fiat T2".
    void addVehicle(int id, const QString& marka, int boja = 0)
    {
        d.exec({QString("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                        "values (%1, '%2', 'T%1', %3, 'M%1', 'S%1', 'DA')").arg(id).arg(marka).arg(boja),
                QString("SET GENERATOR GEN_VOZILA_ID TO %1").arg(id)});
    }
    // A real left click, so the button reacts as it does for a user rather than through a direct
    // slot call.
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Replaces a field's whole content the way a user does, so the editor's own key handling and
    // validation take part.
    void type(QWidget* w, const QString& text)
    {
        // Focus comes first, because the price tests check which widget holds focus after a
        // warning.
        w->setFocus(Qt::TabFocusReason);
        // Ctrl+A selects the existing text and Backspace removes it, so the typed text replaces it
        // instead of being added to it. A field showing "0" that is typed "2" ends up "2", not
        // "02".
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        QTest::keyClicks(w, text);
    }
};

// Runs `f` once the next modal window is up.
void whenModal(std::function<void()> f)
{
    // A zero-delay timer is only handled once control returns to an event loop. The next modal
    // window's own loop picks it up, so f runs while that window is open and before its exec()
    // returns. f is captured by value, so the lambda outlives this call.
    QTimer::singleShot(0, qApp, [f] { f(); });
}

} // namespace

// QtTest runs each private slot as one test, and a slot ending in _data feeds rows to the slot of
// the same name. Every test makes its own Env and windows, so no test depends on another's data.
class TstFleet : public QObject {
    Q_OBJECT
private slots:
    // ------------------------------------------------------------------ colour list

    void colourListSavesTrimmedNamesAndRecoversFromARefusal()
    {
        Env e;
        TFBoje w;
        w.show();
        // The spaces on both sides check that saving trims the name: "  Crna  " must be stored as
        // "Crna".
        w.NAZIV_BOJE->setText("  Crna  ");
        e.click(w.BSnimi);
        QCOMPARE(w.IBQuery1.recordCount(), 1);
        // No colour was chosen, so the new row takes the swatch's starting value, 0.
        QCOMPARE(w.IBQuery1.value("BOJA").toInt(), 0);
        QCOMPARE(w.IBQuery1.value("NAZIV_BOJE").toString(), QString("Crna"));
        // A successful save clears the name and resets the swatch to 0, ready for the next colour.
        QVERIFY(w.NAZIV_BOJE->text().isEmpty());
        QCOMPARE(w.BOJA->value(), 0);
        // a second colour without choosing one: 0 is taken, the database refuses
        w.NAZIV_BOJE->setText("Bijela");
        // The swatch is still 0, which the first row already uses, so the insert collides on the
        // key. Either a constraint name or the word "violation" in the error is accepted.
        e.click(w.BSnimi);
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        QVERIFY(e.dialogs.texts("error").first().contains("PK_BOJE") ||
                e.dialogs.texts("error").first().contains("violation"));
        QCOMPARE(w.NAZIV_BOJE->text(), QString("Bijela"));   // kept for correcting
        QCOMPARE(w.IBQuery1.recordCount(), 1);
        // After the refusal the failed row is neither kept as a pending change nor added to the
        // list.
        QVERIFY(!w.IBQuery1.updatesPending());
        // corrected in the same showing, it goes in
        e.dialogs.colorAnswers = {QColor(255, 255, 255)};
        QTest::mouseDClick(w.BOJA, Qt::LeftButton);
        e.click(w.BSnimi);
        // Still one error: the corrected save raised no new dialog.
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        QCOMPARE(w.IBQuery1.recordCount(), 2);
        // nothing is committed before the window closes
        QCOMPARE(e.count("BOJE"), 0);
        e.click(w.BIzlaz);
        QVERIFY(!w.isVisible());
        // Closing with BIzlaz commits both held inserts.
        QCOMPARE(e.count("BOJE"), 2);
        QCOMPARE(e.query("select NAZIV_BOJE from BOJE where BOJA = 16777215").toString(), QString("Bijela"));
    }

    // A name of spaces only counts as empty after trimming. The message names the field, no row is
    // appended, and the dataset returns to Browse.
    void colourListRefusesAnEmptyNameNamingTheField()
    {
        Env e;
        TFBoje w;
        w.show();
        w.NAZIV_BOJE->setText("   ");
        e.click(w.BSnimi);
        QCOMPARE(e.dialogs.texts("error"), QStringList{"Polje 'Naziv boje' mora imati vrijednost."});
        QCOMPARE(w.IBQuery1.recordCount(), 0);
        QCOMPARE(w.IBQuery1.state(), db::Dataset::State::Browse);
        w.NAZIV_BOJE->setText("Crna");
        e.click(w.BSnimi);
        QCOMPARE(w.IBQuery1.recordCount(), 1);
        e.click(w.BIzlaz);
        QCOMPARE(e.count("BOJE"), 1);
    }

    void colourListCommitsAddsAndDeletesOnClosing()
    {
        Env e;
        // Seeded colours 255 and 65280. Red 255 sorts first, which the first() below relies on.
        e.d.exec({"insert into BOJE values (255, 'Crvena')", "insert into BOJE values (65280, 'Zelena')"});
        TFBoje w;
        w.show();
        QCOMPARE(w.IBQuery1.recordCount(), 2);
        w.IBQuery1.first();   // Crvena (ordered by colour)
        // Answers are used in order: the first delete is refused (No) and the second accepted
        // (Yes).
        e.dialogs.confirmAnswers = {false, true};
        e.click(w.BBrisanje);   // No
        QCOMPARE(w.IBQuery1.recordCount(), 2);
        e.click(w.BBrisanje);   // Yes
        QCOMPARE(w.IBQuery1.recordCount(), 1);
        // Blue (0,0,255) gives 255·65536 = 16711680, the value looked up after closing.
        e.dialogs.colorAnswers = {QColor(0, 0, 255)};
        QTest::mouseDClick(w.BOJA, Qt::LeftButton);
        w.NAZIV_BOJE->setText("Plava");
        e.click(w.BSnimi);
        QCOMPARE(e.query("select count(*) from BOJE where BOJA = 255").toInt(), 1);   // not yet
        // Closing through the close box commits too, so the delete and the add both reach the
        // database here as well as through BIzlaz.
        w.close();   // the close box
        QCOMPARE(e.query("select count(*) from BOJE where BOJA = 255").toInt(), 0);
        QCOMPARE(e.query("select NAZIV_BOJE from BOJE where BOJA = 16711680").toString(), QString("Plava"));
        // deleting from an empty list: the data layer says so
        e.d.exec({"delete from BOJE"});
        w.show();
        // Earlier dialog records are dropped, so only the error from this click is compared.
        e.dialogs.clear();
        e.click(w.BBrisanje);
        QCOMPARE(e.dialogs.texts("error"), QStringList{"Skup podataka je prazan."});
    }

    void colourColumnDrawsTheColourBlock()
    {
        Env e;
        e.d.exec({"insert into BOJE values (255, 'Crvena')"});
        TFBoje w;
        w.show();
        fw::TThemeDBGrid* grid = w.FrGrid1->Grid;
        // With no selection or current cell, the cell is drawn without highlight, so the sampled
        // pixels are the block's own colours.
        grid->clearSelection();
        grid->setCurrentIndex({});
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        // The colour column has a fixed width of 60.
        QCOMPARE(grid->horizontalHeader()->sectionSize(0), 60);
        const QImage img = grid->viewport()->grab().toImage();
        // The middle of the cell is pure red for the stored 255, which ties the low byte of the
        // number to red.
        QCOMPARE(img.pixelColor(cell.center()), QColor(255, 0, 0));
        // Near the cell's top-left corner the pixel is grey C0C0C0, not the fill colour.
        QCOMPARE(img.pixelColor(cell.left() + 4, cell.top() + 2), QColor(0xC0, 0xC0, 0xC0));
        // the number itself is never shown: left of the block only background
        QCOMPARE(img.pixelColor(cell.left() + 2, cell.center().y()), img.pixelColor(cell.left() + 1, cell.top() + 1));
    }

    // ------------------------------------------------------------------ vehicle editor

    void vehicleEditorRequiresFourTexts_data()
    {
        // Each row leaves exactly one of the four required fields empty, or filled only with
        // spaces or a tab. Every row must be refused the same way.
        QTest::addColumn<QStringList>("texts");   // MARKA, TIP, MOTOR, SASIJA
        QTest::newRow("no make") << QStringList{"", "Corsa", "1.2", "W0L1"};
        QTest::newRow("blank type") << QStringList{"Opel", "   ", "1.2", "W0L1"};
        QTest::newRow("no engine") << QStringList{"Opel", "Corsa", "", "W0L1"};
        QTest::newRow("tab chassis") << QStringList{"Opel", "Corsa", "1.2", "\t "};
    }
    void vehicleEditorRequiresFourTexts()
    {
        QFETCH(QStringList, texts);
        Env e;
        TFVoziloUnos v;
        // Tag -1 opens the editor for a new vehicle. A positive Tag opens that vehicle's id, and
        // after a new save it takes the drawn id.
        v.Tag = -1;
        v.show();
        QLineEdit* edits[] = {v.MARKA, v.TIP, v.MOTOR, v.SASIJA};
        for (int i = 0; i < 4; ++i) edits[i]->setText(texts[i]);
        e.click(v.BSnimi);
        // A single warning that does not depend on which field is missing. The window stays open
        // and the typed text is kept.
        QCOMPARE(e.dialogs.texts("warning"),
                 QStringList{"Niste unijeli zahtijevane podatke o vozilu!\nUnos marke, tipa, motora, i broja šasije je obavezan!"});
        QVERIFY(v.isVisible());
        QCOMPARE(v.MARKA->text(), texts[0]);
        QCOMPARE(e.count("VOZILA"), 0);
        // The generator is still 0, so the check runs before any id is drawn.
        QCOMPARE(e.generator("GEN_VOZILA_ID"), 0);   // no id taken
    }

    void newVehicleIsStoredTrimmedBlackAndInactive()
    {
        Env e;
        TFVoziloUnos v;
        v.Tag = -1;
        v.show();
        // For a new vehicle the continuous-entry box is shown and Delete is hidden; an existing
        // vehicle shows the reverse.
        QVERIFY(v.KontUnos->isVisible() && !v.BBrisanje->isVisible());
        QVERIFY(!v.Aktivno->isChecked());
        // Surrounding spaces, a tab and a trailing newline are all added to check that every text
        // field, the description included, is trimmed on saving.
        v.MARKA->setText("  Škoda ");
        v.TIP->setText("Fabia");
        v.MOTOR->setText(" 1.4 TDI");
        v.SASIJA->setText("TMB123\t");
        v.Detaljno->setPlainText("  klima, ABS\n");
        e.click(v.BSnimi);
        QVERIFY(!v.isVisible());
        // The generator went from 0 to 1, and Tag now holds that new id.
        QCOMPARE(v.Tag, 1);
        // All columns are joined into one string so a single query checks them. BOJA 0 is the
        // untouched swatch, and the unchecked Aktivno is stored as 'NE'.
        QCOMPARE(e.query("select MARKA || '|' || TIP || '|' || MOTOR || '|' || SASIJA || '|' || DETALJNO || '|' || BOJA || '|' || AKTIVNO "
                         "from VOZILA where IDVOZILA = 1").toString(),
                 QString("Škoda|Fabia|1.4 TDI|TMB123|klima, ABS|0|NE"));
    }

    void colourStaysInStepThreeWays()
    {
        Env e;
        e.d.exec({"insert into BOJE values (255, 'Crvena')", "insert into BOJE values (65280, 'Zelena')"});
        TFVoziloUnos v;
        TFBoje boje;
        // Links the editor to this colour list, which BBoje opens further down.
        v.setColourList(&boje);
        v.Tag = -1;
        v.show();
        // a name picked in the list paints the swatch
        const int zelena = v.NAZIV_BOJE->findText("Zelena");
        v.NAZIV_BOJE->setCurrentIndex(zelena);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a
        // user's pick would emit it.
        emit v.NAZIV_BOJE->activated(zelena);
        QCOMPARE(v.BOJA->value(), 65280);
        // a colour chosen in the dialog with no name: the list shows nothing, the value is kept
        e.dialogs.colorAnswers = {QColor(1, 2, 3)};
        QTest::mouseDClick(v.BOJA, Qt::LeftButton);
        // (1,2,3) gives 1 + 2·256 + 3·65536 = 197121. No BOJE row has that value, so the name box
        // is left empty.
        QCOMPARE(v.BOJA->value(), 1 + 2 * 256 + 3 * 65536);
        QCOMPARE(v.NAZIV_BOJE->currentText(), QString());
        // the dialog preset to a named colour shows its name
        e.dialogs.colorAnswers = {QColor(255, 0, 0)};
        // (255,0,0) gives 255, which matches the Crvena row, so the name box shows it.
        QTest::mouseDClick(v.BOJA, Qt::LeftButton);
        QCOMPARE(v.NAZIV_BOJE->currentText(), QString("Crvena"));
        // BBoje hands the colour to the colour list; a name given there shows at once
        e.dialogs.colorAnswers = {QColor(1, 2, 3)};
        // The swatch is put back to 197121, the value BBoje hands to the colour list.
        QTest::mouseDClick(v.BOJA, Qt::LeftButton);
        int seen = -1;
        // Runs inside the colour list's modal loop opened by BBoje. It records the value handed
        // over, saves it under a new name and closes the list, which commits.
        whenModal([&] {
            seen = boje.BOJA->value();
            boje.NAZIV_BOJE->setText("Tamna");
            e.click(boje.BSnimi);
            e.click(boje.BIzlaz);
        });
        e.click(v.BBoje);
        QCOMPARE(seen, 1 + 2 * 256 + 3 * 65536);
        // After the list closes, the editor's names are read again, so the new name shows and the
        // value is unchanged.
        QCOMPARE(v.NAZIV_BOJE->currentText(), QString("Tamna"));
        QCOMPARE(v.BOJA->value(), 1 + 2 * 256 + 3 * 65536);
        // the next showing of the colour list is black again
        QCOMPARE(boje.BOJA->value(), 0);
        v.MARKA->setText("Opel");
        v.TIP->setText("Corsa");
        v.MOTOR->setText("1.2");
        v.SASIJA->setText("W0L");
        e.click(v.BSnimi);
        // The saved vehicle keeps 197121.
        QCOMPARE(e.query("select BOJA from VOZILA").toInt(), 1 + 2 * 256 + 3 * 65536);
    }

    void existingVehicleOpensAndSavesUnderItsId()
    {
        Env e;
        e.d.exec({"insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                  "values (7, 'Opel', 'Astra', 65280, 'M', 'S', null)"});
        TFVoziloUnos v;
        v.Tag = 7;
        v.show();
        QVERIFY(!v.KontUnos->isVisible() && v.BBrisanje->isVisible());
        QCOMPARE(v.MARKA->text(), QString("Opel"));
        QCOMPARE(v.BOJA->value(), 65280);
        // The row was inserted with AKTIVNO null.
        QVERIFY(!v.Aktivno->isChecked());   // NULL reads as not active
        v.TIP->setText("Astra K");
        e.click(v.BSnimi);
        // Saving an existing vehicle updates it under its id. The unchecked box writes 'NE', so
        // TIP || AKTIVNO reads "Astra KNE".
        QCOMPARE(v.Tag, 7);
        QCOMPARE(e.query("select TIP || AKTIVNO from VOZILA where IDVOZILA = 7").toString(), QString("Astra KNE"));
        // An update draws no id.
        QCOMPARE(e.generator("GEN_VOZILA_ID"), 0);
    }

    void continuousEntryGivesFreshIds()
    {
        Env e;
        TFVoziloUnos v;
        v.Tag = -1;
        v.show();
        // In continuous entry each save keeps the window open, puts Tag back to -1 and clears the
        // fields and Aktivno, so the next save inserts a new row.
        v.KontUnos->setChecked(true);
        for (const char* m : {"Opel", "Fiat"}) {
            v.MARKA->setText(m);
            v.TIP->setText("T");
            v.MOTOR->setText("M");
            v.SASIJA->setText("S");
            v.Aktivno->setChecked(true);
            e.click(v.BSnimi);
            QVERIFY(v.isVisible());
            QCOMPARE(v.Tag, -1);
            QVERIFY(v.MARKA->text().isEmpty() && !v.Aktivno->isChecked());
        }
        // list() over the ordered subquery gives "1Opel,2Fiat": ids 1 and 2 were drawn in turn.
        QCOMPARE(e.query("select list(IDVOZILA || MARKA, ',') from (select * from VOZILA order by IDVOZILA)").toString(),
                 QString("1Opel,2Fiat"));
        v.KontUnos->setChecked(false);
    }

    void deletingAVehicle()
    {
        Env e;
        e.addVehicle(3, "Opel");
        e.addVehicle(4, "Fiat");
        // A contract points at vehicle 4, so the database refuses to delete that vehicle.
        e.d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana', 'NE', 'A')",
                  "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA) values (1, '1/24', 4, 1, '2024-05-01')"});
        TFVoziloUnos v;
        v.Tag = 3;
        v.show();
        // Only one answer is scripted, No, so the first Delete leaves both vehicles in place.
        e.dialogs.confirmAnswers = {false};
        e.click(v.BBrisanje);
        QVERIFY(v.isVisible());
        QCOMPARE(e.count("VOZILA"), 2);
        e.click(v.BBrisanje);   // Yes
        QVERIFY(!v.isVisible());
        QCOMPARE(e.query("select count(*) from VOZILA where IDVOZILA = 3").toInt(), 0);
        // a vehicle with a contract: the database refuses, the dialog stays usable
        v.Tag = 4;
        v.show();
        e.click(v.BBrisanje);
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        QVERIFY(v.isVisible());
        QCOMPARE(e.count("VOZILA"), 1);
        // After the refused delete no transaction is left active, so the following save starts
        // clean and goes through.
        QVERIFY(!e.dm.IBTransaction1.isActive());
        v.TIP->setText("Punto");
        e.click(v.BSnimi);
        QCOMPARE(e.query("select TIP from VOZILA where IDVOZILA = 4").toString(), QString("Punto"));
    }

    // ------------------------------------------------------------------ price list

    void priceEntryWarnings_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("warning");
        // The objectName of the widget expected to hold focus after the warning.
        QTest::addColumn<QString>("focus");
        const QString days = "Polje \"Do dana\" ne smije biti 0!", price = "Polje \"Cijena\" ne smije biti 0!";
        // Both fields are zero, and days are checked first.
        QTest::newRow("both zero: days first") << "0" << "0" << days << "DO_DANA";
        QTest::newRow("days empty") << "" << "100" << days << "DO_DANA";
        QTest::newRow("days negative") << "-2" << "100" << days << "DO_DANA";
        // The comma is the decimal separator, as the edited price "45,50" later shows.
        QTest::newRow("price zero") << "3" << "0,00" << price << "CIJENA";
        QTest::newRow("price negative") << "3" << "-5" << price << "CIJENA";
    }
    void priceEntryWarnings()
    {
        QFETCH(QString, days);
        QFETCH(QString, price);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        Env e;
        e.addVehicle(1, "Opel");
        TFCjenikUnos u;
        // The editor is opened on its own: KeyValue pairs with KeyFields as vehicle 1 and a new
        // entry id of -1.
        u.KeyValue = {1, -1};
        u.KeyFields = "IDVOZILA;IDCJENIKA";
        u.TableName = "CJENIK";
        u.Tag = -1;
        u.show();
        // Focus is only tracked in the active window, so this makes focusWidget report the
        // editor's widgets.
        QApplication::setActiveWindow(&u);
        e.type(u.DO_DANA, days);
        e.type(u.CIJENA, price);
        e.click(u.BSnimi);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{warning});
        // The warning moves focus to the offending field.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(e.count("CJENIK"), 0);
    }

    void priceBandsInContinuousEntry()
    {
        Env e;
        e.addVehicle(1, "Opel");
        e.addVehicle(2, "Fiat");
        // The price entry ids come from GEN_VOZILA_ID, so it is set past the existing entry id 2.
        e.d.exec({"insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                  "values (2, '2024-01-01', 2, 5, 40, 5)",
                  "SET GENERATOR GEN_VOZILA_ID TO 2"});
        TFCjenikUnos editor;
        TFCjenikPregled list;
        list.setEditor(&editor);
        list.show();
        QCOMPARE(list.IBQueryCjenik.recordCount(), 1);
        // A vehicle is shown as its id, spaces, make and type.
        QCOMPARE(list.IBQueryCjenik.value("VOZILO").toString(), QString("2     Fiat T2"));
        const QDate date(2025, 3, 1);
        // Runs inside the editor's modal loop, which BNovaStavka opens below.
        whenModal([&] {
            QCOMPARE(editor.Querypom.value("IDVOZILA").toInt(), 2);   // the row's vehicle preselected
            QCOMPARE(editor.IDVOZILA->currentText(), QString("2     Fiat T2"));
            QApplication::setActiveWindow(&editor);
            editor.DATUMCJENE->setValue(date);
            editor.KontUnos->setChecked(true);
            int price = 300;
            // Six day bands, with the price dropping by 20 before each is typed: 280,50, 260,50
            // and so on down to 180,50.
            for (int band : {2, 6, 13, 20, 29, 999}) {
                e.type(editor.DO_DANA, QString::number(band));
                e.type(editor.CIJENA, QString::number(price -= 20) + ",50");
                e.click(editor.BSnimi);
                // Continuous entry keeps the date and the vehicle between saves.
                QCOMPARE(editor.DATUMCJENE->value(), date);
                QCOMPARE(editor.Querypom.value("IDVOZILA").toInt(), 2);
            }
            editor.KontUnos->setChecked(false);
            e.click(editor.BIzlaz);
        });
        e.click(list.BNovaStavka);
        // CDW was never typed, yet each band stores 5.00, the editor's starting value.
        QCOMPARE(e.query("select list(DO_DANA || ':' || CIJENA || ':' || CDW_POSTO, ' ') from "
                         "(select * from CJENIK where DATUMCJENE = '2025-03-01' and IDVOZILA = 2 order by DO_DANA)").toString(),
                 QString("2:280.50:5.00 6:260.50:5.00 13:240.50:5.00 20:220.50:5.00 29:200.50:5.00 999:180.50:5.00"));
        // the ids came from the vehicles' generator: the next vehicle skips them
        QCOMPARE(e.query("select min(IDCJENIKA) || '-' || max(IDCJENIKA) from CJENIK where IDCJENIKA > 2").toString(), QString("3-8"));
        QCOMPARE(e.generator("GEN_VOZILA_ID"), 8);
        // the list was re-read: newest date first, then vehicle, then band
        QCOMPARE(list.IBQueryCjenik.recordCount(), 7);
        QStringList order;
        for (list.IBQueryCjenik.first(); !list.IBQueryCjenik.eof(); list.IBQueryCjenik.next())
            order << list.IBQueryCjenik.value("DO_DANA").toString();
        QCOMPARE(order, (QStringList{"2", "6", "13", "20", "29", "999", "5"}));
    }

    void editingAnEntryKeepsItsVehicle()
    {
        Env e;
        e.addVehicle(1, "Opel");
        e.addVehicle(2, "Fiat");
        e.d.exec({"insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO, NAPOMENA) "
                  "values (5, '2024-01-01', 1, 6, 45.5, null, 'zima')"});
        TFCjenikUnos editor;
        TFCjenikPregled list;
        list.setEditor(&editor);
        list.show();
        // Runs inside the editor opened by the grid's double-click below.
        whenModal([&] {
            // Opened on an existing entry, Tag is its id. The vehicle box takes neither focus nor
            // mouse clicks, so the entry's vehicle cannot be changed.
            QCOMPARE(editor.Tag, 5);
            QVERIFY(editor.BBrisanje->isVisible());
            QCOMPARE(editor.IDVOZILA->currentText(), QString("1     Opel T1"));
            QCOMPARE(editor.IDVOZILA->focusPolicy(), Qt::NoFocus);
            QVERIFY(editor.IDVOZILA->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(editor.DATUMCJENE->value(), QDate(2024, 1, 1));
            QCOMPARE(editor.CIJENA->text(), QString("45,50"));
            // A null CDW is kept null and is not replaced by the 5 % default when the entry is
            // saved.
            QVERIFY(editor.Querypom.value("CDW_POSTO").isNull());   // NULL stays NULL
            QCOMPARE(editor.NAPOMENA->toPlainText(), QString("zima"));
            QApplication::setActiveWindow(&editor);
            // The dot is read as a thousands separator and the comma as the decimal one, so the
            // stored value is 1234.50.
            e.type(editor.CIJENA, "1.234,5");
            e.click(editor.BSnimi);
        });
        emit list.TFrGridCjenik->Grid->DblClick();
        QCOMPARE(e.query("select IDVOZILA || ':' || CIJENA || ':' || coalesce(CDW_POSTO, 'x') from CJENIK where IDCJENIKA = 5").toString(),
                 QString("1:1234.50:x"));
        // The list was read again after the save and holds the new price.
        QCOMPARE(list.IBQueryCjenik.value("CIJENA").toDecimal(), db::Decimal::fromUnits(12345000));
    }

    void newEntryOnAnEmptyPriceListNeedsAVehicle()
    {
        Env e;
        e.addVehicle(1, "Opel");
        TFCjenikUnos editor;
        TFCjenikPregled list;
        list.setEditor(&editor);
        list.show();
        // The list is empty, so the double-click opens nothing and shows no dialog.
        emit list.TFrGridCjenik->Grid->DblClick();   // nothing to open
        QCOMPARE(e.dialogs.shown.size(), size_t(0));
        whenModal([&] {
            // With no row to take it from, no vehicle is preselected, while CDW starts at 5,00.
            QVERIFY(editor.Querypom.value("IDVOZILA").isNull());
            QCOMPARE(editor.IDVOZILA->currentText(), QString());
            QCOMPARE(editor.CDW_POSTO->text(), QString("5,00"));
            QApplication::setActiveWindow(&editor);
            e.type(editor.DO_DANA, "2");
            e.type(editor.CIJENA, "50");
            e.click(editor.BSnimi);
            QCOMPARE(e.dialogs.texts("error").size(), 1);   // the database refuses the missing vehicle
            QVERIFY(editor.isVisible());
            // choosing the vehicle mends it
            editor.IDVOZILA->setCurrentIndex(0);
            // activated is emitted by hand because setCurrentIndex does not emit it.
            emit editor.IDVOZILA->activated(0);
            e.click(editor.BSnimi);
            QVERIFY(!editor.isVisible());
        });
        e.click(list.BNovaStavka);
        QCOMPARE(e.count("CJENIK"), 1);
        // The default CDW of 5 is stored with the entry.
        QCOMPARE(e.query("select CDW_POSTO from CJENIK").toDecimal(), db::Decimal(5));
    }

    // The description of the vehicle editor and the note of the price editor keep their lines
    // as CR LF, as every other memo does, and show them as lines again.
    void memosStoredWithCrLf()
    {
        Env e;
        e.addVehicle(1, "Opel");
        TFVoziloUnos v;
        v.Tag = 1;
        v.show();
        QApplication::setActiveWindow(&v);
        v.Detaljno->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(v.Detaljno, "Klima");
        // Return in the text box gives "\n". The check below expects "\r\n" in the database.
        QTest::keyClick(v.Detaljno, Qt::Key_Return);
        QTest::keyClicks(v.Detaljno, "ABS");
        e.click(v.BSnimi);
        QCOMPARE(e.query("select DETALJNO from VOZILA where IDVOZILA = 1").toString(), QString("Klima\r\nABS"));
        // Showing again with the same Tag reloads the row, and the stored CR LF comes back as a
        // single line break.
        v.Tag = 1;
        v.show();
        QCOMPARE(v.Detaljno->toPlainText(), QString("Klima\nABS"));
        // reject closes without saving.
        v.reject();

        TFCjenikUnos u;
        u.TableName = "CJENIK";
        u.KeyFields = "IDVOZILA;IDCJENIKA";
        u.KeyValue = {1, -1};
        u.Tag = -1;
        u.show();
        QApplication::setActiveWindow(&u);
        e.type(u.DO_DANA, "2");
        e.type(u.CIJENA, "50");
        u.NAPOMENA->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(u.NAPOMENA, "Sezona");
        QTest::keyClick(u.NAPOMENA, Qt::Key_Return);
        QTest::keyClicks(u.NAPOMENA, "bez popusta");
        e.click(u.BSnimi);
        QCOMPARE(e.query("select NAPOMENA from CJENIK").toString(), QString("Sezona\r\nbez popusta"));
        // The second key becomes the stored entry's id, and Tag takes the same id, so the editor
        // reopens that entry for editing.
        u.KeyValue = {1, e.query("select IDCJENIKA from CJENIK").toInt32()};
        u.Tag = u.KeyValue.at(1).toInt32();
        u.show();
        QCOMPARE(u.NAPOMENA->toPlainText(), QString("Sezona\nbez popusta"));
        u.reject();
    }

    // A new entry starts in "Vozilo"; continuous entry keeps the car and the CDW chosen for the
    // first band; "Datum cijene" cannot be emptied.
    void priceEntryStartsInTheVehicleAndKeepsItsCarAndCdw()
    {
        Env e;
        e.addVehicle(1, "Opel");
        e.addVehicle(2, "Fiat");
        e.d.exec({"insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                  "values (3, '2024-01-01', 1, 5, 40, 5)",
                  "SET GENERATOR GEN_VOZILA_ID TO 3"});
        TFCjenikUnos editor;
        TFCjenikPregled list;
        list.setEditor(&editor);
        list.show();
        whenModal([&] {
            QApplication::setActiveWindow(&editor);
            // A new entry starts with focus in the vehicle box.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor.IDVOZILA));
            QCOMPARE(editor.Querypom.value("IDVOZILA").toInt(), 1);   // the list's row preselected
            // the other car, by the keyboard, in the box the focus is in
            QTest::keyClick(editor.IDVOZILA, Qt::Key_Down);
            QCOMPARE(editor.Querypom.value("IDVOZILA").toInt(), 2);
            // Delete in the date leaves it as it was
            const QDate date = editor.DATUMCJENE->value();
            editor.DATUMCJENE->setFocus(Qt::TabFocusReason);
            // Delete in the date field leaves the date as it was and does not empty it.
            QTest::keyClick(editor.DATUMCJENE, Qt::Key_Delete);
            QVERIFY(!editor.DATUMCJENE->isEmpty());
            QCOMPARE(editor.DATUMCJENE->value(), date);
            editor.KontUnos->setChecked(true);
            // CDW is set to 10 once, before the bands.
            e.type(editor.CDW_POSTO, "10");
            int price = 100;
            for (int band : {2, 6}) {
                e.type(editor.DO_DANA, QString::number(band));
                e.type(editor.CIJENA, QString::number(price -= 10));
                e.click(editor.BSnimi);
                QVERIFY(editor.isVisible());
                // After each save focus returns to the vehicle box. Vehicle 2 and CDW 10,00 are
                // kept and the days field is back to "0".
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor.IDVOZILA));
                QCOMPARE(editor.Querypom.value("IDVOZILA").toInt(), 2);
                QCOMPARE(editor.CDW_POSTO->text(), QString("10,00"));
                QCOMPARE(editor.DO_DANA->text(), QString("0"));
            }
            editor.KontUnos->setChecked(false);
            e.click(editor.BIzlaz);
        });
        e.click(list.BNovaStavka);
        // The date was never set, yet the stored date is today, the field's starting value.
        QCOMPARE(e.query("select list(IDVOZILA || ':' || DO_DANA || ':' || CIJENA || ':' || CDW_POSTO || ':' || DATUMCJENE, ' ') from "
                         "(select * from CJENIK where IDCJENIKA > 3 order by DO_DANA)").toString(),
                 QString("2:2:90.00:10.00:%1 2:6:80.00:10.00:%1").arg(QDate::currentDate().toString(Qt::ISODate)));
        // the next showing starts again from the list's row and 5 %
        whenModal([&] {
            // Showing again takes the vehicle from the list's current row and CDW 5,00, not the
            // previous session's values.
            QCOMPARE(editor.Querypom.value("IDVOZILA").toInt(), list.IBQueryCjenik.value("IDVOZILA").toInt());
            QCOMPARE(editor.CDW_POSTO->text(), QString("5,00"));
            editor.reject();
        });
        e.click(list.BNovaStavka);
        // No message dialog appeared anywhere in the test.
        QVERIFY(e.dialogs.shown.empty());
    }

    // The current registration's plate in the price list (a column), the price editor's vehicle
    // and the contract overview's vehicle filter; a vehicle without one is listed as before.
    void platesInThePriceListAndThePickers()
    {
        Env e;
        e.addVehicle(1, "Opel");
        e.addVehicle(2, "Fiat");
        const QDate today = QDate::currentDate();
        // The registration runs from ten days ago to 300 days ahead, so it is current today.
        // Vehicle 2 has no registration.
        e.d.exec({"insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 123-AB', 1, '" +
                      today.addDays(-10).toString(Qt::ISODate) + "', '" + today.addDays(300).toString(Qt::ISODate) + "', 0)",
                  "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (3, '2024-01-01', 1, 5, 40, 5)",
                  "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (4, '2024-01-01', 2, 5, 40, 5)",
                  "SET GENERATOR GEN_VOZILA_ID TO 4"});
        TFCjenikUnos editor;
        TFCjenikPregled list;
        list.setEditor(&editor);
        list.show();
        QAbstractItemModel* m = list.TFrGridCjenik->Grid->model();
        // Column 2 holds the current plate. It is empty for vehicle 2.
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("Registracija"));
        QCOMPARE(m->data(m->index(0, 2)).toString(), QString("ZG 123-AB"));
        QCOMPARE(m->data(m->index(1, 2)).toString(), QString());
        whenModal([&] {
            // A plate goes between the id and the make; a vehicle without one keeps the plain
            // form.
            QCOMPARE(editor.IDVOZILA->currentText(), QString("1     ZG 123-AB  Opel T1"));
            // The box's item data is the vehicle id, stored as qlonglong.
            QCOMPARE(editor.IDVOZILA->itemText(editor.IDVOZILA->findData(QVariant(qlonglong(2)))), QString("2     Fiat T2"));
            editor.reject();
        });
        e.click(list.BNovaStavka);
        contracts::TTFrVozila picker;
        picker.show();
        QApplication::setActiveWindow(&picker);
        picker.OpenPicker();
        picker.DBLookupComboBoxVozilo->setFocus(Qt::TabFocusReason);   // the user turns to it: the list is read
        QStringList entries;
        for (int i = 0; i < picker.DBLookupComboBoxVozilo->count(); ++i) entries << picker.DBLookupComboBoxVozilo->itemText(i);
        // On failure the message lists every entry the picker read.
        QVERIFY2(entries.contains("1     ZG 123-AB  Opel T1") && entries.contains("2     Fiat T2"), qPrintable(entries.join('|')));
    }

    // Pictures of the three windows on the demo database: KAVOR_SCREENS=<folder> keeps them
    // there, otherwise they go to a temporary folder (the windows are still drawn every run).
    void screenshots()
    {
        // A failed demo setup leaves its reason in error, which the next line reports.
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        db::TDataModule1& dm = demo.dm;
        fw::ScriptedDialogs& dialogs = demo.dialogs;
        const QString& folder = demo.folder;
        TFBoje boje;
        boje.show();
        // Presets the swatch to 0x3366CC for the picture.
        boje.setColour(0x3366CC);
        boje.NAZIV_BOJE->setText("Nebesko plava");
        QVERIFY(boje.grab().save(folder + "/boje.png"));
        boje.reject();
        TFVoziloUnos v;
        // Shows the demo's lowest vehicle id when the database is open, otherwise a new vehicle.
        v.Tag = dm.DB.isOpen() ? db::queryValue(&dm.DB, &dm.Read, "select min(IDVOZILA) from VOZILA").toInt32() : -1;
        v.show();
        QVERIFY(v.grab().save(folder + "/vozilo.png"));
        v.reject();
        TFCjenikUnos editor;
        TFCjenikPregled list;
        list.setEditor(&editor);
        list.show();
        // A fixed size makes every picture of the list the same size.
        list.resize(900, 500);
        QVERIFY(list.grab().save(folder + "/cjenik.png"));
        editor.TableName = "CJENIK";
        editor.KeyFields = "IDVOZILA;IDCJENIKA";
        // The editor is shown on its own as a new entry for the list's current vehicle.
        editor.KeyValue = {list.IBQueryCjenik.value("IDVOZILA"), -1};
        editor.Tag = -1;
        editor.show();
        QVERIFY(editor.grab().save(folder + "/cjenik_unos.png"));
        editor.reject();
        // None of the windows raised an error while being shown.
        QVERIFY(dialogs.texts("error").isEmpty());
    }
};

// TstFleet declares Q_OBJECT inside this .cpp, so the moc output included after this line is
// needed for its slots to be found.
KAVOR_APP_TEST_MAIN(TstFleet)
#include "tst_fleet.moc"
