// The fleet windows in the running program: created at their places at start, handed to one
// another, opened from the main window's menu and button, and the vehicle counter after a new
// vehicle.
#include "app/startup.h"
#include "app/testmain.h"
#include "framework/colors.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "fixture.h"
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <memory>

using kavor::Startup;

// Each test slot builds its own Startup, so the windows and the main form exist only for that
// slot.
class TstFleetMain : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;

private slots:
    // Each test gets a fresh ProgramFixture and loses it at cleanup, so env->dialogs starts empty
    // in every slot.
    void init() { env = std::make_unique<testing_support::ProgramFixture>(); }
    void cleanup() { env.reset(); }

    void newVehicleFromTheMenu()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        // Every fleet window must exist, be a child of the main form and stay hidden until opened.
        for (QWidget* w : std::initializer_list<QWidget*>{s.FVozilaPregled.get(), s.FVoziloUnos.get(), s.FServisUnos.get(),
                                                           s.FCjenikPregled.get(), s.FCjenikUnos.get(), s.FOsiguranjeUnos.get(),
                                                           s.FBoje.get(), s.FVozilaPromet.get()}) {
            QVERIFY(w);
            QCOMPARE(w->parentWidget(), static_cast<QWidget*>(m));
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(s.FCjenikPregled->windowTitle(), QStringLiteral("Cjenik"));
        QCOMPARE(s.FVozilaPromet->windowTitle(), QStringLiteral("Pregled prometa po vozilu"));
        m->show();
        QApplication::setActiveWindow(m);
        QCOMPARE(m->StatUkVozila->text(), QStringLiteral("0"));
        vehicles::TFVoziloUnos* v = s.FVoziloUnos.get();
        v->Tag = 12;   // whatever an earlier showing left
        // The zero timer runs the lambda inside the modal editor's event loop, because trigger()
        // below returns only after the editor closes.
        QTimer::singleShot(0, v, [v] {
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(v));
            // Opening from the menu must replace the 12 set above with -1.
            QCOMPARE(v->Tag, -1);
            v->MARKA->setText("Škoda");
            v->TIP->setText("Octavia");
            v->MOTOR->setText("2.0 TDI");
            v->SASIJA->setText("TMB9");
            QTest::mouseClick(v->BSnimi, Qt::LeftButton);
            // Rejecting a still-open editor lets trigger() return instead of blocking before the
            // test fails.
            if (v->isVisible()) {
                v->reject();
                QFAIL("the editor stayed open");
            }
        });
        m->Action9->trigger();
        // An empty dialogs.shown means saving raised no message box.
        QVERIFY(env->dialogs.shown.empty());
        QApplication::setActiveWindow(m);
        QCoreApplication::processEvents();
        // The counter goes from 0 to 1 after the save.
        QCOMPARE(m->StatUkVozila->text(), QStringLiteral("1"));

        // the overview from the button, with the vehicle just saved; its price list
        QTest::mouseClick(m->BitBtn4, Qt::LeftButton);
        QVERIFY(s.FVozilaPregled->isVisible());
        // The overview opened by BitBtn4 must already read the vehicle saved above.
        QCOMPARE(s.FVozilaPregled->QueryVozila.value("MARKA").toString(), QStringLiteral("Škoda"));
        QTest::mouseClick(s.FVozilaPregled->BCjenik, Qt::LeftButton);
        QVERIFY(s.FCjenikPregled->isVisible());
        s.FCjenikPregled->hide();
        // Action13 reopens the hidden price list, so it is a second way in besides BCjenik.
        m->Action13->trigger();
        QVERIFY(s.FCjenikPregled->isVisible());
    }

    void coloursFromTheMenuAndFromTheVehicleEditor()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        m->show();
        vehicles::TFBoje* boje = s.FBoje.get();
        QTimer::singleShot(0, boje, [boje] {
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(boje));
            QCOMPARE(boje->BOJA->value(), 0);
            boje->NAZIV_BOJE->setText("Crna");
            QTest::mouseClick(boje->BSnimi, Qt::LeftButton);
            // After the save the dialog is rejected so that Action6's trigger() returns.
            boje->reject();
        });
        m->Action6->trigger();
        QVERIFY(env->dialogs.texts("error").isEmpty());
        // the vehicle editor's colour list is the one of the menu
        vehicles::TFVoziloUnos* v = s.FVoziloUnos.get();
        // seen stays -1 if the colour window never opens from the editor.
        int seen = -1;
        QTimer::singleShot(0, v, [&] {
            env->dialogs.colorAnswers = {QColor(10, 20, 30)};
            QTest::mouseDClick(v->BOJA, Qt::LeftButton);
            // This is queued before the BBoje click, so it runs inside the colour window's modal
            // loop.
            QTimer::singleShot(0, boje, [&] {
                seen = boje->BOJA->value();
                boje->reject();
            });
            QTest::mouseClick(v->BBoje, Qt::LeftButton);
            QCOMPARE(v->NAZIV_BOJE->count(), 1);   // "Crna", committed when the list closed
            v->reject();
        });
        m->Action9->trigger();
        // The colour is packed with red lowest: 10 + 5120 + 1966080 = 1971210.
        QCOMPARE(seen, 10 + 20 * 256 + 30 * 65536);
    }
};

KAVOR_APP_TEST_MAIN(TstFleetMain)
#include "tst_fleet_main.moc"
