// The contract charge rules on a real contract row over an embedded database: the
// arithmetic, the late fee, the price bands, the free-vehicle rule, the change bindings and
// how a stored contract keeps its price.
#include "contracts/charges.h"
#include "framework/dialogs.h"
#include "testdb.h"
#include <QCoreApplication>
#include <QLocale>
#include <QtTest>
#include <memory>

using contracts::ContractCharges;
using contracts::LateFeeResult;
using db::Decimal;
using db::Value;
using testing_support::TempDatabase;

namespace {

// Parses a literal decimal and dereferences the result without a check, so the text must always be
// a valid decimal such as "12.34".
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Quotes a date for SQL in ISO form, for example 10 May 2024 becomes '2024-05-10'.
QString sqlDate(const QDate& d) { return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\''); }

// Builds a VOZILA insert whose SASIJA repeats the id, for example VIN1 for vehicle 1; AKTIVNO
// defaults to "DA", and freeVehicles passes "NE" for a vehicle that must never be listed.
QString vehicle(int id, const QString& marka, const QString& tip, const char* aktivno = "DA")
{
    return QStringLiteral("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                          "values (%1, '%2', '%3', 255, '1.2', 'VIN%1', '%4')")
        .arg(id).arg(marka, tip, QLatin1String(aktivno));
}

// Builds a REGOZ insert giving a vehicle a plate valid from one date to another; a vehicle may get
// several of these rows, and freeVehicles relies on that.
QString reg(int id, const QString& plate, QDate from, QDate to)
{
    return QStringLiteral("insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) "
                          "values ('%1', %2, %3, %4, 1000)")
        .arg(plate).arg(id).arg(sqlDate(from), sqlDate(to));
}

// Builds a CJENIK price row: DO_DANA is the largest day count the row covers, so 999 makes one row
// match every day count the tests use apart from 1000.
QString price(int idc, QDate date, int idv, int doDana, const char* cijena, const char* cdw)
{
    return QStringLiteral("insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                          "values (%1, %2, %3, %4, %5, %6)")
        .arg(idc).arg(sqlDate(date)).arg(idv).arg(doDana).arg(QLatin1String(cijena), QLatin1String(cdw));
}

// Builds a UGOVORI insert whose BROJ_UGOVORA is the id as text and whose customer is always 1, the
// row in kCustomer; an invalid returned date writes null, which leaves the contract open.
QString contract(int idu, int idv, QDate date, QDate returned)
{
    return QStringLiteral("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, "
                          "DATUM_ZAVRSETKA) values (%1, '%1', %2, 1, %3, %4)")
        .arg(idu).arg(idv).arg(sqlDate(date), returned.isValid() ? sqlDate(returned) : QStringLiteral("null"));
}

// The customer every contract refers to; Fixture inserts it before any other row so contract
// inserts have their IDKORISNIKA 1.
const QString kCustomer = QStringLiteral(
    "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) "
    "values (1, 'Ivana Kovačić', 'NE', 'Ilica 1')");

// The default date of newContract and the DATUM_UGOVORA of the stored contracts below, so
// "sameDate" writes back the very value already stored.
const QDate kContractDate(2024, 5, 10);

// A fresh database with the given rows, the data module on it and a contract row with its
// charges attached.
struct Fixture {
    // Declared first: the database file must exist and be filled before dm connects to it in the
    // constructor.
    TempDatabase file;
    db::TDataModule1 dm;
    // The contract row runs on the data module's connection and transaction, so dm must be
    // declared, and therefore built, before it.
    db::Dataset row{&dm.DB, &dm.IBTransaction2};
    // Built last, after the row is prepared, because ContractCharges takes both the row and the
    // data module.
    std::unique_ptr<ContractCharges> charges;

    // Order matters: rows are written, then the data module connects, then the row is prepared and
    // only then are the charges built and attached.
    explicit Fixture(const QStringList& rows)
    {
        // kCustomer goes first, so any contract row in the given list can reference customer 1.
        file.exec(QStringList{kCustomer} + rows);
        file.connect(dm);
        contracts::prepareContractRow(row);
        charges = std::make_unique<ContractCharges>(row, dm);
        charges->attach();
    }
    // Drops the charges before the row and data module they were built on; the member order would
    // destroy them first as well.
    ~Fixture() { charges.reset(); }

    // Starts an empty contract the way the editor does: reopen the row, append one record and let
    // the charges fill in the defaults for the date.
    void newContract(const QDate& date = kContractDate)
    {
        row.close();
        // IDUGOVORA -1 is a key no fixture contract uses, so the reopened row holds no stored
        // contract before the append.
        row.setParam(QStringLiteral("IDUGOVORA"), Value(-1));
        row.open();
        row.append();
        charges->newContractDefaults(date);
    }
    // Reads a money column as a Decimal so comparisons are exact, with no floating-point rounding.
    Decimal amount(const char* name) { return row.field(QLatin1String(name)).asDecimal(); }
    void set(const char* name, const Value& v) { row.field(QLatin1String(name)).setValue(v); }
};

// The relations that hold in every row after any change.
void checkConsistent(Fixture& f)
{
    // The six service amounts; KASNJENJE stands for the late fee here, and the next check ties it
    // to IZNOS_ZAKASNINE.
    const Decimal services = f.amount("REZERVACIJA_IZNOS") + f.amount("DOSTAVA_IZNOS") + f.amount("KASNJENJE") +
                             f.amount("GORIVO_IZNOS") + f.amount("PRANJE_IZNOS") + f.amount("OSTECENJA_IZNOS");
    QCOMPARE(f.amount("KASNJENJE"), f.amount("IZNOS_ZAKASNINE"));
    QCOMPARE(f.amount("OSTALE_USLUGE"), services);
    const int64_t days = f.row.field(QStringLiteral("KOL_DANA")).asInt();
    // The daily price plus the daily CDW times the days, for example (50 + 5) × 3 = 165.
    QCOMPARE(f.amount("UKUPNO1"), (f.amount("CIJENA") + f.amount("CDW")) * days);
    // The discount is taken from UKUPNO1 and rounded to the cent by the same helper the code uses,
    // for example 5 % of 165 = 8.25.
    QCOMPARE(f.amount("RABAT_IZNOS"), contracts::percentToCent(f.amount("UKUPNO1"), f.amount("RABAT_POSTO")));
    QCOMPARE(f.amount("UKUPNO2"), f.amount("UKUPNO1") - f.amount("RABAT_IZNOS"));
    QCOMPARE(f.amount("UKUPNO3"), f.amount("UKUPNO2") + services);
    // Tax is 22 % of UKUPNO3 rounded to cents, for example 176.75 gives 38.885, which the
    // arithmetic cases expect as 38.88.
    QCOMPARE(f.amount("PDV"), contracts::percentToCent(f.amount("UKUPNO3"), dec("22")));
    // every amount a whole number of cents: the row shows what is stored
    for (const char* n : {"CDW", "RABAT_IZNOS", "PDV", "SVEUKUPNO", "UKUPNO_CDW", "NAJAM_IZNOS", "IZNOS_ZAKASNINE"})
        QCOMPARE(f.amount(n), f.amount(n).rounded(2));
    // SVEUKUPNO is UKUPNO3 plus tax, for example 176.75 + 38.88 = 215.63.
    QCOMPARE(f.amount("SVEUKUPNO"), f.amount("UKUPNO3") + f.amount("PDV"));
    QCOMPARE(f.amount("UKUPNO_CDW"), f.amount("CDW") * days);
    // The total splits into services, rent and total CDW, so NAJAM_IZNOS is whatever is left, for
    // example 215.63 − 20 − 15 = 180.63.
    QCOMPARE(services + f.amount("NAJAM_IZNOS") + f.amount("UKUPNO_CDW"), f.amount("SVEUKUPNO"));
}

// Two active vehicles, each with a plate valid through all of 2024; tests add their own price rows
// to this list.
QStringList standardFleet()
{
    return {vehicle(1, QStringLiteral("Opel"), QStringLiteral("Corsa")),
            vehicle(2, QStringLiteral("Škoda"), QStringLiteral("Fabia")),
            reg(1, QStringLiteral("ZG 1234-AB"), QDate(2024, 1, 1), QDate(2024, 12, 31)),
            reg(2, QStringLiteral("ŠI 222-BB"), QDate(2024, 1, 1), QDate(2024, 12, 31))};
}

} // namespace

// Runs each slot against a real row; the warnings the code under test raises are caught by the
// scripted dialogs, so tests can read the texts instead of a box being shown.
class TstCharges : public QObject {
    Q_OBJECT
    fw::ScriptedDialogs dialogs_;

private slots:
    // Runs before each test function and each data row, so every case starts with no recorded
    // dialogs and with the scripted dialogs installed.
    void init() { dialogs_.clear(); fw::installDialogs(&dialogs_); }
    // Uninstalls the scripted dialogs after each case, so nothing later is routed to an object
    // about to be reused.
    void cleanup() { fw::installDialogs(nullptr); }

    void arithmetic_data();
    void arithmetic();
    void lateFee_data();
    void lateFee();
    void lateFeeMissingMoment_data();
    void lateFeeMissingMoment();
    void priceBands_data();
    void priceBands();
    void priceCheckRounding_data();
    void priceCheckRounding();
    void freeVehicles_data();
    void freeVehicles();
    void noVehicleWarning_data();
    void noVehicleWarning();
    void bindings_data();
    void bindings();
    void storedContractKeepsItsPrice_data();
    void storedContractKeepsItsPrice();
    void storedContractKeepsItsCdw();
    void oneWarningForOneNewContract();
    void drawingTheKeyKeepsThePrice();
};

// ------------------------------------------------------------------ arithmetic

void TstCharges::arithmetic_data()
{
    QTest::addColumn<QString>("cijena");
    QTest::addColumn<QString>("cdwPosto");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("rabatPosto");
    QTest::addColumn<QStringList>("services");   // REZERVACIJA, DOSTAVA, PRANJE, GORIVO, OSTECENJA
    // CDW, UKUPNO1, RABAT_IZNOS, UKUPNO2, OSTALE_USLUGE, UKUPNO3, PDV, SVEUKUPNO, UKUPNO_CDW, NAJAM_IZNOS
    QTest::addColumn<QStringList>("expected");

    // CDW 10 % of 50 = 5; (50 + 5) × 3 = 165; 5 % discount 8.25 leaves 156.75; delivery 20 gives
    // 176.75; tax 38.885 is expected as 38.88, total 215.63.
    QTest::newRow("delivery and discount") << "50.00" << "10.00" << 3 << "5.00" << QStringList{"0", "20", "0", "0", "0"}
        << QStringList{"5", "165", "8.25", "156.75", "20", "176.75", "38.88", "215.63", "15", "180.63"};
    // CDW 12.5 % of 45.50 = 5.6875 becomes 5.69; 51.19 × 7 = 358.33; the 10 % discount 35.833
    // becomes 35.83; tax on 322.50 is 70.95.
    QTest::newRow("discount half to even") << "45.50" << "12.50" << 7 << "10.00" << QStringList{"0", "0", "0", "0", "0"}
        << QStringList{"5.69", "358.33", "35.83", "322.50", "0", "322.50", "70.95", "393.45", "39.83", "353.62"};
    QTest::newRow("no discount") << "50.00" << "10.00" << 3 << "0" << QStringList{"0", "0", "0", "0", "0"}
        << QStringList{"5", "165", "0", "165", "0", "165", "36.30", "201.30", "15", "186.30"};
    // With zero days every derived amount is zero, but the daily CDW is still 5, since it depends
    // only on the price.
    QTest::newRow("zero days") << "50.00" << "10.00" << 0 << "5.00" << QStringList{"0", "0", "0", "0", "0"}
        << QStringList{"5", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    // The services add up to 10 + 5 + 7.50 + 30.25 + 100 = 152.75; tax on 262.75 is 57.805, which
    // is expected as 57.80.
    QTest::newRow("every service") << "50.00" << "10.00" << 2 << "0" << QStringList{"10", "5", "7.50", "30.25", "100"}
        << QStringList{"5", "110", "0", "110", "152.75", "262.75", "57.80", "320.55", "10", "157.80"};
    // 33.33 × 3 = 99.99; the 3 % discount 2.9997 becomes 3.00; tax on 96.99 is 21.3378, which
    // becomes 21.34.
    QTest::newRow("no CDW, odd cents") << "33.33" << "0" << 3 << "3.00" << QStringList{"0", "0", "0", "0", "0"}
        << QStringList{"0", "99.99", "3.00", "96.99", "0", "96.99", "21.34", "118.33", "0", "118.33"};
}

void TstCharges::arithmetic()
{
    QFETCH(QString, cijena);
    QFETCH(QString, cdwPosto);
    QFETCH(int, days);
    QFETCH(QString, rabatPosto);
    QFETCH(QStringList, services);
    QFETCH(QStringList, expected);
    // One price row valid from the start of 2024 covering up to 999 days, so the contract date and
    // day count of every case pick row 101.
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, cijena.toLatin1(), cdwPosto.toLatin1()));
    f.newContract();
    f.set("IDVOZILA", Value(1));
    f.set("KOL_DANA", Value(days));
    f.set("RABAT_POSTO", Value(*Decimal::parse(rabatPosto)));
    const char* serviceColumns[] = {"REZERVACIJA_IZNOS", "DOSTAVA_IZNOS", "PRANJE_IZNOS", "GORIVO_IZNOS", "OSTECENJA_IZNOS"};
    // The order here must match the "services" column: reservation, delivery, washing, fuel,
    // damage.
    for (int i = 0; i < 5; ++i) f.set(serviceColumns[i], Value(*Decimal::parse(services[i])));

    QCOMPARE(f.amount("CIJENA"), *Decimal::parse(cijena));
    // Picking vehicle 1 alone must have found and stored the price row's key.
    QCOMPARE(f.row.field(QStringLiteral("IDCJENIKA")).asInt(), 101);
    const char* columns[] = {"CDW", "UKUPNO1", "RABAT_IZNOS", "UKUPNO2", "OSTALE_USLUGE", "UKUPNO3", "PDV",
                             "SVEUKUPNO", "UKUPNO_CDW", "NAJAM_IZNOS"};
    // Compares as four-decimal text so a mismatch prints both values and the column name, not just
    // a failed equality.
    for (int i = 0; i < 10; ++i) {
        const QString got = f.amount(columns[i]).toString(4);
        const QString want = Decimal::parse(expected[i])->toString(4);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(columns[i]), got, want)));
    }
    checkConsistent(f);
}

// ------------------------------------------------------------------ late fee

void TstCharges::lateFee_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("fee");
    const QDateTime start(QDate(2024, 5, 10), QTime(8, 0));
    // The expected fees by whole hours late: 24 h gives 50, 26 gives 60, 27 gives 65, 28 gives 100
    // and 50 h gives 110.
    QTest::newRow("24 h") << start << start.addDays(1) << 24 << "50";
    QTest::newRow("26 h 30 min") << start << QDateTime(QDate(2024, 5, 11), QTime(10, 30)) << 26 << "60";
    QTest::newRow("27 h") << start << QDateTime(QDate(2024, 5, 11), QTime(11, 0)) << 27 << "65";
    QTest::newRow("28 h") << start << QDateTime(QDate(2024, 5, 11), QTime(12, 0)) << 28 << "100";
    // Minutes are dropped: 3 h 59 min counts as 3 hours and costs 15.
    QTest::newRow("3 h 59 min") << start << QDateTime(QDate(2024, 5, 10), QTime(11, 59)) << 3 << "15";
    QTest::newRow("45 min") << start << QDateTime(QDate(2024, 5, 10), QTime(8, 45)) << 0 << "0";
    // A return before the start still shows the 28 hours between the two moments, but the fee is
    // 0.
    QTest::newRow("reversed") << QDateTime(QDate(2024, 5, 11), QTime(12, 0)) << start << 28 << "0";
    QTest::newRow("equal") << start << start << 0 << "0";
    QTest::newRow("two days and 2 h") << start << QDateTime(QDate(2024, 5, 12), QTime(10, 0)) << 50 << "110";
    // wall-clock hours: the night the clocks go forward changes nothing
    QTest::newRow("over the clock change") << QDateTime(QDate(2024, 3, 30), QTime(8, 0))
                                           << QDateTime(QDate(2024, 3, 31), QTime(8, 0)) << 24 << "50";
}

// The late fee replaces the 7.77 set earlier and flows into KASNJENJE and the services total
// without any dialog being shown.
void TstCharges::lateFee()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, hours);
    QFETCH(QString, fee);
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, "50.00", "10.00"));
    f.newContract();
    f.set("IDVOZILA", Value(1));
    f.set("KOL_DANA", Value(3));
    f.set("IZNOS_ZAKASNINE", Value(dec("7.77")));   // an earlier fee, replaced
    f.set("SATI_OD", Value(from));
    f.set("SATI_DO", Value(to));
    QCOMPARE(f.row.field(QStringLiteral("RAZLIKA_SATI")).asInt(), hours);   // shown as soon as both are set

    // ComputeLateFee reports that it computed the fee; the checks after it show the hour
    // difference is left as it was shown when SATI_DO was set.
    QCOMPARE(f.charges->ComputeLateFee(), LateFeeResult::Computed);
    QCOMPARE(f.row.field(QStringLiteral("RAZLIKA_SATI")).asInt(), hours);
    QCOMPARE(f.amount("IZNOS_ZAKASNINE"), *Decimal::parse(fee));
    QCOMPARE(f.amount("KASNJENJE"), *Decimal::parse(fee));
    // The fee is the only service in these rows, so the services total equals it.
    QCOMPARE(f.amount("OSTALE_USLUGE"), *Decimal::parse(fee));
    QVERIFY(dialogs_.shown.empty());
    checkConsistent(f);
}

void TstCharges::lateFeeMissingMoment_data()
{
    QTest::addColumn<bool>("hasFrom");
    QTest::addColumn<bool>("hasTo");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no Sati od") << false << true << int(LateFeeResult::MissingFrom)
                                << "Niste unijeli polje \"Sati od\". Zakasnina se ne može obračunati!";
    QTest::newRow("no Sati do") << true << false << int(LateFeeResult::MissingTo)
                                << "Niste unijeli polje \"Sati do\". Zakasnina se ne može obračunati!";
    // When both moments are missing, the missing start is reported, with its warning, and the end
    // is never mentioned.
    QTest::newRow("neither") << false << false << int(LateFeeResult::MissingFrom)
                             << "Niste unijeli polje \"Sati od\". Zakasnina se ne može obračunati!";
}

// A missing moment leaves the earlier fee, zero hours and an unchanged total, with exactly one
// warning.
void TstCharges::lateFeeMissingMoment()
{
    QFETCH(bool, hasFrom);
    QFETCH(bool, hasTo);
    QFETCH(int, result);
    QFETCH(QString, warning);
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, "50.00", "10.00"));
    f.newContract();
    f.set("IDVOZILA", Value(1));
    f.set("KOL_DANA", Value(3));
    f.set("IZNOS_ZAKASNINE", Value(dec("12.34")));
    if (hasFrom) f.set("SATI_OD", Value(QDateTime(QDate(2024, 5, 10), QTime(8, 0))));
    if (hasTo) f.set("SATI_DO", Value(QDateTime(QDate(2024, 5, 12), QTime(8, 0))));
    // Taken before the call so the check at the end proves nothing was recomputed.
    const Decimal total = f.amount("SVEUKUPNO");

    QCOMPARE(int(f.charges->ComputeLateFee()), result);
    QCOMPARE(dialogs_.texts(QStringLiteral("warning")), QStringList{warning});
    QCOMPARE(f.amount("IZNOS_ZAKASNINE"), dec("12.34"));
    QCOMPARE(f.row.field(QStringLiteral("RAZLIKA_SATI")).asInt(), 0);
    QCOMPARE(f.amount("SVEUKUPNO"), total);
}

// ------------------------------------------------------------------ price bands

void TstCharges::priceBands_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("cijena");
    QTest::addColumn<int>("idcjenika");    // 0: none
    QTest::addColumn<QString>("problem");  // the save check's text, empty when accepted

    // With bands up to 3 and up to 7 days on the same date, the smallest band that still covers
    // the days is chosen: 3 days gives 101, 4 and 7 give 102.
    QTest::newRow("3 days, 3-day band") << kContractDate << 3 << "50" << 101 << "";
    QTest::newRow("4 days, 7-day band") << kContractDate << 4 << "45" << 102 << "";
    QTest::newRow("7 days, 7-day band") << kContractDate << 7 << "45" << 102 << "";
    // Zero days is still priced, from the smallest band.
    QTest::newRow("0 days, smallest band") << kContractDate << 0 << "50" << 101 << "";
    // No band reaches 8 days: the price is 0, IDCJENIKA stays null, and the check text names the
    // vehicle, its plate, the days and the date.
    QTest::newRow("8 days, no band") << kContractDate << 8 << "0" << 0
        << "Vozilo: 1     ZG 1234-AB Opel Corsa, za broj dana: 8 i datum: 10. 05. 2024. nema cijenu u cjeniku!";
    // On 1 June the newer row 103 wins over 101 for 3 days.
    QTest::newRow("newer row on its own date") << QDate(2024, 6, 1) << 3 << "99" << 103 << "";
    // For 4 days on 1 June the newer date has no covering band, so the older 7-day row 102 is
    // used.
    QTest::newRow("newer date, band only in the older") << QDate(2024, 6, 1) << 4 << "45" << 102 << "";
    // No price row is dated on or before 31 Dec 2023, so nothing is found even though the vehicle
    // has a plate for that day.
    QTest::newRow("before every price date") << QDate(2023, 12, 31) << 3 << "0" << 0
        << "Vozilo: 1     ZG 1234-AB Opel Corsa, za broj dana: 3 i datum: 31. 12. 2023. nema cijenu u cjeniku!";
}

void TstCharges::priceBands()
{
    QFETCH(QDate, date);
    QFETCH(int, days);
    QFETCH(QString, cijena);
    QFETCH(int, idcjenika);
    QFETCH(QString, problem);
    // The extra 2023 registration gives vehicle 1 a plate on 31 Dec 2023, the date of the last
    // case; row 104 belongs to vehicle 2 and must never be picked for vehicle 1.
    Fixture f(standardFleet() << reg(1, QStringLiteral("ZG 1234-AB"), QDate(2023, 1, 1), QDate(2023, 12, 31))
                              << price(101, QDate(2024, 1, 1), 1, 3, "50.00", "10.00")
                              << price(102, QDate(2024, 1, 1), 1, 7, "45.00", "10.00")
                              << price(103, QDate(2024, 6, 1), 1, 3, "99.00", "10.00")   // after the contract date
                              << price(104, QDate(2024, 1, 1), 2, 3, "70.00", "10.00")); // another vehicle
    f.newContract(date);
    f.set("IDVOZILA", Value(1));
    f.set("KOL_DANA", Value(days));

    QCOMPARE(f.amount("CIJENA"), *Decimal::parse(cijena));
    const db::Field& id = f.row.field(QStringLiteral("IDCJENIKA"));
    if (idcjenika) QCOMPARE(id.asInt(), idcjenika);
    else QVERIFY(id.isNull());
    // hasPriceRow, priceProblem and checkPrice must agree: a found row means an empty problem and
    // an accepted check.
    QCOMPARE(f.charges->hasPriceRow(), idcjenika != 0);
    QCOMPARE(f.charges->priceProblem(), problem);
    // checkPrice shows the problem as a warning, and the next line expects exactly that one text.
    QCOMPARE(f.charges->checkPrice(), problem.isEmpty());
    QCOMPARE(dialogs_.texts(QStringLiteral("warning")), problem.isEmpty() ? QStringList() : QStringList{problem});
    checkConsistent(f);
}

void TstCharges::priceCheckRounding_data()
{
    QTest::addColumn<QString>("cijena");
    QTest::addColumn<bool>("accepted");
    // These cases expect the check to round the price to whole units before testing it, with
    // halves going to the even unit, so 0.50 becomes 0 and is refused while 1.50 becomes 2.
    QTest::newRow("0.50 rounds to 0") << "0.50" << false;
    QTest::newRow("0.51 rounds to 1") << "0.51" << true;
    QTest::newRow("1.50 rounds to 2") << "1.50" << true;
}

void TstCharges::priceCheckRounding()
{
    QFETCH(QString, cijena);
    QFETCH(bool, accepted);
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, cijena.toLatin1(), "0"));
    f.newContract();
    f.set("IDVOZILA", Value(1));
    f.set("KOL_DANA", Value(2));
    QCOMPARE(f.row.field(QStringLiteral("IDCJENIKA")).asInt(), 101);
    QCOMPARE(f.charges->checkPrice(), accepted);
    // Whether it accepts or refuses, checkPrice leaves the appended row in insert state.
    QCOMPARE(f.row.state(), db::Dataset::State::Insert);   // the row is left as it was
}

// ------------------------------------------------------------------ free vehicles

void TstCharges::freeVehicles_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("days");           // KOL_DANA of the new rental (0 counts as one day)
    QTest::addColumn<int>("editing");        // IDUGOVORA of the row
    QTest::addColumn<QStringList>("listed"); // REGOZNAKA texts, by vehicle

    // The expected list texts: the vehicle id, spaces, the plate padded to ten characters, then
    // make and type.
    const QString v1 = QStringLiteral("1     ZG 1111-AA Opel Corsa");
    const QString v2 = QStringLiteral("2     ŠI 222-BB  Škoda Fabia");
    const QString v4 = QStringLiteral("4     ST 444-DD  Renault Clio");
    const QString v5old = QStringLiteral("5     ZG 555-EE  Volkswagen Golf");
    const QString v5new = QStringLiteral("5     ZG 556-EF  Volkswagen Golf");
    // On 9 March the open contract of vehicle 1 has not started and vehicle 2 is under contract 2
    // (1 to 15 March); vehicle 4's plate ran out on 28 February.
    QTest::newRow("day before the open contract") << QDate(2024, 3, 9) << 0 << 0 << QStringList{v1, v5old};
    // From 10 March vehicle 1's open contract, which has no return date, holds it for good.
    QTest::newRow("open contract's first day") << QDate(2024, 3, 10) << 0 << 0 << QStringList{v5old};
    // Vehicle 1 is still held; vehicle 5 shows its newer plate, since the older one ended on 30
    // June.
    QTest::newRow("open contract months later") << QDate(2024, 11, 20) << 0 << 0 << QStringList{v2, v5new};
    // a returned contract holds its vehicle up to, not including, its return date
    QTest::newRow("the return day is free again") << QDate(2024, 3, 15) << 0 << 0 << QStringList{v2, v5old};
    QTest::newRow("the day before the return") << QDate(2024, 3, 14) << 0 << 0 << QStringList{v5old};
    QTest::newRow("free the day after return") << QDate(2024, 3, 16) << 0 << 0 << QStringList{v2, v5old};
    // With IDUGOVORA 1 the row being edited is contract 1 itself, so vehicle 1 is listed although
    // that contract holds it.
    QTest::newRow("edited contract keeps its vehicle") << QDate(2024, 3, 20) << 0 << 1 << QStringList{v1, v2, v5old};
    // A registration counts up to and including its VRIJEDI_DO: vehicle 4 is still listed on 28
    // February and gone on 29 February.
    QTest::newRow("last day of a registration") << QDate(2024, 2, 28) << 0 << 0 << QStringList{v1, v2, v4, v5old};
    QTest::newRow("registration run out") << QDate(2024, 2, 29) << 0 << 0 << QStringList{v1, v2, v5old};
    // On 15 June both of vehicle 5's plates are valid and only the one running longer, ZG 556-EF,
    // is listed.
    QTest::newRow("two registrations, the longest") << QDate(2024, 6, 15) << 0 << 0 << QStringList{v2, v5new};
    // a rental runs from its date for its days: a booking ahead takes the vehicle out
    const QString v6 = QStringLiteral("6     KA 602-AC  Fiat Tipo");
    // 23 November for 5 days reaches 27 November, which overlaps contract 3 (26 to 30 November),
    // so vehicle 5 is left out.
    QTest::newRow("booking ahead overlaps the rental") << QDate(2024, 11, 23) << 5 << 0 << QStringList{v2};
    // Three days from 23 November end on the 25th, before contract 3 starts.
    QTest::newRow("rental ends before the booking") << QDate(2024, 11, 23) << 3 << 0 << QStringList{v2, v5new};
    // Contract 3 returns on the 30th, and the return day counts as free.
    QTest::newRow("rental from the booking's return day") << QDate(2024, 11, 30) << 2 << 0 << QStringList{v2, v5new};
    QTest::newRow("rental starts after the booking") << QDate(2024, 12, 1) << 5 << 0
        << QStringList{v2, v5new, QStringLiteral("6     KA 601-AB  Fiat Tipo")};
    // two registrations valid that end the same day: the vehicle once
    QTest::newRow("two registrations ending together") << QDate(2024, 12, 10) << 1 << 0 << QStringList{v2, v5new, v6};
}

void TstCharges::freeVehicles()
{
    QFETCH(QDate, date);
    QFETCH(int, days);
    QFETCH(int, editing);
    QFETCH(QStringList, listed);
    // Vehicle 3 is inactive and never listed; vehicle 5 has two overlapping registrations, vehicle
    // 6 two that end together; contract 1 is open, contract 2 returned, contract 3 booked ahead.
    Fixture f({vehicle(1, QStringLiteral("Opel"), QStringLiteral("Corsa")),
               vehicle(2, QStringLiteral("Škoda"), QStringLiteral("Fabia")),
               vehicle(3, QStringLiteral("Fiat"), QStringLiteral("Punto"), "NE"),
               vehicle(4, QStringLiteral("Renault"), QStringLiteral("Clio")),
               vehicle(5, QStringLiteral("Volkswagen"), QStringLiteral("Golf")),
               reg(1, QStringLiteral("ZG 1111-AA"), QDate(2024, 1, 1), QDate(2024, 12, 31)),
               reg(2, QStringLiteral("ŠI 222-BB"), QDate(2024, 1, 1), QDate(2024, 12, 31)),
               reg(3, QStringLiteral("RI 333-CC"), QDate(2024, 1, 1), QDate(2024, 12, 31)),
               reg(4, QStringLiteral("ST 444-DD"), QDate(2023, 3, 1), QDate(2024, 2, 28)),
               reg(5, QStringLiteral("ZG 555-EE"), QDate(2023, 7, 1), QDate(2024, 6, 30)),
               reg(5, QStringLiteral("ZG 556-EF"), QDate(2024, 6, 1), QDate(2025, 5, 31)),
               contract(1, 1, QDate(2024, 3, 10), QDate()),
               contract(2, 2, QDate(2024, 3, 1), QDate(2024, 3, 15)),
               contract(3, 5, QDate(2024, 11, 26), QDate(2024, 11, 30)),   // a Tuesday to Saturday
               vehicle(6, QStringLiteral("Fiat"), QStringLiteral("Tipo")),
               reg(6, QStringLiteral("KA 601-AB"), QDate(2024, 12, 1), QDate(2025, 6, 30)),
               reg(6, QStringLiteral("KA 602-AC"), QDate(2024, 12, 5), QDate(2025, 6, 30))});
    f.charges->setToday([date] { return date; });   // each case as seen on its own day
    f.newContract(date);
    // Marks the row as that contract (0 for a new one), so the list can tell its own contract from
    // the others.
    f.set("IDUGOVORA", Value(editing));
    f.set("KOL_DANA", Value(days));

    // The charges' list of free vehicles, which newContract and the field changes above have
    // refreshed.
    db::Dataset& list = f.charges->vehicles();
    QStringList texts;
    for (int i = 0; i < list.recordCount(); ++i)
        texts << list.valueAt(i, list.field(QStringLiteral("REGOZNAKA"))).toString();
    // The list's own order is not checked, only its contents.
    texts.sort();
    QCOMPARE(texts, listed);
    // each listed row names its registration's last day
    for (int i = 0; i < list.recordCount(); ++i)
        QVERIFY(list.valueAt(i, list.field(QStringLiteral("VRIJEDI_DO"))).toDate() >= date);
}

void TstCharges::noVehicleWarning_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("window active") << true
        << QStringList{QStringLiteral("Pozor! Nema slobodnih vozila za datum dokumenta: 01. 07. 2025.\n"
                                      "Vozilo ZG 1234-AB nema valjanu registraciju za datum 01. 07. 2025.")};
    QTest::newRow("window not active") << false << QStringList();
}

// The warning about no free vehicles only appears while the window is active, and the price lookup
// goes on regardless.
void TstCharges::noVehicleWarning()
{
    QFETCH(bool, active);
    QFETCH(QStringList, warnings);
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, "50.00", "10.00"));
    f.newContract();
    f.set("IDVOZILA", Value(1));
    f.set("KOL_DANA", Value(3));
    // In 2024 both fleet vehicles have a valid plate, so both are free.
    QVERIFY(f.charges->vehicles().recordCount() == 2);
    bool isActive = active;
    // Captured by reference: the callback returns the case's value each time it is asked.
    f.charges->setWindowActive([&isActive] { return isActive; });

    // Changing the date alone refreshes the vehicle list, and, when the window is active, raises
    // the single warning the case expects.
    f.set("DATUM_UGOVORA", Value(QDate(2025, 7, 1)));   // no registration holds then
    QCOMPARE(f.charges->vehicles().recordCount(), 0);
    QCOMPARE(dialogs_.texts(QStringLiteral("warning")), warnings);
    // the price is still looked up
    QCOMPARE(f.amount("CIJENA"), dec("50"));
    checkConsistent(f);
}

// ------------------------------------------------------------------ bindings

void TstCharges::bindings_data()
{
    QTest::addColumn<QString>("column");   // empty: the new contract as it starts
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cijena");   // the price afterwards

    // A fresh contract has no vehicle, so its price is 0 and all amounts are zero rather than
    // null.
    QTest::newRow("new contract") << "" << QVariant() << "0";
    QTest::newRow("discount") << "RABAT_POSTO" << QVariant("7.50") << "50";
    QTest::newRow("discount to 0") << "RABAT_POSTO" << QVariant("0") << "50";
    QTest::newRow("reservation") << "REZERVACIJA_IZNOS" << QVariant("15") << "50";
    QTest::newRow("delivery") << "DOSTAVA_IZNOS" << QVariant("20") << "50";
    QTest::newRow("washing") << "PRANJE_IZNOS" << QVariant("8.33") << "50";
    QTest::newRow("fuel") << "GORIVO_IZNOS" << QVariant("45.10") << "50";
    QTest::newRow("damage") << "OSTECENJA_IZNOS" << QVariant("250") << "50";
    QTest::newRow("late fee typed") << "IZNOS_ZAKASNINE" << QVariant("60") << "50";
    QTest::newRow("days") << "KOL_DANA" << QVariant(5) << "50";
    // 1000 days exceeds DO_DANA 999, so no row matches and the price drops to 0.
    QTest::newRow("days beyond the bands") << "KOL_DANA" << QVariant(1000) << "0";
    // a new price carries CDW, discount, tax and totals along at once
    QTest::newRow("other vehicle") << "IDVOZILA" << QVariant(2) << "80";
    // From 1 June row 102 applies to vehicle 1: price 55 with CDW 12 %, which is 6.60 a day.
    QTest::newRow("date of newer prices") << "DATUM_UGOVORA" << QVariant(QDate(2024, 6, 1)) << "55";
}

// Each case starts from a consistent priced row (vehicle 1, 3 days, 5 % discount, delivery 12.50),
// changes one column, and expects the whole row to follow.
void TstCharges::bindings()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, cijena);
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, "50.00", "10.00")
                              << price(102, QDate(2024, 6, 1), 1, 999, "55.00", "12.00")
                              << price(103, QDate(2024, 1, 1), 2, 999, "80.00", "7.50"));
    f.newContract();
    if (!column.isEmpty()) {
        f.set("IDVOZILA", Value(1));
        f.set("KOL_DANA", Value(3));
        f.set("RABAT_POSTO", Value(dec("5")));
        f.set("DOSTAVA_IZNOS", Value(dec("12.50")));
        checkConsistent(f);
        // Text values become decimals, dates stay dates and everything else is taken as an integer
        // id or day count.
        Value v = value.typeId() == QMetaType::QString ? Value(*Decimal::parse(value.toString()))
                : value.typeId() == QMetaType::QDate ? Value(value.toDate()) : Value(value.toInt());
        f.row.field(column).setValue(v);
    } else {
        // QVERIFY2 names the column that failed, since one check covers all twelve.
        for (const char* n : {"CIJENA", "CDW", "RABAT_IZNOS", "PDV", "SVEUKUPNO", "UKUPNO_CDW", "NAJAM_IZNOS",
                              "KASNJENJE", "UKUPNO1", "UKUPNO2", "UKUPNO3", "OSTALE_USLUGE"})
            QVERIFY2(!f.row.field(QLatin1String(n)).isNull() && f.amount(n).isZero(), n);
        QCOMPARE(f.row.field(QStringLiteral("KOL_DANA")).asInt(), 0);
        QVERIFY(f.row.field(QStringLiteral("IDCJENIKA")).isNull());
        QCOMPARE(f.row.field(QStringLiteral("TROKUT_DN")).asString(), QStringLiteral("NE"));
    }
    QCOMPARE(f.amount("CIJENA"), *Decimal::parse(cijena));
    // The CDW always follows from the current price and the percentage the charges hold, for
    // example 80 × 7.5 / 100 = 6.
    QCOMPARE(f.amount("CDW"), f.amount("CIJENA") * f.charges->cdwPosto() / 100);
    checkConsistent(f);
}

// ------------------------------------------------------------------ a stored contract

void TstCharges::storedContractKeepsItsPrice_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("cijena");
    QTest::addColumn<QString>("cdw");
    QTest::addColumn<QString>("sveukupno");
    QTest::addColumn<bool>("stored");

    // stored: CIJENA 50, CDW 5, 3 days, 5 %, delivery 20; the price row now says 60 and 10 %
    QTest::newRow("opened") << "open" << "50" << "5" << "215.64" << true;
    QTest::newRow("opened with the helper") << "openContract" << "50" << "5" << "215.64" << true;
    QTest::newRow("window active again") << "activate" << "50" << "5" << "215.64" << true;
    QTest::newRow("same date written again") << "sameDate" << "50" << "5" << "215.64" << true;
    // Only the discount is recomputed on the stored price: 10 % of 165 is 16.50, and 168.50 plus
    // tax 37.07 gives 205.57.
    QTest::newRow("discount changed") << "discount" << "50" << "5" << "205.57" << true;
    // Changing the days prices the row again from the current row: (60 + 6) × 4 = 264, less 13.20,
    // plus 20, plus tax 59.58, gives 330.38.
    QTest::newRow("days changed") << "days" << "60" << "6" << "330.38" << false;
    // Vehicle 2's row: (80 + 6) × 3 = 258, less 12.90, plus 20, plus tax 58.32, gives 323.42.
    QTest::newRow("vehicle changed") << "vehicle" << "80" << "6" << "323.42" << false;
    // A new date prices the row again at 60: 198, less 9.90, plus 20, plus tax 45.78, gives
    // 253.88.
    QTest::newRow("date changed") << "date" << "60" << "6" << "253.88" << false;
}

// Opens a stored contract either through openContract or through the editor's own steps, then
// applies one action and checks whether the stored price survives it.
void TstCharges::storedContractKeepsItsPrice()
{
    QFETCH(QString, action);
    QFETCH(QString, cijena);
    QFETCH(QString, cdw);
    QFETCH(QString, sveukupno);
    QFETCH(bool, stored);
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, "60.00", "10.00")
                              << price(103, QDate(2024, 1, 1), 2, 999, "80.00", "7.50")
                              << QStringLiteral(
                                     "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, "
                                     "IDCJENIKA, CIJENA, CDW, KOL_DANA, RABAT_POSTO, RABAT_IZNOS, PDV, DOSTAVA_IZNOS, "
                                     "REZERVACIJA_IZNOS, PRANJE_IZNOS, GORIVO_IZNOS, OSTECENJA_IZNOS, IZNOS_ZAKASNINE, "
                                     "KASNJENJE, SVEUKUPNO, UKUPNO_CDW, NAJAM_IZNOS) values (7, '7/24', 1, 1, "
                                     "'2024-05-10', 101, 50, 5, 3, 5, 8.25, 38.88, 20, 0, 0, 0, 0, 0, 0, 215.64, 15, 180.64)"));
    if (action == QLatin1String("openContract")) {
        f.charges->openContract(7);
    } else {
        // the editor's own sequence: open, edit, refresh
        f.row.setParam(QStringLiteral("IDUGOVORA"), Value(7));
        f.row.open();
        f.row.edit();
        f.charges->RefreshVehiclesAndPrice();
    }
    // Opening derives the running totals from the stored columns, 53 × 3... that is (50 + 5) × 3 =
    // 165, without touching the stored price.
    QCOMPARE(f.amount("UKUPNO1"), dec("165"));
    QCOMPARE(f.amount("OSTALE_USLUGE"), dec("20"));
    // Both fleet vehicles are free on the stored date; contract 7's own vehicle is not held
    // against itself.
    QCOMPARE(f.charges->vehicles().recordCount(), 2);

    if (action == QLatin1String("activate")) f.charges->RefreshVehiclesAndPrice();
    else if (action == QLatin1String("sameDate")) f.set("DATUM_UGOVORA", Value(kContractDate));
    else if (action == QLatin1String("discount")) f.set("RABAT_POSTO", Value(dec("10")));
    else if (action == QLatin1String("days")) f.set("KOL_DANA", Value(4));
    else if (action == QLatin1String("vehicle")) f.set("IDVOZILA", Value(2));
    else if (action == QLatin1String("date")) f.set("DATUM_UGOVORA", Value(QDate(2024, 5, 11)));

    // storedPrice stays true until a change to the days, vehicle or date prices the row again from
    // the price list.
    QCOMPARE(f.charges->storedPrice(), stored);
    QCOMPARE(f.amount("CIJENA"), *Decimal::parse(cijena));
    QCOMPARE(f.row.field(QStringLiteral("IDCJENIKA")).asInt(), action == QLatin1String("vehicle") ? 103 : 101);
    QCOMPARE(f.amount("CDW"), *Decimal::parse(cdw));
    QCOMPARE(f.amount("SVEUKUPNO"), *Decimal::parse(sveukupno));
    // The kept cases still hold the stored total 215.64, one cent off the recomputed one, so
    // checkConsistent would fail on SVEUKUPNO.
    if (action != QLatin1String("open") && action != QLatin1String("openContract") &&
        action != QLatin1String("activate") && action != QLatin1String("sameDate"))
        checkConsistent(f);
}

// A signed contract keeps its CDW per day although the price row's percentage changes later.
void TstCharges::storedContractKeepsItsCdw()
{
    // The price row now says CDW 20 %, which would give 10 a day; the stored contract says 5.
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, "50.00", "20.00")
                              << QStringLiteral(
                                     "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, "
                                     "IDCJENIKA, CIJENA, CDW, KOL_DANA, RABAT_POSTO, RABAT_IZNOS, PDV, SVEUKUPNO, UKUPNO_CDW, "
                                     "NAJAM_IZNOS) values (7, '7/24', 1, 1, '2024-05-10', 101, 50, 5, 3, 0, 0, 36.30, 201.30, 15, 186.30)"));
    f.charges->openContract(7);
    f.set("RABAT_POSTO", Value(dec("10")));
    // A discount change keeps the stored CDW of 5 rather than the 10 the price row would give.
    QCOMPARE(f.amount("CDW"), dec("5"));
    QCOMPARE(f.amount("UKUPNO_CDW"), dec("15"));
    // The 10 % discount is taken from (50 + 5) × 3 = 165, which confirms the kept CDW is the one
    // used.
    QCOMPARE(f.amount("RABAT_IZNOS"), dec("16.50"));
    checkConsistent(f);
}

// The refreshes that follow one new contract on a day without free vehicles warn once.
void TstCharges::oneWarningForOneNewContract()
{
    // No price rows: only the warning about having no free vehicles is counted here.
    Fixture f(standardFleet());
    f.charges->setWindowActive([] { return true; });
    f.newContract(QDate(2025, 7, 1));   // no registration holds then
    // The second refresh stands for the window becoming active again once the warning box closes;
    // it must not warn again.
    f.charges->RefreshVehiclesAndPrice();   // the window becomes active again after the box
    QCOMPARE(dialogs_.texts(QStringLiteral("warning")).size(), 1);
    // a new showing may warn again
    f.charges->forgetWarnings();
    f.charges->RefreshVehiclesAndPrice();
    QCOMPARE(dialogs_.texts(QStringLiteral("warning")).size(), 2);
}

// The key drawn at saving does not price the row again between the price check and the write.
void TstCharges::drawingTheKeyKeepsThePrice()
{
    // Row 101 prices the contract at 50 before the key is drawn.
    Fixture f(standardFleet() << price(101, QDate(2024, 1, 1), 1, 999, "50.00", "10.00"));
    f.newContract();
    f.set("IDVOZILA", Value(1));
    f.set("KOL_DANA", Value(3));
    QVERIFY(f.charges->priceProblem().isEmpty());
    // meanwhile the price list gets a newer price for the vehicle
    f.file.exec({price(102, QDate(2024, 5, 1), 1, 999, "70.00", "10.00")});
    // Drawing the key must write IDUGOVORA without setting off the bindings that price the row
    // again.
    f.charges->assignKey(55);
    QCOMPARE(f.row.field(QStringLiteral("IDUGOVORA")).asInt(), 55);
    QCOMPARE(f.amount("CIJENA"), dec("50"));
    QCOMPARE(f.row.field(QStringLiteral("IDCJENIKA")).asInt(), 101);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The expected warnings carry Croatian-style dates such as "10. 05. 2024.", so
    // locale-dependent formatting must use that locale.
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    TstCharges t;
    // Passes the command line on, so single slots or data rows can be picked as with any Qt test.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_charges.moc"
