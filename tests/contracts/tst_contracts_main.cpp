// The road of one contract in the running program: "Novi ugovor" from the main window, the
// customer chooser, the vehicle and the days, saving, the counters, the contract in the day's
// business and in its vehicle's history, the vehicle out of the free list, and closing it.
#include "app/startup.h"
#include "app/testmain.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "fixture.h"
#include <QAction>
#include <QLineEdit>
#include <QTimer>
#include <memory>

using kavor::Startup;

namespace {

// Wraps the date `offset` days from today in single quotes as an ISO literal, so it can be pasted
// straight into the insert statements; for example, -30 gives the date thirty days back, quoted.
QString day(int offset) { return "'" + QDate::currentDate().addDays(offset).toString(Qt::ISODate) + "'"; }

// Types into a bound edit and leaves it, as the user does.
void type(QWidget* window, QWidget* field, const QString& text)
{
    // The window is made active first so that the focus change and the key events reach the field.
    QApplication::setActiveWindow(window);
    field->setFocus(Qt::TabFocusReason);
    // Ctrl+A and then Backspace clear whatever the field held, so the typed text replaces its
    // value instead of extending it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // Tabbing on to the next widget in the focus chain is the leaving of the field that a bound
    // edit reacts to, as when the user presses Tab.
    field->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

} // namespace

// init gives each test function a fresh program fixture and cleanup destroys it, so the rows
// inserted in init are there, and only they, for every test.
class TstContractsMain : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;

private slots:
    void init()
    {
        env = std::make_unique<testing_support::ProgramFixture>();
        // One customer, one active vehicle with a registration valid from thirty days back to
        // three hundred days ahead, and a price row from thirty days back covering up to 999 days,
        // so the vehicle can be rented today.
        env->db.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR) values (1, 'Ana Horvat', 'NE', 'Split', '01')",
                       "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
                       "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 100-A', 1, " + day(-30) + ", " + day(300) + ", 0)",
                       "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (10, " + day(-30) + ", 1, 999, 40, 10)"});
    }
    void cleanup() { env.reset(); }

    void roadOfOneContract()
    {
        // Startup builds the program's forms; the main window, the contract editor and the lists
        // below are all taken from it.
        Startup s;
        TMainForm* m = s.MainForm.get();
        m->show();
        QApplication::setActiveWindow(m);
        // No contract exists yet, so the main window's contract counter starts at zero.
        QCOMPARE(m->StatNarudzbe->text(), QStringLiteral("0"));
        contracts::TFUgovorUnos* e = s.FUgovorUnos.get();
        // The scripted dialogs answer the one confirmation the save asks, whether to print, with
        // no.
        env->dialogs.confirmAnswers = {false};   // no print-out
        // The zero timer fires only once an event loop runs, which is the editor's modal loop
        // opened by the trigger of Action5 below; the lambda drives the editor while it is modal.
        QTimer::singleShot(0, e, [this, e] {
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(e));
            type(e, e->BROJ_UGOVORA, "1/2026");
            // Queued before BKorisnici is clicked, so it runs inside the customer chooser's modal
            // loop and accepts its current row with BOK.
            QTimer::singleShot(0, qApp, [] {
                auto* chooser = qobject_cast<customers::TFKorisniciPregled*>(QApplication::activeModalWidget());
                QVERIFY(chooser);
                QTest::mouseClick(chooser->BOK, Qt::LeftButton);
            });
            QTest::mouseClick(e->BKorisnici, Qt::LeftButton);
            // Only the vehicle inserted in init is offered as free.
            QCOMPARE(e->IDVOZILA->count(), 1);
            e->IDVOZILA->setCurrentIndex(0);
            // The activated signal is emitted by hand, as a user's choice would, so the editor
            // takes the vehicle.
            emit e->IDVOZILA->activated(0);
            type(e, e->KOL_DANA, "2");
            QTest::mouseClick(e->BSnimi, Qt::LeftButton);
            // An editor still open after BSnimi means the save was refused; reject ends its modal
            // loop so the test does not hang, and the texts of the shown dialogs tell why.
            if (e->isVisible()) {
                e->reject();
                QFAIL(qPrintable("the editor stayed open: " + env->dialogs.texts().join("; ")));
            }
        });
        // The trigger returns only after the editor has closed, so the checks below see the saved
        // contract.
        m->Action5->trigger();
        QApplication::setActiveWindow(m);
        // Pending events are run so the main window can refresh its counters after the editor has
        // closed.
        QCoreApplication::processEvents();
        // The new contract counts as one contract and, having no end date yet, as one unpaid.
        QCOMPARE(m->StatNarudzbe->text(), QStringLiteral("1"));
        QCOMPARE(m->StatNeplaceno->text(), QStringLiteral("1"));

        // the day's business lists it
        QTest::mouseClick(m->BitBtn2, Qt::LeftButton);
        QVERIFY(s.FUgovoriPregled->isVisible());
        QCOMPARE(s.FUgovoriPregled->IBQuery1.recordCount(), 1);
        QCOMPARE(s.FUgovoriPregled->IBQuery1.value("BROJ_UGOVORA").toString(), QStringLiteral("1/2026"));
        // and so does its vehicle's history
        m->Action10->trigger();
        QCOMPARE(s.FVozilaPregled->IBQueryUgovori.recordCount(), 1);
        QCOMPARE(s.FVozilaPregled->IBQuerysuma.value("UKUPNO_UGOVORI").toDecimal(),
                 s.FUgovoriPregled->IBQuery1.value("SVEUKUPNO").toDecimal());

        // the vehicle comes back today: from tomorrow it is free again
        const int id = s.FUgovoriPregled->IBQuery1.value("IDUGOVORA").toInt32();
        // The editor is shown with Tag set to the stored contract's key, so this session edits
        // that contract; at 358 Tag is -1 for a new one.
        e->Tag = id;
        QTimer::singleShot(0, e, [e] {
            // Giving the contract an end date of today closes it, which takes it out of the unpaid
            // count checked at 357.
            e->DATUM_ZAVRSETKA->setValue(QDate::currentDate());
            QTest::mouseClick(e->BSnimi, Qt::LeftButton);
        });
        env->dialogs.confirmAnswers = {false};
        e->exec();
        QApplication::setActiveWindow(m);
        QCoreApplication::processEvents();
        QCOMPARE(m->StatNeplaceno->text(), QStringLiteral("0"));
        e->Tag = -1;
        QTimer::singleShot(0, e, [e] {
            // A new contract from tomorrow: the change signal is emitted by hand so the editor
            // refreshes its free-vehicle list for that date.
            e->DATUM_UGOVORA->setValue(QDate::currentDate().addDays(1));
            emit e->DATUM_UGOVORA->changed();
            // The closed contract's vehicle comes back today, so from tomorrow it is offered
            // again.
            QCOMPARE(e->IDVOZILA->count(), 1);
            e->reject();
        });
        e->exec();
        // No error dialog came up anywhere along the way.
        QVERIFY(env->dialogs.texts("error").isEmpty());
    }
};

KAVOR_APP_TEST_MAIN(TstContractsMain)
#include "tst_contracts_main.moc"
