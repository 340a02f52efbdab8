// The customer windows in the running program: created at their places at start, opened from
// the main window's menu and button, and the customer counter after a new customer.
#include "app/startup.h"
#include "app/testmain.h"
#include "framework/dialogs.h"
#include "fixture.h"
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

using kavor::Startup;

// Test class for the customer windows; each slot builds its own Startup, so the windows it checks
// are fresh for that test while the database comes from the per-test fixture in env.
class TstCustomersMain : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;

private slots:
    // Runs before each test. It gives every test a new fixture database with exactly one customer,
    // Ana, and the customer generator at 1, so the counter starts at "1" and the next key drawn
    // from the generator is 2.
    void init()
    {
        env = std::make_unique<testing_support::ProgramFixture>();
        env->db.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR) "
                       "values (1, 'Ana', 'NE', 'Pula', '1')"});
        env->db.exec({"SET GENERATOR GEN_KORISNICI_ID TO 1"});
    }
    // Dropping the fixture after each test discards its database, so rows a test adds never reach
    // the next one.
    void cleanup() { env.reset(); }

    void newCustomerFromTheMenu()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        QVERIFY(s.FKorisnikUnos);
        QCOMPARE(s.FKorisniciPregled->editor(), s.FKorisnikUnos.get());   // handed over at start
        QCOMPARE(s.FKorisnikUnos->parentWidget(), static_cast<QWidget*>(m));
        QVERIFY(m->Action1->isEnabled());
        m->show();
        QApplication::setActiveWindow(m);
        QCOMPARE(m->StatKupci->text(), QStringLiteral("1"));

        customers::TFKorisnikUnos* e = s.FKorisnikUnos.get();
        // A value other than -1 is set on purpose, so the check inside the dialog shows that
        // opening it for a new customer resets Tag rather than keeping a leftover.
        e->Tag = 77;   // whatever an earlier showing left
        // trigger() below shows the editor modally and does not return until it closes. The
        // zero-delay timer therefore runs this lambda inside the dialog's own event loop, where it
        // can check the new-record state (key -1), fill the fields and save.
        QTimer::singleShot(0, e, [e] {
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(e));
            QCOMPARE(e->TableName, QStringLiteral("KORISNICI"));
            QCOMPARE(e->KeyFields, QStringLiteral("IDKORISNIKA"));
            QCOMPARE(e->KeyValue, fw::RecordKey{-1});
            QCOMPARE(e->Tag, -1);
            e->NAZIV_KORISNIKA->setText(QStringLiteral("Božena"));
            e->ADRESA->setPlainText(QStringLiteral("Osijek"));
            e->MBR->setText(QStringLiteral("2"));
            QTest::mouseClick(e->BSnimi, Qt::LeftButton);
            // If saving did not close the editor, reject() ends the modal loop so trigger()
            // returns and the failure is reported instead of the test hanging.
            if (e->isVisible()) {
                e->reject();
                QFAIL("the editor stayed open");
            }
        });
        m->Action1->trigger();
        // The fixture records message dialogs; an empty list means the save raised no warning or
        // error.
        QVERIFY(env->dialogs.shown.empty());
        // back in the main window: the counter follows when it is active again
        QApplication::setActiveWindow(m);
        QCoreApplication::processEvents();
        // The new customer makes two rows, and the counter only refreshes once the main window is
        // active again and the pending events are processed.
        QCOMPARE(m->StatKupci->text(), QStringLiteral("2"));
    }

    void overviewFromMenuAndButton()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        customers::TFKorisniciPregled* p = s.FKorisniciPregled.get();
        QVERIFY(p);
        QVERIFY(m->Action2->isEnabled() && m->BitBtn3->isEnabled());
        m->show();
        // BitBtn3 shows the list modelessly with BOK hidden, while its query already holds Ana,
        // the only row from init.
        QTest::mouseClick(m->BitBtn3, Qt::LeftButton);
        QVERIFY(p->isVisible());
        QVERIFY(!p->isModal());
        QVERIFY(!p->BOK->isVisible());
        QCOMPARE(p->IBQueryKorisnici.recordCount(), 1);
        QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
        QVERIFY(!p->isVisible());

        // Boris is inserted behind the open window's back. Reopening it through Action2 must
        // re-run the query, so the count goes from 1 to 2.
        env->db.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) "
                  "values (2, 'Boris', 'DA', 'Rijeka')"});
        m->Action2->trigger();
        QVERIFY(p->isVisible());
        QCOMPARE(p->IBQueryKorisnici.recordCount(), 2);

        // the list opens the program's one editor
        p->IBQueryKorisnici.setRecNo(1);
        customers::TFKorisnikUnos* e = s.FKorisnikUnos.get();
        // Same modal pattern as in the first test: the double click opens the shared editor on the
        // current row, the lambda checks the loaded name and closes it with BIzlaz, and reject()
        // stops a hang if the button did not close it.
        QTimer::singleShot(0, e, [e] {
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(e));
            QCOMPARE(e->NAZIV_KORISNIKA->text(), QStringLiteral("Boris"));
            QTest::mouseClick(e->BIzlaz, Qt::LeftButton);
            if (e->isVisible()) e->reject();
        });
        p->TFrGrid1GridDblClick();
        QVERIFY(env->dialogs.shown.empty());
    }
};

KAVOR_APP_TEST_MAIN(TstCustomersMain)
#include "tst_customers_main.moc"
