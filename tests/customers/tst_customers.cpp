// The customer editor and the customer list on a fresh database: validation, what is stored
// (texts as typed, line breaks, the flag, the discount), a text longer than its column in the
// application's error box, deleting, continuous entry, an unchanged save, the list with its
// columns, sorting and find dialog, the editor opened from the list, and the chooser.
#include "app/testmain.h"
#include "framework/decimaledit.h"
#include "customers/korisnicipregled.h"
#include "customers/korisnikunos.h"
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include "framework/frgrid.h"
#include "fixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>

using fw::TDecimalEdit;
using customers::TFKorisniciPregled;
using customers::TFKorisnikUnos;

namespace {

using Row = QMap<QString, db::Value>;

// Each read of KORISNICI runs in a transaction of its own, IBTransaction3, started and committed
// around it. The editor writes through its own transactions, so the checks look at the table as a
// separate reader would. addCustomer writes straight through the fixture's d.exec, bypassing the
// editor.
struct Env : testing_support::DataFixture {
    // Every column of one customer, NULLs included; empty when there is no such row.
    Row row(int id)
    {
        // The statement is tied to IBTransaction3. The editor's IBTransaction1 is left alone, and
        // tooLongRefusedByServer checks that it is inactive.
        db::Statement q(&dm.DB, &dm.IBTransaction3);
        dm.IBTransaction3.start();
        q.setSql("select * from KORISNICI where IDKORISNIKA = :ID");
        q.setParam("ID", id);
        q.execQuery();
        Row r;
        // When no row matches, the map stays empty. Tests call isEmpty() on it to mean deleted, or
        // never written under that id.
        if (!q.eof())
            for (int i = 0; i < q.columnCount(); ++i) r[q.columnName(i)] = q.column(i);
        // The query is closed before the commit, so no open cursor is left on the transaction.
        q.close();
        dm.IBTransaction3.commit();
        return r;
    }
    // Counts through the same reading transaction as row(). Tests use it to show that a refused or
    // cancelled save stored nothing.
    int count() { return db::queryValue(&dm.DB, &dm.IBTransaction3, "select count(*) from KORISNICI").toInt32(); }
    void addCustomer(int id, const QString& name, const QString& extra = {}, const QString& extraValues = {})
    {
        d.exec({QString("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR%1) "
                        "values (%2, '%3', 'NE', 'Adresa %2', 'M%2'%4)")
                    .arg(extra.isEmpty() ? "" : ", " + extra).arg(id).arg(name)
                    .arg(extraValues.isEmpty() ? "" : ", " + extraValues)});
        // Setting the generator to the id means the editor's next drawn id follows it. After
        // addCustomer(3, ...), a customer saved in the editor gets 4, as editorFromTheList relies
        // on when it counts four rows.
        d.exec({QString("SET GENERATOR GEN_KORISNICI_ID TO %1").arg(id)});   // as if drawn
    }
};

// A key of -1 and a Tag of -1 mark a new record. Tests read Tag afterwards: it is still -1 after a
// refused save and 0 after one that went through.
void prepareNew(TFKorisnikUnos& e)
{
    e.TableName = "KORISNICI";
    e.KeyFields = "IDKORISNIKA";
    e.KeyValue = {-1};
    e.Tag = -1;
}

// Key and Tag both carry the id to be loaded. editorFromTheList checks that the list sets them the
// same way, giving Tag 2 and KeyValue {2} for Boris.
void prepareEdit(TFKorisnikUnos& e, int id)
{
    e.TableName = "KORISNICI";
    e.KeyFields = "IDKORISNIKA";
    e.KeyValue = {id};
    e.Tag = id;
}

// Fills the three required fields.
void fillRequired(TFKorisnikUnos& e, const QString& name = "Ana Horvat")
{
    // These are the three fields the validation warnings name, in the order they are checked:
    // name, address, JMBG.
    e.NAZIV_KORISNIKA->setText(name);
    e.ADRESA->setPlainText("Ilica 1, Zagreb");
    e.MBR->setText("0101990330001");
}

// Clicking BSnimi as a user would runs the whole click handler. Any warning, error or confirm box
// it raises is recorded by env.dialogs instead of blocking.
void save(TFKorisnikUnos& e) { QTest::mouseClick(e.BSnimi, Qt::LeftButton); }

// Runs `what` on the modal window once it is shown (after the current call starts its loop).
void whenModal(std::function<void(QWidget*)> what)
{
    // A zero timer on qApp fires only once an event loop runs. That loop is the modal one started
    // by the call that follows whenModal, so the window is up when `what` runs.
    QTimer::singleShot(0, qApp, [what] {
        QWidget* w = QApplication::activeModalWidget();
        // Inside the lambda a failed QVERIFY2 returns from the lambda only. The failure is still
        // recorded for the running test.
        QVERIFY2(w, "no modal window");
        what(w);
        // If the step left a dialog open, rejecting it ends its exec(), so the waiting call
        // returns before the test is failed.
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
            d->reject();   // a failed step must not leave the test waiting
            QFAIL("the modal window stayed open");
        }
    });
}

} // namespace

// Each slot builds its own Env, so every test starts on the fresh database the fixture provides
// and seeds only the rows it needs.
class TstCustomers : public QObject {
    Q_OBJECT
private slots:
    // ------------------------------------------------------------------ the editor

    void pagesAndControls()
    {
        Env env;
        TFKorisnikUnos e;
        // Titles, sizes and tab texts are compared exactly, so a change in the editor's layout
        // shows up here.
        QCOMPARE(e.windowTitle(), QString("Korisnik"));
        QCOMPARE(e.size(), QSize(431, 455));
        QCOMPARE(e.PageControl1->count(), 3);
        QCOMPARE(e.PageControl1->tabText(0), QString("Korisnik"));
        QCOMPARE(e.PageControl1->tabText(1), QString("Osobni dokumenti"));
        QCOMPARE(e.PageControl1->tabText(2), QString("Tvrtka zaposlenja"));
        // All five multi-line boxes of the three pages share one size.
        for (QPlainTextEdit* m : {e.ADRESA, e.ADRESA_PREBIVAL, e.TEL_FAX_MOB, e.ADRESA_TVRKE, e.TEL_FAX_MOB_TVRTKE})
            QCOMPARE(m->size(), QSize(232, 83));
        QCOMPARE(e.MBR->width(), 123);
        QCOMPARE(e.ZASTUPA_TVRTKU_DANE->text(), QString("Zastupa tvrtku"));
        QCOMPARE(e.GroupBoxVozacka->title(), QString("Vozačka dozvola:"));
        // Every column named by textColumns() must resolve to a control. The failure message names
        // the column that does not.
        for (const QString& c : TFKorisnikUnos::textColumns()) QVERIFY2(e.control(c), qPrintable(c));

        // "Kontinuirani unos" stands beside the three page tabs, not over the last one
        prepareNew(e);
        // The dialog is shown first because tab and widget geometry is only laid out for a visible
        // window.
        e.show();
        QTabBar* tabs = e.PageControl1->tabBar();
        // tabRect is in the tab bar's coordinates. Shifting it by the bar's offset in the dialog
        // lets both rectangles be compared in the dialog's coordinates.
        const QRect last = tabs->tabRect(2).translated(tabs->mapTo(&e, QPoint(0, 0)));
        const QRect box(e.KontUnos->mapTo(&e, QPoint(0, 0)), e.KontUnos->size());
        QVERIFY2(!last.intersects(box), qPrintable(QString("tab ends at %1, box starts at %2").arg(last.right()).arg(box.left())));
        QVERIFY(box.right() < e.width());
        // Rejecting closes the dialog without saving, so the focus-chain checks below run on a
        // closed window.
        e.reject();

        // the tab order runs through the pages in their listed order
        QCOMPARE(e.NAZIV_KORISNIKA->nextInFocusChain(), static_cast<QWidget*>(e.ADRESA));
        // Each comparison checks one step of the tab order. This includes the steps between pages:
        // RABAT to JEZIK_UGOVORA to BR_0SOBNE, and VOZACKA_IZDANA_U to TVRTKA_ZAPOSLENJA.
        QCOMPARE(e.MBR->nextInFocusChain(), static_cast<QWidget*>(e.RABAT));
        QCOMPARE(e.RABAT->nextInFocusChain(), static_cast<QWidget*>(e.JEZIK_UGOVORA));
        QCOMPARE(e.JEZIK_UGOVORA->nextInFocusChain(), static_cast<QWidget*>(e.BR_0SOBNE));
        QCOMPARE(e.BR_0SOBNE->nextInFocusChain(), static_cast<QWidget*>(e.OSOBNA_IZDANA_U));
        QCOMPARE(e.VOZACKA_IZDANA_U->nextInFocusChain(), static_cast<QWidget*>(e.TVRTKA_ZAPOSLENJA));
        QCOMPARE(e.WEB->nextInFocusChain(), static_cast<QWidget*>(e.ZASTUPA_TVRTKU_DANE));
    }

    // Each row gives what is typed into the three required fields, the page in front at the click,
    // the one warning expected and the objectName that must then have focus.
    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mbr");
        QTest::addColumn<int>("page");          // the page in front when saving
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        // These are the three warning texts, compared character for character with what the box
        // showed.
        const QString name = "Polje \"Naziv korisnika\" ne smije biti prazno!";
        const QString address = "Polje \"Adresa stanovanja\" ne smije biti prazno!";
        const QString jmbg = "Polje \"JMBG\" ne smije biti prazno!";
        QTest::newRow("empty name") << "" << "Ilica 1" << "123" << 0 << name << "NAZIV_KORISNIKA";
        // A name of blanks only counts as empty, as an empty one does.
        QTest::newRow("name of blanks") << "   " << "Ilica 1" << "123" << 0 << name << "NAZIV_KORISNIKA";
        QTest::newRow("name, from Osobni dokumenti") << "" << "Ilica 1" << "123" << 1 << name << "NAZIV_KORISNIKA";
        QTest::newRow("address of blanks and lines") << "Ana" << "  \n \n" << "123" << 0 << address << "ADRESA";
        QTest::newRow("address, from Tvrtka zaposlenja") << "Ana" << "" << "123" << 2 << address << "ADRESA";
        QTest::newRow("JMBG of blanks") << "Ana" << "Ilica 1" << " " << 1 << jmbg << "MBR";
        // With several fields empty, only the first in the order name, address, JMBG is reported,
        // and there is just one box.
        QTest::newRow("all empty: only the name") << "" << "" << "" << 1 << name << "NAZIV_KORISNIKA";
        QTest::newRow("address and JMBG: only the address") << "Ana" << "" << "" << 0 << address << "ADRESA";
    }
    // The save is always refused here. The checks show that the editor returns to page one
    // (TabSheet1), puts focus on the field named and keeps everything typed.
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, mbr);
        QFETCH(int, page);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        Env env;
        TFKorisnikUnos e;
        prepareNew(e);
        e.show();
        e.NAZIV_KORISNIKA->setText(name);
        e.ADRESA->setPlainText(address);
        e.MBR->setText(mbr);
        // A field on another page is filled so the refusal can be shown not to clear it.
        e.BR_0SOBNE->setText("OI-77");
        e.PageControl1->setCurrentIndex(page);
        save(e);
        // Exactly one box is expected, with exactly the expected text. The next line checks it was
        // a warning and not an error.
        QCOMPARE(env.dialogs.texts(), QStringList{warning});
        QCOMPARE(env.dialogs.shown[0].kind, QString("warning"));
        QCOMPARE(e.PageControl1->currentWidget(), e.TabSheet1);
        QVERIFY(e.focusWidget());
        QCOMPARE(e.focusWidget()->objectName(), focus);
        QVERIFY(e.isVisible());
        // Tag still -1 means the dialog did not record a save.
        QCOMPARE(e.Tag, -1);
        QCOMPARE(e.NAZIV_KORISNIKA->text(), name);   // nothing of the input lost
        QCOMPARE(e.BR_0SOBNE->text(), QString("OI-77"));
        QCOMPARE(env.count(), 0);
    }

    void newCustomerStoredAsTyped()
    {
        Env env;
        // With the generator at 40, the id drawn for the new customer is 41.
        env.d.exec({"SET GENERATOR GEN_KORISNICI_ID TO 40"});
        TFKorisnikUnos e;
        // The last page is put in front before show(). show() must bring page one and the name
        // field to the front.
        e.PageControl1->setCurrentIndex(2);   // left in front at an earlier showing
        prepareNew(e);
        e.show();
        QCOMPARE(e.PageControl1->currentWidget(), e.TabSheet1);
        QCOMPARE(e.focusWidget(), static_cast<QWidget*>(e.NAZIV_KORISNIKA));
        QVERIFY(e.KontUnos->isVisible());
        QVERIFY(!e.BBrisanje->isVisible());
        // A new customer starts with a discount shown as 0,00.
        QCOMPARE(e.RABAT->text(), QString("0,00"));

        e.NAZIV_KORISNIKA->setText("  Šime Đurić  ");
        e.ADRESA->setPlainText("Ulica Ivana Gorana Kovačića 5\n51000 Rijeka");
        e.ADRESA_PREBIVAL->setPlainText("Split");
        e.TEL_FAX_MOB->setPlainText("051 111 222\n\n098 333 444");
        e.E_MAIL->setText("sime@mail.hr");
        e.MBR->setText(" 0101990330001 ");
        // Selecting first makes the typed "7,5" replace 0,00 instead of being appended to it.
        e.RABAT->selectAll();   // as entering the box with Tab does
        QTest::keyClicks(e.RABAT, "7,5");
        e.BR_0SOBNE->setText("1234");
        e.OSOBNA_IZDANA_U->setText("PU Rijeka");
        e.TVRTKA_ZAPOSLENJA->setText("Žito d.o.o.");
        e.ZASTUPA_TVRTKU_DANE->setChecked(false);
        save(e);
        // An empty list means no box of any kind was raised by the save.
        QVERIFY(env.dialogs.shown.empty());
        QVERIFY(!e.isVisible());
        QCOMPARE(e.result(), int(QDialog::Accepted));
        // Tag 0 after a save marks the dialog's outcome as stored.
        QCOMPARE(e.Tag, 0);

        const Row r = env.row(41);   // the next value of GEN_KORISNICI_ID
        QVERIFY(!r.isEmpty());
        QCOMPARE(r["NAZIV_KORISNIKA"].toString(), QString("  Šime Đurić  "));
        QCOMPARE(r["MBR"].toString(), QString(" 0101990330001 "));
        // Each line break typed in the box is stored as CR LF.
        QCOMPARE(r["ADRESA"].toString(), QString("Ulica Ivana Gorana Kovačića 5\r\n51000 Rijeka"));
        // The empty line survives: two line feeds become two CR LF pairs.
        QCOMPARE(r["TEL_FAX_MOB"].toString(), QString("051 111 222\r\n\r\n098 333 444"));
        QCOMPARE(r["ZASTUPA_TVRTKU_DANE"].toString(), QString("NE"));
        QCOMPARE(r["RABAT"].kind(), db::Value::Kind::Decimal);
        // Units are ten-thousandths, so 75000 is 7.5, as typed "7,5".
        QCOMPARE(r["RABAT"].toDecimal(), db::Decimal::fromUnits(75000));
        QCOMPARE(r["WEB"].kind(), db::Value::Kind::Text);   // an empty box: an empty text, not NULL
        QCOMPARE(r["WEB"].toString(), QString(""));
        // the values written stay readable from the statement (the contract editor takes them)
        QCOMPARE(e.IBSQL1.param("IDKORISNIKA").toInt(), 41);
        QCOMPARE(e.IBSQL1.param("RABAT").toDecimal(), db::Decimal::fromUnits(75000));

        // opened again: the lines on their lines, the flag cleared
        prepareEdit(e, 41);
        e.show();
        // When editing, "Kontinuirani unos" is hidden and the delete button shown, the reverse of
        // a new record.
        QVERIFY(!e.KontUnos->isVisible());
        QVERIFY(e.BBrisanje->isVisible());
        QCOMPARE(e.ADRESA->toPlainText(), QString("Ulica Ivana Gorana Kovačića 5\n51000 Rijeka"));
        // CR LF is read back as one break. Two lines make two blocks, and the lines with an empty
        // one between them make three.
        QCOMPARE(e.ADRESA->document()->blockCount(), 2);
        QCOMPARE(e.TEL_FAX_MOB->document()->blockCount(), 3);
        QCOMPARE(e.NAZIV_KORISNIKA->text(), QString("  Šime Đurić  "));
        // Shown with two decimals and a decimal comma.
        QCOMPARE(e.RABAT->text(), QString("7,50"));
        QVERIFY(!e.ZASTUPA_TVRTKU_DANE->isChecked());
        QCOMPARE(e.TVRTKA_ZAPOSLENJA->text(), QString("Žito d.o.o."));
        e.reject();
    }

    // Only the exact text DA checks the box. Lower case, a single letter or anything else reads as
    // unchecked.
    void flagRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("DA") << "DA" << true;
        QTest::newRow("NE") << "NE" << false;
        QTest::newRow("da") << "da" << false;
        QTest::newRow("D") << "D" << false;
        QTest::newRow("X") << "X" << false;
    }
    void flagRead()
    {
        QFETCH(QString, stored);
        QFETCH(bool, checked);
        Env env;
        // MBR is left out of this insert, so the test must fill it before the save can pass
        // validation.
        env.d.exec({QString("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) "
                            "values (3, 'Ana', '%1', 'Pula')").arg(stored)});
        TFKorisnikUnos e;
        // The box is first set to the opposite of the expected state, so the comparison proves
        // show() set it from the row.
        e.ZASTUPA_TVRTKU_DANE->setChecked(!checked);
        prepareEdit(e, 3);
        e.show();
        QCOMPARE(e.ZASTUPA_TVRTKU_DANE->isChecked(), checked);
        // saved unchanged, the flag is written as one of the two
        e.MBR->setText("1");
        save(e);
        // Whatever was stored is written back as DA or NE, following the box.
        QCOMPARE(env.row(3)["ZASTUPA_TVRTKU_DANE"].toString(), QString(checked ? "DA" : "NE"));
    }

    // Each length is meant to exceed the size of its column, so the server, not the editor,
    // refuses the row.
    void tooLongRefusedByServer_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::newRow("name of 71") << "NAZIV_KORISNIKA" << 71;
        QTest::newRow("JMBG of 33") << "MBR" << 33;
        QTest::newRow("place of issue of 21") << "OSOBNA_IZDANA_U" << 21;
        QTest::newRow("address of 101 with line breaks") << "ADRESA" << 101;
    }
    void tooLongRefusedByServer()
    {
        QFETCH(QString, column);
        QFETCH(int, length);
        Env env;
        TFKorisnikUnos e;
        prepareNew(e);
        e.show();
        fillRequired(e);
        QString text;
        // The text is built from repeated č. For ADRESA, every position with i % 10 == 9 becomes a
        // line break instead.
        for (int i = 0; i < length; ++i) text += QChar(i % 10 == 9 && column == "ADRESA" ? '\n' : u'č');
        if (column == "ADRESA") {
            // 91 letters and 10 line breaks typed: 111 characters stored with CR LF
            text = text.left(length);
            e.ADRESA->setPlainText(text);
        } else {
            // Other columns are set by name through the editor's own lookup of controls.
            e.setControlText(column, text);
        }
        // The text as shown before the save is kept, to prove the refusal changed nothing in the
        // box.
        const QString shown = e.controlText(column);
        save(e);   // the server refuses; the error leaves the click to the application's box
        const QStringList errors = env.dialogs.texts("error");
        QCOMPARE(errors.size(), 1);
        // Either word is accepted in the server's message. The failure message shows the text
        // received.
        QVERIFY2(errors[0].contains("truncation", Qt::CaseInsensitive) || errors[0].contains("overflow", Qt::CaseInsensitive),
                 qPrintable(errors[0]));
        QVERIFY(e.isVisible());
        QCOMPARE(e.Tag, -1);
        QCOMPARE(e.controlText(column), shown);   // nothing lost of the input
        QCOMPARE(e.NAZIV_KORISNIKA->text().isEmpty(), false);
        QCOMPARE(env.count(), 0);
        QVERIFY(!env.dm.IBTransaction1.isActive());   // nothing half-written stays pending

        // shortened, the same dialog saves; the id drawn for the refused row is lost
        e.setControlText(column, column == "ADRESA" ? QString("Pula") : QString("Kratko"));
        save(e);
        // Still one error box in all, so the second save raised none.
        QCOMPARE(env.dialogs.texts("error").size(), 1);
        QVERIFY(!e.isVisible());
        QCOMPARE(env.count(), 1);
        // On a fresh generator the refused insert drew 1, so the row that was stored is 2.
        QVERIFY(env.row(1).isEmpty());
        QVERIFY(!env.row(2).isEmpty());
    }

    void deleteYesAndNo()
    {
        Env env;
        env.addCustomer(5, "Marko");
        env.addCustomer(6, "Iva");
        TFKorisnikUnos e;
        prepareEdit(e, 5);
        e.show();
        // The name is changed before deleting, so the refused delete can be shown not to save the
        // change either.
        e.NAZIV_KORISNIKA->setText("nešto drugo");
        // The answer given to the next confirm box; false answers No.
        env.dialogs.confirmAnswers = {false};
        QTest::mouseClick(e.BBrisanje, Qt::LeftButton);
        QCOMPARE(env.dialogs.texts("confirm"), QStringList{"Želite li obrisati zapis?"});
        QVERIFY(e.isVisible());
        QCOMPARE(env.count(), 2);
        // Row 5 still holds the old name: answering No neither deleted nor saved.
        QCOMPARE(env.row(5)["NAZIV_KORISNIKA"].toString(), QString("Marko"));

        env.dialogs.confirmAnswers = {true};
        QTest::mouseClick(e.BBrisanje, Qt::LeftButton);
        // Answering Yes deletes the row and closes the dialog as accepted.
        QVERIFY(!e.isVisible());
        QCOMPARE(e.result(), int(QDialog::Accepted));
        QVERIFY(env.row(5).isEmpty());
        // Only the edited customer is gone.
        QVERIFY(!env.row(6).isEmpty());
    }

    void continuousEntry()
    {
        Env env;
        TFKorisnikUnos e;
        prepareNew(e);
        // Continuous entry is turned on before show(), so each save clears the form and the dialog
        // stays open.
        e.KontUnos->setChecked(true);
        e.show();
        for (const char* name : {"Prvi", "Drugi", "Treći"}) {
            fillRequired(e, name);
            e.ZASTUPA_TVRTKU_DANE->setChecked(true);
            e.RABAT->setText("3");
            save(e);
            QVERIFY(e.isVisible());
            QCOMPARE(e.Tag, -1);
            // After each save the fields, the flag and the discount return to their new-record
            // state.
            QCOMPARE(e.NAZIV_KORISNIKA->text(), QString());    // ready for the next one
            QCOMPARE(e.ADRESA->toPlainText(), QString());
            QVERIFY(!e.ZASTUPA_TVRTKU_DANE->isChecked());
            QCOMPARE(e.RABAT->text(), QString("0,00"));
        }
        // A fresh generator gives the three rows ids 1, 2 and 3 in the order saved.
        QCOMPARE(env.count(), 3);
        QCOMPARE(env.row(1)["NAZIV_KORISNIKA"].toString(), QString("Prvi"));
        QCOMPARE(env.row(2)["NAZIV_KORISNIKA"].toString(), QString("Drugi"));
        QCOMPARE(env.row(3)["NAZIV_KORISNIKA"].toString(), QString("Treći"));
        QCOMPARE(env.row(3)["ZASTUPA_TVRTKU_DANE"].toString(), QString("DA"));
        QCOMPARE(env.row(3)["RABAT"].toDecimal(), db::Decimal(3));
        // Leaving by BIzlaz yields Rejected, even though three rows were stored.
        QTest::mouseClick(e.BIzlaz, Qt::LeftButton);
        QCOMPARE(e.result(), int(QDialog::Rejected));
    }

    void unchangedSaveRewritesSameValues()
    {
        Env env;
        // The first insert gives all 21 columns in table order. Line breaks are stored as CR LF
        // via ascii_char(13) || ascii_char(10), as the editor itself would store them.
        env.d.exec({"insert into KORISNICI values (9, 'Tvrtka Čakovec', '1234567890123', 'DA', "
                    "'Trg 1' || ascii_char(13) || ascii_char(10) || 'Čakovec', 'Drugdje 2', 'OI1', 'MUP Čakovec', "
                    "'P1', 'MUP Varaždin', 'V1', 'PU Zagreb', 'a@b.hr', '040 1' || ascii_char(13) || ascii_char(10) || '091 2', "
                    "'Tvrtka d.d.', 'Industrijska 3', '040 9', 'ured@tvrtka.hr', 'www.tvrtka.hr', 12.35, 'de')",
                    "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR) "
                    "values (10, 'Netko', 'NE', 'Pula', '77')"});
        // Both rows are read before the save, to compare column for column afterwards, NULLs
        // included.
        const Row before = env.row(9);
        const Row other = env.row(10);
        TFKorisnikUnos e;
        prepareEdit(e, 9);
        e.show();
        // CR LF in the row is shown as one line break in the box.
        QCOMPARE(e.ADRESA->toPlainText(), QString("Trg 1\nČakovec"));
        QVERIFY(e.ZASTUPA_TVRTKU_DANE->isChecked());
        QCOMPARE(e.RABAT->text(), QString("12,35"));
        // The stored code de is shown as Deutsch in the combo box.
        QCOMPARE(e.JEZIK_UGOVORA->currentText(), QString("Deutsch"));
        save(e);
        QVERIFY(env.dialogs.shown.empty());
        QVERIFY(!e.isVisible());
        // An edit runs an UPDATE that affects one row. The row compares equal to before, and row
        // 10 shows the update reached no other row.
        QVERIFY(e.IBSQL1.text().startsWith("UPDATE KORISNICI SET"));
        QCOMPARE(e.IBSQL1.rowsAffected(), 1);
        QCOMPARE(env.row(9), before);
        QCOMPARE(env.row(10), other);
    }

    void discountInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // after leaving the box
        // For example 123400 units is 12.34.
        QTest::addColumn<qint64>("units");      // the value, in 1/10000
        QTest::newRow("with comma") << "12,34" << "12,34" << qint64(123400);
        QTest::newRow("with point") << "0.29" << "0,29" << qint64(2900);
        QTest::newRow("whole") << "100" << "100,00" << qint64(1000000);
        // Input after the second decimal is ignored, so 1,005 stays 1,00.
        QTest::newRow("third decimal refused") << "1,005" << "1,00" << qint64(10000);
        // At most three digits go before the decimal mark, so the fourth digit of 1234 is dropped.
        QTest::newRow("fourth digit refused") << "1234" << "123,00" << qint64(1230000);
        // Minus sign and letters are dropped; only the 5 is taken.
        QTest::newRow("letters and sign refused") << "-a5" << "5,00" << qint64(50000);
        QTest::newRow("unfinished") << "12," << "12,00" << qint64(120000);
        // An empty box stays empty after focus leaves, yet its value reads as zero.
        QTest::newRow("empty") << "" << "" << qint64(0);
    }
    // A bare edit and a second line edit in a plain window. Moving focus to the second one fires
    // the focus-out on which the edit reformats its text.
    void discountInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, units);
        QWidget w;
        auto* edit = new TDecimalEdit(&w);
        auto* next = new QLineEdit(&w);
        w.show();
        // Focus changes reach widgets only in the active window, so the window is made active
        // first.
        QApplication::setActiveWindow(&w);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        // The value is checked while typing and again after leaving. Reformatting must not change
        // it.
        QCOMPARE(edit->value(), db::Decimal::fromUnits(units));
        next->setFocus();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->value(), db::Decimal::fromUnits(units));
    }

    // ------------------------------------------------------------------ the list

    void listColumns()
    {
        Env env;
        env.addCustomer(1, "Ana");
        TFKorisniciPregled p;
        QCOMPARE(p.windowTitle(), QString("Korisnici"));
        QCOMPARE(p.size(), QSize(682, 384));
        // Outside the chooser, "Preuzimanje" is hidden and disabled. These checks run before the
        // list is shown.
        QVERIFY(!p.BOK->isVisibleTo(&p));
        QVERIFY(!p.BOK->isEnabled());
        QCOMPARE(p.BitBtn2->text(), QString("Pronađi"));
        QCOMPARE(p.BitBtn2->toolTip(), QString("Pretraživanje evidencije"));
        QCOMPARE(p.BitBtn3->text(), QString("Novi korisnik"));
        QCOMPARE(p.BitBtn3->toolTip(), QString("Unos novog korisnika"));
        QCOMPARE(p.BitBtn1->text(), QString("Povratak"));
        QCOMPARE(p.BOK->text(), QString("Preuzimanje"));
        QCOMPARE(p.IBQueryKorisnici.sql(), (QStringList{"select *", "from KORISNICI"}));
        p.show();
        // Showing the list opens its query.
        QVERIFY(p.IBQueryKorisnici.isActive());
        db::DatasetModel* m = p.TFrGrid1->DataSource1();
        // 21 columns, matching the 21 entries of the find dialog.
        QCOMPARE(m->columnCount(), 21);
        const QStringList titles = {"##", "Naziv korisnika", "MBR", "Tvrtka", "Adresa stanovanja", "Adresa prebivališta",
                                    "Broj osobne", "Izdana u", "Broj putovnice", "Izdana u", "Broj vozačke", "Izdana u",
                                    "e-mail", "Telefon/fax/mobitel", "Tvtka zaposlenja", "Adresa tvrtke",
                                    "Telefoni/fax tvrtke", "E-mail tvrke", "WEB stranica", "Rabat", "Jezik"};
        QStringList shown;
        for (int i = 0; i < m->columnCount(); ++i) shown << m->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(shown, titles);
        QHeaderView* h = p.TFrGrid1->Grid->horizontalHeader();
        // The first and third columns have fixed pixel widths. The others are compared by size
        // only, following the display widths of their fields.
        QCOMPARE(h->sectionSize(0), 39);
        QCOMPARE(h->sectionSize(2), 105);
        QVERIFY(h->sectionSize(1) > h->sectionSize(3));      // 52 characters against 7
        QVERIFY(h->sectionSize(13) > h->sectionSize(12));    // 120 against 60
        db::Dataset& q = p.IBQueryKorisnici;
        QCOMPARE(q.field("NAZIV_KORISNIKA").displayWidth(), 52);
        QCOMPARE(q.field("RABAT").displayWidth(), 23);
        // The origin is the quoted table and column. It is what a title click puts into ORDER BY.
        QCOMPARE(q.field("E_MAIL").origin(), QString("\"KORISNICI\".\"E_MAIL\""));
        QCOMPARE(q.field("BR_0SOBNE").origin(), QString("\"KORISNICI\".\"BR_0SOBNE\""));
        QCOMPARE(q.field("ZASTUPA_TVRTKU_DANE").title(), QString("Tvrtka"));
        // The flag column shows the stored text, not a checkbox.
        QCOMPARE(m->data(m->index(0, 3)).toString(), QString("NE"));
    }

    void newRowsShownAtNextShowing()
    {
        Env env;
        env.addCustomer(1, "Ana");
        TFKorisniciPregled p;
        p.show();
        QCOMPARE(p.IBQueryKorisnici.recordCount(), 1);
        // Added behind the list's back, while its query is open.
        env.addCustomer(2, "Boris");   // added elsewhere
        QTest::mouseClick(p.BitBtn1, Qt::LeftButton);   // "Povratak" only hides
        QVERIFY(!p.isVisible());
        // Showing the list again reloads it, so the new row appears.
        p.show();
        QCOMPARE(p.IBQueryKorisnici.recordCount(), 2);
    }

    void sortByEmailColumns()
    {
        Env env;
        // The addresses are chosen so the two orders differ. By E_MAIL (a, b, c) the ids are 2, 3,
        // 1. By E_MAIL_TVRTKE (a, b, c) they are 1, 3, 2.
        env.addCustomer(1, "Ana", "E_MAIL, E_MAIL_TVRTKE", "'c@x.hr', 'a@t.hr'");
        env.addCustomer(2, "Boris", "E_MAIL, E_MAIL_TVRTKE", "'a@x.hr', 'c@t.hr'");
        env.addCustomer(3, "Cvita", "E_MAIL, E_MAIL_TVRTKE", "'b@x.hr', 'b@t.hr'");
        TFKorisniciPregled p;
        p.show();
        auto ids = [&p] {
            QList<int> out;
            db::Dataset& q = p.IBQueryKorisnici;
            for (int i = 0; i < q.recordCount(); ++i) out << q.valueAt(i, q.field("IDKORISNIKA")).toInt32();
            return out;
        };
        // The argument is the column index in the grid.
        p.TFrGrid1->GridTitleClick(12);   // "e-mail"
        QCOMPARE(p.TFrGrid1->OrderClause, QString("ORDER BY \"KORISNICI\".\"E_MAIL\" ASC "));
        QCOMPARE(ids(), (QList<int>{2, 3, 1}));
        p.TFrGrid1->GridTitleClick(17);   // "E-mail tvrke"
        QCOMPARE(p.TFrGrid1->OrderClause, QString("ORDER BY \"KORISNICI\".\"E_MAIL_TVRTKE\" ASC "));
        QCOMPARE(ids(), (QList<int>{1, 3, 2}));
        // A second click on the same title reverses the order. Descending by E_MAIL_TVRTKE (c, b,
        // a) gives 2, 3, 1.
        p.TFrGrid1->GridTitleClick(17);
        QCOMPARE(ids(), (QList<int>{2, 3, 1}));
        QVERIFY(env.dialogs.shown.empty());
        // the order is kept at the next showing
        p.hide();
        // The order clause survives hiding and showing; the list is reloaded with it.
        p.show();
        QCOMPARE(ids(), (QList<int>{2, 3, 1}));
    }

    // The list's three "Izdana u" entries of the find dialog: identity card, passport and
    // driving licence, each searching its own column.
    void findDialogIssuedIn_data()
    {
        QTest::addColumn<int>("entry");        // which "Izdana u", in the order of the columns
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("found");        // the customer found; 0: none
        QTest::newRow("identity card, Osijek") << 0 << "Osijek" << 2;
        QTest::newRow("identity card, Pula") << 0 << "Pula" << 0;
        QTest::newRow("passport, Osijek") << 1 << "Osijek" << 1;
        QTest::newRow("passport, Zadar") << 1 << "Zadar" << 2;
        QTest::newRow("driving licence, Split") << 2 << "Split" << 2;
        QTest::newRow("driving licence, Pula") << 2 << "Pula" << 1;
        QTest::newRow("driving licence, Osijek") << 2 << "Osijek" << 0;
    }
    void findDialogIssuedIn()
    {
        QFETCH(int, entry);
        QFETCH(QString, place);
        QFETCH(int, found);
        Env env;
        // Ana's places are Zadar, Osijek, Pula and Boris's are Osijek, Zadar, Split, for identity
        // card, passport and driving licence. Cvita has none of them.
        env.addCustomer(1, "Ana", "OSOBNA_IZDANA_U, PUTOVNICA_IZDANA_U, VOZACKA_IZDANA_U", "'Zadar', 'Osijek', 'Pula'");
        env.addCustomer(2, "Boris", "OSOBNA_IZDANA_U, PUTOVNICA_IZDANA_U, VOZACKA_IZDANA_U", "'Osijek', 'Zadar', 'Split'");
        env.addCustomer(3, "Cvita");
        TFKorisniciPregled p;
        p.show();
        // Record numbers count from zero, so 2 is Cvita. A search that finds nothing leaves her
        // current.
        p.IBQueryKorisnici.setRecNo(2);
        QTest::mouseClick(p.BitBtn2, Qt::LeftButton);
        fw::TFLocate* f = p.TFrGrid1->FindDialog();
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QList<int> issuedIn;
        // The three "Izdana u" entries are collected by position, since their texts are the same.
        for (int i = 0; i < f->FieldNameComboBox->count(); ++i)
            if (f->FieldNameComboBox->itemText(i) == "Izdana u") issuedIn << i;
        QCOMPARE(issuedIn.size(), 3);
        QCOMPARE(f->FieldNameComboBox->count(), 21);   // with the contract's language
        f->FieldNameComboBox->setCurrentIndex(issuedIn[entry]);
        f->SearchValue->setText(place);
        f->ExactMatchBtn->setChecked(true);
        QTest::mouseClick(f->FirstButton, Qt::LeftButton);
        // For example, passport with Osijek finds Ana, id 1. A miss keeps Cvita, id 3.
        QCOMPARE(p.IBQueryKorisnici.value("IDKORISNIKA").toInt(), found ? found : 3);
        // A miss raises one box; a hit raises none.
        QCOMPARE(env.dialogs.texts(), found ? QStringList{} : QStringList{"Ništa nije nađeno."});
        // the popup item opens the same dialog, on the entry chosen
        f->hide();
        // The grid's popup action reopens the same dialog instance, keeping the field chosen
        // before.
        p.TFrGrid1->Pronadji->trigger();
        QCOMPARE(p.TFrGrid1->FindDialog(), f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->FieldNameComboBox->currentIndex(), issuedIn[entry]);
    }

    void editorFromTheList()
    {
        Env env;
        env.addCustomer(1, "Ana");
        env.addCustomer(2, "Boris");
        env.addCustomer(3, "Cvita");
        TFKorisnikUnos editor;
        TFKorisniciPregled p;
        // without an editor handed over the list opens one of its own, never another window's
        QVERIFY(p.editor());
        QVERIFY(p.editor() != &editor);
        QCOMPARE(p.editor()->parentWidget(), static_cast<QWidget*>(&p));
        p.setEditor(&editor);
        QCOMPARE(p.editor(), &editor);
        p.show();
        // Row 1 is Boris, id 2.
        p.IBQueryKorisnici.setRecNo(1);
        QString seenName;
        int seenTag = 0;
        // Registered before the double-click, because the click opens the editor modally and
        // returns only after it closes.
        whenModal([&](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(&editor));
            seenName = editor.NAZIV_KORISNIKA->text();
            seenTag = editor.Tag;
            editor.NAZIV_KORISNIKA->setText("Boris Babić");
            save(editor);
        });
        // The double-click lands in the middle of row 1, column 1, in viewport coordinates.
        QTest::mouseDClick(p.TFrGrid1->Grid->viewport(), Qt::LeftButton, {},
                           p.TFrGrid1->Grid->visualRect(p.TFrGrid1->DataSource1()->index(1, 1)).center());
        QCOMPARE(seenName, QString("Boris"));
        QCOMPARE(seenTag, 2);
        QCOMPARE(editor.KeyValue, fw::RecordKey{2});
        // the list was reloaded and stays at the same row number
        QCOMPARE(p.IBQueryKorisnici.recNo(), 1);
        QCOMPARE(p.IBQueryKorisnici.value("NAZIV_KORISNIKA").toString(), QString("Boris Babić"));

        // "Novi korisnik": a new row, and the list refreshed after the editor
        whenModal([&](QWidget*) {
            QCOMPARE(editor.Tag, -1);
            QCOMPARE(editor.KeyValue, fw::RecordKey{-1});
            QCOMPARE(editor.NAZIV_KORISNIKA->text(), QString());
            fillRequired(editor, "Dora");
            save(editor);
        });
        QTest::mouseClick(p.BitBtn3, Qt::LeftButton);
        // Four rows after Dora is saved, so the list was refreshed.
        QCOMPARE(p.IBQueryKorisnici.recordCount(), 4);
        // cancelled: refreshed all the same, nothing written
        whenModal([&](QWidget*) { QTest::mouseClick(editor.BIzlaz, Qt::LeftButton); });
        QTest::mouseClick(p.BitBtn3, Qt::LeftButton);
        QCOMPARE(env.count(), 4);
    }

    // On an empty list a double-click must not open the editor.
    void doubleClickOnEmptyList()
    {
        Env env;
        TFKorisnikUnos editor;
        TFKorisniciPregled p;
        p.setEditor(&editor);
        p.show();
        bool opened = false;
        // If the editor did open modally, this timer would record it and close it, so the test
        // cannot hang.
        QTimer::singleShot(0, qApp, [&] {
            if (QApplication::activeModalWidget()) {
                opened = true;
                editor.reject();
            }
        });
        // The slot is called directly, as there is no row to click on.
        p.TFrGrid1GridDblClick();
        // Runs the pending timer when no modal loop has done so.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QVERIFY(!editor.isVisible());
    }

    // ------------------------------------------------------------------ the chooser

    void chooser_data()
    {
        // Number of customers seeded, ids 1 up to that count.
        QTest::addColumn<int>("customers");
        QTest::addColumn<QString>("button");      // BOK, BitBtn1, Esc
        QTest::addColumn<bool>("picked");
        QTest::newRow("Preuzimanje") << 3 << "BOK" << true;
        QTest::newRow("Povratak") << 3 << "BitBtn1" << false;
        QTest::newRow("Esc") << 3 << "Esc" << false;
        // With no rows, "Preuzimanje" yields no customer.
        QTest::newRow("empty list, Preuzimanje") << 0 << "BOK" << false;
    }
    void chooser()
    {
        QFETCH(int, customers);
        QFETCH(QString, button);
        QFETCH(bool, picked);
        Env env;
        for (int i = 1; i <= customers; ++i)
            env.addCustomer(i, QString("Kupac %1").arg(i), "RABAT", QString::number(i * 2.5, 'f', 2));
        // The owner is shown, since the chooser is created as its child.
        QWidget owner;
        owner.show();
        TFKorisnikUnos editor;
        TFKorisniciPregled* seen = nullptr;
        whenModal([&](QWidget* w) {
            seen = qobject_cast<TFKorisniciPregled*>(w);
            QVERIFY(seen);
            QCOMPARE(seen->parentWidget(), &owner);
            QCOMPARE(seen->editor(), &editor);   // the editor handed over, not one of its own
            QVERIFY(seen->BOK->isVisible());
            QVERIFY(seen->BOK->isEnabled());
            QCOMPARE(seen->IBQueryKorisnici.recordCount(), customers);
            QVERIFY(seen->TFrGrid1->OrderClause.isEmpty());   // a fresh instance starts unsorted
            // Row 1 is Kupac 2, the customer expected when picked.
            if (customers > 0) seen->IBQueryKorisnici.setRecNo(1);
            // Esc goes to the window. The buttons are found by objectName.
            if (button == "Esc") QTest::keyClick(seen, Qt::Key_Escape);
            else QTest::mouseClick(seen->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        // Blocks in the chooser's modal loop and returns a customer only when one was taken over.
        const std::optional<customers::PickedCustomer> c = customers::pickCustomer(&owner, &editor);
        QVERIFY(seen);
        QCOMPARE(c.has_value(), picked);
        if (picked) {
            QCOMPARE(c->IDKORISNIKA, 2);
            QCOMPARE(c->NAZIV_KORISNIKA, QString("Kupac 2"));
            QCOMPARE(c->MBR, QString("M2"));
            QCOMPARE(c->RABAT, db::Decimal(5));
        }
        // No chooser is left among the owner's children after the call returns.
        QCOMPARE(owner.findChildren<TFKorisniciPregled*>().size(), 0);   // destroyed after use
    }
};

// Builds the test executable's main around this class, using the application's own test entry.
KAVOR_APP_TEST_MAIN(TstCustomers)
#include "tst_customers.moc"
