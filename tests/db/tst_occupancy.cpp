// The occupancy rule held against itself: each case is a contract and a rental asked about;
// the C++ function and the SQL fragment, run by the engine on the same contract, must give
// the same end, the same overdue flag and the same answer to "do they clash".
#include "db/occupancy.h"
#include "db/statement.h"
#include "testdb.h"
#include <QtTest>

using testing_support::TempDatabase;

namespace {

const QDate kToday(2026, 6, 15);   // the day the rule is asked on, the same for both

QString sqlDate(const QDate& d) { return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\''); }

} // namespace

class TstOccupancy : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
};

void TstOccupancy::rule_data()
{
    // the contract: date, days (-1: empty), return (invalid: open), all as days from today;
    // what it ends with (invalid: without end) and whether it is overdue; the rental asked about
    // (from, days) and whether the two clash
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("returned");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<int>("rentalFrom");
    QTest::addColumn<int>("rentalDays");
    QTest::addColumn<bool>("clash");
    const QDate t = kToday;
    auto d = [t](int n) { return t.addDays(n); };
    // bookings ahead follow one another
    QTest::newRow("booking ahead, the next one on its return day") << 5 << 3 << QDate() << d(8) << false << 8 << 2 << false;
    QTest::newRow("booking ahead, the next one a day early") << 5 << 3 << QDate() << d(8) << false << 7 << 2 << true;
    QTest::newRow("booking ahead, one in front ending on its date") << 5 << 3 << QDate() << d(8) << false << 2 << 3 << false;
    QTest::newRow("booking ahead, one in front running into it") << 5 << 3 << QDate() << d(8) << false << 2 << 4 << true;
    QTest::newRow("booking ahead, a week later") << 5 << 3 << QDate() << d(8) << false << 12 << 3 << false;
    // back today, out again today
    QTest::newRow("returned today") << -3 << 2 << d(0) << d(0) << false << 0 << 1 << false;
    QTest::newRow("planned back today, still open") << -3 << 3 << QDate() << d(0) << false << 0 << 1 << false;
    QTest::newRow("returned early") << -3 << 10 << d(-1) << d(-1) << false << -1 << 2 << false;
    QTest::newRow("returned early, a rental before it came back") << -3 << 10 << d(-1) << d(-1) << false << -2 << 1 << true;
    // overdue: without end
    QTest::newRow("overdue, a booking a month on") << -10 << 3 << QDate() << QDate() << true << 30 << 1 << true;
    QTest::newRow("overdue by a day") << -4 << 3 << QDate() << QDate() << true << 0 << 1 << true;
    QTest::newRow("overdue, another one still out from before it") << -10 << 3 << QDate() << QDate() << true << -20 << 10 << true;
    // running in time
    QTest::newRow("running, inside it") << -1 << 5 << QDate() << d(4) << false << 2 << 1 << true;
    QTest::newRow("running, from its planned return") << -1 << 5 << QDate() << d(4) << false << 4 << 7 << false;
    // a late return into a booking
    QTest::newRow("late return into a booking") << -10 << 3 << d(0) << d(0) << false << -5 << 3 << true;
    QTest::newRow("late return, the booking after it") << -10 << 3 << d(-2) << d(-2) << false << -2 << 3 << false;
    // the same day
    QTest::newRow("returned the day it went out") << -2 << 3 << d(-2) << d(-1) << false << -2 << 1 << true;
    QTest::newRow("returned the day it went out, next day") << -2 << 3 << d(-2) << d(-1) << false << -1 << 1 << false;
    QTest::newRow("no days: one day") << 1 << -1 << QDate() << d(2) << false << 2 << 1 << false;
    QTest::newRow("no days: that day taken") << 1 << 0 << QDate() << d(2) << false << 1 << 1 << true;
    QTest::newRow("a return before its date: the date alone") << -2 << 3 << d(-5) << d(-1) << false << -2 << 1 << true;
}

void TstOccupancy::rule()
{
    QFETCH(int, date);
    QFETCH(int, days);
    QFETCH(QDate, returned);
    QFETCH(QDate, until);
    QFETCH(bool, overdue);
    QFETCH(int, rentalFrom);
    QFETCH(int, rentalDays);
    QFETCH(bool, clash);
    const QDate from = kToday.addDays(date);
    const db::Occupancy rental = db::occupancy(kToday.addDays(rentalFrom), rentalDays, QDate(), kToday);

    // the C++ function
    const db::Occupancy o = db::occupancy(from, days < 0 ? 0 : days, returned, kToday);
    QCOMPARE(o.from, from);
    QCOMPARE(o.until, until.isValid() ? until : db::noEnd());
    QCOMPARE(o.overdue, overdue);
    QCOMPARE(db::clash(o, rental), clash);
    QCOMPARE(db::clash(rental, o), clash);   // either way round

    // the SQL fragment, on the same contract in a database
    TempDatabase file;
    file.exec({QStringLiteral("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                              "values (1, 'Opel', 'Corsa', 255, '1.2', 'VIN1', 'DA')"),
               QStringLiteral("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) "
                              "values (1, 'Ivana Kovačić', 'NE', 'Ilica 1')"),
               QStringLiteral("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, "
                              "KOL_DANA, DATUM_ZAVRSETKA) values (1, '1', 1, 1, %1, %2, %3)")
                   .arg(sqlDate(from), days < 0 ? QStringLiteral("null") : QString::number(days),
                        returned.isValid() ? sqlDate(returned) : QStringLiteral("null"))});
    db::Connection c;
    file.connect(c);
    db::Transaction t(&c);
    t.start();
    db::Statement s(&c, &t);
    s.sql() << QStringLiteral("select ") + db::occupancyEndSql(QStringLiteral("u"), QStringLiteral(":danas")) + QStringLiteral(" as kraj,")
            << QStringLiteral("  case when ") + db::overdueSql(QStringLiteral("u"), QStringLiteral(":danas")) +
                   QStringLiteral(" then 1 else 0 end as kasni,")
            << QStringLiteral("  case when ") +
                   db::occupiesSql(QStringLiteral("u"), QStringLiteral(":od"), QStringLiteral(":do"), QStringLiteral(":danas")) +
                   QStringLiteral(" then 1 else 0 end as zauzeto")
            << QStringLiteral("from UGOVORI u");
    s.setParam(QStringLiteral("danas"), db::Value(kToday));
    s.setParam(QStringLiteral("od"), db::Value(rental.from));
    s.setParam(QStringLiteral("do"), db::Value(rental.until));
    s.execQuery();
    QVERIFY(!s.eof());
    QCOMPARE(s.field(QStringLiteral("KRAJ")).toDate(), o.until);
    QCOMPARE(s.field(QStringLiteral("KASNI")).toInt() == 1, o.overdue);
    QCOMPARE(s.field(QStringLiteral("ZAUZETO")).toInt() == 1, clash);
    s.close();
    t.commit();
    c.close();
}

QTEST_GUILESS_MAIN(TstOccupancy)
#include "tst_occupancy.moc"
