// `kavor-db demo` builds a database a new user can try at once: a fleet with registrations
// and prices, customers, and contracts that follow the free-vehicle rule and add up.
#include "db/datamodule.h"
#include "db/occupancy.h"
#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// initTestCase has the tool build the demo database once in a temporary folder and opens it. Each
// row of counts is then one count query whose result must fall in an inclusive range.
class TstDemo : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Its DB connection, read through IBTransaction1, serves every query of the tests.
    db::TDataModule1 dm_;

    // Returns the first column of the first row the query yields.
    db::Value one(const QString& sql)
    {
        return db::queryValue(&dm_.DB, &dm_.IBTransaction1, sql);
    }

private slots:
    void initTestCase()
    {
        const QString path = dir_.filePath(QStringLiteral("DEMO.FDB"));
        QProcess tool;
        tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), {QStringLiteral("demo"), path});
        // The wait is two minutes, since the tool writes the whole database, fleet and contracts.
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        // Opens the file just written with no host, as SYSDBA without a password.
        db::applyTarget(dm_.DB, db::connectionTarget({QString(), path, true, false, QStringLiteral("SYSDBA"), QString()}));
        dm_.DB.open();
    }

    // Each row names a count query and its inclusive bounds; a row with 0 and 0 states a rule that
    // no stored row may break.
    void counts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("vehicles") << "select count(*) from VOZILA" << 15 << 20;
        // Counts the vehicles whose colour code has no row in BOJE, so every vehicle must have a
        // named colour.
        QTest::newRow("named colours of the vehicles")
            << "select count(*) from VOZILA v where not exists (select 1 from BOJE b where b.BOJA = v.BOJA)" << 0 << 0;
        // Exactly forty customers: both bounds are 40.
        QTest::newRow("customers") << "select count(*) from KORISNICI" << 40 << 40;
        QTest::newRow("company representatives") << "select count(*) from KORISNICI where ZASTUPA_TVRTKU_DANE = 'DA'" << 1 << 20;
        QTest::newRow("standing discounts") << "select count(*) from KORISNICI where RABAT > 0" << 1 << 20;
        QTest::newRow("contracts") << "select count(*) from UGOVORI" << 170 << 230;
        QTest::newRow("open contracts") << "select count(*) from UGOVORI where DATUM_ZAVRSETKA is null" << 3 << 18;
        QTest::newRow("late fees") << "select count(*) from UGOVORI where IZNOS_ZAKASNINE > 0" << 5 << 60;
        QTest::newRow("damage") << "select count(*) from UGOVORI where OSTECENJA_IZNOS > 0" << 3 << 40;
        // Counts the contracts dated more than 190 days back; none may be, so all of them fall
        // within about six months.
        QTest::newRow("contracts of the last six months")
            << "select count(*) from UGOVORI where DATUM_UGOVORA < current_date - 190" << 0 << 0;
        // A vehicle is counted when it lacks any of the six price bands, that is when fewer than
        // six distinct DO_DANA values from the listed set exist for it.
        QTest::newRow("price bands of every vehicle")
            << "select count(*) from VOZILA v where (select count(distinct DO_DANA) from CJENIK c "
               "where c.IDVOZILA = v.IDVOZILA and c.DO_DANA in (2, 6, 13, 20, 29, 999)) <> 6" << 0 << 0;
        // One fewer at each bound than the vehicle count, which leaves room for the one vehicle
        // whose registration has expired (the row at 431, exactly 1).
        QTest::newRow("registered today")
            << "select count(*) from VOZILA v where exists (select 1 from REGOZ r where r.IDVOZILA = v.IDVOZILA "
               "and current_date between r.VRIJEDI_OD and r.VRIJEDI_DO)" << 14 << 19;
        // Uses each vehicle's latest registration end, so a vehicle counts only when even its
        // newest registration runs out within 31 days.
        QTest::newRow("registration expiring within a month")
            << "select count(*) from VOZILA v where (select max(VRIJEDI_DO) from REGOZ r where r.IDVOZILA = v.IDVOZILA) "
               "between current_date and current_date + 31" << 1 << 5;
        QTest::newRow("registration expired")
            << "select count(*) from VOZILA v where (select max(VRIJEDI_DO) from REGOZ r where r.IDVOZILA = v.IDVOZILA) "
               "< current_date" << 1 << 1;
        QTest::newRow("services") << "select count(*) from SERVISI" << 15 << 100;
        QTest::newRow("insurances") << "select count(*) from OSIGURANJA" << 15 << 100;
        // the occupancy rule: no two contracts of a vehicle hold it on one day (a car back on a day
        // may go out again that day)
        QTest::newRow("overlapping rentals")
            << "select count(*) from UGOVORI a join UGOVORI b on a.IDVOZILA = b.IDVOZILA and a.IDUGOVORA < b.IDUGOVORA "
               "where " + db::occupiesSql("b", "a.DATUM_UGOVORA", db::occupancyEndSql("a", "current_date"), "current_date")
            << 0 << 0;
        // A contract's start date must fall inside one of its vehicle's registrations.
        QTest::newRow("rental without a registration")
            << "select count(*) from UGOVORI u where not exists (select 1 from REGOZ r where r.IDVOZILA = u.IDVOZILA "
               "and u.DATUM_UGOVORA between r.VRIJEDI_OD and r.VRIJEDI_DO)" << 0 << 0;
        // priced: the stored two-digit amounts add up exactly
        QTest::newRow("rental, CDW and services not the total")
            << "select count(*) from UGOVORI where SVEUKUPNO <> NAJAM_IZNOS + UKUPNO_CDW + REZERVACIJA_IZNOS + "
               "DOSTAVA_IZNOS + KASNJENJE + GORIVO_IZNOS + PRANJE_IZNOS + OSTECENJA_IZNOS" << 0 << 0;
        // The net check: total minus tax equals (price + CDW) × days, minus the discount amount,
        // plus each service amount.
        QTest::newRow("net and tax not the total")
            << "select count(*) from UGOVORI where SVEUKUPNO - PDV <> (CIJENA + CDW) * KOL_DANA - RABAT_IZNOS + "
               "REZERVACIJA_IZNOS + DOSTAVA_IZNOS + KASNJENJE + GORIVO_IZNOS + PRANJE_IZNOS + OSTECENJA_IZNOS" << 0 << 0;
        // The CDW total must equal the daily CDW times the day count, with no rounding gap.
        QTest::newRow("days times CDW not the CDW total")
            << "select count(*) from UGOVORI where KOL_DANA * CDW <> UKUPNO_CDW" << 0 << 0;
        // Every contract has a price-list row and a daily price of at least 1.
        QTest::newRow("contracts without a price")
            << "select count(*) from UGOVORI where IDCJENIKA is null or CIJENA < 1" << 0 << 0;
        // The contract's price row must belong to the same vehicle, carry the same price, have a
        // band (DO_DANA) that covers the contract's days, and be valid by the contract date.
        QTest::newRow("price not of the vehicle's price list")
            << "select count(*) from UGOVORI u join CJENIK c on c.IDCJENIKA = u.IDCJENIKA "
               "where c.IDVOZILA <> u.IDVOZILA or c.CIJENA <> u.CIJENA or c.DO_DANA < u.KOL_DANA "
               "or c.DATUMCJENE > u.DATUM_UGOVORA" << 0 << 0;
    }

    void counts()
    {
        QFETCH(QString, sql);
        QFETCH(int, least);
        QFETCH(int, most);
        const int n = one(sql).toInt32();
        // Fails with a message such as "12 not in 15..20".
        QVERIFY2(n >= least && n <= most, qPrintable(QStringLiteral("%1 not in %2..%3").arg(n).arg(least).arg(most)));
    }

    // The queries carry Croatian letters in their literals, so they match only if the text
    // survives the connection in both directions.
    void croatianText()
    {
        QCOMPARE(one(QStringLiteral("select count(*) from KORISNICI where NAZIV_KORISNIKA = 'Ana Kovačević'")).toInt(), 1);
        // The colour code is written as the same expression the demo data stores; only its name is
        // checked.
        QCOMPARE(one(QStringLiteral("select NAZIV_BOJE from BOJE where BOJA = 250 + 256 * 210")).toString(), QStringLiteral("Žuta"));
        // stored as Windows-1250 bytes: č is 0xE8
        QCOMPARE(one(QStringLiteral("select ascii_val(substring(NAZIV_KORISNIKA from 9 for 1)) from KORISNICI "
                                    "where NAZIV_KORISNIKA starting with 'Ana Kova'")).toInt(), 0xE8);
    }
};

// A main of its own so that the Croatian locale is the default before any test runs; no widgets
// are used, so QCoreApplication is enough.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    TstDemo t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_demo.moc"
