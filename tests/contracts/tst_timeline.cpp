// The availability timeline: the rule of a bar, the bars of closed, open and overdue contracts
// across a month's boundaries as read from the database, the greyed days without a valid
// registration, a double-click on an empty day opening a new contract for that vehicle and
// date, the menu "Ugovori", and a picture with the demo data.
#include "app/startup.h"
#include "app/testmain.h"
#include "contracts/raspored.h"
#include "contracts/ugovorunos.h"
#include "customers/korisnikunos.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "fixture.h"
#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <memory>

using contracts::RentalState;
using kavor::Startup;
using contracts::TFRaspored;
using contracts::TimelineMonth;

namespace {

const QDate kToday = QDate::currentDate();
// the month before today's: every date of it is past
const QDate kFirst = QDate(kToday.year(), kToday.month(), 1).addMonths(-1);
const QDate kLast = kFirst.addDays(kFirst.daysInMonth() - 1);

QString sql(const QDate& d) { return "'" + d.toString(Qt::ISODate) + "'"; }
QString vehicle(int id, const char* active = "DA")
{
    return QStringLiteral("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (%1, 'Marka%1', 'Tip', 0, 'M', 'S', '%2')")
        .arg(id).arg(QLatin1String(active));
}
QString registration(int id, const QDate& from, const QDate& to)
{
    return QStringLiteral("insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG %1', %1, ").arg(id) +
           sql(from) + ", " + sql(to) + ", 0)";
}
QString contract(int key, int id, const QDate& date, int days, const QDate& returned = {})
{
    return QStringLiteral("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, DATUM_ZAVRSETKA, SVEUKUPNO) "
                          "values (%1, '%1/26', %2, 1, ").arg(key).arg(id) +
           sql(date) + ", " + QString::number(days) + ", " + (returned.isValid() ? sql(returned) : QStringLiteral("null")) + ", 100)";
}
int dayOf(const QDate& first, const QDate& d) { return int(first.daysTo(d)); }

struct Bar {
    int contract, firstDay, lastDay;
    RentalState state;
    bool operator==(const Bar&) const = default;
};

QList<Bar> barsOf(const TimelineMonth& m, int row)
{
    QList<Bar> out;
    for (int b : m.rows[size_t(row)].bars) {
        const contracts::TimelineBar& x = m.bars[size_t(b)];
        out << Bar{x.contract, x.firstDay, x.lastDay, x.span.state};
    }
    return out;
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
template <> char* toString(const Bar& b)
{
    return qstrdup(QStringLiteral("{%1 %2..%3 %4}").arg(b.contract).arg(b.firstDay).arg(b.lastDay).arg(int(b.state)).toUtf8());
}
}
QT_END_NAMESPACE

class TstTimeline : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;

    void fixture()
    {
        const QDate a = kFirst.addDays(-3);
        env->db.exec({
            "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana Horvat', 'NE', 'Split')",
            // 1: registered except days 10 to 14 of the month; a contract returned on day 1
            //    after starting in the month before, one inside the month, one over before it
            vehicle(1), registration(1, kFirst.addDays(-100), kFirst.addDays(9)), registration(1, kFirst.addDays(15), kToday.addDays(400)),
            contract(1, 1, a, 5, kFirst.addDays(1)), contract(2, 1, kFirst.addDays(20), 2, kFirst.addDays(22)),
            contract(3, 1, a.addDays(-10), 2, kFirst.addDays(-1)),
            // 2: an open rental from two days before the month's end whose planned return (its
            //    last day + 1) has passed: overdue, out until today
            vehicle(2), registration(2, kFirst.addDays(-100), kToday.addDays(400)), contract(4, 2, kLast.addDays(-2), 2),
            // 3: an open rental from the month's last day planned to run 5 days past today
            vehicle(3), registration(3, kFirst.addDays(-100), kToday.addDays(400)),
            contract(5, 3, kLast, int(kLast.daysTo(kToday)) + 6),
            // 4: free now; in the month before, a late return ran into the next rental (a clash)
            // 5: out on a rental since yesterday, back tomorrow
            vehicle(4), registration(4, kFirst.addDays(-100), kToday.addDays(400)),
            contract(8, 4, kFirst.addDays(2), 2, kFirst.addDays(6)), contract(9, 4, kFirst.addDays(5), 2, kFirst.addDays(7)),
            vehicle(5), registration(5, kFirst.addDays(-100), kToday.addDays(400)), contract(6, 5, kToday.addDays(-1), 2),
            // 6: inactive, not a row
            vehicle(6, "NE"), registration(6, kFirst.addDays(-100), kToday.addDays(400)), contract(7, 6, kFirst, 3, kFirst.addDays(3)),
            "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (100, " + sql(kFirst.addDays(-100)) + ", 4, 999, 50, 10)",
            "SET GENERATOR GEN_VOZILA_ID TO 100",
        });
    }

private slots:
    void init() { env = std::make_unique<testing_support::ProgramFixture>(); }
    void cleanup() { env.reset(); }

    void ruleOfABar_data()
    {
        const QDate t(2026, 3, 10);
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("returned");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("state");
        QTest::newRow("closed: to the day before its return") << t.addDays(-9) << 3 << t.addDays(-5) << t.addDays(-6) << int(RentalState::Closed);
        QTest::newRow("closed the day it began") << t.addDays(-9) << 3 << t.addDays(-9) << t.addDays(-9) << int(RentalState::Closed);
        QTest::newRow("open, running: to its last planned day") << t.addDays(-1) << 4 << QDate() << t.addDays(2) << int(RentalState::Open);
        QTest::newRow("open, to begin later") << t.addDays(5) << 3 << QDate() << t.addDays(7) << int(RentalState::Open);
        QTest::newRow("open, no days: its date") << t.addDays(5) << 0 << QDate() << t.addDays(5) << int(RentalState::Open);
        QTest::newRow("open, due back today: free today") << t.addDays(-3) << 3 << QDate() << t.addDays(-1) << int(RentalState::Open);
        QTest::newRow("overdue: without end") << t.addDays(-9) << 3 << QDate() << db::noEnd() << int(RentalState::Overdue);
    }
    void ruleOfABar()
    {
        QFETCH(QDate, date);
        QFETCH(int, days);
        QFETCH(QDate, returned);
        QFETCH(QDate, to);
        QFETCH(int, state);
        const contracts::RentalSpan s = contracts::rentalSpan(date, days, returned, QDate(2026, 3, 10));
        QCOMPARE(s.from, date);
        QCOMPARE(s.to, to);
        QCOMPARE(int(s.state), state);
    }

    void barsAcrossTheMonthsAndTheRegistrationGap()
    {
        fixture();
        Startup s;
        s.MainForm->show();
        TFRaspored* w = s.FRaspored.get();
        w->showMonth(kFirst.addDays(5));
        const TimelineMonth& m = w->month();
        QCOMPARE(m.first, kFirst);
        QCOMPARE(int(m.rows.size()), 5);   // the active fleet
        QCOMPARE(w->LMjesec->text(), TFRaspored::monthTitle(kFirst));
        const int last = kFirst.daysInMonth() - 1;
        // a returned contract holds its car up to the day before its return
        QCOMPARE(barsOf(m, 0), (QList<Bar>{{1, 0, 0, RentalState::Closed}, {2, 20, 21, RentalState::Closed}}));
        QCOMPARE(barsOf(m, 1), (QList<Bar>{{4, last - 2, last, RentalState::Overdue}}));
        QCOMPARE(barsOf(m, 2), (QList<Bar>{{5, last, last, RentalState::Open}}));
        // the late return and the rental it ran into: both marked, each naming the other
        QCOMPARE(barsOf(m, 3), (QList<Bar>{{8, 2, 5, RentalState::Closed}, {9, 5, 6, RentalState::Closed}}));
        QCOMPARE(m.bars[size_t(m.rows[3].bars[0])].clashesWith, QStringList{"9/26"});
        QCOMPARE(m.bars[size_t(m.rows[3].bars[1])].clashesWith, QStringList{"8/26"});
        QVERIFY(w->Raspored->toolTipFor(m.rows[3].bars[0]).endsWith("PREKLAPANJE s ugovorom broj 9/26"));
        QVERIFY(m.bars[size_t(m.rows[0].bars[0])].clashesWith.isEmpty());
        if (const QString shots = qEnvironmentVariable("KAVOR_SCREENS"); !shots.isEmpty()) {
            w->resize(1100, 300);
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(shots + "/raspored_preklapanje.png"));
        }
        // registered days of vehicle 1: all but 10 to 14
        QString registered;
        for (bool r : m.rows[0].registered) registered += r ? '+' : '.';
        QCOMPARE(registered, QString(10, '+') + QString(5, '.') + QString(m.dayCount - 15, '+'));
        QVERIFY(!m.rows[1].registered.empty() && m.rows[1].registered[10]);

        // the next month: the overdue rental runs on to the month's end, the open one to its planned end
        QTest::mouseClick(w->BSljedeci, Qt::LeftButton);
        const TimelineMonth& n = w->month();
        QCOMPARE(n.first, kFirst.addMonths(1));
        const int planned = dayOf(n.first, kLast.addDays(int(kLast.daysTo(kToday)) + 5));
        QCOMPARE(barsOf(n, 1), (QList<Bar>{{4, 0, n.dayCount - 1, RentalState::Overdue}}));
        QCOMPARE(barsOf(n, 2), (QList<Bar>{{5, 0, std::min(planned, n.dayCount - 1), RentalState::Open}}));
        QVERIFY(w->Raspored->toolTipFor(n.rows[1].bars.front()).startsWith("Ugovor 4/26\nKorisnik: Ana Horvat\n"));
        QVERIFY2(env->dialogs.shown.empty(), qPrintable(env->dialogs.texts().join("; ")));
    }

    // A double-click on an empty day: the contract editor for a new contract of that date with
    // the vehicle chosen; a vehicle that is not free by the free-vehicle rule is named in a warning.
    void doubleClickOnAnEmptyDay()
    {
        fixture();
        Startup s;
        s.MainForm->show();
        TFRaspored* w = s.FRaspored.get();
        const QDate day = kToday.addDays(3);
        w->showMonth(day);
        contracts::TFUgovorUnos* e = s.FUgovorUnos.get();
        struct Seen { QDate date; qint64 vehicle = -1; QString shown; QStringList warnings; };
        auto open = [&](int row) {
            Seen seen;
            QTimer::singleShot(0, qApp, [&] {
                // the warning the editor posts while opening (its placing on the screen and its
                // activation take a few turns of the event loop first)
                for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
                QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(e));
                seen.date = e->DATUM_UGOVORA->value();
                const db::Value v = e->IBQuery1.value("IDVOZILA");
                seen.vehicle = v.isNull() ? 0 : v.toInt();
                seen.shown = e->IDVOZILA->currentText().simplified();
                seen.warnings = env->dialogs.texts("warning");
                e->reject();
            });
            env->dialogs.clear();
            QTest::mouseDClick(w->Raspored->viewport(), Qt::LeftButton, {}, w->Raspored->cellRect(row, dayOf(w->month().first, day)).center());
            return seen;
        };
        const Seen free = open(3);   // vehicle 4
        QCOMPARE(free.date, day);
        QCOMPARE(free.vehicle, qint64(4));
        QCOMPARE(free.shown, QStringLiteral("4 ZG 4 Marka4 Tip"));
        QCOMPARE(free.warnings, QStringList{});
        // booked at another workstation since the month was read: the refusal names the
        // contract that holds the vehicle
        env->db.exec({contract(10, 5, day, 2)});
        const Seen taken = open(4);   // vehicle 5
        QCOMPARE(taken.date, day);
        QCOMPARE(taken.vehicle, qint64(0));
        QCOMPARE(taken.warnings, QStringList{"Pozor! Vozilo ZG 5 nije slobodno u tom razdoblju: drži ga ugovor broj 10/26."});
        QCOMPARE(e->Tag, -1);
        // or the registration that had run out that day
        w->showMonth(kFirst);
        const QDate gap = kFirst.addDays(11);
        const Seen unregistered = [&] {
            Seen seen;
            QTimer::singleShot(0, qApp, [&] {
                QCoreApplication::processEvents();
                seen.vehicle = e->IBQuery1.value("IDVOZILA").isNull() ? 0 : e->IBQuery1.value("IDVOZILA").toInt();
                seen.warnings = env->dialogs.texts("warning");
                e->reject();
            });
            env->dialogs.clear();
            QTest::mouseDClick(w->Raspored->viewport(), Qt::LeftButton, {}, w->Raspored->cellRect(0, dayOf(kFirst, gap)).center());
            return seen;
        }();
        QCOMPARE(unregistered.vehicle, qint64(0));
        QCOMPARE(unregistered.warnings, QStringList{"Pozor! Vozilo ZG 1 nema valjanu registraciju za datum " +
                                                    QLocale().toString(gap, QLocale::ShortFormat)});
        // a double-click on a bar opens its contract
        w->showMonth(kToday);
        int opened = 0;
        QTimer::singleShot(0, qApp, [&] {
            opened = e->Tag;
            e->reject();
        });
        QTest::mouseDClick(w->Raspored->viewport(), Qt::LeftButton, {},
                           w->Raspored->cellRect(1, dayOf(w->month().first, kToday)).center());
        QCOMPARE(opened, 4);
    }

    void fromTheMenu()
    {
        Startup s;
        s.MainForm->show();
        QVERIFY(s.MainForm->ActionRaspored->isEnabled());
        s.MainForm->ActionRaspored->trigger();
        QVERIFY(s.FRaspored->isVisible());
        QCOMPARE(s.FRaspored->windowTitle(), QStringLiteral("Raspored vozila"));
        QCOMPARE(s.FRaspored->month().first, QDate(kToday.year(), kToday.month(), 1));
        s.FRaspored->DATUM->setValue(kToday.addMonths(2));
        emit s.FRaspored->DATUM->changed();
        QCOMPARE(s.FRaspored->month().first, QDate(kToday.year(), kToday.month(), 1).addMonths(2));
    }

    void picture()
    {
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        TFRaspored w;
        w.resize(1100, 560);
        w.showMonth(kToday);
        QVERIFY(!w.month().bars.empty());
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(demo.picture(QStringLiteral("raspored.png"))));
        QVERIFY2(demo.dialogs.texts("error").isEmpty(), qPrintable(demo.dialogs.texts("error").join("; ")));
    }
};

KAVOR_APP_TEST_MAIN(TstTimeline)
#include "tst_timeline.moc"
