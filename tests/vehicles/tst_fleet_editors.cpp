// The registration, service and insurance editors on a fresh database, through their real
// windows: the vehicle box, the new-row defaults, the 365-day rules and "Zadnje", the
// warnings, the bound number edits, continuous entry and the saving of a changed key.
#include "app/testmain.h"
#include "db/datamodule.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/frgrid.h"
#include "framework/locate.h"
#include "vehicles/osiguranjeunos.h"
#include "vehicles/registracijeunos.h"
#include "vehicles/servisunos.h"
#include "fixture.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

using db::Value;
using vehicles::TFOsiguranjeUnos;
using vehicles::TFRegistracijeUnos;
using vehicles::TFServisUnos;

namespace {

// Drives the registration, service and insurance entry dialogs through real clicks and keystrokes
// on a fresh test database, then checks the controls, the recorded dialog texts and the committed
// rows. Each test builds an Env, seeds VOZILA and sometimes earlier rows, and opens an editor the
// way the helpers below do: table, key fields, key value and Tag are set first, then the window is
// shown and made active. A Tag of -1 opens a new row; a Tag of 0 with a full key opens that
// existing row. Warnings, errors and confirmations go to the fixture's scripted dialogs, where
// tests read their texts and preset confirm answers.
const QString kRegKeys = QStringLiteral("IDVOZILA;REGOZNAKA;VRIJEDI_OD");
const QString kServisKeys = QStringLiteral("IDVOZILA;DATUM;SERVISER");
// The insurance key's second part is IDOSIGURANJA, which a new row gets from GEN_OSIGURANJA_ID on
// saving, e.g. 1 then 2 in newRowsAreSavedAsTyped; -1 stands for a row not yet numbered.
const QString kOsigKeys = QStringLiteral("IDVOZILA;IDOSIGURANJA");

// One fresh database per test through DataFixture, whose members d, dm and dialogs are used for
// setup SQL, transaction state and the recorded message boxes.
struct Env : testing_support::DataFixture {
    // A value read on a connection of its own, so that only committed rows are seen.
    Value query(const QString& sql) { return d.committed(sql); }
    // Counts go through query, so rows a dialog has written only count once its transaction has
    // committed.
    int count(const QString& table) { return query("select count(*) from " + table).toInt32(); }
    // gen_id with step 0 reads the generator's current value without advancing it, so a fresh
    // database reads 0 until a number has been drawn.
    int generator(const QString& g) { return query("select gen_id(" + g + ", 0) from RDB$DATABASE").toInt32(); }
    void addVehicle(int id, const QString& marka, const QString& tip, const QString& aktivno = "DA")
    {
        // MOTOR and SASIJA are made from the id, e.g. id 7 gives 'M7' and 'S7'; only the id,
        // MARKA, TIP and AKTIVNO are checked later.
        d.exec({QString("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                        "values (%1, '%2', '%3', 0, 'M%1', 'S%1', '%4')").arg(id).arg(marka, tip, aktivno)});
    }
    // A real mouse press and release, so the button's clicked handlers run as for a user.
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void type(QWidget* w, const QString& text)
    {
        // Focus first, so the key events go to this control; then Ctrl+A and Backspace clear what
        // it showed, e.g. "0,00", so the typed text replaces it rather than being appended.
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        QTest::keyClicks(w, text);
    }
};

// The three editors opened as the vehicle overview opens them.
std::unique_ptr<TFRegistracijeUnos> registration(const Value& vehicle, const Value& plate = " ",
                                                 const QDate& start = QDate::currentDate(), int tag = -1)
{
    // Unlike the other two editors, the registration editor takes its table, key fields and key in
    // the constructor; the plate " " and today's date are the key of a new row.
    auto r = std::make_unique<TFRegistracijeUnos>(nullptr, "REGOZ", kRegKeys, fw::RecordKey{vehicle, plate, start});
    // Tag is set before show(), where the tests see the new-row or existing-row controls already
    // set up.
    r->Tag = tag;
    r->show();
    // Activating the window lets focusWidget checks and key clicks reach this dialog.
    QApplication::setActiveWindow(r.get());
    return r;
}

void openService(TFServisUnos& s, const Value& vehicle, const QDate& date = QDate::currentDate(),
                 const QString& serviser = QString(), int tag = -1)
{
    // One service dialog object can be opened several times in a test, so every field is set again
    // on each opening; an empty serviser with Tag -1 is a new row.
    s.TableName = "SERVISI";
    s.KeyFields = kServisKeys;
    s.KeyValue = {vehicle, date, serviser};
    s.Tag = tag;
    s.show();
    QApplication::setActiveWindow(&s);
}

void openInsurance(TFOsiguranjeUnos& o, const Value& vehicle, int id = -1)
{
    o.TableName = "OSIGURANJA";
    o.KeyFields = kOsigKeys;
    o.KeyValue = {vehicle, id};
    // Tag equals the id, so -1 opens a new insurance and an existing IDOSIGURANJA opens that row
    // for editing.
    o.Tag = id;
    o.show();
    QApplication::setActiveWindow(&o);
}

// The vehicle box's one row as shown: "##|Vozilo".
QString vehicleRow(fw::TFrGrid* frame)
{
    QAbstractItemModel* m = frame->Grid->model();
    // Anything but exactly one row is reported as "N rows", so a failing comparison shows the
    // count instead of a wrong row.
    if (m->rowCount() != 1) return QString("%1 rows").arg(m->rowCount());
    // Column 0 holds the vehicle id and column 1 the vehicle text, e.g. "7|Opel  Corsa" with two
    // blanks between MARKA and TIP.
    return m->data(m->index(0, 0)).toString() + '|' + m->data(m->index(0, 1)).toString();
}

// The AKTIVNO cell of the vehicle box as drawn.
QImage activeCell(fw::TFrGrid* frame)
{
    fw::TThemeDBGrid* g = frame->Grid;
    // visualRect is in viewport coordinates, so the grabbed viewport image can be cropped with it
    // directly; column 2 is the AKTIVNO cell.
    const QRect cell = g->visualRect(g->model()->index(0, 2));
    return g->viewport()->grab().toImage().copy(cell);
}

} // namespace

// Each slot is run by QtTest with its own Env; a slot ending in _data supplies the rows for the
// slot of the same name.
class TstFleetEditors : public QObject {
    Q_OBJECT
private slots:
    // ------------------------------------------------------------------ opening

    void newRowDefaults_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("registration") << "REGOZ";
        QTest::newRow("service") << "SERVISI";
        QTest::newRow("insurance") << "OSIGURANJA";
    }
    void newRowDefaults()
    {
        QFETCH(QString, editor);
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        const QDate today = QDate::currentDate();
        // All three dialogs are declared up front so that dlg, box and group can point into
        // whichever one is opened and stay valid to the end of the test.
        TFServisUnos s;
        TFOsiguranjeUnos o;
        std::unique_ptr<TFRegistracijeUnos> r;
        fw::TFRepUnos* dlg = nullptr;
        fw::TFrGrid* box = nullptr;
        QGroupBox* group = nullptr;
        QStringList shown;   // the dates and numbers, as the controls show them
        // "empty" tells a cleared picker apart from a date in the compared list.
        auto date = [](fw::TDatePicker* p) { return p->isEmpty() ? QString("empty") : p->value().toString(Qt::ISODate); };
        if (editor == "REGOZ") {
            r = registration(7);
            dlg = r.get();
            box = r->TFrGrid1;
            group = r->GroupBox1;
            QVERIFY(r->BitBtn1->isVisible());
            QCOMPARE(r->BitBtn1->text(), QString("Zadnje"));
            QCOMPARE(r->REGOZNAKA->text(), QString());
            QCOMPARE(r->PageControl1->tabText(0), QString("Podaci o registraciji vozila"));
            shown << date(r->VRIJEDI_OD) << date(r->VRIJEDI_DO) << r->STANJEKM->text();
            // The end defaults to today plus 365 days, not to the same day a year later, and the
            // kilometres show "0".
            QCOMPARE(shown, (QStringList{today.toString(Qt::ISODate), today.addDays(365).toString(Qt::ISODate), "0"}));
            QCOMPARE(QApplication::focusWidget(), r->REGOZNAKA);
        } else if (editor == "SERVISI") {
            openService(s, 7);
            dlg = &s;
            box = s.TFrGrid1;
            group = s.GroupBox1;
            QCOMPARE(s.SERVISER->text(), QString());
            QCOMPARE(s.OPIS->toPlainText(), QString());
            QCOMPARE(s.PageControl1->tabText(0), QString("Podaci o servisu"));
            QCOMPARE(s.GroupBox2->title(), QString("Sljedeći servis"));
            shown << date(s.DATUM) << date(s.DATUM_SLJEDECEG) << s.TRAJANJE->text() << s.TROSAK->text()
                  << s.SLJEDECIH_X_KM->text();
            // The next service date defaults to today and the cost is shown with a decimal comma
            // and two decimals, "0,00".
            QCOMPARE(shown, (QStringList{today.toString(Qt::ISODate), today.toString(Qt::ISODate), "0", "0,00", "0"}));
            QCOMPARE(QApplication::focusWidget(), s.DATUM);
        } else {
            openInsurance(o, 7);
            dlg = &o;
            box = o.TFrGrid1;
            group = o.GroupBox1;
            QVERIFY(o.BitBtn1->isVisible());
            QCOMPARE(o.OSIGURAVATELJ->text(), QString());
            QCOMPARE(o.PageControl1->tabText(0), QString("Osiguranje"));
            shown << date(o.DATUM_OSIGURANJA) << date(o.VRIJEDI_DO) << o.IZNOS->text();
            QCOMPARE(shown, (QStringList{today.toString(Qt::ISODate), today.addDays(365).toString(Qt::ISODate), "0,00"}));
            QCOMPARE(QApplication::focusWidget(), o.DATUM_OSIGURANJA);
        }
        // A new row offers continuous entry and hides deletion, for each of the three editors.
        QVERIFY(dlg->KontUnos->isVisible());
        QVERIFY(!dlg->BBrisanje->isVisible());
        // the vehicle box: the one vehicle, not to be changed
        QCOMPARE(group->title(), QString("Vozilo"));
        QVERIFY(!group->isEnabled());
        QVERIFY(group->font().bold());
        QCOMPARE(vehicleRow(box), QString("7|Opel  Corsa"));
        QHeaderView* titles = box->Grid->horizontalHeader();
        // The id column is 32 pixels wide and title clicks are switched off, so the box cannot be
        // sorted.
        QCOMPARE(titles->sectionSize(0), 32);
        QCOMPARE(box->Grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Aktivno"));
        QVERIFY(!box->Grid->allowTitleClick());
        // Opening any editor for a new row raises no message box.
        QVERIFY(e.dialogs.shown.empty());
    }

    void activeFlagIsDrawnAsACheckBox()
    {
        Env e;
        // One active and one inactive vehicle, so the same cell is drawn once checked and once
        // unchecked.
        e.addVehicle(1, "Opel", "Corsa", "DA");
        e.addVehicle(2, "Fiat", "Punto", "NE");
        TFServisUnos s;
        openService(s, 1);
        const QImage yes = activeCell(s.TFrGrid1);
        // The dialog is closed before the same object is opened again with the other vehicle.
        s.reject();
        openService(s, 2);
        const QImage no = activeCell(s.TFrGrid1);
        s.reject();
        QCOMPARE(yes.size(), no.size());
        // Same size but different pixels: the two flag values are drawn differently.
        QVERIFY(yes != no);
        // no text, only the glyph on the grid's brush: drawn again the same way, it matches
        for (const auto& [image, checked] : {std::pair{yes, true}, std::pair{no, false}}) {
            QImage expected(image.size(), image.format());
            expected.fill(image.pixelColor(1, 1));
            QPainter p(&expected);
            fw::TThemeDBGrid::drawFlatCheckBox(&p, expected.rect().adjusted(1, 1, -1, -1), checked, s.TFrGrid1->Grid);
            p.end();
            const QRect inner = expected.rect().adjusted(1, 1, -1, -1);
            QCOMPARE(image.copy(inner), expected.copy(inner));
        }
    }

    // ------------------------------------------------------------------ dates

    void lastPeriodStartsTheNewOne_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");   // earlier rows, as INSERT value lists
        QTest::addColumn<QString>("text");       // expected plate / insurer ("" = unchanged)
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate today = QDate::currentDate();
        const QString reg = "REGOZ", osig = "OSIGURANJA";
        // registrations: REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM
        QTest::newRow("registration across a leap day")
            << reg << QStringList{"'ZG-100-A', 7, '2022-05-31', '2023-05-31', 1000", "'RI-1', 8, '2023-01-01', '2030-01-01', 0"}
            << "ZG-100-A  " << QDate(2023, 5, 31) << QDate(2024, 5, 30);
        // The newer registration is inserted first, so the latest end wins, not insertion order:
        // start 2025-05-31, and 365 days later with no leap day is 2026-05-31.
        QTest::newRow("registration, newest end wins")
            << reg << QStringList{"'NOVA', 7, '2024-05-31', '2025-05-31', 5", "'STARA', 7, '2023-05-31', '2024-05-31', 1"}
            << "NOVA      " << QDate(2025, 5, 31) << QDate(2026, 5, 31);
        // Only vehicle 8 has a registration, so "Zadnje" leaves the plate empty and the defaults
        // of today and today plus 365 days.
        QTest::newRow("registration, none earlier") << reg << QStringList{"'RI-1', 8, '2023-01-01', '2024-01-01', 0"}
                                                    << "" << today << today.addDays(365);
        // insurances: IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ, IZNOS
        QTest::newRow("insurance across a leap day")
            << osig << QStringList{"1, 7, '2022-03-15', '2023-03-15', 'Croatia', 100", "2, 8, '2023-03-15', '2031-03-15', 'Allianz', 100"}
            << "Croatia" << QDate(2023, 3, 15) << QDate(2024, 3, 14);
        // 2024-03-15 plus 365 days, with no leap day in 2025, gives 2025-03-15.
        QTest::newRow("insurance, no leap day")
            << osig << QStringList{"1, 7, '2023-03-15', '2024-03-15', 'Euroherc', 100"}
            << "Euroherc" << QDate(2024, 3, 15) << QDate(2025, 3, 15);
        // No rows, so no insert runs at all and the new-row defaults stay.
        QTest::newRow("insurance, none earlier") << osig << QStringList{} << "" << today << today.addDays(365);
    }
    void lastPeriodStartsTheNewOne()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        QFETCH(QString, text);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        e.addVehicle(8, "Fiat", "Punto");
        QStringList inserts;
        // The trailing null fills the last column, the description, of each seeded row.
        for (const QString& r : rows) inserts << "insert into " + table + " values (" + r + ", null)";   // no description
        if (!inserts.isEmpty()) e.d.exec(inserts);
        TFOsiguranjeUnos o;
        std::unique_ptr<TFRegistracijeUnos> r;
        QLineEdit* textEdit = nullptr;
        fw::TDatePicker *from = nullptr, *to = nullptr;
        QPushButton* zadnje = nullptr;
        if (table == "REGOZ") {
            r = registration(7);
            textEdit = r->REGOZNAKA;
            from = r->VRIJEDI_OD;
            to = r->VRIJEDI_DO;
            zadnje = r->BitBtn1;
        } else {
            openInsurance(o, 7);
            textEdit = o.OSIGURAVATELJ;
            from = o.DATUM_OSIGURANJA;
            to = o.VRIJEDI_DO;
            zadnje = o.BitBtn1;
        }
        e.click(zadnje);
        QCOMPARE(textEdit->text(), text);
        QCOMPARE(from->value(), start);
        QCOMPARE(to->value(), end);
        // The lookup behind "Zadnje" leaves the reading transaction closed.
        QVERIFY(!e.dm.IBTransaction2.isActive());
        QVERIFY(e.dialogs.shown.empty());
    }

    void zadnjeIsOfferedOnlyForANewRow()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        e.d.exec({"insert into REGOZ values ('ZG-1', 7, '2024-01-01', '2025-01-01', 0, null)",
                  "insert into OSIGURANJA values (3, 7, '2024-01-01', '2025-01-01', 'Croatia', 10, null)"});
        // Tag 0 with the full stored key opens the existing registration for editing.
        auto r = registration(7, "ZG-1", QDate(2024, 1, 1), 0);
        QVERIFY(!r->BitBtn1->isVisible() && !r->KontUnos->isVisible() && r->BBrisanje->isVisible());
        TFOsiguranjeUnos o;
        openInsurance(o, 7, 3);
        QVERIFY(!o.BitBtn1->isVisible() && o.BBrisanje->isVisible());
        // The dialog is closed before the same object is opened again as a new row.
        o.reject();
        openInsurance(o, 7);
        QVERIFY(o.BitBtn1->isVisible() && !o.BBrisanje->isVisible());
    }

    // The user's change of the start moves the end to 365 days later; code's changes do not.
    void changedStartMovesTheEnd()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        auto r = registration(7);
        TFOsiguranjeUnos o;
        openInsurance(o, 7);
        for (auto [start, end] : {std::pair{r->VRIJEDI_OD, r->VRIJEDI_DO}, std::pair{o.DATUM_OSIGURANJA, o.VRIJEDI_DO}}) {
            QApplication::setActiveWindow(start->window());
            // setValue from code leaves the end at its default, today plus 365 days.
            start->setValue(QDate(2024, 2, 27));   // from code: the end stays
            QCOMPARE(end->value(), QDate::currentDate().addDays(365));
            start->setFocus(Qt::TabFocusReason);
            // The day section is selected so that Key_Up steps the day.
            start->setSelectedSection(QDateTimeEdit::DaySection);
            QTest::keyClick(start, Qt::Key_Up);       // 28 February
            QTest::keyClick(start, Qt::Key_Up);       // 29 February
            QCOMPARE(start->value(), QDate(2024, 2, 29));
            // Only the user's change moves the end: 2024-02-29 plus 365 days is 2025-02-28.
            QCOMPARE(end->value(), QDate(2025, 2, 28));
            // a date that must be given cannot be emptied
            QTest::keyClick(start, Qt::Key_Delete);
            QCOMPARE(start->value(), QDate(2024, 2, 29));
        }
        QVERIFY(e.dialogs.shown.empty());
    }

    void endNotAfterStartIsWarnedOnLeavingButSaved_data()
    {
        // The end is set this many days after the start; 0 and -1 are warned about, 1 is not.
        QTest::addColumn<int>("days");   // end - start
        QTest::addColumn<bool>("warned");
        QTest::newRow("same day") << 0 << true;
        QTest::newRow("a day earlier") << -1 << true;
        QTest::newRow("a day later") << 1 << false;
    }
    void endNotAfterStartIsWarnedOnLeavingButSaved()
    {
        QFETCH(int, days);
        QFETCH(bool, warned);
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        auto r = registration(7);
        const QDate start(2024, 6, 1);
        // Both dates are set from code, which warns about nothing; only focus leaving the end date
        // by the user's click runs the check.
        r->VRIJEDI_OD->setValue(start);
        r->VRIJEDI_DO->setValue(start.addDays(days));
        r->VRIJEDI_DO->setFocus(Qt::TabFocusReason);
        QVERIFY(e.dialogs.shown.empty());
        r->Detaljno->setFocus(Qt::MouseFocusReason);   // the user clicks elsewhere
        const QStringList expected = warned ? QStringList{"Datum \"Vrijedi do\" mora biti veći od datuma \"Vrijedi od\"!"} : QStringList{};
        QCOMPARE(e.dialogs.texts("warning"), expected);
        // the warning does not stop the save
        r->REGOZNAKA->setText("ZG-7");
        // Earlier messages are cleared so that only what the save raises is left recorded.
        e.dialogs.clear();
        e.click(r->BSnimi);
        QVERIFY(!r->isVisible());
        QCOMPARE(r->result(), int(QDialog::Accepted));
        // The save stores the dates as they are, even when the end is not after the start.
        QCOMPARE(e.query("select VRIJEDI_OD || '/' || VRIJEDI_DO from REGOZ where REGOZNAKA = 'ZG-7'").toString(),
                 start.toString(Qt::ISODate) + '/' + start.addDays(days).toString(Qt::ISODate));
    }

    // ------------------------------------------------------------------ validation

    void requiredFieldsAreWarned_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");      // the plate, serviser or insurer
        QTest::addColumn<QString>("amount");    // the premium typed (insurance only)
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        const QString plate = "Polje \"Registracija\" ne smije biti prazno!", serviser = "Polje \"Serviser\" ne smije biti prazno!",
                      premium = "Polje \"Iznos\" ne smije biti 0!", insurer = "Polje \"Osiguravatelj\" ne smije biti prazno!";
        QTest::newRow("plate empty") << "REGOZ" << "" << "" << plate << "REGOZNAKA";
        QTest::newRow("plate of blanks") << "REGOZ" << "   " << "" << plate << "REGOZNAKA";
        QTest::newRow("serviser empty") << "SERVISI" << "" << "" << serviser << "SERVISER";
        QTest::newRow("serviser of blanks and a tab") << "SERVISI" << " \t " << "" << serviser << "SERVISER";
        // With the premium at 0 and no insurer, only the premium warning is given, so the premium
        // is checked before the insurer.
        QTest::newRow("premium 0 and no insurer: premium first") << "OSIGURANJA" << "" << "0" << premium << "IZNOS";
        QTest::newRow("premium left at 0,00") << "OSIGURANJA" << "Croatia" << "" << premium << "IZNOS";
        // A premium typed as a blank is refused like 0, and so is a negative one.
        QTest::newRow("premium emptied") << "OSIGURANJA" << "Croatia" << " " << premium << "IZNOS";
        QTest::newRow("premium negative") << "OSIGURANJA" << "Croatia" << "-10" << premium << "IZNOS";
        QTest::newRow("insurer of blanks") << "OSIGURANJA" << "  " << "250,00" << insurer << "OSIGURAVATELJ";
    }
    void requiredFieldsAreWarned()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(QString, amount);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        TFServisUnos s;
        TFOsiguranjeUnos o;
        std::unique_ptr<TFRegistracijeUnos> r;
        fw::TFRepUnos* dlg = nullptr;
        if (table == "REGOZ") {
            r = registration(7);
            r->REGOZNAKA->setText(text);
            dlg = r.get();
        } else if (table == "SERVISI") {
            openService(s, 7);
            s.SERVISER->setText(text);
            dlg = &s;
        } else {
            openInsurance(o, 7);
            o.OSIGURAVATELJ->setText(text);
            // An empty amount leaves the premium at its default of "0,00".
            if (!amount.isEmpty()) e.type(o.IZNOS, amount);
            dlg = &o;
        }
        e.click(dlg->BSnimi);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{warning});
        // After the warning, focus is on the field that was refused, named by its objectName.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(dlg->isVisible());
        // A refused save leaves the dialog open with Tag -1, no row written and no insurance
        // number drawn.
        QCOMPARE(dlg->Tag, -1);
        QCOMPARE(e.count(table), 0);
        QCOMPARE(e.generator("GEN_OSIGURANJA_ID"), 0);   // no number drawn for a refused insurance
        // The refused save leaves the write transaction closed.
        QVERIFY(!e.dm.IBTransaction1.isActive());
    }

    // A decimal typed into a whole-number edit is refused by the edit itself.
    void wholeNumbersRefuseDecimals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("Prijeđeno") << "STANJEKM";
        QTest::newRow("Trajanje") << "TRAJANJE";
        QTest::newRow("Kilometaža") << "SLJEDECIH_X_KM";
    }
    void wholeNumbersRefuseDecimals()
    {
        QFETCH(QString, field);
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        TFServisUnos s;
        std::unique_ptr<TFRegistracijeUnos> r;
        fw::TFRepUnos* dlg = nullptr;
        if (field == "STANJEKM") {
            r = registration(7);
            r->REGOZNAKA->setText("ZG-7");
            dlg = r.get();
        } else {
            openService(s, 7);
            s.SERVISER->setText("Auto Zagreb");
            dlg = &s;
        }
        // The edit is found by its objectName, which matches the column name in the data row.
        auto* edit = dlg->findChild<fw::TDBEdit*>(field);
        QVERIFY(edit);
        e.type(edit, "12,5");
        QTest::keyClick(edit, Qt::Key_Return);   // Enter presses "Snimi promjene"
        // A comma is the decimal separator, so "12,5" is refused by the whole-number edit and the
        // save does not go ahead.
        QCOMPARE(e.dialogs.texts("warning"), QStringList{"'12,5' nije ispravan cijeli broj."});
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(dlg->isVisible());
        QCOMPARE(e.count(r ? "REGOZ" : "SERVISI"), 0);
        // whole kilometres with the grouping go in
        e.type(edit, "12.500");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        const QString table = r ? "REGOZ" : "SERVISI";
        // Cast to integer because the column is stored with two decimals, e.g. 123456.00.
        QCOMPARE(e.query("select cast(" + field + " as integer) from " + table).toInt(), 12500);
    }

    // ------------------------------------------------------------------ saving new rows

    void newRowsAreSavedAsTyped()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        e.addVehicle(8, "Fiat", "Punto");
        {
            auto r = registration(7);
            // The leading blank is kept in the stored plate, which is padded to ten characters: "[
            // ZG-123   ]".
            e.type(r->REGOZNAKA, " ZG-123");
            e.type(r->STANJEKM, "123.456");
            r->Detaljno->setPlainText("prva\ndruga");
            e.click(r->BSnimi);
            QCOMPARE(r->result(), int(QDialog::Accepted));
            // After a new registration is saved the dialog's Tag becomes 0.
            QCOMPARE(r->Tag, 0);
        }
        const QDate today = QDate::currentDate();
        QCOMPARE(e.query("select '[' || REGOZNAKA || ']' || IDVOZILA || '|' || VRIJEDI_OD || '|' || VRIJEDI_DO || '|' || STANJEKM "
                         "|| '|' || DETALJNO from REGOZ").toString(),
                 QString("[ ZG-123   ]7|%1|%2|123456.00|prva\r\ndruga")
                     .arg(today.toString(Qt::ISODate), today.addDays(365).toString(Qt::ISODate)));

        TFServisUnos s;
        openService(s, 8);
        s.DATUM->setValue(QDate(2024, 4, 2));
        e.type(s.TRAJANJE, "3");
        // The trailing blank of the serviser is kept, and the cost "1.234,56" is stored as
        // 1234.56.
        e.type(s.SERVISER, "Auto Zagreb ");
        e.type(s.TROSAK, "1.234,56");
        s.OPIS->setPlainText("ulje i filteri");
        s.DATUM_SLJEDECEG->setValue(QDate(2025, 4, 2));
        e.type(s.SLJEDECIH_X_KM, "15.000");
        e.click(s.BSnimi);
        QCOMPARE(s.result(), int(QDialog::Accepted));
        QCOMPARE(e.query("select IDVOZILA || '|' || DATUM || '|' || OPIS || '|' || TRAJANJE || '|' || SERVISER || '|' || TROSAK "
                         "|| '|' || DATUM_SLJEDECEG || '|' || SLJEDECIH_X_KM from SERVISI").toString(),
                 QString("8|2024-04-02|ulje i filteri|3|Auto Zagreb |1234.56|2025-04-02|15000.00"));

        TFOsiguranjeUnos o;
        // The same dialog object is opened twice as a new insurance with the same vehicle and
        // dates; the drawn IDOSIGURANJA keeps the two rows apart.
        for (const char* insurer : {"Croatia", "Allianz"}) {
            openInsurance(o, 7);
            e.type(o.OSIGURAVATELJ, insurer);
            e.type(o.IZNOS, "2.500,5");
            QCOMPARE(o.IZNOS->text(), QString("2.500,5"));
            o.NAPOMENA->setFocus(Qt::TabFocusReason);
            // The premium is reformatted to two decimals only when focus leaves the edit:
            // "2.500,5" becomes "2.500,50".
            QCOMPARE(o.IZNOS->text(), QString("2.500,50"));
            e.click(o.BSnimi);
            QCOMPARE(o.result(), int(QDialog::Accepted));
        }
        QCOMPARE(e.query("select list(IDOSIGURANJA || ':' || IDVOZILA || ':' || OSIGURAVATELJ || ':' || IZNOS || ':' || "
                         "DATUM_OSIGURANJA || ':' || VRIJEDI_DO, ' ') from (select * from OSIGURANJA order by IDOSIGURANJA)").toString(),
                 QString("1:7:Croatia:2500.50:%1:%2 2:7:Allianz:2500.50:%1:%2")
                     .arg(today.toString(Qt::ISODate), today.addDays(365).toString(Qt::ISODate)));
        // Two saved insurances draw exactly two numbers from GEN_OSIGURANJA_ID.
        QCOMPARE(e.generator("GEN_OSIGURANJA_ID"), 2);
        QVERIFY(e.dialogs.shown.empty());
        QVERIFY(!e.dm.IBTransaction1.isActive());
    }

    // The one service editor keeps "Kontinuirani unos" from one showing to the next.
    void continuousServiceEntryIsRemembered()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        TFServisUnos s;
        openService(s, 7);
        // With continuous entry checked, a save of a new service keeps the dialog open and clears
        // it for the next row.
        s.KontUnos->setChecked(true);
        const QDate today = QDate::currentDate();
        // The serviser is part of the key, so two services on the same day with different
        // servisers are two rows.
        for (const char* serviser : {"Auto Zagreb", "Vulkanizer Pero"}) {   // the same day twice
            e.type(s.SERVISER, serviser);
            e.type(s.TROSAK, "100");
            e.type(s.TRAJANJE, "2");
            e.click(s.BSnimi);
            QVERIFY(s.isVisible());
            QCOMPARE(s.Tag, -1);
            QCOMPARE(s.SERVISER->text(), QString());
            QCOMPARE(s.TROSAK->text(), QString("0,00"));
            QCOMPARE(s.TRAJANJE->text(), QString("0"));
            // The form is reset to new-row defaults after each save, the date included.
            QCOMPARE(s.DATUM->value(), today);
        }
        QCOMPARE(e.query("select list(SERVISER, ',') from (select * from SERVISI where DATUM = current_date order by SERVISER)").toString(),
                 QString("Auto Zagreb,Vulkanizer Pero"));
        e.click(s.BIzlaz);
        QCOMPARE(s.result(), int(QDialog::Rejected));
        // Closing the dialog with "Izlaz" also closes the vehicle query, which the next opening
        // runs again.
        QVERIFY(!s.QueryVozila.isActive());   // closed with the dialog
        // the next new service: still continuous
        openService(s, 7);
        // The same object opened again as a new row keeps the box checked and shows it.
        QVERIFY(s.KontUnos->isVisible() && s.KontUnos->isChecked());
        QCOMPARE(vehicleRow(s.TFrGrid1), QString("7|Opel  Corsa"));
        s.reject();
        // an existing one: hidden, so the save closes the dialog
        openService(s, 7, today, "Auto Zagreb", 0);
        // For an existing service the box is hidden, so even checked it does not keep the dialog
        // open after saving.
        QVERIFY(!s.KontUnos->isVisible() && s.BBrisanje->isVisible());
        QCOMPARE(s.TROSAK->text(), QString("100,00"));
        e.type(s.TROSAK, "120");
        e.click(s.BSnimi);
        QVERIFY(!s.isVisible());
        QCOMPARE(s.result(), int(QDialog::Accepted));
        // The edit changed the cost of the opened row only; the count stays 2.
        QCOMPARE(e.query("select TROSAK from SERVISI where SERVISER = 'Auto Zagreb'").toDecimal(), db::Decimal(120));
        QCOMPARE(e.count("SERVISI"), 2);
        s.KontUnos->setChecked(false);
    }

    // ------------------------------------------------------------------ editing

    // The row is found by the key the dialog was opened with, so a changed plate and start
    // date are written to that row: no new row, the old key gone.
    void registrationWithAChangedKeyIsSaved()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        e.d.exec({"insert into REGOZ values ('ZG-100-A', 7, '2024-01-10', '2025-01-10', 12345, 'stari opis')",
                  "insert into REGOZ values ('ZG-200-B', 7, '2025-01-10', '2026-01-10', 20000, null)"});
        // Tag 0 with the stored plate, vehicle and start opens the existing registration.
        auto r = registration(7, "ZG-100-A", QDate(2024, 1, 10), 0);
        QCOMPARE(r->REGOZNAKA->text(), QString("ZG-100-A  "));   // as stored
        // Stored kilometres are shown grouped, 12345 as "12.345".
        QCOMPARE(r->STANJEKM->text(), QString("12.345"));
        QCOMPARE(r->VRIJEDI_DO->value(), QDate(2025, 1, 10));
        QCOMPARE(r->Detaljno->toPlainText(), QString("stari opis"));
        // a key that another row has: the database refuses, nothing changes, the dialog stays
        r->REGOZNAKA->setText("ZG-200-B");
        // This plate and start are another row's key, so the update is refused by the database.
        r->VRIJEDI_OD->setValue(QDate(2025, 1, 10));
        e.click(r->BSnimi);
        // The refusal raises one error, keeps the dialog open with Tag 0 and leaves the write
        // transaction closed.
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        QVERIFY(r->isVisible());
        QCOMPARE(r->Tag, 0);
        QVERIFY(!e.dm.IBTransaction1.isActive());
        // another plate and start, with the other fields
        r->REGOZNAKA->setText("ZG-999-Z");
        // Second attempt with a key no other row has: the row found by the opened key gets it.
        r->VRIJEDI_OD->setValue(QDate(2024, 1, 12));
        r->VRIJEDI_DO->setValue(QDate(2025, 1, 12));
        e.type(r->STANJEKM, "13000");
        r->Detaljno->setPlainText("novi opis");
        e.click(r->BSnimi);
        QCOMPARE(r->result(), int(QDialog::Accepted));
        // Still two rows and none with the old plate, so the opened row was updated rather than a
        // new one inserted.
        QCOMPARE(e.count("REGOZ"), 2);
        QCOMPARE(e.query("select count(*) from REGOZ where REGOZNAKA = 'ZG-100-A'").toInt(), 0);
        QCOMPARE(e.query("select VRIJEDI_OD || '|' || VRIJEDI_DO || '|' || STANJEKM || '|' || DETALJNO from REGOZ "
                         "where REGOZNAKA = 'ZG-999-Z' and IDVOZILA = 7").toString(),
                 QString("2024-01-12|2025-01-12|13000.00|novi opis"));
        // The row whose key was tried first is untouched.
        QCOMPARE(e.query("select VRIJEDI_OD || '|' || STANJEKM from REGOZ where REGOZNAKA = 'ZG-200-B'").toString(),
                 QString("2025-01-10|20000.00"));
    }

    void serviceWithAChangedKeyIsSaved()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        // Two services on the same vehicle and day, told apart by the serviser.
        e.d.exec({"insert into SERVISI values (7, '2024-03-01', 'mali servis', null, 'Auto Zagreb', 150, null, 15000)",
                  "insert into SERVISI values (7, '2024-03-01', 'gume', 1, 'Vulkanizer', 40, null, null)"});
        TFServisUnos s;
        openService(s, 7, QDate(2024, 3, 1), "Auto Zagreb", 0);
        QCOMPARE(s.DATUM->value(), QDate(2024, 3, 1));
        QCOMPARE(s.SERVISER->text(), QString("Auto Zagreb"));
        // A NULL duration is shown empty rather than "0", and a NULL next date leaves the picker
        // empty.
        QCOMPARE(s.TRAJANJE->text(), QString());          // NULL stays NULL
        QVERIFY(s.DATUM_SLJEDECEG->isEmpty());
        QCOMPARE(s.TROSAK->text(), QString("150,00"));
        QCOMPARE(s.SLJEDECIH_X_KM->text(), QString("15.000"));
        QCOMPARE(s.OPIS->toPlainText(), QString("mali servis"));
        // Date and serviser, both parts of the key, are changed along with the cost.
        s.DATUM->setValue(QDate(2024, 3, 4));
        e.type(s.SERVISER, "Auto Rijeka");
        e.type(s.TROSAK, "175,5");
        e.click(s.BSnimi);
        QCOMPARE(s.result(), int(QDialog::Accepted));
        QCOMPARE(e.count("SERVISI"), 2);
        QCOMPARE(e.query("select count(*) from SERVISI where SERVISER = 'Auto Zagreb'").toInt(), 0);
        QCOMPARE(e.query("select DATUM || '|' || OPIS || '|' || coalesce(TRAJANJE, 'x') || '|' || TROSAK || '|' || "
                         "coalesce(DATUM_SLJEDECEG, 'x') || '|' || SLJEDECIH_X_KM from SERVISI where SERVISER = 'Auto Rijeka'").toString(),
                 QString("2024-03-04|mali servis|x|175.50|x|15000.00"));
        QCOMPARE(e.query("select DATUM || '|' || TROSAK from SERVISI where SERVISER = 'Vulkanizer'").toString(),
                 QString("2024-03-01|40.00"));
    }

    void insuranceEditsTheRowItWasOpenedWith()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        e.d.exec({"insert into OSIGURANJA values (4, 7, '2024-01-15', '2025-01-14', 'Croatia', 300, 'AO')",
                  "insert into OSIGURANJA values (5, 7, '2025-01-14', '2026-01-14', 'Croatia', 320, null)",
                  "SET GENERATOR GEN_OSIGURANJA_ID TO 5"});
        TFOsiguranjeUnos o;
        openInsurance(o, 7, 4);
        QCOMPARE(o.OSIGURAVATELJ->text(), QString("Croatia"));
        QCOMPARE(o.IZNOS->text(), QString("300,00"));
        QCOMPARE(o.VRIJEDI_DO->value(), QDate(2025, 1, 14));
        e.type(o.OSIGURAVATELJ, "Allianz");
        // The start is changed from code, so the end stays 2025-01-14.
        o.DATUM_OSIGURANJA->setValue(QDate(2024, 1, 16));
        // The third decimal is dropped: "1234567,891" is stored as 1234567.89.
        e.type(o.IZNOS, "1234567,891");
        o.NAPOMENA->setPlainText("AO i kasko");
        e.click(o.BSnimi);
        QCOMPARE(o.result(), int(QDialog::Accepted));
        QCOMPARE(e.count("OSIGURANJA"), 2);
        QCOMPARE(e.generator("GEN_OSIGURANJA_ID"), 5);   // no number drawn for an existing insurance
        QCOMPARE(e.query("select OSIGURAVATELJ || '|' || DATUM_OSIGURANJA || '|' || VRIJEDI_DO || '|' || IZNOS || '|' || NAPOMENA "
                         "from OSIGURANJA where IDOSIGURANJA = 4").toString(),
                 QString("Allianz|2024-01-16|2025-01-14|1234567.89|AO i kasko"));
        QCOMPARE(e.query("select OSIGURAVATELJ || '|' || IZNOS from OSIGURANJA where IDOSIGURANJA = 5").toString(),
                 QString("Croatia|320.00"));
        // shown grouped with two decimals
        openInsurance(o, 7, 4);
        QCOMPARE(o.IZNOS->text(), QString("1.234.567,89"));
    }

    // "Briši zapis" deletes the row the dialog was opened with, whatever the controls show.
    void deletingTakesTheOpenedRow()
    {
        Env e;
        e.addVehicle(7, "Opel", "Corsa");
        e.d.exec({"insert into REGOZ values ('ZG-1', 7, '2024-01-01', '2025-01-01', 0, null)",
                  "insert into REGOZ values ('ZG-2', 7, '2025-01-01', '2026-01-01', 0, null)"});
        auto r = registration(7, "ZG-1", QDate(2024, 1, 1), 0);
        // The plate control is changed, but the dialog was opened with ZG-1, and that row is
        // deleted.
        r->REGOZNAKA->setText("ZG-2");
        // The first confirmation is declined and the second accepted.
        e.dialogs.confirmAnswers = {false, true};
        e.click(r->BBrisanje);
        // After the declined confirmation nothing is deleted and the dialog stays open.
        QVERIFY(r->isVisible());
        QCOMPARE(e.count("REGOZ"), 2);
        e.click(r->BBrisanje);
        QCOMPARE(e.dialogs.texts("confirm"), (QStringList{"Želite li obrisati zapis?", "Želite li obrisati zapis?"}));
        QCOMPARE(r->result(), int(QDialog::Accepted));
        // trim removes the blank padding of the stored plate.
        QCOMPARE(e.query("select list(trim(REGOZNAKA)) from REGOZ").toString(), QString("ZG-2"));
    }

    // ------------------------------------------------------------------ pictures

    // Pictures of the three editors on the demo database: KAVOR_SCREENS=<folder> keeps them
    // there, otherwise they go to a temporary folder (the windows are still drawn every run).
    void screenshots()
    {
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        // A demo database that fails to open stops the test with the fixture's message.
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        db::TDataModule1& dm = demo.dm;
        fw::ScriptedDialogs& dialogs = demo.dialogs;
        const QString& folder = demo.folder;
        auto value = [&](const QString& sql) { return db::queryValue(&dm.DB, &dm.Read, sql); };
        // The lowest vehicle id that has a registration, used for both the registration and the
        // insurance picture.
        const Value vehicle = value("select min(IDVOZILA) from REGOZ");

        {
            TFRegistracijeUnos r(nullptr, "REGOZ", kRegKeys, fw::RecordKey{vehicle, " ", QDate::currentDate()});
            r.Tag = -1;
            r.show();
            // The "Zadnje" handler is called directly to fill the form from the vehicle's last
            // registration.
            r.BitBtn1Click();
            // Written through the field link, so the value appears without keystrokes.
            r.STANJEKM->link().write(Value(48250));
            r.Detaljno->setPlainText("Produljena registracija, tehnički pregled obavljen bez primjedbi.");
            QVERIFY(r.grab().save(folder + "/registracija_unos.png"));
            r.reject();
        }
        {
            TFServisUnos s;
            s.TableName = "SERVISI";
            s.KeyFields = kServisKeys;
            const Value date = value("select first 1 DATUM from SERVISI order by DATUM desc");
            const Value serviser = value("select first 1 SERVISER from SERVISI order by DATUM desc");
            s.KeyValue = {value("select first 1 IDVOZILA from SERVISI order by DATUM desc"), date, serviser};
            // With no service in the demo data the date is NULL and a new service is shown
            // instead.
            s.Tag = date.isNull() ? -1 : 0;
            s.show();
            QVERIFY(s.grab().save(folder + "/servis_unos.png"));
            s.reject();
        }
        {
            TFOsiguranjeUnos o;
            o.TableName = "OSIGURANJA";
            o.KeyFields = kOsigKeys;
            o.KeyValue = {vehicle, -1};
            o.Tag = -1;
            o.show();
            o.BitBtn1Click();
            // The premium is written through the field link rather than typed.
            o.IZNOS->link().write(Value(db::Decimal::fromUnits(18505000)));
            QVERIFY(o.grab().save(folder + "/osiguranje_unos.png"));
            o.reject();
        }
        // None of the three pictures raised an error message.
        QVERIFY(dialogs.texts("error").isEmpty());
    }
};

// Supplies main for the test class; the .moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
KAVOR_APP_TEST_MAIN(TstFleetEditors)
#include "tst_fleet_editors.moc"
