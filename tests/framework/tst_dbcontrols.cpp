// The data-bound controls, the pickers with an empty state, the colour swatch and the guarded
// handlers, on real datasets of a fresh database: what the user types reaches the field once
// per edit and exactly, refusals keep the focus and write nothing, controls follow the dataset.
#include "db/datamodule.h"
#include "db/error.h"
#include "framework/colors.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include "fixture.h"
#include <QPointer>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QStyleOptionComboBox>
#include <QApplication>
#include <QCompleter>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using db::Decimal;
using db::Value;

// Registers db::Value as a metatype so that QTest data columns can hold it, as
// checkBoxWritesDaOrNe_data does.
Q_DECLARE_METATYPE(db::Value)

namespace {

// Types a text key by key; letters beyond ASCII (č ć đ š ž) go as text keys.
void typeText(QWidget* w, const QString& text)
{
    // A character below 128 goes through keyClicks, which maps it to a key code. Any other
    // character has no Qt key, so it is sent as Key_unknown with the character as the event text,
    // and the widget still inserts it.
    for (QChar c : text) {
        if (c.unicode() < 128) QTest::keyClicks(w, QString(c));
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A contract-shaped scratch row (no row matches, put into insert state) and a window to type in.
struct Env : testing_support::DataFixture {
    // Opened on a condition that no contract meets, so the dataset holds no rows; append in the
    // constructor then gives a new row with every field empty.
    db::Dataset row{&dm.DB, &dm.IBTransaction2};
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    // The focus target for leaving a control. Moving the focus here is what makes a bound control
    // hand its text to the field.
    QLineEdit* elsewhere = new QLineEdit(&window);   // where the focus goes when a control is left
    // Incremented by the onChange handler that count installs; the tests compare it to check for
    // exactly one change per edit.
    int changes = 0;

    Env()
    {
        row.sql() << "select * from UGOVORI" << "where IDUGOVORA=-99";
        row.open();
        // After append the dataset is in insert state, so setValue and typing write to the new row
        // without calling edit first.
        row.append();
        layout->addWidget(elsewhere);
    }
    template <class W> W* add(W* w)
    {
        layout->addWidget(w);
        return w;
    }
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        // Key and focus events reach a widget only in the active window, so show waits until the
        // window is active. A failure here returns from show only, but it is still recorded.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    void count(const QString& field)
    {
        // Each call replaces the field's change handler with one that counts; it must run after
        // any setValue that should not be counted.
        row.field(field).setOnChange([this](db::Field&) { ++changes; });
    }
    // Types into a control and leaves it for another one, as the user does.
    void typeAndLeave(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::TabFocusReason);
        // Ctrl+A followed by Backspace clears whatever the control showed, so the typed text
        // replaces it instead of being added to it.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        typeText(w, text);
        // Leaving the control is the step that makes it parse and store the text; before this the
        // field still holds its old value.
        elsewhere->setFocus(Qt::TabFocusReason);
    }
};

} // namespace

class TstDbControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia)); }

    void decimalEditStoresTheExactValueOnLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        // The expected value is the decimal written to two places with a point. An empty string
        // stands for NULL.
        QTest::addColumn<QString>("stored");   // Decimal::toString(2), empty for NULL
        QTest::newRow("0,1") << "0,1" << "0.10";
        QTest::newRow("0.2") << "0.2" << "0.20";
        QTest::newRow("hr grouping") << "1.234,56" << "1234.56";
        QTest::newRow("point") << "1234.56" << "1234.56";
        QTest::newRow("en grouping") << "1,234.56" << "1234.56";
        QTest::newRow("long grouping") << "1.234.567,8" << "1234567.80";
        // 0.125 lies exactly halfway between 0.12 and 0.13 and goes to the even digit, giving
        // 0.12, not 0.13.
        QTest::newRow("halves to even") << "0,125" << "0.12";
        QTest::newRow("blanks and sign") << " -3,5 " << "-3.50";
        // A point followed by exactly three digits is read as a thousands group, so "2.500"
        // becomes 2500. By contrast, "0.2" above keeps the point as the decimal separator.
        QTest::newRow("hr thousands alone") << "2.500" << "2500.00";
        QTest::newRow("separator last") << "12," << "12.00";
        QTest::newRow("empty is no value") << "" << "";
    }
    void decimalEditStoresTheExactValueOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Env e;
        auto* cijena = e.add(new fw::TDBEdit(&e.window, &e.row, "CIJENA"));
        // The field starts at 7 so that every row changes it, including the empty row, which turns
        // it into NULL. That keeps the expected change count at 1 for all rows.
        e.row.setValue("CIJENA", Decimal(7));
        e.count("CIJENA");
        e.show();
        e.typeAndLeave(cijena, typed);
        const Value v = e.row.value("CIJENA");
        QCOMPARE(v.isNull() ? QString() : v.toDecimal().toString(2), stored);
        QCOMPARE(e.changes, 1);
        // None of the accepted forms may raise a warning dialog.
        QVERIFY(e.dialogs.shown.empty());
    }

    void sumsOfTypedDecimalsAreExact()
    {
        Env e;
        auto* a = e.add(new fw::TDBEdit(&e.window, &e.row, "REZERVACIJA_IZNOS"));
        auto* b = e.add(new fw::TDBEdit(&e.window, &e.row, "DOSTAVA_IZNOS"));
        e.show();
        e.typeAndLeave(a, "0,1");
        e.typeAndLeave(b, "0,2");
        // 0.1 + 0.2 must equal 0.3 exactly. Binary doubles would give 0.30000000000000004, so the
        // check only passes because the typed text is stored as an exact Decimal.
        QCOMPARE(e.row.value("REZERVACIJA_IZNOS").toDecimal() + e.row.value("DOSTAVA_IZNOS").toDecimal(),
                 *Decimal::parse("0.3"));
        // not focused, the display format with the workstation's separators
        e.row.setValue("REZERVACIJA_IZNOS", *Decimal::parse("1234567.5"));
        // The Croatian locale set in initTestCase groups with points and uses a comma for
        // decimals, with two places shown.
        QCOMPARE(a->text(), QString("1.234.567,50"));
    }

    void textThatIsNotANumberIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::newRow("decimal letters") << "CIJENA" << "12a" << "'12a' nije ispravan broj.";
        QTest::newRow("decimal two points") << "CIJENA" << "1,2,3" << "'1,2,3' nije ispravan broj.";
        QTest::newRow("whole number with decimals") << "KM_POLAZAK" << "2,5" << "'2,5' nije ispravan cijeli broj.";
        QTest::newRow("whole number letters") << "KM_POLAZAK" << "x" << "'x' nije ispravan cijeli broj.";
        // In a whole-number field the comma is the decimal separator, so "12,345" is refused.
        // "12.345" in wholeNumberShowsGroupsAndTakesThem is accepted as grouping.
        QTest::newRow("whole number with the decimal comma") << "KM_POLAZAK" << "12,345" << "'12,345' nije ispravan cijeli broj.";
    }
    void textThatIsNotANumberIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        Env e;
        auto* edit = e.add(new fw::TDBEdit(&e.window, &e.row, field));
        e.count(field);
        e.show();
        e.typeAndLeave(edit, typed);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{warning});
        // A refused text keeps the focus, stays in the box as typed and writes nothing to the
        // field.
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), typed);
        QVERIFY(e.row.value(field).isNull());
        QCOMPARE(e.changes, 0);
        // the window's own request before saving meets the same refusal
        QVERIFY(!fw::commitInput(&e.window));
        // corrected, it goes in
        e.typeAndLeave(edit, "2500");
        QCOMPARE(e.row.value(field).toInt(), 2500);
        QCOMPARE(e.changes, 1);
    }

    void wholeNumberShowsGroupsAndTakesThem()
    {
        Env e;
        auto* km = e.add(new fw::TDBEdit(&e.window, &e.row, "KM_POLAZAK"));
        // With a grouping display format, the value shows as "12.345" when the control is not
        // focused and as plain digits while it is being edited.
        e.row.field("KM_POLAZAK").setDisplayFormat("###,###,##0");
        e.show();
        e.typeAndLeave(km, "12.345");
        QCOMPARE(e.row.value("KM_POLAZAK").toInt(), 12345);
        QCOMPARE(km->text(), QString("12.345"));
        km->setFocus(Qt::TabFocusReason);
        QCOMPARE(km->text(), QString("12345"));   // the edit format while typing
    }

    void windowTakesOverTypingBeforeSaving()
    {
        Env e;
        auto* nacin = e.add(new fw::TDBEdit(&e.window, &e.row, "RELACIJA"));
        e.count("RELACIJA");
        e.show();
        nacin->setFocus();
        QTest::keyClicks(nacin, "Zagreb - Split");
        // Keystrokes alone leave the field NULL; the control writes only when it is left or when
        // commitInput asks for its text.
        QVERIFY(e.row.value("RELACIJA").isNull());   // nothing on each keystroke
        QVERIFY(fw::commitInput(&e.window));
        QCOMPARE(e.row.value("RELACIJA").toString(), QString("Zagreb - Split"));
        // A second commitInput with nothing newly typed must not store again, so the change count
        // stays at 1.
        QVERIFY(fw::commitInput(&e.window));          // nothing new typed: no second change
        QCOMPARE(e.changes, 1);
    }

    void controlsFollowTheDataset()
    {
        Env e;
        e.d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, RABAT) values (1, 'Ana Horvat', 'NE', 'Ulica', 5)",
                  "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, RABAT) values (2, 'Željko Šimić', 'NE', 'Ulica', null)"});
        db::Dataset list(&e.dm.DB, &e.dm.Read);
        list.sql() << "select * from KORISNICI order by IDKORISNIKA";
        auto* name = e.add(new fw::TDBEdit(&e.window, &list, "NAZIV_KORISNIKA"));
        auto* rabat = e.add(new fw::TDBEdit(&e.window, &list, "RABAT"));
        // A control bound to a closed dataset is disabled and shows nothing.
        QVERIFY(!name->isEnabled());
        QCOMPARE(name->text(), QString());
        list.open();
        QVERIFY(name->isEnabled());
        QCOMPARE(name->text(), QString("Ana Horvat"));
        // The edit's maximum length comes from the column, here 70 characters, the same limit the
        // schema tests check.
        QCOMPARE(name->maxLength(), 70);
        // RABAT 5 is shown with two decimals as "5,00"; the NULL in the second row shows as an
        // empty text.
        QCOMPARE(rabat->text(), QString("5,00"));
        list.next();
        QCOMPARE(name->text(), QString("Željko Šimić"));
        QCOMPARE(rabat->text(), QString());
        // typing into a browsed row puts it into edit state
        e.show();
        // Typing into a browsed row puts the dataset into edit state by itself, without a call to
        // edit.
        e.typeAndLeave(name, "Željko Šimić-Car");
        QCOMPARE(list.state(), db::Dataset::State::Edit);
        QCOMPARE(list.value("NAZIV_KORISNIKA").toString(), QString("Željko Šimić-Car"));
        // assigned from code, shown at once
        list.setValue("RABAT", Decimal(12));
        QCOMPARE(rabat->text(), QString("12,00"));
        // cancel drops the edit, and the control goes back to the stored name.
        list.cancel();
        QCOMPARE(name->text(), QString("Željko Šimić"));
        list.close();
        QVERIFY(!name->isEnabled());
        QCOMPARE(name->text(), QString());
    }

    void readOnlyControlsTakeNoInput()
    {
        Env e;
        auto* sveukupno = e.add(new fw::TDBEdit(&e.window, &e.row, "SVEUKUPNO"));
        auto* kol = e.add(new fw::TDBEdit(&e.window, &e.row, "KOL_DANA"));
        e.row.field("SVEUKUPNO").setReadOnly(true);
        // The read-only flag is set on the field after the control was bound to it, so refresh is
        // needed for the control to pick it up.
        sveukupno->link().refresh();
        QVERIFY(sveukupno->isReadOnly());
        QCOMPARE(sveukupno->focusPolicy(), Qt::NoFocus);
        // A read-only edit is painted with the window background instead of the usual base colour.
        QCOMPARE(sveukupno->palette().color(QPalette::Base), sveukupno->palette().color(QPalette::Window));
        // the run-time switch, both ways
        kol->setFieldReadOnly(true);
        QCOMPARE(kol->focusPolicy(), Qt::NoFocus);
        kol->setFieldReadOnly(false);
        QVERIFY(kol->focusPolicy() != Qt::NoFocus);
        QVERIFY(!kol->isReadOnly());
        // code still assigns a read-only field
        e.row.setValue("SVEUKUPNO", Decimal(100));
        QCOMPARE(sveukupno->text(), QString("100,00"));
    }

    void memoKeepsLinesAsCrLf()
    {
        Env e;
        auto* memo = e.add(new fw::TDBMemo(&e.window, &e.row, "STARA_OSTECENJA"));
        e.count("STARA_OSTECENJA");
        e.show();
        memo->setFocus();
        QTest::keyClicks(memo, "Ogrebotina");
        // Return in the memo gives a line feed, which the field stores as CR LF.
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "vrata");
        e.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(e.row.value("STARA_OSTECENJA").toString(), QString("Ogrebotina\r\nvrata"));
        QCOMPARE(e.changes, 1);
        e.row.setValue("STARA_OSTECENJA", QString("a\rb\nc"));
        // Loading in the other direction, a lone CR and a lone LF each become one line break in
        // the memo.
        QCOMPARE(memo->toPlainText(), QString("a\nb\nc"));
    }

    void checkBoxWritesDaOrNe_data()
    {
        QTest::addColumn<Value>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("DA") << Value("DA") << true;
        QTest::newRow("NE") << Value("NE") << false;
        QTest::newRow("NULL") << Value() << false;
        // Only the exact text "DA" ticks the box; lower-case "da", like NULL, reads as unticked.
        QTest::newRow("da") << Value("da") << false;
    }
    void checkBoxWritesDaOrNe()
    {
        QFETCH(Value, stored);
        QFETCH(bool, ticked);
        Env e;
        auto* box = e.add(new fw::TDBCheckBox("Prva pomoć", &e.window, &e.row, "PRVA_POMOC_DN"));
        e.row.setValue("PRVA_POMOC_DN", stored);
        QCOMPARE(box->isChecked(), ticked);
        e.count("PRVA_POMOC_DN");
        e.show();
        QTest::mouseClick(box, Qt::LeftButton);
        // A click always writes "DA" or "NE", never NULL. From NULL or "da" the first click writes
        // "DA".
        QCOMPARE(e.row.value("PRVA_POMOC_DN").toString(), QString(ticked ? "NE" : "DA"));
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(e.row.value("PRVA_POMOC_DN").toString(), QString(ticked ? "DA" : "NE"));
        // Two clicks give two changes. The setValue before count is not counted because the
        // handler was installed afterwards.
        QCOMPARE(e.changes, 2);
    }

    void editableDropDownTakesAnyTextUpToTheColumn()
    {
        Env e;
        auto* nacin = e.add(new fw::TDBComboBox(&e.window, &e.row, "NACIN_PLACANJA",
                                                {"Gotovina", "Prijenos", "Ček", "Kreditna kartica"}));
        e.count("NACIN_PLACANJA");
        e.show();
        // The editable part takes its maximum length from the column, 20 characters.
        QCOMPARE(nacin->lineEdit()->maxLength(), 20);
        nacin->setCurrentIndex(2);   // as when the user picks the third item
        // setCurrentIndex alone is a change made from code. activated is the signal a user's pick
        // emits, so it is emitted by hand to make the control write the field.
        emit nacin->activated(2);
        QCOMPARE(e.row.value("NACIN_PLACANJA").toString(), QString("Ček"));
        e.typeAndLeave(nacin, "Virman i još nešto dugačko");
        // Unlike the server, which refuses overlong text, this control cuts it to its 20
        // characters, keeping "Virman i još nešto d".
        QCOMPARE(e.row.value("NACIN_PLACANJA").toString(), QString("Virman i još nešto d"));
        QCOMPARE(e.changes, 2);
    }

    void lookUpShowsTheNameOfTheKey()
    {
        Env e;
        e.d.exec({"insert into BOJE values (255, 'Crvena')", "insert into BOJE values (65280, 'Zelena')",
                  "insert into BOJE values (0, 'Crna')", "insert into BOJE values (16711680, 'Plava')"});
        db::Dataset boje(&e.dm.DB, &e.dm.Read);
        boje.sql() << "select * from BOJE";
        db::Dataset pom(&e.dm.DB, &e.dm.IBTransaction2);
        pom.sql() << "select * from VOZILA" << "where IDVOZILA=-99";
        // The control writes pom's BOJA, lists the rows of boje, stores their BOJA and shows their
        // NAZIV_BOJE.
        auto* naziv = e.add(new fw::TDBLookupComboBox(&e.window, &pom, "BOJA", &boje, "BOJA", "NAZIV_BOJE"));
        naziv->setSorted(true);
        naziv->setClearable(true);
        boje.open();
        pom.open();
        pom.append();
        int changes = 0;
        pom.field("BOJA").setOnChange([&](db::Field&) { ++changes; });
        QCOMPARE(naziv->count(), 4);
        // The entries are sorted by the shown name, not by key, so "Crna" comes first.
        QCOMPARE(naziv->itemText(0), QString("Crna"));   // sorted by the shown text
        pom.setValue("BOJA", 255);
        QCOMPARE(naziv->currentText(), QString("Crvena"));
        // A key with no row in the list shows an empty text while the field keeps 12345.
        pom.setValue("BOJA", 12345);                      // no row in the list: nothing shown
        QCOMPARE(naziv->currentText(), QString());
        // Counting restarts here; only the user's actions below are counted.
        changes = 0;
        e.show();
        // choosing an entry stores its key
        naziv->setFocus();
        naziv->setCurrentIndex(naziv->findText("Zelena"));
        emit naziv->activated(naziv->findText("Zelena"));
        QCOMPARE(pom.value("BOJA").toInt(), 65280);
        // typing part of an entry's text finds it
        QTest::keyClick(naziv, Qt::Key_A, Qt::ControlModifier);
        // Matching finds the typed text anywhere in a name: "lav" lies inside "Plava", and it is
        // the only match.
        QTest::keyClicks(naziv, "lav");
        QCOMPARE(naziv->completer()->completionCount(), 1);
        QCOMPARE(naziv->completer()->currentCompletion(), QString("Plava"));
        QAbstractItemView* popup = naziv->completer()->popup();
        QVERIFY(popup->isVisible());
        // Down highlights the single completion and Return takes it; leaving the control then
        // stores its key.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        e.elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(pom.value("BOJA").toInt(), 16711680);
        QCOMPARE(naziv->currentText(), QString("Plava"));
        // a text that is no entry leaves the choice as it was
        e.typeAndLeave(naziv, "Ljubičasta");
        QCOMPARE(pom.value("BOJA").toInt(), 16711680);
        QCOMPARE(naziv->currentText(), QString("Plava"));
        // Delete empties the choice
        naziv->setFocus();
        // With setClearable, Delete sets the field to NULL and empties the shown text.
        QTest::keyClick(naziv, Qt::Key_Delete);
        QVERIFY(pom.value("BOJA").isNull());
        QCOMPARE(naziv->currentText(), QString());
        // Three changes: the pick of "Zelena", the completion to "Plava" and the Delete. The
        // unmatched text added none.
        QCOMPARE(changes, 2 + 1);
        // a name added to the list shows when the list re-opens
        e.d.exec({"insert into BOJE values (8421504, 'Siva')"});
        pom.setValue("BOJA", 8421504);
        // The new row exists on the server but boje has not been read again, so the key is still
        // not found and nothing is shown.
        QCOMPARE(naziv->currentText(), QString());
        boje.close();
        boje.open();
        QCOMPARE(naziv->currentText(), QString("Siva"));
        // the list read again unchanged (in one go, as the pickers read theirs) keeps its
        // entries; a renamed one shows its new name
        QPointer<QAbstractItemModel> entries = naziv->model();
        boje.disableControls();
        boje.close();
        boje.open();
        boje.enableControls();
        QVERIFY(entries && naziv->model() == entries.data());
        QCOMPARE(naziv->currentText(), QString("Siva"));
        e.d.exec({"update BOJE set NAZIV_BOJE = 'Srebrna' where BOJA = 8421504"});
        boje.close();
        boje.open();
        QCOMPARE(naziv->currentText(), QString("Srebrna"));
        QCOMPARE(naziv->count(), 5);
        // The five sorted names are Crna, Crvena, Plava, Srebrna and Zelena, so the renamed entry
        // lands at index 3.
        QCOMPARE(naziv->itemText(3), QString("Srebrna"));   // in its sorted place
    }

    // Enter takes the entry that the typing found: the one of that text, else the first
    // offered, also with the offer open and none of it highlighted.
    void enterTakesTheEntryTypingFound()
    {
        Env e;
        e.d.exec({"insert into BOJE values (255, 'Crvena')", "insert into BOJE values (65280, 'Zelena')",
                  "insert into BOJE values (0, 'Crna')", "insert into BOJE values (16711680, 'Plava')"});
        db::Dataset boje(&e.dm.DB, &e.dm.Read);
        boje.sql() << "select * from BOJE";
        db::Dataset pom(&e.dm.DB, &e.dm.IBTransaction2);
        pom.sql() << "select * from VOZILA" << "where IDVOZILA=-99";
        auto* naziv = e.add(new fw::TDBLookupComboBox(&e.window, &pom, "BOJA", &boje, "BOJA", "NAZIV_BOJE"));
        naziv->setSorted(true);
        boje.open();
        pom.open();
        pom.append();
        int changes = 0;
        pom.field("BOJA").setOnChange([&](db::Field&) { ++changes; });
        e.show();
        auto typeAndEnter = [&](const QString& text) {
            naziv->setFocus(Qt::TabFocusReason);
            QTest::keyClick(naziv, Qt::Key_A, Qt::ControlModifier);
            typeText(naziv, text);
            QAbstractItemView* offer = naziv->completer()->popup();
            // Return goes to the offer list when it is open and to the control otherwise; in both
            // cases the list must close afterwards.
            QTest::keyClick(offer->isVisible() ? static_cast<QWidget*>(offer) : naziv, Qt::Key_Return);
            QVERIFY(!offer->isVisible());
        };
        typeAndEnter("lav");
        QCOMPARE(pom.value("BOJA").toInt(), 16711680);
        QCOMPARE(naziv->currentText(), QString("Plava"));
        // "cr" matches both Crna and Crvena, and the first offered in sorted order, Crna with key
        // 0, is taken.
        typeAndEnter("cr");   // two hold it: the first offered
        QCOMPARE(pom.value("BOJA").toInt(), 0);
        QCOMPARE(naziv->currentText(), QString("Crna"));
        // Matching ignores case: "RVEN" finds Crvena.
        typeAndEnter("RVEN");
        QCOMPARE(naziv->currentText(), QString("Crvena"));
        QCOMPARE(changes, 3);
        typeAndEnter("Ljubičasta");   // nothing found: the choice stays
        e.elsewhere->setFocus(Qt::TabFocusReason);
        // After the unmatched text the key stays 255, the key of Crvena, and no fourth change is
        // counted.
        QCOMPARE(pom.value("BOJA").toInt(), 255);
        QCOMPARE(naziv->currentText(), QString("Crvena"));
        QCOMPARE(changes, 3);
    }

    void pickersHaveAnEmptyState()
    {
        Env e;
        auto* date = e.add(new fw::TDatePicker(&e.window));
        auto* clear = e.add(fw::makeClearButton(&e.window, "BitBtn2", date));
        QSignalSpy changed(date, &fw::TPickerBase::changed);
        // from code: shown or empty, silently
        date->setValue(QDate(2024, 5, 10));
        QCOMPARE(date->value(), QDate(2024, 5, 10));
        date->setValue(QDate(2024, 5, 11), true);
        QVERIFY(date->isEmpty());
        QVERIFY(!date->value().isValid());
        QCOMPARE(changed.count(), 0);
        // the user's first change shows the picker and keeps the focus
        e.show();
        date->setFocus();
        // The user's first key in an empty picker shows it, counting one change, and the focus
        // stays in the picker.
        QTest::keyClick(date, Qt::Key_Up);
        QVERIFY(!date->isEmpty());
        QVERIFY(date->value().isValid());
        QVERIFY(date->hasFocus());
        QCOMPARE(changed.count(), 1);
        // Delete empties it
        QTest::keyClick(date, Qt::Key_Delete);
        QVERIFY(date->isEmpty());
        QCOMPARE(changed.count(), 2);
        // the clear button empties it
        date->setValue(QDate(2024, 6, 1));
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(date->isEmpty());
        QCOMPARE(changed.count(), 3);
        // Clearing a picker that is already empty emits nothing.
        QTest::mouseClick(clear, Qt::LeftButton);   // already empty: no change
        QCOMPARE(changed.count(), 3);
        // empty means nothing is drawn, shown means the date is
        QCOMPARE(date->findChild<QLineEdit*>()->palette().color(QPalette::Text),
                 date->findChild<QLineEdit*>()->palette().color(QPalette::Base));
    }

    // The calendar opens from the arrow; a day picked in it shows the empty picker, even the
    // day it was holding.
    void aDayPickedInTheCalendarShowsTheEmptyPicker()
    {
        Env e;
        auto* date = e.add(new fw::TDatePicker(&e.window));
        date->setValue(QDate(2024, 5, 10), true);
        QSignalSpy changed(date, &fw::TPickerBase::changed);
        e.show();
        QStyleOptionComboBox option;
        option.initFrom(date);
        option.editable = true;
        // The arrow's rectangle is taken from the style with the editable flag set, so the click
        // lands on the drop-down arrow and opens the calendar.
        const QRect arrow = date->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, date);
        QTest::mouseClick(date, Qt::LeftButton, {}, arrow.center());
        QCalendarWidget* calendar = date->calendarWidget();
        QVERIFY(calendar->isVisible());
        // The clicked day equals the held one, yet it still counts as a change because the picker
        // goes from empty to shown.
        emit calendar->clicked(QDate(2024, 5, 10));
        QVERIFY(!date->isEmpty());
        QCOMPARE(date->value(), QDate(2024, 5, 10));
        QCOMPARE(changed.count(), 1);
    }

    void aDateAndTimePairIsEmptyTogether()
    {
        Env e;
        auto* d = e.add(new fw::TDatePicker(&e.window));
        auto* t = e.add(new fw::TTimePicker(&e.window));
        fw::DateTimePair pair(d, t);
        auto* clear = e.add(fw::makeClearButton(&e.window, "BBrisiSatiOd", &pair));
        QSignalSpy changed(&pair, &fw::DateTimePair::changed);
        // setEmptyWith gives both pickers their held values and puts them into the empty state
        // together.
        pair.setEmptyWith(QDate(2024, 3, 31), QTime(8, 0));
        QVERIFY(pair.isEmpty() && t->isEmpty());
        QVERIFY(!pair.value().isValid());
        e.show();
        t->setFocus();
        // Up raises the hour from 8 to 9. The date shows as well, so the pair's value becomes 31
        // March 2024 at 09:00.
        QTest::keyClick(t, Qt::Key_Up);   // the hour goes up: both show
        QVERIFY(!d->isEmpty());
        QCOMPARE(pair.value(), db::wallClock(QDate(2024, 3, 31), QTime(9, 0)));
        QCOMPARE(changed.count(), 1);
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(d->isEmpty() && t->isEmpty());
        QCOMPARE(changed.count(), 2);
        pair.setValue(db::wallClock(QDate(2024, 4, 2), QTime(17, 45)));
        QCOMPARE(pair.value(), db::wallClock(QDate(2024, 4, 2), QTime(17, 45)));
        QCOMPARE(db::Value(pair.value()).toDateTime().time(), QTime(17, 45));
        // A value set from code emits nothing, so the count stays at 2.
        QCOMPARE(changed.count(), 2);
    }

    // What is typed into a date or time picker, through real keys: shown and taken in every
    // state, read when the box is left (Tab), on Enter or when the window takes the typing.
    void typedDatesAndTimes_data()
    {
        // Rows that give no year expect the current year, and one row types today's date, so the
        // data is built from the current date.
        const QDate today = QDate::currentDate();
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("empty");          // the picker's state before the typing
        QTest::addColumn<QDateTime>("held");       // what it holds (shown or not)
        QTest::addColumn<QString>("keys");         // "^A" is Ctrl+A, "<" Backspace
        QTest::addColumn<QString>("leave");        // tab, enter, window
        QTest::addColumn<QString>("expected");     // ISO date or time, or "empty"
        QTest::addColumn<int>("changes");
        const QDateTime held(QDate(2026, 3, 5), QTime(8, 0));
        const QDateTime atToday(today, QTime(8, 0));
        auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
        QTest::newRow("today into the empty box") << false << true << atToday << today.toString("dd.MM.yyyy") << "tab" << iso(today) << 1;
        QTest::newRow("the held date into the empty box") << false << true << held << "5.3.2026" << "tab" << "2026-03-05" << 1;
        QTest::newRow("digits alone") << false << true << held << "13122026" << "tab" << "2026-12-13" << 1;
        // A two-digit year is read as a year in the 2000s: "26" gives 2026.
        QTest::newRow("two-digit year") << false << true << held << "131226" << "tab" << "2026-12-13" << 1;
        QTest::newRow("day and month: this year") << false << true << held << "13.12." << "tab" << iso(QDate(today.year(), 12, 13)) << 1;
        // Four digits in a date box are read as day and month in the current year. In a time box,
        // "1430" is read as hours and minutes.
        QTest::newRow("day and month digits") << false << true << held << "1312" << "tab" << iso(QDate(today.year(), 12, 13)) << 1;
        QTest::newRow("as the box shows it") << false << true << held << "13. 12. 2026." << "tab" << "2026-12-13" << 1;
        QTest::newRow("over a shown date") << false << false << held << "1.2.2027" << "tab" << "2027-02-01" << 1;
        QTest::newRow("Ctrl+A over a shown date") << false << false << held << "^A24.12.2026" << "tab" << "2026-12-24" << 1;
        // Retyping the date already shown stores the same value and emits no change.
        QTest::newRow("the shown date again") << false << false << held << "05.03.2026" << "tab" << "2026-03-05" << 0;
        QTest::newRow("Enter") << false << true << held << "13.12.2026" << "enter" << "2026-12-13" << 1;
        QTest::newRow("taken by the window") << false << true << held << "13.12.2026" << "window" << "2026-12-13" << 1;
        QTest::newRow("emptied") << false << false << held << "<" << "tab" << "empty" << 1;
        QTest::newRow("time digits") << true << false << held << "1430" << "tab" << "14:30:00" << 1;
        QTest::newRow("time with a colon") << true << false << held << "14:30" << "tab" << "14:30:00" << 1;
        // Three digits are read as one hour digit and two minute digits: "930" gives 09:30.
        QTest::newRow("time of three digits") << true << false << held << "930" << "enter" << "09:30:00" << 1;
        QTest::newRow("hours alone") << true << false << held << "17" << "tab" << "17:00:00" << 1;
        QTest::newRow("Ctrl+A in a time box") << true << false << held << "^A1745" << "tab" << "17:45:00" << 1;
        QTest::newRow("the held time into the empty box") << true << true << held << "08:00" << "tab" << "08:00:00" << 1;
    }
    void typedDatesAndTimes()
    {
        QFETCH(bool, time);
        QFETCH(bool, empty);
        QFETCH(QDateTime, held);
        QFETCH(QString, keys);
        QFETCH(QString, leave);
        QFETCH(QString, expected);
        QFETCH(int, changes);
        Env e;
        fw::TPickerBase* picker = time ? static_cast<fw::TPickerBase*>(e.add(new fw::TTimePicker(&e.window)))
                                       : e.add(new fw::TDatePicker(&e.window));
        if (auto* d = qobject_cast<fw::TDatePicker*>(picker)) d->setValue(held.date(), empty);
        else static_cast<fw::TTimePicker*>(picker)->setValue(held.time(), empty);
        QSignalSpy changed(picker, &fw::TPickerBase::changed);
        e.show();
        picker->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < keys.size(); ++i) {
            if (keys.mid(i, 2) == "^A") { QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier); ++i; }
            else if (keys[i] == '<') QTest::keyClick(picker, Qt::Key_Backspace);
            else QTest::keyClicks(picker, QString(keys[i]));
        }
        // While typing, the box shows the typed text; only the lone-Backspace row may leave it
        // empty.
        QVERIFY(!picker->findChild<QLineEdit*>()->text().isEmpty() || keys == "<");   // the typing shows
        if (leave == "tab") QTest::keyClick(picker, Qt::Key_Tab);
        else if (leave == "enter") QTest::keyClick(picker, Qt::Key_Return);
        else QVERIFY(fw::commitInput(&e.window));
        if (leave == "tab") QVERIFY(e.elsewhere->hasFocus());
        QVERIFY(e.dialogs.shown.empty());
        // Whichever way the box is left, the typing must be finished and no longer pending.
        QVERIFY(!picker->isTyping());
        QString got = picker->isEmpty() ? QString("empty")
                      : time ? picker->time().toString(Qt::ISODate) : picker->date().toString(Qt::ISODate);
        QCOMPARE(got, expected);
        QCOMPARE(changed.count(), changes);
        // Once a value is taken, the box shows it formatted by the locale with the picker's
        // display format.
        if (!picker->isEmpty())   // shown as the box shows its values, drawn in the text colour
            QCOMPARE(picker->findChild<QLineEdit*>()->text(), QLocale().toString(picker->dateTime(), picker->displayFormat()));
    }

    // Letters and impossible dates stay in the box as typed and are refused, with the focus
    // kept for the correction; nothing changes.
    void typedTextThatIsNoDateIsRefused_data()
    {
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::newRow("letters") << false << "13.pro" << "'13.pro' nije ispravan datum.";
        QTest::newRow("no such day") << false << "31.2.2026" << "'31.2.2026' nije ispravan datum.";
        // Seven digits fit neither the day-month-year nor the day-month form, so the text is
        // refused.
        QTest::newRow("too many digits") << false << "1312202" << "'1312202' nije ispravan datum.";
        QTest::newRow("no such hour") << true << "25:00" << "'25:00' nije ispravno vrijeme.";
        QTest::newRow("a word") << true << "podne" << "'podne' nije ispravno vrijeme.";
    }
    void typedTextThatIsNoDateIsRefused()
    {
        QFETCH(bool, time);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        Env e;
        fw::TPickerBase* picker = time ? static_cast<fw::TPickerBase*>(e.add(new fw::TTimePicker(&e.window)))
                                       : e.add(new fw::TDatePicker(&e.window));
        QSignalSpy changed(picker, &fw::TPickerBase::changed);
        picker->setEmpty(true);
        e.show();
        picker->setFocus(Qt::TabFocusReason);
        typeText(picker, typed);
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{warning});
        QVERIFY(picker->hasFocus());
        QCOMPARE(picker->findChild<QLineEdit*>()->text(), typed);
        // The refused text is kept and selected, so the correction typed next replaces it without
        // Ctrl+A.
        QCOMPARE(picker->findChild<QLineEdit*>()->selectedText(), typed);
        QVERIFY(picker->isEmpty());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!fw::commitInput(&e.window));   // the window's save meets the same refusal
        // typed over, it is taken
        typeText(picker, time ? "1015" : "1.6.2026");
        QTest::keyClick(picker, Qt::Key_Tab);
        QVERIFY(!picker->isEmpty());
        // One expression serves both kinds of picker; on the branch that does not apply, it
        // compares a constant with itself.
        QCOMPARE(time ? picker->time() : QTime(10, 15), QTime(10, 15));
        QCOMPARE(time ? QDate(2026, 6, 1) : picker->date(), QDate(2026, 6, 1));
        QCOMPARE(changed.count(), 1);
        // Esc drops a typing and shows what the picker holds
        picker->setFocus(Qt::TabFocusReason);
        typeText(picker, "99");
        // Esc throws the typing away and restores the text of the held value, with no change
        // emitted.
        QTest::keyClick(picker, Qt::Key_Escape);
        QVERIFY(!picker->isTyping());
        QCOMPARE(picker->findChild<QLineEdit*>()->text(), QLocale().toString(picker->dateTime(), picker->displayFormat()));
        QCOMPARE(changed.count(), 1);
    }

    // Tab and Shift+Tab leave the box; inside it the arrow keys walk the sections and Up and
    // Down change the one reached; typing into an empty time shows its date as well.
    void tabLeavesThePickerAndArrowsWalkItsSections()
    {
        Env e;
        auto* date = e.add(new fw::TDatePicker(&e.window));
        auto* after = e.add(new QLineEdit(&e.window));
        auto* d = e.add(new fw::TDatePicker(&e.window));
        auto* t = e.add(new fw::TTimePicker(&e.window));
        fw::DateTimePair pair(d, t);
        date->setValue(QDate(2026, 3, 5));
        e.show();
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClick(date, Qt::Key_Tab);
        // Tab moves the focus to the next widget in the layout, and Shift+Tab moves it back.
        QVERIFY(after->hasFocus());
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(date->hasFocus());
        QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(e.elsewhere->hasFocus());
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClick(date, Qt::Key_Up);   // the first section, the day
        // Up changes the section the cursor is in, first the day (5 to 6); after Right it changes
        // the month (3 to 4).
        QCOMPARE(date->value(), QDate(2026, 3, 6));
        QTest::keyClick(date, Qt::Key_Right);
        QTest::keyClick(date, Qt::Key_Up);   // the month
        QCOMPARE(date->value(), QDate(2026, 4, 6));

        pair.setEmptyWith(QDate(2026, 3, 5), QTime(8, 0));
        QSignalSpy changed(&pair, &fw::DateTimePair::changed);
        t->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(t, "1430");
        QTest::keyClick(t, Qt::Key_Tab);
        QVERIFY(!d->isEmpty());
        // Typing into the empty time of a pair shows the date too; the value joins the held date
        // with the typed 14:30.
        QCOMPARE(pair.value(), db::wallClock(QDate(2026, 3, 5), QTime(14, 30)));
        QCOMPARE(changed.count(), 1);
    }

    void colourPackingAndBlock()
    {
        QCOMPARE(fw::packColor(QColor(255, 0, 0)), 255);
        QCOMPARE(fw::packColor(QColor(0, 255, 0)), 65280);
        QCOMPARE(fw::packColor(QColor(0, 0, 255)), 16711680);
        // The packed value puts red in the lowest byte: r + g·256 + b·65536, so (1, 2, 3) packs to
        // 1 + 512 + 196608 = 197121.
        QCOMPARE(fw::packColor(QColor(1, 2, 3)), 1 + 2 * 256 + 3 * 65536);
        QCOMPARE(fw::unpackColor(1 + 2 * 256 + 3 * 65536), QColor(1, 2, 3));
        QImage img(60, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            fw::drawColorBlock(p, img.rect(), Value(255));
        }
        QCOMPARE(img.pixelColor(3, 1), QColor(Qt::white));
        // On the 60 × 20 image the grey frame runs from (4, 2) to (55, 17), that is, from right()
        // − 4 = 59 − 4 and bottom() − 2 = 19 − 2. The pixels just outside it stay white.
        QCOMPARE(img.pixelColor(4, 2), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(img.pixelColor(55, 17), QColor(0xC0, 0xC0, 0xC0));   // right − 4, bottom − 2
        QCOMPARE(img.pixelColor(56, 18), QColor(Qt::white));
        // Inside the frame, from (5, 3) on, the block is filled with the colour of the value, here
        // red.
        QCOMPARE(img.pixelColor(5, 3), QColor(255, 0, 0));
        QCOMPARE(img.pixelColor(30, 10), QColor(255, 0, 0));
        QImage empty(60, 20, QImage::Format_RGB32);
        empty.fill(Qt::white);
        QImage before = empty;
        {
            QPainter p(&empty);
            fw::drawColorBlock(p, empty.rect(), Value());
        }
        // A NULL value draws nothing, so the image stays exactly as it was.
        QCOMPARE(empty, before);
    }

    void swatchOutlineAndColourDialog()
    {
        testing_support::DataFixture f;
        QWidget w;
        auto* swatch = new fw::TColorSwatch(&w);
        QCOMPARE(swatch->size(), QSize(65, 21));
        QSignalSpy chosen(swatch, &fw::TColorSwatch::colorChosen);
        // Hovering turns the outline black; leaving turns it back to grey.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(swatch, &enter);
        QCOMPARE(swatch->outline(), QColor(Qt::black));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(swatch, &leave);
        QCOMPARE(swatch->outline(), QColor(0xC0, 0xC0, 0xC0));
        QTest::mouseClick(swatch, Qt::LeftButton);   // a single click does nothing
        QVERIFY(f.dialogs.shown.empty());
        // The two answers are handed out in order: the first double-click gets the colour, and the
        // second gets no colour, as when the dialog is cancelled.
        f.dialogs.colorAnswers = {QColor(10, 20, 30), std::nullopt};
        QTest::mouseDClick(swatch, Qt::LeftButton);
        // The chosen colour is stored packed: 10 + 5120 + 1966080 = 1971210.
        QCOMPARE(swatch->value(), 10 + 20 * 256 + 30 * 65536);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 10 + 20 * 256 + 30 * 65536);
        QTest::mouseDClick(swatch, Qt::LeftButton);   // cancelled: nothing changes
        QCOMPARE(swatch->value(), 10 + 20 * 256 + 30 * 65536);
        QCOMPARE(chosen.count(), 1);
        // The colour dialog was shown both times, including the cancelled one.
        QCOMPARE(f.dialogs.texts("color").size(), 2);
    }

    void aHandlerThatThrowsShowsTheErrorBox()
    {
        testing_support::DataFixture f;
        QWidget w;
        auto* failing = new QPushButton("Snimi", &w);
        auto* working = new QPushButton("Dalje", &w);
        int worked = 0;
        // A guarded handler's exception is caught and shown in an error box. The statement on a
        // table that does not exist throws DbError, and its message names the table.
        fw::connectGuarded(failing, &QPushButton::clicked, &w, [&] {
            db::Statement s(&f.dm.DB, &f.dm.IBTransaction1);
            s.setSql("insert into NEMA_TABLICE values (1)");
            s.execQuery();
        });
        fw::connectGuarded(working, &QPushButton::clicked, &w, [&] { ++worked; });
        // Both handlers run in the order they were connected: the counter still rises, and the
        // runtime_error's message is shown as it is.
        fw::connectGuarded(working, &QPushButton::clicked, &w, [](bool) { throw std::runtime_error("kvar"); });
        w.show();
        QTest::mouseClick(failing, Qt::LeftButton);
        QCOMPARE(f.dialogs.texts("error").size(), 1);
        QVERIFY(f.dialogs.texts("error").first().contains("NEMA_TABLICE"));
        QTest::mouseClick(working, Qt::LeftButton);
        QCOMPARE(worked, 1);
        QCOMPARE(f.dialogs.texts("error").last(), QString("kvar"));
        // After a caught error the button keeps working, and a third error box is shown.
        QTest::mouseClick(failing, Qt::LeftButton);   // still usable
        QCOMPARE(f.dialogs.texts("error").size(), 3);
    }
};

// QTEST_MAIN, because these tests create widgets.
QTEST_MAIN(TstDbControls)
#include "tst_dbcontrols.moc"
