// The start-up, the main window with its counters and position, the connection and the
// standard error box.
#include "app/startup.h"
#include "app/testmain.h"
#include "db/rowcounts.h"
#include "framework/dialogs.h"
#include "framework/dialogs_qt.h"
#include "fixture.h"
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include "db/refusal.h"
#include <memory>
#include <stdexcept>

using kavor::Startup;
using testing_support::TempStores;

// Prefix of the connection failure box. Tests compare it followed by a blank line, with the reason
// after that, either the server's text or the login cancellation.
static const QString kConnectFailure =
    QStringLiteral("Greška - baza nije dobro konfigurirana!\nRad nije moguć. Kontaktirajte autora!");

// init builds a fresh ProgramFixture for every test function and every data row, and cleanup drops
// it, so each Startup sees a new database and new stores. env->dialogs records the boxes instead
// of showing them, and its shown list and texts() are what the tests check.
class TestMainForm : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;

    // The five status labels in a fixed order: StatKupci, StatNarudzbe, StatNeplaceno,
    // StatUkVozila, StatVaniVozila. Expected lists follow this order, and mid(0, 4) leaves out
    // StatVaniVozila.
    QStringList counters(TMainForm* m)
    {
        return {m->StatKupci->text(), m->StatNarudzbe->text(), m->StatNeplaceno->text(), m->StatUkVozila->text(),
                m->StatVaniVozila->text()};
    }
    // Answers the next modal dialog by running `what` once it is shown.
    void whenModal(std::function<void(QWidget*)> what)
    {
        // The zero-delay timer runs only once an event loop turns, which the modal dialog's own
        // loop does after it is shown. So whenModal must be called before the call that opens the
        // dialog. activeModalWidget is then that dialog.
        QTimer::singleShot(0, this, [what] {
            QWidget* w = QApplication::activeModalWidget();
            // QVERIFY here only returns from the lambda. With no modal widget the test is marked
            // failed, `what` is skipped, and the dialog is left for the caller.
            QVERIFY(w);
            what(w);
        });
    }

private slots:
    void init() { env = std::make_unique<testing_support::ProgramFixture>(); }
    void cleanup() { env.reset(); }

    void startupAndMenu()
    {
        // Constructing Startup builds the main, about and settings forms and wires them together,
        // but it does not connect. The connection comes with the main window's show.
        Startup s;
        TMainForm* m = s.MainForm.get();
        QCOMPARE(m->windowTitle(), QStringLiteral("Evidencija ugovora o najmu vozila"));
        QCOMPARE(s.AboutForm->windowTitle(), QStringLiteral("O programu"));
        QCOMPARE(s.OptionForm->windowTitle(), QStringLiteral("Postavke sustava"));
        // the main window reaches the others through what the start-up hands it
        QCOMPARE(m->DataModule1, s.DataModule1.get());
        QCOMPARE(m->OptionForm, s.OptionForm.get());
        QCOMPARE(m->AboutForm, s.AboutForm.get());
        QCOMPARE(s.OptionForm->Edit1->text(), env->db.path());   // loaded while created
        QVERIFY(!s.DataModule1->DB.isOpen());                  // nothing opens before the show

        // Flattens the menu bar into one list. Each top title is followed by its items indented by
        // two spaces, separators as "  -", and disabled items marked " (x)". Because no expected
        // entry carries " (x)", the comparison also asserts that every item is enabled.
        QStringList menu;
        for (QAction* top : m->ActionMainMenuBar1->actions()) {
            menu << top->text();
            for (QAction* a : top->menu()->actions())
                menu << (a->isSeparator() ? QStringLiteral("  -") : QStringLiteral("  ") + a->text() + (a->isEnabled() ? "" : " (x)"));
        }
        QCOMPARE(menu, (QStringList{"&Korisnici", "  &Novi korisnik", "  &Pregled i pretraživanje", "  -",
                                    "  P&ostavke...", "  Sigurnosna &kopija baze…", "  &Vraćanje iz sigurnosne kopije…",
                                    "  -", "  &Izlazak iz programa",
                                    "&Ugovori", "  &Novi ugovor", "  &Dnevno poslovanje", "  &Mjesečno poslovanje",
                                    "  -", "  &Raspored vozila",
                                    "&Vozila", "  &Novo vozilo", "  &Pregled vozila", "  -", "  &Cjenik", "  &Boje",
                                    "  -", "  &Upozorenja",
                                    "&O programu", "  &O programu"}));
        // The "category" property names the top menu an action belongs to. It is checked on one
        // action of Korisnici and one of Vozila.
        QCOMPARE(m->Action4->property("category").toString(), QStringLiteral("Korisnici"));
        QCOMPARE(m->Action10->property("category").toString(), QStringLiteral("Vozila"));
        // FindDirectChildrenOnly limits the check to actions owned directly by the main window.
        // None of them may carry a keyboard shortcut.
        for (QAction* a : m->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) QVERIFY(a->shortcut().isEmpty());
        QCOMPARE(m->BitBtn1->text(), QStringLiteral("Novi ugovor"));
        QCOMPARE(m->BitBtn2->text(), QStringLiteral("Dnevni pregled"));
        QCOMPARE(m->BitBtn3->text(), QStringLiteral("Evidencija korisnika"));
        QCOMPARE(m->BitBtn4->text(), QStringLiteral("Evidencija vozila"));
        QCOMPARE(m->BitBtn5->text(), QStringLiteral("Izlazak iz programa"));
        QVERIFY(m->BitBtn1->isEnabled() && m->BitBtn3->isEnabled() && m->BitBtn4->isEnabled() && m->BitBtn5->isEnabled());
        QVERIFY(!m->BitBtn1->icon().isNull() && !m->BitBtn5->icon().isNull());
        QCOMPARE(m->GroupBox1->title(), QStringLiteral("Status evidencije:"));

        // a window that lands attaches its opening: action and button come alive
        int opened = 0;
        // The registered callback counts openings. The button click and the action trigger reach
        // the same callback, so two openings give 2. The window is shown first so the click lands
        // on a visible button.
        m->attach(TMainForm::Opens::Customers, [&] { ++opened; });
        QVERIFY(m->Action2->isEnabled() && m->BitBtn3->isEnabled());
        m->show();
        QTest::mouseClick(m->BitBtn3, Qt::LeftButton);
        m->Action2->trigger();
        QCOMPARE(opened, 2);
        QDate from, to;
        // attachContracts gets the date range of the chosen view. BitBtn2 passes today to today.
        // Action15 passes a range whose start is one month back by QDate::addMonths, and only its
        // start is checked.
        m->attachContracts([&](const QDate& f, const QDate& t) { from = f; to = t; });
        QTest::mouseClick(m->BitBtn2, Qt::LeftButton);
        QCOMPARE(from, QDate::currentDate());
        QCOMPARE(to, QDate::currentDate());
        m->Action15->trigger();
        QCOMPARE(from, QDate::currentDate().addMonths(-1));
    }

    void toolkitSpeaksCroatian()
    {
        // the application object loaded Qt's own Croatian texts and mapped the font names
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Odustani"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Da"));
        // QFontInfo reports the family actually matched, not the one requested. So these lines
        // check the substitution of the requested names.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(), QStringLiteral("Liberation Serif"));
    }

    // The monthly start is today minus one calendar month, clamped to the end of a shorter month.
    // The 31st of March gives the 28th of February, or the 29th in a leap year. The 31st of May
    // gives the 30th of April. The 1st of January gives the 1st of December of the year before.
    void monthlyRange_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::newRow("31 March") << QDate(2023, 3, 31) << QDate(2023, 2, 28);
        QTest::newRow("31 March, leap year") << QDate(2024, 3, 31) << QDate(2024, 2, 29);
        QTest::newRow("15 June") << QDate(2024, 6, 15) << QDate(2024, 5, 15);
        QTest::newRow("1 January") << QDate(2024, 1, 1) << QDate(2023, 12, 1);
        QTest::newRow("31 May") << QDate(2024, 5, 31) << QDate(2024, 4, 30);
    }
    void monthlyRange()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        // Both helpers return a (from, to) pair whose end is always the given day. Only the start
        // differs.
        QCOMPARE(TMainForm::monthlyRange(today), std::make_pair(from, today));
        QCOMPARE(TMainForm::dailyRange(today), std::make_pair(today, today));
    }

    void showSequenceOnEmptyDatabase()
    {
        Startup s;
        s.OptionForm->MainNaslov->setText(QStringLiteral("nije spremljeno"));   // the show reloads the store
        s.MainForm->show();
        QVERIFY(s.DataModule1->DB.isOpen());
        QCOMPARE(s.DataModule1->DB.databaseName(), env->db.path());
        // The parameter list is compared whole and in order, so any extra or reordered parameter
        // fails.
        QCOMPARE(s.DataModule1->DB.params(), (QStringList{"lc_ctype=NONE", "user_name=SYSDBA", "password=tribolen4"}));
        // An empty database gives "0" on all five labels.
        QCOMPARE(counters(s.MainForm.get()), QStringList(5, QStringLiteral("0")));
        // The title typed but not saved before the show is dropped by the reload. With nothing
        // stored, Panel1 falls back to settings::kDefaultCompany.
        QCOMPARE(s.MainForm->Panel1->text(), settings::kDefaultCompany);
        QVERIFY(!s.DataModule1->IBTransaction1.isActive());   // committed
        QVERIFY(env->dialogs.shown.empty());

        // the other windows are made when first reached, with the windows they open
        QVERIFY(!s.FVozilaPregled.isMade() && !s.FVoziloUnos.isMade() && !s.FUgovorUnos.isMade());
        // Action10 opens the vehicle list. Making it also makes the vehicle editor and the price
        // list it reaches, but not the contract editor.
        s.MainForm->Action10->trigger();
        QVERIFY(s.FVozilaPregled->isVisible());
        QVERIFY(s.FVoziloUnos.isMade() && s.FCjenikPregled.isMade() && !s.FUgovorUnos.isMade());
        s.FVozilaPregled->close();
    }

    void counterValues()
    {
        // Traced against the expected counters. Two customers. Four contracts. Two contracts
        // without DATUM_ZAVRSETKA (1 and 4). Six vehicles, the inactive ones included. Three for
        // StatVaniVozila, per the row comments: vehicles 1, 2 and 5.
        env->db.exec({
            "INSERT INTO KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) VALUES (1, 'Ana', 'NE', 'Split')",
            "INSERT INTO KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) VALUES (2, 'Ivo', 'NE', 'Zadar')",
            // 1: inactive, two registrations (one expired): counts once
            "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (1, 'Golf', 'VI', 0, 'M1', 'S1', 'NE')",
            "INSERT INTO REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) VALUES ('ST100AA', 1, DATEADD(-400 DAY TO CURRENT_DATE), DATEADD(-35 DAY TO CURRENT_DATE), 0)",
            "INSERT INTO REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) VALUES ('ST100AA', 1, DATEADD(-30 DAY TO CURRENT_DATE), DATEADD(300 DAY TO CURRENT_DATE), 0)",
            // 2: out on an overdue contract, registered today (two rows valid today): counts once
            "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (2, 'Clio', 'IV', 0, 'M2', 'S2', 'DA')",
            "INSERT INTO REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) VALUES ('ZD200BB', 2, DATEADD(-10 DAY TO CURRENT_DATE), DATEADD(100 DAY TO CURRENT_DATE), 0)",
            "INSERT INTO REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) VALUES ('ZD201BB', 2, DATEADD(-5 DAY TO CURRENT_DATE), DATEADD(100 DAY TO CURRENT_DATE), 0)",
            "INSERT INTO UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA) VALUES (1, '1/24', 2, 1, DATEADD(-2 DAY TO CURRENT_DATE))",
            // 3: rented until tomorrow, no registration valid today: does not count
            "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (3, 'Punto', 'II', 0, 'M3', 'S3', 'DA')",
            "INSERT INTO REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) VALUES ('RI300CC', 3, DATEADD(-400 DAY TO CURRENT_DATE), DATEADD(-1 DAY TO CURRENT_DATE), 0)",
            "INSERT INTO UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, DATUM_ZAVRSETKA) VALUES (2, '2/24', 3, 2, DATEADD(-3 DAY TO CURRENT_DATE), DATEADD(1 DAY TO CURRENT_DATE))",
            // 4: registered, contract ended yesterday: does not count; its closed contract is not unfinished
            "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (4, 'Polo', 'V', 0, 'M4', 'S4', 'DA')",
            "INSERT INTO REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) VALUES ('OS400DD', 4, DATEADD(-10 DAY TO CURRENT_DATE), DATEADD(100 DAY TO CURRENT_DATE), 0)",
            "INSERT INTO UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, DATUM_ZAVRSETKA) VALUES (3, '3/24', 4, 2, DATEADD(-9 DAY TO CURRENT_DATE), DATEADD(-1 DAY TO CURRENT_DATE))",
            // 5: inactive without any registration: counts
            "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (5, 'Yaris', 'III', 0, 'M5', 'S5', 'NE')",
            // 6: contract starting tomorrow: not running today
            "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (6, 'Corsa', 'E', 0, 'M6', 'S6', 'DA')",
            "INSERT INTO REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) VALUES ('PU600EE', 6, DATEADD(-10 DAY TO CURRENT_DATE), DATEADD(100 DAY TO CURRENT_DATE), 0)",
            "INSERT INTO UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA) VALUES (4, '4/24', 6, 1, DATEADD(1 DAY TO CURRENT_DATE))",
        });
        Startup s;
        s.MainForm->show();
        // Order as in counters(): 2 customers, 4 contracts, 2 open contracts, 6 vehicles, 3 on the
        // last label.
        QCOMPARE(counters(s.MainForm.get()), (QStringList{"2", "4", "2", "6", "3"}));
        // a row added meanwhile shows at the next activation
        env->db.exec({"INSERT INTO KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) VALUES (3, 'Eva', 'DA', 'Pula')",
                  "UPDATE UGOVORI SET DATUM_ZAVRSETKA = CURRENT_DATE WHERE IDUGOVORA = 1"});
        // FormActivate is called directly to reread. The new customer raises the first label to 3.
        // Closing contract 1 today lowers the third to 1 and the last to 2, since vehicle 2 is
        // back.
        s.MainForm->FormActivate();
        // the car returned today is back: no longer counted as out
        QCOMPARE(counters(s.MainForm.get()), (QStringList{"3", "4", "1", "6", "2"}));
        QVERIFY(env->dialogs.shown.empty());
    }

    // The counters read the counts the database keeps: an older database gets them at its next
    // start, set to its rows; two workstations changing rows at once are both counted at their
    // commits; folding the changes into one row per counter keeps the sums.
    void countersKeptByTheDatabase()
    {
        // %1 fills both the key and the name, so each call gives a distinct customer such as K10.
        const QString customer = "INSERT INTO KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) VALUES (%1, 'K%1', 'NE', 'Split')";
        // %1 is the key and the contract number. %2 is an SQL literal for the end date: "NULL"
        // leaves the contract open and CURRENT_DATE closes it.
        const QString contract = "INSERT INTO UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, DATUM_ZAVRSETKA) "
                                 "VALUES (%1, '%1/24', 1, 1, CURRENT_DATE, %2)";
        // Starting rows: three customers, one vehicle, contract 1 open and contract 2 closed.
        env->db.exec({customer.arg(1), customer.arg(2), customer.arg(3),
                      "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (1, 'Golf', 'VI', 0, 'M1', 'S1', 'DA')",
                      contract.arg(1).arg("NULL"), contract.arg(2).arg("CURRENT_DATE")});
        // Counts the tables whose names start with BROJACI in the engine's relation catalogue.
        // There are none before the first start and two after it, so that start creates them.
        const QString tables = "select count(*) from rdb$relations where rdb$relation_name starting with 'BROJACI'";
        QCOMPARE(env->db.committed(tables).toInt(), 0);
        {
            Startup s;
            s.MainForm->show();
            // 3 customers, 2 contracts, 1 open contract (contract 1), 1 vehicle. These are set
            // from the existing rows at the start that creates the tables.
            QCOMPARE(counters(s.MainForm.get()).mid(0, 4), (QStringList{"3", "2", "1", "1"}));
        }
        QCOMPARE(env->db.committed(tables).toInt(), 2);

        // Two raw connections, each with its own uncommitted transaction, interleave their
        // changes. B commits before A. Both commits must succeed and both must be counted.
        db::Connection a, b;
        env->db.connect(a);
        env->db.connect(b);
        db::Transaction ta(&a), tb(&b);
        auto exec = [](db::Connection& c, db::Transaction& t, const QString& sql) {
            db::Statement st(&c, &t);
            st.setSql(sql);
            st.execQuery();
        };
        exec(a, ta, customer.arg(10));
        exec(b, tb, customer.arg(11));
        exec(a, ta, contract.arg(3).arg("NULL"));
        exec(b, tb, "DELETE FROM UGOVORI WHERE IDUGOVORA = 2");
        exec(b, tb, "UPDATE UGOVORI SET DATUM_ZAVRSETKA = CURRENT_DATE WHERE IDUGOVORA = 1");
        tb.commit();
        ta.commit();

        Startup s;
        s.MainForm->show();
        // Traced: customers 3 + 2 = 5. Contracts 2 + 1 (A's contract 3) - 1 (B's delete of 2) = 2.
        // Open contracts 1 - 1 (contract 1 closed) + 1 (contract 3) = 1. Vehicles stay 1.
        QCOMPARE(counters(s.MainForm.get()).mid(0, 4), (QStringList{"5", "2", "1", "1"}));
        // folding (at a start that finds many change rows) leaves one row per counter, same sums
        QVERIFY(env->db.committed("select count(*) from BROJACI").toInt() > 4);
        // Folding is run on connection a while the main window is still open. Afterwards BROJACI
        // holds exactly four rows, and the next activation must show the same sums.
        QVERIFY(db::foldRowCounts(a));
        QCOMPARE(env->db.committed("select count(*) from BROJACI").toInt(), 4);
        s.MainForm->FormActivate();
        QCOMPARE(counters(s.MainForm.get()).mid(0, 4), (QStringList{"5", "2", "1", "1"}));
        // Deleting customer 10 and adding open contract 4 moves the counts to 5 - 1 = 4, 2 + 1 = 3
        // and 1 + 1 = 2. The vehicle count stays 1.
        env->db.exec({"DELETE FROM KORISNICI WHERE IDKORISNIKA = 10", contract.arg(4).arg("NULL")});
        s.MainForm->FormActivate();
        QCOMPARE(counters(s.MainForm.get()).mid(0, 4), (QStringList{"4", "3", "2", "1"}));
        QVERIFY(env->dialogs.shown.empty());
    }

    // The activation that follows the showing does not read the counters a second time (on a
    // large database that doubled the start); coming back from another window does.
    void activationRereadsOnlyAfterLeaving()
    {
        Startup s;
        s.MainForm->show();   // reads the counters; the activation is still queued
        // The customer is added after the show has read the counters. Waiting for activation and
        // then draining the queue lets the pending activation run. StatKupci must stay "0", so
        // that activation did not reread.
        env->db.exec({"INSERT INTO KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) VALUES (1, 'Ana', 'NE', 'Split')"});
        QVERIFY(QTest::qWaitForWindowActive(s.MainForm.get()));
        QCoreApplication::processEvents();
        QCOMPARE(s.MainForm->StatKupci->text(), QStringLiteral("0"));

        // Another window takes activation. QTRY_VERIFY polls because the window system applies the
        // change asynchronously.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY(!s.MainForm->isActiveWindow());
        // Returning to the main window counts as an activation after leaving, so it rereads and
        // picks up the new customer.
        QApplication::setActiveWindow(s.MainForm.get());
        QTRY_COMPARE(s.MainForm->StatKupci->text(), QStringLiteral("1"));
        QVERIFY(env->dialogs.shown.empty());
    }

    // The first start of a day measures the indexes again (the engine plans by that measure,
    // which a new database takes from its empty tables); later starts that day do not.
    void indexesMeasuredAtTheDaysFirstStart()
    {
        // Inserts contracts with keys first..last, each dated that many days after a fixed day,
        // all on customer 1 and vehicle 1. Those two rows must exist before the first call.
        auto contracts = [&](int first, int last) {
            QStringList rows;
            for (int i = first; i <= last; ++i)
                rows << QString("INSERT INTO UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA) "
                                "VALUES (%1, '%1', 1, 1, DATEADD(%1 DAY TO DATE '2024-01-01'))").arg(i);
            env->db.exec(rows);
        };
        env->db.exec({"INSERT INTO KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) VALUES (1, 'Ana', 'NE', 'Split')",
                      "INSERT INTO VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) VALUES (1, 'Golf', 'VI', 0, 'M1', 'S1', 'DA')"});
        contracts(1, 10);
        // The stored statistics value of the contract date index. It is captured before any start
        // so the first start's measurement shows as a change.
        const QString measure = "select rdb$statistics from rdb$indices where rdb$index_name = 'IX_UGOVORI_DATUM'";
        const QString unmeasured = env->db.committed(measure).toString();
        {
            Startup s;
            s.MainForm->show();
        }
        const QString measured = env->db.committed(measure).toString();
        QVERIFY(measured != unmeasured);
        // Thirty more contracts would change the value if the index were measured again. An
        // unchanged value after the second start the same day shows that start skipped it.
        contracts(11, 40);
        {
            Startup s;
            s.MainForm->show();
        }
        QCOMPARE(env->db.committed(measure).toString(), measured);
        QVERIFY(env->dialogs.shown.empty());
    }

    void connectFailureShownOnce()
    {
        // A path that cannot exist, written to the main store before Startup reads it.
        TempStores::setMain(QStringLiteral("DB"), QStringLiteral("/nonexistent/Baza/KAVOR.FDB"));
        Startup s;
        TMainForm* m = s.MainForm.get();
        m->show();
        QVERIFY(!s.DataModule1->DB.isOpen());
        QCOMPARE(s.DataModule1->DB.databaseName(), QStringLiteral("/nonexistent/Baza/KAVOR.FDB"));
        // Exactly two boxes: the connection failure, then the failure of the counters' read.
        QCOMPARE(env->dialogs.texts().size(), 2);
        // the two lines, then why: the file is missing (the server's own text below)
        QVERIFY(env->dialogs.shown[0].text.startsWith(kConnectFailure + QStringLiteral("\n\n")));
        QVERIFY2(env->dialogs.shown[0].text.contains(db::refusalText(db::Refusal::MissingFile).trimmed()),
                 qPrintable(env->dialogs.shown[0].text));
        QCOMPARE(env->dialogs.shown[1].kind, QStringLiteral("error"));   // the counters' failure, once
        QVERIFY(!env->dialogs.shown[1].text.isEmpty());
        // With no connection the labels show "0".
        QCOMPARE(counters(m), QStringList(5, QStringLiteral("0")));
        m->FormActivate();
        m->FormActivate();
        // Two further activations add no box, so the counters' failure is reported once, not at
        // every activation.
        QCOMPARE(env->dialogs.texts().size(), 2);
        QVERIFY(m->isVisible());

        // corrected in the settings, saved with "Snimi promjene": reconnects
        whenModal([this](QWidget* w) {
            auto* opt = qobject_cast<settings::TOptionForm*>(w);
            QVERIFY(opt);
            opt->Edit1->setText(env->db.path());
            QTest::mouseClick(opt->Button1, Qt::LeftButton);
        });
        m->Action4Execute();
        QVERIFY(s.DataModule1->DB.isOpen());
        m->FormActivate();
        QCOMPARE(counters(m), QStringList(5, QStringLiteral("0")));
        // Still two boxes: after the reconnect the counters' read succeeds silently.
        QCOMPARE(env->dialogs.texts().size(), 2);
    }

    void loginPrompt_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("logged in") << true;
        QTest::newRow("cancelled") << false;
    }
    void loginPrompt()
    {
        QFETCH(bool, answer);
        // Prompt = 1 in the main store makes the connection ask for a login. The queued answer
        // gives the accept flag, user name and password the login box returns.
        TempStores::setMain(QStringLiteral("Prompt"), 1);
        env->dialogs.loginAnswers.push_back({answer, QStringLiteral("SYSDBA"), QStringLiteral("x")});
        Startup s;
        s.MainForm->show();
        // With the prompt, the stored parameters hold only the character set, whether the login
        // was accepted or cancelled.
        QCOMPARE(s.DataModule1->DB.params(), QStringList{"lc_ctype=NONE"});
        // Exactly one login box is recorded, and its text is the database path.
        QCOMPARE(env->dialogs.texts(QStringLiteral("login")), QStringList{env->db.path()});
        QCOMPARE(s.DataModule1->DB.isOpen(), answer);
        // Only a cancelled login yields the failure box, with the cancellation as its reason.
        QCOMPARE(env->dialogs.texts().contains(kConnectFailure + QStringLiteral("\n\nPrijava u bazu je otkazana.")), !answer);
    }

    void settingsDialogFromMenu_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("editPath");
        QTest::addColumn<bool>("reconnects");
        // Button7 is the dialog's "Otkaži", Button1 its "Snimi promjene". editPath picks between
        // editing the path field and clicking Lokal. reconnects is whether the connection is
        // expected to be closed and opened again.
        QTest::newRow("Otkaži after editing the path") << "Button7" << true << false;
        QTest::newRow("Snimi promjene, path edited") << "Button1" << true << true;
        QTest::newRow("Snimi promjene, only Lokalno") << "Button1" << false << false;
    }
    void settingsDialogFromMenu()
    {
        QFETCH(QString, button);
        QFETCH(bool, editPath);
        QFETCH(bool, reconnects);
        Startup s;
        s.MainForm->show();
        s.DataModule1->Read.start();   // ends only when the connection closes
        // Captured by reference. The lambda runs inside Action4Execute's modal loop, while these
        // locals still live.
        whenModal([&](QWidget* w) {
            auto* opt = qobject_cast<settings::TOptionForm*>(w);
            opt->MainNaslov->setText(QStringLiteral("Najam Šibenik"));
            opt->PageControl1->setCurrentIndex(2);
            // The path is changed and then set back to the same text. For Button1 the row still
            // expects a reconnect, so an edit of the field triggers it even when its final value
            // is unchanged.
            if (editPath) opt->Edit1->setText(env->db.path() + QStringLiteral(" "));
            else QTest::mouseClick(opt->Lokal, Qt::LeftButton, {}, QPoint(6, opt->Lokal->height() / 2));
            if (editPath) opt->Edit1->setText(env->db.path());
            QTest::mouseClick(opt->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        s.MainForm->Action4Execute();
        // Read ends only when the connection closes. So Read still being active means no reconnect
        // happened.
        QCOMPARE(s.DataModule1->Read.isActive(), !reconnects);
        QVERIFY(s.DataModule1->DB.isOpen() || !editPath);
        // All three rows expect the new title both on Panel1 and in the main store.
        QCOMPARE(s.MainForm->Panel1->text(), QStringLiteral("Najam Šibenik"));
        QCOMPARE(TempStores::main("MainNaslov").toString(), QStringLiteral("Najam Šibenik"));
    }

    // Stored outer geometry and the frame rectangle it gives; a width or height of 0 stands
    // for the design client size (387 x 288) with the window's own frame around it.
    void position_data()
    {
        // In expected, a left of -1 means only "wholly inside the screen's available area". A
        // width or height of 0 means the client size must equal the design size.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("first start") << QVariantMap{} << QRect(63, 166, 0, 0);
        // Small negative offsets are moved to 0, while the stored size is kept.
        QTest::newRow("-8, -8") << QVariantMap{{"L", -8}, {"T", -8}, {"W", 500}, {"H", 400}} << QRect(0, 0, 500, 400);
        QTest::newRow("stored") << QVariantMap{{"L", 120}, {"T", 40}, {"W", 420}, {"H", 310}} << QRect(120, 40, 420, 310);
        QTest::newRow("W missing") << QVariantMap{{"L", 10}, {"T", 20}, {"H", 300}} << QRect(10, 20, 0, 300);
        QTest::newRow("H a text") << QVariantMap{{"L", 10}, {"T", 20}, {"W", 450}, {"H", "visoko"}} << QRect(10, 20, 450, 0);
        QTest::newRow("far off the screen") << QVariantMap{{"L", 5000}, {"T", 4000}, {"W", 400}, {"H", 300}}
                                            << QRect(-1, -1, 400, 300);
        QTest::newRow("W 0") << QVariantMap{{"L", 10}, {"T", 20}, {"W", 0}, {"H", 300}} << QRect(10, 20, 0, 300);
        QTest::newRow("H negative") << QVariantMap{{"L", 10}, {"T", 20}, {"W", 450}, {"H", -40}} << QRect(10, 20, 450, 0);
        QTest::newRow("W and H 0") << QVariantMap{{"L", 30}, {"T", 40}, {"W", 0}, {"H", 0}} << QRect(30, 40, 0, 0);
        QTest::newRow("W negative, right of the screen") << QVariantMap{{"L", 5000}, {"T", 30}, {"W", -600}, {"H", 300}}
                                                         << QRect(-1, -1, 0, 300);
        QTest::newRow("both negative, below the screen") << QVariantMap{{"L", 20}, {"T", 4000}, {"W", -1}, {"H", -1}}
                                                         << QRect(-1, -1, 0, 0);
    }
    void position()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QRect, expected);
        // Every stored key is written to the position store before Startup reads it. Keys left out
        // of a row stay unset.
        for (auto it = stored.begin(); it != stored.end(); ++it) TempStores::setPosition(it.key(), it.value());
        Startup s;
        s.MainForm->show();
        const QRect r = s.MainForm->frameGeometry();
        if (expected.left() == -1) {
            // For positions off the screen the exact spot is not fixed. The frame must only fit
            // wholly in the available area.
            QVERIFY(s.MainForm->screen()->availableGeometry().contains(r));
        } else {
            QCOMPARE(r.topLeft(), expected.topLeft());
        }
        // A nonzero expected size is checked on the frame. A zero one is checked on the client
        // size, so the frame's own border is not part of it.
        if (expected.width()) QCOMPARE(r.width(), expected.width());
        else QCOMPARE(s.MainForm->width(), 387);
        if (expected.height()) QCOMPARE(r.height(), expected.height());
        else QCOMPARE(s.MainForm->height(), 288);
    }

    void exitSavesCloseBoxDoesNot()
    {
        QRect saved;
        {
            Startup s;
            s.MainForm->show();
            s.MainForm->move(100, 120);
            s.MainForm->resize(400, 300);
            // The frame geometry, the outer size that is stored, is what exiting must save.
            saved = s.MainForm->frameGeometry();
            // BitBtn5 exits. It hides the window and writes L, T, W and H from the frame geometry.
            QTest::mouseClick(s.MainForm->BitBtn5, Qt::LeftButton);
            QVERIFY(!s.MainForm->isVisible());
        }
        QCOMPARE(saved.topLeft(), QPoint(100, 120));
        QCOMPARE(TempStores::position("L").toInt(), saved.left());
        QCOMPARE(TempStores::position("T").toInt(), saved.top());
        QCOMPARE(TempStores::position("W").toInt(), saved.width());
        QCOMPARE(TempStores::position("H").toInt(), saved.height());
        {
            Startup s;
            s.MainForm->show();
            // The next start restores exactly the saved frame.
            QCOMPARE(s.MainForm->frameGeometry(), saved);
            s.MainForm->move(10, 10);
            // Closing by the close box after moving must not save. The stored left stays 100, and
            // the third start restores the saved frame again.
            s.MainForm->close();   // the frame's close box
        }
        QCOMPARE(TempStores::position("L").toInt(), 100);
        Startup s;
        s.MainForm->show();
        QCOMPARE(s.MainForm->frameGeometry(), saved);
    }

    void errorBoxCatchesHandlerFailures()
    {
        Startup s;
        TMainForm* m = s.MainForm.get();
        // Three handlers fail three ways: a database error from a missing table, a
        // std::runtime_error, and a thrown int. Each must end in the error box without closing the
        // window.
        m->attach(TMainForm::Opens::Vehicles, [&] {
            db::Statement& q = s.DataModule1->IBSQL1;
            // The statement needs an active transaction. The one started here is left open by the
            // failure, as the later checks show.
            if (!s.DataModule1->IBTransaction1.isActive()) s.DataModule1->IBTransaction1.start();
            q.close();
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM NEPOSTOJECA_TABLICA"));
            q.execQuery();
            // Reached only if execQuery did not throw.
            QFAIL("the statement should have failed");
        });
        m->attach(TMainForm::Opens::PriceList, [] { throw std::runtime_error("nešto je puklo"); });
        m->attach(TMainForm::Opens::Colours, [] { throw 42; });
        m->show();
        // BitBtn4 runs the Vehicles handler. Exactly one error box is expected, naming the missing
        // table.
        QTest::mouseClick(m->BitBtn4, Qt::LeftButton);
        QCOMPARE(env->dialogs.texts(QStringLiteral("error")).size(), 1);
        QVERIFY2(env->dialogs.texts(QStringLiteral("error"))[0].contains(QStringLiteral("NEPOSTOJECA_TABLICA")),
                 qPrintable(env->dialogs.texts(QStringLiteral("error"))[0]));
        QVERIFY(m->isVisible());
        QVERIFY(s.DataModule1->IBTransaction1.isActive());   // not rolled back
        m->FormActivate();                                   // the next commit on it ends it
        QVERIFY(!s.DataModule1->IBTransaction1.isActive());

        // Queued invocation delivers the two slots from the event loop, so their exceptions leave
        // a slot called by the loop and not this test. They run in queue order when events are
        // processed.
        QMetaObject::invokeMethod(m, "Action13Execute", Qt::QueuedConnection);
        QMetaObject::invokeMethod(m, "Action6Execute", Qt::QueuedConnection);
        QCoreApplication::processEvents();
        const QStringList errors = env->dialogs.texts(QStringLiteral("error"));
        // The runtime_error shows its own text. The int shows the generic text.
        QCOMPARE(errors.size(), 3);
        QCOMPARE(errors[1], QStringLiteral("nešto je puklo"));
        QCOMPARE(errors[2], QStringLiteral("Neočekivana pogreška programa."));
    }

    void aboutBox()
    {
        Startup s;
        s.MainForm->show();
        QString version, button, title;
        // This inspects the about box while it is modal, then closes it with its OK button.
        // Action11->trigger returns only after that.
        whenModal([&](QWidget* w) {
            auto* about = qobject_cast<TAboutForm*>(w);
            QVERIFY(about);
            title = about->windowTitle();
            version = about->Version->text();
            button = about->OKButton->text();
            QVERIFY(!about->ProgramIcon->pixmap().isNull());
            QTest::mouseClick(about->OKButton, Qt::LeftButton);
        });
        s.MainForm->Action11->trigger();
        QCOMPARE(title, QStringLiteral("O programu"));
        QCOMPARE(version, QStringLiteral("Inačica 1.0"));
        QCOMPARE(button, QStringLiteral("U redu"));
        QVERIFY(!s.AboutForm->isVisible());
    }

    // The caption of every window and message box is its own text and nothing more: the
    // title of its platform window, and the caption a desktop puts on its frame (Qt's window
    // systems append the application's display name when the program sets one).
    void captions_data()
    {
        QTest::addColumn<QString>("window");   // a window of the start-up, or a box of the dialog service
        QTest::addColumn<QString>("caption");
        QTest::newRow("main window") << "MainForm" << "Evidencija ugovora o najmu vozila";
        QTest::newRow("settings") << "OptionForm" << "Postavke sustava";
        QTest::newRow("about box") << "AboutForm" << "O programu";
        QTest::newRow("customer editor") << "FKorisnikUnos" << "Korisnik";
        QTest::newRow("customer list") << "FKorisniciPregled" << "Korisnici";
        QTest::newRow("warning box") << "warning" << "Upozorenje";
        QTest::newRow("error box") << "error" << "Greška";
        QTest::newRow("information box") << "information" << "Obavijest";
        QTest::newRow("question box") << "confirm" << "Potvrda";
        QTest::newRow("plain box") << "plain" << "Evidencija ugovora o najmu vozila";
    }
    void captions()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        // Rebuilds what a desktop shows on the frame. That is the native window's title, plus " —
        // " and the display name when a display name differs from the application name and the
        // title does not already end with it. A window without a native handle gives a text that
        // matches no caption.
        auto shownCaption = [](QWidget* w) {
            QWindow* handle = w->windowHandle();
            if (!handle) return QStringLiteral("(no platform window)");
            QString text = handle->title();
            const QString display = QGuiApplication::applicationDisplayName();
            if (display != QCoreApplication::applicationName() && !text.endsWith(display))
                text += QStringLiteral(" \u2014 ") + display;
            return text;
        };
        Startup s;
        s.MainForm->show();
        // Lazily made windows must exist before the lookup. findChild searches by object name
        // among the main window's descendants, so they are found there.
        s.FKorisnikUnos.get();   // made when first reached, like every window past the settings
        s.FKorisniciPregled.get();
        QWidget* w = s.MainForm->findChild<QWidget*>(window);
        // The main window is not its own descendant, so it is substituted by hand.
        if (window == QLatin1String("MainForm")) w = s.MainForm.get();
        if (w) {
            // The customer editor gets its table, key fields, key value -1 and Tag -1 before it is
            // shown. Showing it must raise no recorded box.
            if (window == QLatin1String("FKorisnikUnos")) {
                s.FKorisnikUnos->TableName = QStringLiteral("KORISNICI");
                s.FKorisnikUnos->KeyFields = QStringLiteral("IDKORISNIKA");
                s.FKorisnikUnos->KeyValue = {-1};
                s.FKorisnikUnos->Tag = -1;
            }
            w->show();
            QCOMPARE(w->windowTitle(), caption);
            QCOMPARE(shownCaption(w), caption);
            if (w != s.MainForm.get()) w->hide();
            QVERIFY(env->dialogs.shown.empty());
            return;
        }
        // the boxes of the dialog service the running program installs
        fw::QtDialogs boxes;
        QString seenTitle, seenCaption;
        whenModal([&](QWidget* box) {
            seenTitle = box->windowTitle();
            seenCaption = shownCaption(box);
            qobject_cast<QDialog*>(box)->done(0);
        });
        // A confirm, an error, or a message of the row's kind. The "plain" row uses
        // MessageKind::Plain and expects the main window's title as its caption.
        if (window == QLatin1String("confirm")) boxes.confirm(QStringLiteral("Želite li obrisati zapis?"), s.MainForm.get());
        else if (window == QLatin1String("error")) boxes.error(QStringLiteral("Pogreška."), s.MainForm.get());
        else
            boxes.message(QStringLiteral("Tekst poruke."),
                          window == QLatin1String("warning") ? fw::MessageKind::Warning
                          : window == QLatin1String("information") ? fw::MessageKind::Information
                                                                   : fw::MessageKind::Plain,
                          s.MainForm.get());
        QCOMPARE(seenTitle, caption);
        QCOMPARE(seenCaption, caption);
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("paired");
        QTest::addColumn<QString>("qt");
        // Pairs of description and patterns become "description (patterns)" joined by ";;", with
        // ';' between patterns turned into spaces. A description already ending in its own
        // patterns is not given them twice. One naming other patterns keeps them and gets the real
        // ones appended.
        QTest::newRow("database") << "Interbase baza podataka|*.gdb|Firebird baza podataka|*.fdb"
                                  << "Interbase baza podataka (*.gdb);;Firebird baza podataka (*.fdb)";
        QTest::newRow("named patterns") << "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp"
                                        << "JPEG Image File (*.jpg);;Bitmaps (*.bmp)";
        QTest::newRow("description naming more") << "All (*.pcx;*.jpg)|*.jpg;*.bmp" << "All (*.pcx;*.jpg) (*.jpg *.bmp)";
    }
    void nameFilters()
    {
        QFETCH(QString, paired);
        QFETCH(QString, qt);
        QCOMPARE(fw::qtNameFilters(paired), qt);
    }

    // Pictures for looking at the windows: KAVOR_SCREENS=<folder> keeps them there; without it
    // they go to a temporary folder, so the windows are still drawn and saved in every run.
    void screenshots()
    {
        QTemporaryDir scratch;
        // With the variable unset or empty, pictures go to the temporary folder, which is removed
        // when scratch goes out of scope.
        QString folder = qEnvironmentVariable("KAVOR_SCREENS");
        if (folder.isEmpty()) folder = scratch.path();
        env->db.exec({"INSERT INTO KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) VALUES (1, 'Ana', 'NE', 'Split')"});
        // A fixed printer list so the settings pages draw the same entries in every run. It is
        // reset at the end so later tests use the normal source.
        settings::TOptionForm::setPrinterSource([] { return QStringList{"HP LaserJet 1020", "PDF"}; });
        Startup s;
        s.MainForm->show();
        QVERIFY(s.MainForm->grab().save(folder + QStringLiteral("/main.png")));
        s.OptionForm->show();
        // Each of the three settings pages is grabbed in turn. On the third, Button2 is pressed
        // first, and queued events are processed so the picture shows its result.
        for (int i = 0; i < 3; ++i) {
            s.OptionForm->PageControl1->setCurrentIndex(i);
            if (i == 2) QTest::mouseClick(s.OptionForm->Button2, Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(s.OptionForm->grab().save(folder + QStringLiteral("/settings_%1.png").arg(i + 1)));
        }
        s.OptionForm->reject();
        s.AboutForm->show();
        QVERIFY(s.AboutForm->grab().save(folder + QStringLiteral("/about.png")));
        s.AboutForm->hide();
        settings::TOptionForm::setPrinterSource(nullptr);
    }
};

KAVOR_APP_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
