/*
 * Builds the benchmark database of a rental agency, or reopens one kept from an earlier run, and
 * wraps one Firebird statement bare so the data layer can be timed against it. openOrBuildAgency
 * either calls openExisting or creates the file and runs buildAgency, which writes vehicles,
 * registrations, prices and customers in one transaction, then the contracts, then
 * continueToToday, then moves the generators and refreshes index statistics. Every random choice
 * comes from an mt19937 with a fixed seed, so the same arguments give the same rows. Bare prepares
 * its text through fbclient's interface and binds straight into the input message buffer by
 * offset.
 */
#include "bench/agency.h"
#include "db/schema.h"
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace Firebird;
using db::Decimal;
using db::Value;

namespace bench {

// The runs of rentals above end up to about two months before today (their step is rounded
// down), so each vehicle's run goes on to today in the same way (its open contract returned,
// every third vehicle's new last one still out): the agency's last month is not empty.
// Returns the contracts added; none when the last month has contracts already.
// The highest key of a table built here (its rows are numbered from 1): its size.
static int rowsOf(db::TDataModule1& dm, db::Transaction& t, const QString& sql)
{
    // Reads only column 0 of the single row an aggregate returns; the transaction must already be
    // started, as both callers do first.
    db::Statement m(&dm.DB, &t);
    m.setSql(sql);
    m.execQuery();
    const int n = int(m.column(0).toInt());
    m.close();
    return n;
}

static int continueToToday(db::TDataModule1& dm, const QDate& today)
{
    db::Transaction& t = dm.IBTransaction1;
    // buildAgency has committed just before this call, so the transaction is started again here.
    if (!t.isActive()) t.start();
    const int kCustomers = rowsOf(dm, t, QStringLiteral("select max(IDKORISNIKA) from KORISNICI"));
    db::Statement q(&dm.DB, &t);
    q.setSql(QStringLiteral("select count(*) from UGOVORI where DATUM_UGOVORA > :D"));
    q.setParam(QStringLiteral("D"), today.addMonths(-1));
    q.execQuery();
    // Any contract dated within the last month makes the whole function a no-op, so calling it a
    // second time adds nothing.
    const bool has = q.column(0).toInt() > 0;
    q.close();
    if (has) {
        t.commit();
        return 0;
    }
    db::Statement m(&dm.DB, &t);
    m.setSql(QStringLiteral("select max(IDUGOVORA) from UGOVORI"));
    m.execQuery();
    // New keys go on from the highest one already written.
    int id = int(m.column(0).toInt());
    m.close();
    std::vector<std::pair<int, QDate>> last;
    db::Statement l(&dm.DB, &t);
    // Gives each vehicle's latest planned end; ordered by vehicle so the generated rows repeat
    // from run to run. A vehicle with no contract is not listed and gets no continuation.
    l.setSql(QStringLiteral("select IDVOZILA, max(DATUM_UGOVORA + KOL_DANA) from UGOVORI group by IDVOZILA order by IDVOZILA"));
    l.execQuery();
    while (!l.eof()) {
        last.push_back({int(l.column(0).toInt()), l.column(1).toDate()});
        l.next();
    }
    l.close();
    db::Statement r(&dm.DB, &t);
    // Every contract still out gets its planned end as its return date, so the only open contracts
    // left are the ones made below.
    r.setSql(QStringLiteral("update UGOVORI set DATUM_ZAVRSETKA = DATUM_UGOVORA + KOL_DANA where DATUM_ZAVRSETKA is null"));
    r.execQuery();
    r.close();
    // A fixed seed, not the one buildAgency uses, so the rows here repeat from run to run.
    std::mt19937 rng(13);
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    db::Statement u(&dm.DB, &t);
    u.setSql(QStringLiteral("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, "
                            "IDCJENIKA, CIJENA, KOL_DANA, SVEUKUPNO, DATUM_ZAVRSETKA) "
                            "values (:ID, :BROJ, :V, :K, :D, :IDC, 50, :DANA, 305, :Z)"));
    int added = 0;
    for (const auto& [vehicle, free] : last) {
        // Example: a run that ends on day F starts 1 to 4 days later. A rental of 3 days from day
        // D is returned on D+3, and the next starts between D+4 and D+9, so rentals of one vehicle
        // never overlap.
        for (QDate d = free.addDays(1 + pick(0, 3)); d <= today; ) {
            const int days = pick(1, 4);
            const QDate next = d.addDays(days + 1 + pick(0, 5));
            // Only the rental whose successor would start after today is the vehicle's last; it
            // stays out only when the vehicle's key is a multiple of 3.
            const bool out = next > today && vehicle % 3 == 0;
            u.setParam(QStringLiteral("ID"), ++id);
            u.setParam(QStringLiteral("BROJ"), QString::number(id));
            u.setParam(QStringLiteral("V"), vehicle);
            u.setParam(QStringLiteral("K"), pick(1, kCustomers));
            u.setParam(QStringLiteral("D"), d);
            // 100001 is the first price row buildAgency writes, since priceId starts at 100000 and
            // is incremented before use. The price 50 and total 305 are literals in the insert.
            u.setParam(QStringLiteral("IDC"), 100001);
            u.setParam(QStringLiteral("DANA"), days);
            // The return date is capped at today, so none lies in the future.
            u.setParam(QStringLiteral("Z"), out ? db::Value() : db::Value(std::min(today, d.addDays(days))));
            u.execQuery();
            ++added;
            d = next;
        }
    }
    t.commit();
    return added;
}

void buildAgency(db::TDataModule1& dm, const QDate& today, int contracts)
{
    // The counts come from agencySize, so tables other than contracts grow with the contracts
    // asked for.
    const AgencySize size = agencySize(contracts);
    const int kVehicles = size.vehicles, kCustomers = size.customers;
    std::mt19937 rng(7);
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    db::Transaction& t = dm.IBTransaction1;

    db::Statement v(&dm.DB, &t);
    v.setSql(QStringLiteral("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                            "values (:ID, :MARKA, :TIP, 0, '1.6', :SASIJA, :AKTIVNO)"));
    db::Statement r(&dm.DB, &t);
    r.setSql(QStringLiteral("insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) "
                            "values (:P, :ID, :OD, :DO, 0)"));
    db::Statement c(&dm.DB, &t);
    c.setSql(QStringLiteral("insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                            "values (:IDC, :D, :ID, :DANA, :CIJENA, 5)"));
    // A make is picked by id % 8, so each recurs every eighth vehicle.
    const char* makes[] = {"Volkswagen", "Opel", "Renault", "Škoda", "Peugeot", "Fiat", "Ford", "Toyota"};
    int priceId = 100000;
    for (int id = 1; id <= kVehicles; ++id) {
        v.setParam(QStringLiteral("ID"), id);
        v.setParam(QStringLiteral("MARKA"), QString::fromUtf8(makes[id % 8]));
        v.setParam(QStringLiteral("TIP"), QStringLiteral("Model %1").arg(id % 17));
        v.setParam(QStringLiteral("SASIJA"), QStringLiteral("VIN%1").arg(id, 8, 10, QLatin1Char('0')));
        v.setParam(QStringLiteral("AKTIVNO"), id % 50 == 0 ? "NE" : "DA");
        v.execQuery();
        // The renewal falls 0 to 360 days ago. With renewal on day R, the plate's first row covers
        // R minus one year to R-1 and the second R to one year later minus a day, so the two never
        // overlap.
        const QDate renewed = today.addDays(-pick(0, 360));
        for (int k = 0; k < 2; ++k) {
            r.setParam(QStringLiteral("P"), QStringLiteral("ZG %1-AB").arg(1000 + id));
            r.setParam(QStringLiteral("ID"), id);
            r.setParam(QStringLiteral("OD"), k == 0 ? renewed.addYears(-1) : renewed);
            r.setParam(QStringLiteral("DO"), k == 0 ? renewed.addDays(-1) : renewed.addYears(1).addDays(-1));
            r.execQuery();
        }
        // Two price lists per vehicle, from ten years and from one year ago, each with six DO_DANA
        // bands. Bands under 10 days cost 10 more: vehicle 35 gets 40 + 5 = 45, or 55 for bands 2
        // and 6. Twelve keys are used per vehicle.
        for (const QDate& from : {today.addYears(-10), today.addYears(-1)})
            for (int band : {2, 6, 13, 20, 29, 999}) {
                c.setParam(QStringLiteral("IDC"), ++priceId);
                c.setParam(QStringLiteral("D"), from);
                c.setParam(QStringLiteral("ID"), id);
                c.setParam(QStringLiteral("DANA"), band);
                c.setParam(QStringLiteral("CIJENA"), Decimal(40 + id % 30 + (band < 10 ? 10 : 0)));
                c.execQuery();
            }
    }
    db::Statement k(&dm.DB, &t);
    k.setSql(QStringLiteral("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, RABAT) "
                            "values (:ID, :N, 'NE', 'Ilica 1', 0)"));
    for (int id = 1; id <= kCustomers; ++id) {
        k.setParam(QStringLiteral("ID"), id);
        k.setParam(QStringLiteral("N"), QStringLiteral("Korisnik %1 Čačić").arg(id));
        k.execQuery();
    }
    // The vehicles and customers are committed before any contract refers to them.
    t.commit();

    // per vehicle a run of rentals over ten years, each returned before the next; the last
    // one of some vehicles still out
    db::Statement u(&dm.DB, &t);
    u.setSql(QStringLiteral("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, "
                            "IDCJENIKA, CIJENA, KOL_DANA, SVEUKUPNO, DATUM_ZAVRSETKA) "
                            "values (:ID, :BROJ, :V, :K, :D, :IDC, 50, :DANA, 305, :Z)"));
    // Integer division drops the remainder, so the number written is contracts rounded down to a
    // multiple of the vehicles, as agencySize reports.
    const int perVehicle = contracts / kVehicles;
    const QDate start = today.addYears(-10);
    const int span = int(start.daysTo(today));
    int id = 0;
    for (int vehicle = 1; vehicle <= kVehicles; ++vehicle) {
        // Example: about 3,652 days over 400 rentals gives step 9. A rental starts 0 to 3 days
        // into its slot and lasts 1 to 4 days, so it ends by day 7 of the 9, before the next slot
        // begins.
        const int step = span / perVehicle;
        for (int n = 0; n < perVehicle; ++n) {
            const QDate d = start.addDays(n * step + pick(0, step / 3));
            const int days = pick(1, std::max(1, step / 2));
            const bool last = n == perVehicle - 1;
            const bool out = last && vehicle % 3 == 0;
            u.setParam(QStringLiteral("ID"), ++id);
            u.setParam(QStringLiteral("BROJ"), QString::number(id));
            u.setParam(QStringLiteral("V"), vehicle);
            u.setParam(QStringLiteral("K"), pick(1, kCustomers));
            u.setParam(QStringLiteral("D"), d);
            u.setParam(QStringLiteral("IDC"), 100001);
            u.setParam(QStringLiteral("DANA"), days);
            u.setParam(QStringLiteral("Z"), out ? Value() : Value(std::min(today, d.addDays(days))));
            u.execQuery();
            // Commits every 20,000 contracts so that no single transaction holds all of them.
            if (id % 20000 == 0) t.commit();
        }
    }
    t.commit();
    // Its count of added contracts is not used here.
    continueToToday(dm, today);
    // the application draws its keys from the generators: they go on after the rows written here
    for (const auto& [generator, sql] : {std::pair{"GEN_UGOVORI_ID", "select max(IDUGOVORA) from UGOVORI"},
                                         std::pair{"GEN_KORISNICI_ID", "select max(IDKORISNIKA) from KORISNICI"},
                                         std::pair{"GEN_VOZILA_ID", "select max(IDCJENIKA) from CJENIK"}}) {
        // The commit at the end of the previous pass ended the transaction.
        if (!t.isActive()) t.start();
        db::Statement m(&dm.DB, &t);
        m.setSql(QLatin1String(sql));
        m.execQuery();
        const int64_t last = m.column(0).toInt();
        m.close();
        db::Statement g(&dm.DB, &t);
        // Each generator is set to the highest key present, so the next key the application draws
        // lies above every row written here.
        g.setSql(QStringLiteral("SET GENERATOR %1 TO %2").arg(QLatin1String(generator)).arg(last));
        g.execQuery();
        t.commit();
    }
    // measured as the application measures them at its first start of a day
    db::refreshIndexStatistics(dm.DB);
}

std::pair<int, int> addServicesAndInsurances(db::TDataModule1& dm, const QDate& today)
{
    // Seed 11 keeps these rows repeatable and apart from the other two streams.
    std::mt19937 rng(11);
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    db::Transaction& t = dm.IBTransaction1;
    if (!t.isActive()) t.start();
    // The vehicle count is read from the highest key, since buildAgency numbers vehicles from 1.
    const int kVehicles = rowsOf(dm, t, QStringLiteral("select max(IDVOZILA) from VOZILA"));
    db::Statement s(&dm.DB, &t);
    s.setSql(QStringLiteral("insert into SERVISI (IDVOZILA, DATUM, OPIS, TRAJANJE, SERVISER, TROSAK, DATUM_SLJEDECEG, SLJEDECIH_X_KM) "
                            "values (:ID, :D, :OPIS, :TRAJANJE, :SERVISER, :TROSAK, :SLJEDECI, :KM)"));
    db::Statement o(&dm.DB, &t);
    o.setSql(QStringLiteral("insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ, IZNOS, NAPOMENA) "
                            "values (:IDO, :ID, :D, :DO, :OSIGURAVATELJ, :IZNOS, :NAPOMENA)"));
    const char* work[] = {"Redovni servis, zamjena ulja i filtera", "Zamjena guma", "Kočnice, pločice i diskovi",
                          "Klima uređaj", "Tehnički pregled", "Limarija i lakiranje"};
    const char* shops[] = {"Auto Kuća Zagreb", "Servis Čačić", "Vulkanizer Šimić", "Autocentar Đurđević"};
    const char* insurers[] = {"Croatia osiguranje", "Allianz", "Euroherc", "Generali"};
    const QDate start = today.addYears(-10);
    int services = 0, insurances = 0;
    for (int id = 1; id <= kVehicles; ++id) {
        // The first service falls within 60 days after the start of the ten years, each later one
        // 40 to 80 days after the last.
        for (QDate d = start.addDays(pick(0, 60)); d <= today; d = d.addDays(pick(40, 80))) {
            s.setParam(QStringLiteral("ID"), id);
            s.setParam(QStringLiteral("D"), d);
            s.setParam(QStringLiteral("OPIS"), QString::fromUtf8(work[pick(0, 5)]));
            s.setParam(QStringLiteral("TRAJANJE"), pick(1, 8));
            s.setParam(QStringLiteral("SERVISER"), QString::fromUtf8(shops[pick(0, 3)]));
            // The cost is given in hundredths: 5000 to 150000 gives 50.00 to 1500.00.
            s.setParam(QStringLiteral("TROSAK"), Decimal::fromScaled(pick(5000, 150000), -2));
            s.setParam(QStringLiteral("SLJEDECI"), d.addMonths(6));
            s.setParam(QStringLiteral("KM"), Decimal(15000));
            s.execQuery();
            ++services;
        }
        for (QDate d = start.addDays(pick(0, 30)); d <= today; d = d.addYears(1)) {
            // Insurance keys run from 1 across all vehicles; service rows get no key from this
            // code.
            o.setParam(QStringLiteral("IDO"), ++insurances);
            o.setParam(QStringLiteral("ID"), id);
            o.setParam(QStringLiteral("D"), d);
            o.setParam(QStringLiteral("DO"), d.addYears(1).addDays(-1));
            o.setParam(QStringLiteral("OSIGURAVATELJ"), QString::fromUtf8(insurers[id % 4]));
            // 30000 to 120000 hundredths gives 300.00 to 1200.00.
            o.setParam(QStringLiteral("IZNOS"), Decimal::fromScaled(pick(30000, 120000), -2));
            // About one insurance in four gets a note; the rest get null.
            o.setParam(QStringLiteral("NAPOMENA"), pick(0, 3) == 0 ? Value(QStringLiteral("Kasko i AO")) : Value());
            o.execQuery();
        }
    }
    t.commit();
    db::refreshIndexStatistics(dm.DB);
    return {services, insurances};
}

AgencySize agencySize(int contracts)
{
    // The product is taken in 64 bits before dividing. Example: 1,000 contracts gives int(500 *
    // 1000 / 200000) = 2 vehicles and 100 customers; the floor of 1 keeps tiny runs from having
    // none.
    const auto grown = [contracts](int today) { return std::max(1, int(int64_t(today) * contracts / kContracts)); };
    const int vehicles = grown(kVehicles);
    // The contracts are rounded down to a whole number per vehicle: 1,000 contracts over 2
    // vehicles stays 1,000.
    return {vehicles, grown(kCustomers), contracts / vehicles * vehicles};
}

// A non-numeric argument makes atoi return 0, so it gives 500, one contract per vehicle.
int contractsWanted(int argc, char** argv) { return argc > 1 ? std::max(kVehicles, atoi(argv[1])) : 200000; }

bool openExisting(db::TDataModule1& dm, const QString& path)
{
    // Both the variable and the file are required; otherwise the caller builds a new database.
    if (!qEnvironmentVariableIsSet("KAVOR_BENCH_REUSE") || !QFile::exists(path)) return false;
    dm.DB.setDatabaseName(path);
    dm.DB.params() << QStringLiteral("lc_ctype=NONE") << QStringLiteral("user_name=SYSDBA");
    dm.DB.open();
    db::refreshIndexStatistics(dm.DB);   // one built before the application measured them
    return true;
}

QString databasePath(const QString& dir)
{
    return qEnvironmentVariable("KAVOR_BENCH_DATABASE", dir + QStringLiteral("/bench.fdb"));
}

QString planOf(db::TDataModule1& dm, const QStringList& sql)
{
    // The plan is taken under the Read transaction.
    db::Statement s(&dm.DB, &dm.Read);
    s.sql() = sql;
    return s.plan().simplified();
}

int failed()
{
    try {
        // Rethrows the exception being handled, so this must be called inside a catch block; other
        // exception types leave through this throw.
        throw;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "Greška: %s\n", qPrintable(e.message()));
    } catch (const FbException& e) {
        char text[512];
        // fbclient formats the status vector into the fixed 512-byte buffer.
        fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        std::fprintf(stderr, "Greška: %s\n", text);
    }
    return 1;
}

QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

// ------------------------------------------------------------------ the bare side

Bare::Bare(ThrowStatusWrapper& st, IAttachment* att, ITransaction* tra, const QString& text)
{
    // parsed.sql has each :NAME replaced by '?'; names[p] for each position gives names the same
    // order as the statement's inputs.
    const db::ParsedSql parsed = db::parseParameters(text);
    for (int p : parsed.positions) names << parsed.names[p];
    const QByteArray sql = parsed.sql.toLatin1();
    // Dialect 3, with metadata fetched at prepare so the calls below need no extra round trips.
    stmt = att->prepare(&st, tra, 0, sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    in = stmt->getInputMetadata(&st);
    out = stmt->getOutputMetadata(&st);
    // Both buffers are sized to their message and zero-filled.
    inBuf.assign(in->getMessageLength(&st), 0);
    outBuf.assign(out->getMessageLength(&st), 0);
}

Bare::~Bare()
{
    // Only the metadata is released here; the statement itself is released by free().
    in->release();
    out->release();
}

static void put(ThrowStatusWrapper& st, IMessageMetadata* in, std::vector<unsigned char>& buf, unsigned i,
                const QDate& date, int number)
{
    unsigned char* p = buf.data() + in->getOffset(&st, i);
    // The two-byte null indicator is zeroed, which marks the parameter not null.
    std::memset(buf.data() + in->getNullOffset(&st, i), 0, 2);
    // The low bit of a type only flags a nullable column, so it is masked off before comparing.
    const unsigned type = in->getType(&st, i) & ~1u;
    if (type == SQL_TYPE_DATE) {
        // Firebird counts dates from the Modified Julian epoch, which is Qt's Julian day 2400001,
        // so that day becomes 0.
        const ISC_DATE d = ISC_DATE(date.toJulianDay() - 2400001);
        std::memcpy(p, &d, sizeof d);
    } else if (type == SQL_LONG) {
        const int32_t x = number;
        std::memcpy(p, &x, 4);
    } else if (type == SQL_SHORT) {
        const int16_t x = int16_t(number);
        std::memcpy(p, &x, 2);
    } else {
        // Any other type is written as 64 bits, such as BIGINT.
        const int64_t x = number;
        std::memcpy(p, &x, 8);
    }
}

void Bare::bind(ThrowStatusWrapper& st, const QDate& date, std::vector<int> ints)
{
    // The integers are consumed in order, one for each non-date parameter; every date parameter
    // takes the same date.
    size_t next = 0;
    for (unsigned i = 0; i < in->getCount(&st); ++i) {
        const bool isDate = (in->getType(&st, i) & ~1u) == SQL_TYPE_DATE;
        put(st, in, inBuf, i, date, isDate ? 0 : ints[next++]);
    }
}

void Bare::bind(ThrowStatusWrapper& st, const std::vector<Arg>& args)
{
    // Parameters no argument names keep what the buffer held before; a name used twice in the text
    // binds each of its positions.
    for (unsigned i = 0; i < in->getCount(&st); ++i)
        for (const Arg& a : args)
            if (a.name.compare(names[int(i)], Qt::CaseInsensitive) == 0) put(st, in, inBuf, i, a.date, a.number);
}

int Bare::run(ThrowStatusWrapper& st, ITransaction* tra, bool all)
{
    // Every row is fetched into the same buffer, so only the last row read remains in it.
    IResultSet* rs = stmt->openCursor(&st, tra, in, inBuf.data(), out, 0);
    int rows = 0;
    while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK) {
        ++rows;
        if (!all) break;
    }
    rs->close(&st);
    return rows;
}

void Bare::free(ThrowStatusWrapper& st)
{
    // stmt is set to null after it is freed.
    stmt->free(&st);
    stmt = nullptr;
}

void openOrBuildAgency(db::TDataModule1& dm, const QString& dir, const QDate& today, int contracts)
{
    QElapsedTimer timer;
    timer.start();
    const QString path = databasePath(dir);
    if (openExisting(dm, path)) {
        std::printf("database: %s as it is\n", qPrintable(path));
    } else {
        db::createDatabase(dm.DB, path);
        buildAgency(dm, today, contracts);
        std::printf("database: %d vehicles, %d customers, %d contracts, built in %.1f s\n", kVehicles, kCustomers,
                    contracts / kVehicles * kVehicles, double(timer.elapsed()) / 1000);
    }
    // stdout may be buffered when piped; flushing makes the line appear before the benchmark's own
    // output.
    std::fflush(stdout);
}

} // namespace bench
