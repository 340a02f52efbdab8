// Where the running program's windows open and whom its editors belong to: an editor closes
// back into the window it was opened from, whose shortcuts then work at once; windows and
// dialogs open wholly on their screen, also a main window stored with extreme geometry; and
// the typing of the framework's pickers in the real windows: a return date typed into the
// contract editor closes the rental, a customer typed into the overview's filter filters it.
#include "app/startup.h"
#include "app/testmain.h"
#include "contracts/pickers.h"
#include "contracts/raspored.h"
#include "contracts/ugovoripregled.h"
#include "contracts/ugovorunos.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/frgrid.h"
#include "framework/locate.h"
#include "framework/themegrid.h"
#include "framework/windowplace.h"
#include "fixture.h"
#include "vehicles/cjenikpregled.h"
#include "vehicles/vozilapregled.h"
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

using kavor::Startup;

namespace {

const QDate kToday = QDate::currentDate();

QString day(int offset) { return "'" + kToday.addDays(offset).toString(Qt::ISODate) + "'"; }

// The frame of a window as the window system will draw it: the client area with the frame it
// has, or a title bar and borders where the platform draws none.
QRect outerFrame(const QWidget* w)
{
    const QRect f = w->frameGeometry();
    return f != w->geometry() ? f : w->geometry().marginsAdded(QMargins(0, 20, 0, 0));
}

void activate(QWidget* w)
{
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TstWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;

private slots:

    void init()
    {
        env = std::make_unique<testing_support::ProgramFixture>();
        env->db.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR) values (1, 'Ana Horvat', 'NE', 'Split', '01')",
                       "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR) values (2, 'Petra Kovač', 'NE', 'Zadar', '02')",
                       "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
                       "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (2, 'Fiat', 'Punto', 0, 'M', 'S', 'DA')",
                       "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 100-A', 1, " + day(-60) + ", " + day(300) + ", 0)",
                       "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ST 200-B', 2, " + day(-60) + ", " + day(300) + ", 0)",
                       "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (10, " + day(-60) + ", 1, 999, 40, 10)",
                       "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (11, " + day(-60) + ", 2, 999, 30, 10)",
                       "set generator GEN_VOZILA_ID to 100",
                       // two rentals out today, one for each customer
                       "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, IDCJENIKA, "
                       "CIJENA, CDW, SVEUKUPNO, VALUTA) values (1, '1/26', 1, 1, " + day(0) + ", 2, 10, 40, 4, 107.36, " + day(14) + ")",
                       "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, IDCJENIKA, "
                       "CIJENA, CDW, SVEUKUPNO, VALUTA) values (2, '2/26', 2, 2, " + day(0) + ", 3, 11, 30, 3, 120.78, " + day(14) + ")",
                       "set generator GEN_UGOVORI_ID to 2"});
    }
    void cleanup() { env.reset(); }

    // An editor opened from a window belongs to it while it is shown, and closing it returns
    // the user there: that window is active again and its shortcuts work at once.
    void anEditorClosesBackIntoItsWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Pregled vozila") << "vozila";
        QTest::newRow("Cjenik") << "cjenik";
        QTest::newRow("Ugovori") << "ugovori";
        QTest::newRow("Raspored vozila") << "raspored";
    }
    void anEditorClosesBackIntoItsWindow()
    {
        QFETCH(QString, window);
        Startup s;
        TMainForm* m = s.MainForm.get();
        m->show();
        activate(m);
        QWidget* w = nullptr;
        std::function<void()> open;
        if (window == "vozila") {
            m->Action10->trigger();
            auto* v = s.FVozilaPregled.get();
            w = v;
            open = [v] {   // the user works in the list: a double-click on the first car
                QAbstractItemView* grid = v->TFrGridVozila->Grid;
                grid->setFocus(Qt::MouseFocusReason);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
            };
        } else if (window == "cjenik") {
            m->Action13->trigger();
            auto* c = s.FCjenikPregled.get();
            w = c;
            open = [c] { QTest::mouseClick(c->BNovaStavka, Qt::LeftButton); };
        } else if (window == "ugovori") {
            m->Action15->trigger();
            auto* u = s.FUgovoriPregled.get();
            w = u;
            open = [u] {
                QAbstractItemView* grid = u->TFrGridUgovor->Grid;
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
            };
        } else {
            m->ActionRaspored->trigger();
            auto* r = s.FRaspored.get();
            w = r;
            open = [r] {   // a free day of the second car, at the end of the month
                const int last = r->month().first.daysInMonth() - 1;
                QTest::mouseDClick(r->Raspored->viewport(), Qt::LeftButton, {}, r->Raspored->cellRect(1, last).center());
            };
        }
        activate(w);
        QPointer<QDialog> editor;
        QWidget* ownerWhileShown = nullptr;
        QTimer::singleShot(0, qApp, [&] {
            editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            ownerWhileShown = editor->parentWidget();
            auto* repUnos = qobject_cast<fw::TFRepUnos*>(editor.data());
            QVERIFY(repUnos);
            QTest::mouseClick(repUnos->BIzlaz, Qt::LeftButton);
            if (editor->isVisible()) editor->reject();   // a question about discarding: not this test's
        });
        open();
        QVERIFY(editor);
        QCOMPARE(ownerWhileShown, w);
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->parentWidget(), m);   // the program's own again, for its next caller
        QTRY_COMPARE(QApplication::activeWindow(), w);
        if (window == "vozila") {
            auto* v = s.FVozilaPregled.get();
            QSignalSpy refreshed(v->TFrGridVozila->OBnovaprikaza1, &QAction::triggered);
            QWidget* focus = QApplication::focusWidget();
            QCOMPARE(focus, static_cast<QWidget*>(v->TFrGridVozila->Grid));   // where the user was
            QTest::keyClick(focus, Qt::Key_F5);
            QCOMPARE(refreshed.count(), 1);
        }
        s.FUgovorUnos->IBQuery1.close();
    }

    // Every window and dialog opens wholly on its screen: the vehicle overview, larger than
    // the screen here, is made to fit it; "Pronađi" opens with its title bar on the screen.
    void windowsOpenWhollyOnTheScreen()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        m->show();
        activate(m);
        const QRect screen = m->screen()->availableGeometry();
        m->Action10->trigger();
        auto* v = s.FVozilaPregled.get();
        QVERIFY(v->isVisible());
        QVERIFY2(screen.contains(outerFrame(v)), qPrintable(QString("%1,%2 %3x%4 on %5x%6")
                                                               .arg(v->x()).arg(v->y()).arg(v->width()).arg(v->height())
                                                               .arg(screen.width()).arg(screen.height())));
        activate(v);
        v->TFrGridVozila->PronadjiClick();
        fw::TFLocate* find = v->findChild<fw::TFLocate*>();
        QVERIFY(find && find->isVisible());
        QVERIFY(screen.contains(outerFrame(find)));
        find->hide();
        // shown again after the user dragged it off the screen: back on it
        v->hide();
        v->move(screen.right() + 500, screen.bottom() + 500);
        m->Action10->trigger();
        QVERIFY(screen.contains(outerFrame(v)));
    }

    // A stored main-window position or size of any value gives a window wholly on the screen,
    // never one of 32767 × 32767.
    void storedExtremeGeometryGivesAWindowOnTheScreen_data()
    {
        QTest::addColumn<QRect>("stored");   // L, T, W, H
        QTest::newRow("32767 x 32767") << QRect(0, 0, 32767, 32767);
        QTest::newRow("far off, huge") << QRect(32767, 32767, 32767, 32767);
        QTest::newRow("far off below") << QRect(100, 30000, 400, 300);
        QTest::newRow("wider than the screen") << QRect(200, 100, 5000, 300);
    }
    void storedExtremeGeometryGivesAWindowOnTheScreen()
    {
        QFETCH(QRect, stored);
        testing_support::TempStores::setPosition("L", stored.left());
        testing_support::TempStores::setPosition("T", stored.top());
        testing_support::TempStores::setPosition("W", stored.width());
        testing_support::TempStores::setPosition("H", stored.height());
        Startup s;
        s.MainForm->show();
        const QRect screen = s.MainForm->screen()->availableGeometry();
        QVERIFY2(screen.contains(s.MainForm->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4").arg(s.MainForm->x()).arg(s.MainForm->y()).arg(s.MainForm->width()).arg(s.MainForm->height())));
        if (stored.width() <= screen.width() && stored.height() <= screen.height())
            QCOMPARE(s.MainForm->frameGeometry().size(), stored.size());   // a size that fits stays
    }

    // The rental closes when today's date is typed into the empty "Datum povratka" of the
    // contract opened from "Ugovori", and saved.
    void aReturnDateTypedIntoTheEditorClosesTheRental()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        m->show();
        activate(m);
        m->Action15->trigger();
        auto* u = s.FUgovoriPregled.get();
        activate(u);
        auto* e = s.FUgovorUnos.get();
        env->dialogs.confirmAnswers = {false};   // no print-out
        int opened = 0;
        QTimer::singleShot(0, qApp, [this, e, &opened] {
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(e));
            opened = e->Tag;
            QVERIFY(e->DATUM_ZAVRSETKA->isEmpty());
            QApplication::setActiveWindow(e);
            e->DATUM_ZAVRSETKA->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(e->DATUM_ZAVRSETKA, kToday.toString("dd.MM.yyyy"));
            if (qEnvironmentVariableIsSet("KAVOR_SCREENS"))   // the typing as the user sees it
                e->grab().save(qEnvironmentVariable("KAVOR_SCREENS") + "/typed-return-date.png");
            QTest::mouseClick(e->BSnimi, Qt::LeftButton);
            if (e->isVisible()) {
                e->reject();
                QFAIL(qPrintable("the editor stayed open: " + env->dialogs.texts().join("; ")));
            }
        });
        QAbstractItemView* grid = u->TFrGridUgovor->Grid;
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QVERIFY(opened == 1 || opened == 2);
        const QString closed = QString("select DATUM_ZAVRSETKA from UGOVORI where IDUGOVORA = %1");
        QCOMPARE(env->db.committed(closed.arg(opened)).toDate(), kToday);
        QVERIFY(env->db.committed(closed.arg(3 - opened)).isNull());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(u));
    }

    // Typing a part of a customer's name into the overview's filter and Enter filters the list.
    void enterInTheCustomerFilterFiltersTheList()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        m->show();
        activate(m);
        m->Action15->trigger();
        auto* u = s.FUgovoriPregled.get();
        activate(u);
        QAbstractItemView* grid = u->TFrGridUgovor->Grid;
        QCOMPARE(grid->model()->rowCount(), 2);
        fw::TDBLookupComboBox* customer = u->FrKorisnici1->DBLookupComboBoxKorisnik;
        customer->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(customer, "Petra");
        QAbstractItemView* offer = customer->completer()->popup();
        QTest::keyClick(offer->isVisible() ? static_cast<QWidget*>(offer) : customer, Qt::Key_Return);
        QCOMPARE(customer->currentText(), QString("Petra Kovač"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(u->IBQuery1.value("IDUGOVORA").toInt(), 2);
    }
};

// One screen of 1280 × 1024, as the agency's smallest workstation has.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"windowFrameMargins": true, "screens": [{"name": "kavor", "x": 0, "y": 0, "width": 1280, "height": 1024,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    kavor::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    TstWindows tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_windows.moc"
