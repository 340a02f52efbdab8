// The database tool: creates an empty database of the application, or a demo database
// filled with a fleet, customers and half a year of contracts priced by the charge rules;
// writes the printed page of a contract into a PDF file, and the contract overview of a period
// into a workbook or a CSV file.
#include "contracts/charges.h"
#include "contracts/ugovoriizvoz.h"
#include "contracts/ugovoriisis.h"
#include "contracts/jezikugovora.h"
#include "db/backup.h"
#include "db/datamodule.h"
#include "db/schema.h"
#include "vehicles/upozorenjaredovi.h"
#include "tools/password.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <QFile>
#include <random>
#include <unistd.h>

using db::Decimal;
using db::Value;

// Prints the command summary to standard error and returns 2. Every command that finds its
// arguments malformed returns this value as the process's exit status, so 2 means a bad command
// line and 1 means a command that ran and failed.
static int usage()
{
    std::fprintf(stderr,
                 "Uporaba (ispisu u PDF može se dodati --lang hr|en|de|it: jezik ispisa uz hrvatski,\n"
                 "bez toga se ugovor ispisuje na svom jeziku):\n"
                 "  kavor-db create PUTANJA [KORISNIK [LOZINKA]]   nova prazna baza (datoteka ili poslužitelj:/putanja)\n"
                 "  kavor-db demo PUTANJA [KORISNIK [LOZINKA]]     nova baza s primjerom voznog parka, korisnika i ugovora\n"
                 "  kavor-db pdf PUTANJA IDUGOVORA DATOTEKA.pdf [KORISNIK [LOZINKA]]\n"
                 "                                                 ispis ugovora u PDF, s podacima tvrtke iz postavki sustava\n"
                 "  kavor-db free PUTANJA DATUM DANA [KORISNIK [LOZINKA]]\n"
                 "                                                 vozila slobodna za najam od DATUMA (GGGG-MM-DD) za DANA dana:\n"
                 "                                                 po retku IDVOZILA, registracija, marka i tip (odvojeni tabulatorom)\n"
                 "  kavor-db restore-kept POSLUŽITELJ:PUTANJA [KORISNIK]\n"
                 "                                                 vraća dosadašnju bazu (PUTANJA.prije-vracanja na\n"
                 "                                                 poslužitelju) nakon prekinutog vraćanja\n"
                 "  (backup, restore i restore-kept: lozinka iz ISC_PASSWORD, inače iz postavki sustava,\n"
                 "   inače je program traži bez ispisa; restore i u putanju bez baze)\n"
                 "  kavor-db backup PUTANJA DATOTEKA.fbk [KORISNIK [LOZINKA]]\n"
                 "                                                 sigurnosna kopija baze, odmah provjerena\n"
                 "  kavor-db restore DATOTEKA.fbk PUTANJA [KORISNIK [LOZINKA]]\n"
                 "                                                 vraćanje baze iz sigurnosne kopije\n"
                 "  kavor-db export PUTANJA ugovori OD DO DATOTEKA.xlsx|DATOTEKA.csv [KORISNIK [LOZINKA]]\n"
                 "                                                 pregled ugovora razdoblja (datumi 2026-11-30 ili 30.11.2026.)\n"
                 "  kavor-db alerts PUTANJA [KORISNIK [LOZINKA]]   upozorenja voznog parka, jedno u retku (ništa kad nema)\n");
    return 2;
}

namespace {

// ------------------------------------------------------------------ demo data

struct Demo {
    // The module is held by reference and must outlive the Demo. The day is fixed once, so every
    // generated date is counted back from the same today even if the run crosses midnight.
    Demo(db::TDataModule1& module, const QDate& day) : dm(module), today(day) {}
    db::TDataModule1& dm;
    QDate today;
    // The fixed seed makes the sequence of random choices repeat from run to run. The generated
    // dates still move with today.
    std::mt19937 rng{20240510};

    // Both ends are inclusive, so pick(1, 100) yields 1..100 and chance(30) is true for exactly 30
    // of those 100 values.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    // The array's length comes from the template. For example, the twelve-entry day table yields
    // indices 0..11, each equally likely.
    template <class T, size_t N> const T& oneOf(const T (&items)[N]) { return items[size_t(pick(0, int(N) - 1))]; }

    // Advances the named generator by one through IBTransaction1 and returns the new value. The
    // statement is closed here, but the transaction is left for the caller to commit.
    int nextId(const char* generator)
    {
        db::Statement s(&dm.DB, &dm.IBTransaction1);
        // The generator name is spliced into the SQL text rather than bound, because a generator
        // cannot be a statement parameter. Callers here pass only fixed literal names.
        s.setSql(QStringLiteral("SELECT GEN_ID(%1 , 1) FROM RDB$DATABASE").arg(QLatin1String(generator)));
        s.execQuery();
        const int id = s.column(0).toInt32();
        s.close();
        return id;
    }

    // Builds the SQL from the pairs in their given order. For example, {{"BOJA", x},
    // {"NAZIV_BOJE", y}} becomes "insert into BOJE (BOJA, NAZIV_BOJE) values (:BOJA,
    // :NAZIV_BOJE)", and each value is bound under its own name. It runs in IBTransaction1 without
    // committing.
    void insert(const QString& table, const std::vector<std::pair<const char*, Value>>& values)
    {
        QStringList names, params;
        for (const auto& [name, v] : values) { names << QLatin1String(name); params << QLatin1Char(':') + QLatin1String(name); }
        db::Statement s(&dm.DB, &dm.IBTransaction1);
        s.setSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                         params.join(QStringLiteral(", "))));
        for (const auto& [name, v] : values) s.setParam(QLatin1String(name), v);
        s.execQuery();
    }

    // The odometer lives in memory. Each returned rental advances it, so the next contract for
    // that vehicle starts from where the previous one ended.
    struct Vehicle { int id; int odometer; };
    std::vector<Vehicle> vehicles;
    // The discount is kept so that rentals can copy it into RABAT_POSTO for this customer's
    // contracts.
    struct Customer { int id; Decimal rabat; };
    std::vector<Customer> customers;
    // Counters filled by rentals and printed by demo at the end.
    int contracts = 0, open = 0, late = 0, damaged = 0;

    // These must run in this order. Rentals picks from the vehicles and customers vectors, which
    // fleet and people fill.
    void colours();
    void fleet();
    void people();
    void rentals();
};

struct Colour { const char* name; int r, g, b; };
const Colour kColours[] = {
    {"Bijela", 255, 255, 255}, {"Crna", 0, 0, 0}, {"Srebrna", 192, 192, 192}, {"Siva", 128, 128, 128},
    {"Crvena", 200, 16, 46}, {"Plava", 0, 70, 160}, {"Tamnoplava", 20, 30, 80}, {"Zelena", 0, 120, 60},
    {"Bordo", 110, 20, 40}, {"Bež", 220, 200, 160}, {"Žuta", 250, 210, 0}, {"Narančasta", 240, 120, 20}};

// Packs red, green and blue into one integer. For example, Crvena (200, 16, 46) gives 200 + 4096 +
// 3014656 = 3018952. This is the value that fleet writes into each vehicle's BOJA.
int colourValue(const Colour& c) { return c.r + 256 * c.g + 65536 * c.b; }

// These rows stay uncommitted in IBTransaction1 until the commit at the end of fleet.
void Demo::colours()
{
    for (const Colour& c : kColours)
        insert(QStringLiteral("BOJE"), {{"BOJA", colourValue(c)}, {"NAZIV_BOJE", QString::fromUtf8(c.name)}});
}

// The price is the whole daily price for the shortest band. Fleet scales it down per band and
// raises it for the newer price list.
struct Model { const char* marka; const char* tip; const char* motor; int price; };   // price: 1-2 days
const Model kModels[] = {
    {"Volkswagen", "Polo", "1.0 TSI", 45},       {"Volkswagen", "Golf", "1.5 TSI", 60},
    {"Opel", "Corsa", "1.2 benzin", 42},         {"Opel", "Astra", "1.6 CDTI", 58},
    {"Renault", "Clio", "1.0 TCe", 44},          {"Renault", "Mégane", "1.5 dCi", 57},
    {"Škoda", "Fabia", "1.0 MPI", 43},           {"Škoda", "Octavia", "2.0 TDI", 68},
    {"Peugeot", "208", "1.2 PureTech", 46},      {"Peugeot", "308", "1.5 BlueHDi", 59},
    {"Fiat", "Panda", "1.2 benzin", 38},         {"Fiat", "Tipo", "1.4 benzin", 48},
    {"Ford", "Fiesta", "1.0 EcoBoost", 44},      {"Ford", "Focus", "1.5 TDCi", 58},
    {"Toyota", "Yaris", "1.5 hibrid", 52},       {"Hyundai", "i20", "1.2 MPi", 45},
    {"Kia", "Ceed", "1.6 CRDi", 57},             {"Dacia", "Sandero", "1.0 SCe", 36}};

const char* const kPlateCities[] = {"ZG", "ZG", "ZG", "ST", "RI", "OS", "ZD", "PU", "VŽ", "ŠI", "DU", "KA"};

// The city is chosen by the vehicle's index, not at random. Indices 0, 1, 2, 12, 13 and 14 get ZG.
// ZG plates get four digits (1000..9999), other cities three (100..999), followed by two letters
// from the 22-letter alphabet. For example, n = 3 could give "ST 457-KB".
QString plate(std::mt19937& rng, int n)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPRSTUVZ";
    // The range 0..21 matches the 22 letters of the table above.
    std::uniform_int_distribution<int> l(0, 21);
    QString city = QString::fromUtf8(kPlateCities[size_t(n) % std::size(kPlateCities)]);
    int digits = city == QLatin1String("ZG") ? 1000 + int(rng() % 9000) : 100 + int(rng() % 900);
    return QStringLiteral("%1 %2-%3%4").arg(city).arg(digits).arg(QLatin1Char(letters[l(rng)])).arg(QLatin1Char(letters[l(rng)]));
}

// Each model gives one vehicle. Every vehicle gets two registrations of the same plate, one to
// three services and one insurance. The two price lists are then written for the whole fleet, and
// everything since colours is committed at once.
void Demo::fleet()
{
    const int count = int(std::size(kModels));
    // which vehicle has its registration expiring soon, and the one whose registration ran out
    const int expired = 11;
    for (int n = 0; n < count; ++n) {
        const Model& m = kModels[n];
        const int id = nextId("GEN_VOZILA_ID");
        const Colour& colour = kColours[size_t(pick(0, int(std::size(kColours)) - 1))];
        QString vin;
        static const char vinChars[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";
        // The 33 characters leave out I, O and Q, and pick(0, 32) covers all of them. Each VIN is
        // 17 characters long.
        for (int i = 0; i < 17; ++i) vin += QLatin1Char(vinChars[pick(0, 32)]);
        insert(QStringLiteral("VOZILA"),
               {{"IDVOZILA", id}, {"MARKA", QString::fromUtf8(m.marka)}, {"TIP", QString::fromUtf8(m.tip)},
                {"BOJA", colourValue(colour)}, {"MOTOR", QString::fromUtf8(m.motor)}, {"SASIJA", vin},
                {"AKTIVNO", "DA"},
                {"DETALJNO", QStringLiteral("%1 %2, %3, boja: %4.\r\nKlima uređaj, radio, ABS, zračni jastuci.")
                                 .arg(QString::fromUtf8(m.marka), QString::fromUtf8(m.tip), QString::fromUtf8(m.motor),
                                      QString::fromUtf8(colour.name))}});
        // The starting odometer is between 8000 and 90000 km. The registration rows and every
        // rental build on it.
        vehicles.push_back({id, pick(8000, 90000)});

        // registrations: last year's and this year's of the same plate
        const QString p = plate(rng, n);
        int age = n == expired ? 370 : (n % 6 == 2 ? pick(336, 360) : pick(10, 320));   // days since renewal
        const QDate renewed = today.addDays(-age);
        const QDate previous = renewed.addYears(-1);
        // The earlier registration covers the year up to the day before renewal and records half
        // of today's odometer. Together with the next row, it gives each vehicle a gap-free
        // history.
        insert(QStringLiteral("REGOZ"), {{"REGOZNAKA", p}, {"IDVOZILA", id}, {"VRIJEDI_OD", previous},
                                         {"VRIJEDI_DO", renewed.addDays(-1)},
                                         {"STANJEKM", Decimal(vehicles.back().odometer / 2)},
                                         {"DETALJNO", QStringLiteral("Tehnički pregled obavljen u STP Lučko.")}});
        insert(QStringLiteral("REGOZ"), {{"REGOZNAKA", p}, {"IDVOZILA", id}, {"VRIJEDI_OD", renewed},
                                         {"VRIJEDI_DO", renewed.addYears(1).addDays(-1)},
                                         {"STANJEKM", Decimal(vehicles.back().odometer)}});

        // services and insurances of the past year
        const char* const services[] = {"Redovni servis, zamjena ulja i filtara", "Zamjena zimskih guma ljetnima",
                                        "Zamjena kočionih pločica i diskova", "Servis klima uređaja",
                                        "Zamjena akumulatora", "Zamjena remena razvoda"};
        const char* const servicers[] = {"Auto centar Lučko", "Servis Kovačević d.o.o.", "Autokuća Šimić",
                                         "Ovlašteni servis Zagreb"};
        // k is evaluated once when the loop starts, so each vehicle gets one to three service
        // rows, each on a random day in the past year.
        for (int s = 0, k = pick(1, 3); s < k; ++s) {
            const QDate d = today.addDays(-pick(5, 360));
            insert(QStringLiteral("SERVISI"),
                   {{"IDVOZILA", id}, {"DATUM", d}, {"OPIS", QString::fromUtf8(oneOf(services))},
                    {"TRAJANJE", pick(1, 6)}, {"SERVISER", QString::fromUtf8(servicers[s % 4])},
                    {"TROSAK", Decimal(pick(30, 250) * 5)}, {"DATUM_SLJEDECEG", d.addYears(1)},
                    {"SLJEDECIH_X_KM", Decimal(15000)}});
        }
        const char* const insurers[] = {"Croatia osiguranje d.d.", "Allianz Hrvatska d.d.", "Generali osiguranje d.d.",
                                        "Uniqa osiguranje d.d.", "Wiener osiguranje d.d."};
        // The insurance runs for the same year as the current registration, so the vehicle with
        // the expired registration also has an expired insurance.
        const QDate insured = renewed;
        insert(QStringLiteral("OSIGURANJA"),
               {{"IDOSIGURANJA", nextId("GEN_OSIGURANJA_ID")}, {"IDVOZILA", id}, {"DATUM_OSIGURANJA", insured},
                {"VRIJEDI_DO", insured.addYears(1).addDays(-1)}, {"OSIGURAVATELJ", QString::fromUtf8(oneOf(insurers))},
                {"IZNOS", Decimal::fromUnits(int64_t(pick(2500, 6000)) * 10000)},
                {"NAPOMENA", chance(50) ? QStringLiteral("Obvezno osiguranje i kasko") : QStringLiteral("Obvezno osiguranje")}});
    }
    // price list: bands of 2, 6, 13, 20, 29 and 999 days a year ago, and new prices two months ago
    const int bands[] = {2, 6, 13, 20, 29, 999};
    const int percent[] = {100, 92, 85, 78, 72, 65};
    // Two price lists are written, dated 400 and 60 days ago. Only the later one falls after today
    // minus 100 days, so only it gets the 6 % rise and the note.
    for (const QDate& from : {today.addDays(-400), today.addDays(-60)}) {
        const bool raised = from > today.addDays(-100);
        for (int n = 0; n < count; ++n) {
            for (int b = 0; b < 6; ++b) {
                // the daily price of the band, in cents
                const int64_t cents = int64_t(kModels[n].price) * percent[b] * (raised ? 106 : 100) / 100;
                insert(QStringLiteral("CJENIK"),
                       {{"IDCJENIKA", nextId("GEN_VOZILA_ID")}, {"DATUMCJENE", from}, {"IDVOZILA", vehicles[size_t(n)].id},
                        {"DO_DANA", bands[b]}, {"CIJENA", Decimal::fromUnits(cents * 100)},
                        {"CDW_POSTO", Decimal(kModels[n].price >= 55 ? 10 : 5)},
                        {"NAPOMENA", raised ? QStringLiteral("Cjenik sezone") : QString()}});
            }
        }
    }
    // This single commit also covers the colours inserted earlier in the same transaction.
    dm.IBTransaction1.commit();
}

struct Person { const char* name; const char* city; const char* street; };
const Person kPeople[] = {
    {"Ivan Horvat", "10000 Zagreb", "Ilica 45"},              {"Ana Kovačević", "21000 Split", "Put Firula 12"},
    {"Marko Babić", "51000 Rijeka", "Korzo 8"},              {"Petra Marić", "31000 Osijek", "Europska avenija 3"},
    {"Luka Jurić", "23000 Zadar", "Put Bokanjca 21"},        {"Maja Novak", "10000 Zagreb", "Savska cesta 101"},
    {"Tomislav Knežević", "42000 Varaždin", "Kapucinski trg 5"}, {"Ivana Vuković", "52100 Pula", "Flanatička 17"},
    {"Josip Marković", "10000 Zagreb", "Vukovarska 220"},    {"Marija Petrović", "20000 Dubrovnik", "Ulica Vlaha Paljetka 2"},
    {"Stjepan Matić", "47000 Karlovac", "Radićeva 14"},      {"Katarina Tomić", "22000 Šibenik", "Ulica kralja Zvonimira 9"},
    {"Nikola Pavlović", "35000 Slavonski Brod", "Ulica Ivana Gorana Kovačića 4"}, {"Lucija Božić", "40000 Čakovec", "Zrinsko-Frankopanska 11"},
    {"Ante Grgić", "21000 Split", "Domovinskog rata 56"},    {"Martina Blažević", "10000 Zagreb", "Trg bana Jelačića 1"},
    {"Dario Šarić", "31400 Đakovo", "Ulica bana Jelačića 33"}, {"Tea Perić", "51000 Rijeka", "Ulica Franje Račkoga 6"},
    {"Filip Radić", "10000 Zagreb", "Maksimirska 88"},       {"Sara Lovrić", "23000 Zadar", "Obala kneza Branimira 2"},
    {"Domagoj Jukić", "34000 Požega", "Trg Svetog Trojstva 7"}, {"Iva Pranjić", "10000 Zagreb", "Ulica grada Vukovara 37"},
    {"Krešimir Šimunović", "21000 Split", "Poljička cesta 35"}, {"Mateja Galić", "42000 Varaždin", "Zagrebačka 72"},
    {"Hrvoje Kralj", "10410 Velika Gorica", "Zagrebačka 19"}, {"Nina Barišić", "52100 Pula", "Istarska 30"},
    {"Goran Pavić", "31000 Osijek", "Vukovarska 150"},       {"Željka Mandić", "10000 Zagreb", "Heinzelova 62"},
    {"Vedran Čolić", "20000 Dubrovnik", "Put Republike 20"}, {"Snježana Bošnjak", "47000 Karlovac", "Vranicanijeva 3"},
    {"Mislav Vidović", "10000 Zagreb", "Selska cesta 12"},   {"Antonija Đurić", "35000 Slavonski Brod", "Trg pobjede 1"},
    {"Zvonimir Ćorić", "21000 Split", "Ulica Matice hrvatske 5"}, {"Dora Lučić", "51000 Rijeka", "Zvonimirova 44"},
    {"Bruno Živković", "10000 Zagreb", "Ulica Grge Tuškana 9"}, {"Lana Herceg", "23000 Zadar", "Ulica Ivana Mažuranića 15"}};
struct Company { const char* rep; const char* company; const char* city; const char* street; int rabat; };
const Company kCompanies[] = {
    {"Dubravko Ilić", "Jadran tours d.o.o.", "21000 Split", "Obala Lazareta 3", 10},
    {"Mirela Šimić", "Građevinar Zagreb d.d.", "10000 Zagreb", "Radnička cesta 52", 5},
    {"Robert Kos", "Kvarner plus d.o.o.", "51000 Rijeka", "Riva 10", 8},
    {"Jelena Vrdoljak", "Slavonska banka usluge d.o.o.", "31000 Osijek", "Kapucinska 29", 12}};

// Replaces the Croatian letters and é with plain letters, lowercases the result and turns spaces
// into dots. For example, "Ana Kovačević" becomes "ana.kovacevic". The result is used for e-mail
// addresses and for the employer's domain.
QString ascii(QString s)
{
    const QString from = QStringLiteral("čćđšžČĆĐŠŽé");
    const QString to = QStringLiteral("ccdszCCDSZe");
    for (int i = 0; i < from.size(); ++i) s.replace(from[i], to[i]);
    return s.toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
}

void Demo::people()
{
    // The first digit is 1..9, so the result never starts with zero and always has exactly n
    // characters.
    auto digits = [this](int n) { QString s; for (int i = 0; i < n; ++i) s += QChar(u'0' + pick(i == 0 ? 1 : 0, 9)); return s; };
    // Inserts one KORISNICI row and records its id and discount for rentals. A passport is added
    // with 40 % chance and a residence address with 25 % chance. The employer fields are added
    // only when a firm is given.
    auto add = [&](const QString& name, const QString& street, const QString& city, bool company,
                   const QString& firm, const QString& firmStreet, Decimal rabat) {
        const int id = nextId("GEN_KORISNICI_ID");
        // Takes everything after the postal code. "10000 Zagreb" gives "Zagreb", and "35000
        // Slavonski Brod" gives "Slavonski Brod". The issuing offices below keep at most its first
        // 17 characters.
        const QString town = city.section(QLatin1Char(' '), 1);
        std::vector<std::pair<const char*, Value>> v = {
            {"IDKORISNIKA", id}, {"NAZIV_KORISNIKA", name}, {"MBR", digits(13)},
            {"ZASTUPA_TVRTKU_DANE", company ? "DA" : "NE"}, {"ADRESA", street + QStringLiteral("\r\n") + city},
            {"BR_0SOBNE", digits(9)}, {"OSOBNA_IZDANA_U", QStringLiteral("PU ") + town.left(17)},
            {"BR_VOZACKE", digits(8)}, {"VOZACKA_IZDANA_U", QStringLiteral("PU ") + town.left(17)},
            {"E_MAIL", ascii(name) + QStringLiteral("@email.hr")},
            {"TEL_FAX_MOB", QStringLiteral("09%1 %2 %3").arg(pick(1, 9)).arg(digits(3), digits(4))},
            {"RABAT", rabat}};
        if (chance(40)) {
            v.push_back({"BR_PUTOVNICE", digits(9)});
            v.push_back({"PUTOVNICA_IZDANA_U", QStringLiteral("PU ") + town.left(17)});
        }
        if (chance(25)) v.push_back({"ADRESA_PREBIVAL", street + QStringLiteral("\r\n") + city});
        if (!firm.isEmpty()) {
            v.push_back({"TVRTKA_ZAPOSLENJA", firm});
            v.push_back({"ADRESA_TVRKE", firmStreet + QStringLiteral("\r\n") + city});
            v.push_back({"TEL_FAX_MOB_TVRTKE", QStringLiteral("Tel. 0%1 %2 %3\r\nFax 0%1 %2 %4")
                                                   .arg(pick(1, 5)).arg(digits(3), digits(3), digits(3))});
            v.push_back({"E_MAIL_TVRTKE", QStringLiteral("info@") + ascii(firm.section(QLatin1Char(' '), 0, 0)) + QStringLiteral(".hr")});
            v.push_back({"WEB", QStringLiteral("www.") + ascii(firm.section(QLatin1Char(' '), 0, 0)) + QStringLiteral(".hr")});
        }
        insert(QStringLiteral("KORISNICI"), v);
        customers.push_back({id, rabat});
    };
    int n = 0;
    for (const Person& p : kPeople) {
        // Persons 4, 13, 22 and 31 get a 5 % discount, persons 7, 20 and 33 get 3 %, and everyone
        // else gets none. The two sets never overlap.
        const Decimal rabat = (n % 9 == 4) ? Decimal(5) : (n % 13 == 7 ? Decimal(3) : Decimal());
        add(QString::fromUtf8(p.name), QString::fromUtf8(p.street), QString::fromUtf8(p.city), false,
            n % 5 == 1 ? QStringLiteral("Hrvatska pošta d.d.") : QString(), QStringLiteral("Jurišićeva 13"), rabat);
        ++n;
    }
    // Each company representative is marked as representing the firm. The firm's address reuses
    // the representative's street, and the table supplies the discount.
    for (const Company& c : kCompanies)
        add(QString::fromUtf8(c.rep), QString::fromUtf8(c.street), QString::fromUtf8(c.city), true,
            QString::fromUtf8(c.company), QString::fromUtf8(c.street), Decimal(c.rabat));
    dm.IBTransaction1.commit();
}

// Half a year of contracts, day by day, each written as the contract editor writes it: a
// new row, a free vehicle of that day from the list, days, discount and services, priced
// by the charge rules, then closed (some late, some with damage) or left open.
void Demo::rentals()
{
    // The contract row is written through IBTransaction2, while nextId reads the generators
    // through IBTransaction1. The two are committed separately for each contract.
    db::Dataset row(&dm.DB, &dm.IBTransaction2);
    contracts::prepareContractRow(row);
    // Within this function this list shadows the member insert. Contracts are written through the
    // dataset's insert SQL, not through insert().
    QStringList insert{QStringLiteral("insert into UGOVORI")};
    const QStringList order = {
        "BR_AUT", "BR_CEKA", "BROJ_UGOVORA", "CDW", "CIJENA", "DATUM_UGOVORA", "DATUM_ZAVRSETKA", "DOSTAVA_IZNOS",
        "IDCJENIKA", "IDKORISNIKA", "IDUGOVORA", "IDVOZILA", "IZNOS_POLOGA", "IZNOS_ZAKASNINE", "KASNJENJE",
        "KM_DOLAZAK", "KM_PLANIRANO", "KM_POLAZAK", "KOL_DANA", "NACIN_PL_ODOBRIO", "NACIN_PLACANJA",
        "NACIN_PLACANJA_OST", "NAJAM_IZNOS", "NAPLATIO_OSTECENJA", "NOVA_OSTECENJA", "OBLIK_PLACANJA_POLOGA",
        "OSTECENJA_IZNOS", "PDV", "PRANJE_IZNOS", "PRVA_POMOC_DN", "RABAT_IZNOS", "RABAT_ODOBRIO", "RABAT_POSTO",
        "RELACIJA", "REZ_GUMA_DN", "REZERVACIJA_IZNOS", "SATI_DO", "SATI_OD", "SLEP_UZE", "STARA_OSTECENJA",
        "SVEUKUPNO", "TROKUT_DN", "UKUPNO_CDW", "VALUTA", "VALUTA_OSTECENJA", "ZARULJE_DN", "GORIVO_IZNOS"};
    // The leading "(:" and the ", :" separator put a colon before every name. The result is
    // "(BR_AUT, …, GORIVO_IZNOS) values (:BR_AUT, …, :GORIVO_IZNOS)", matching the dataset's field
    // names one to one.
    insert << QStringLiteral("(") + order.join(QStringLiteral(", ")) + QStringLiteral(")")
           << QStringLiteral("values")
           << QStringLiteral("(:") + order.join(QStringLiteral(", :")) + QStringLiteral(")");
    row.setInsertSql(insert);
    // The charge rules are bound to this row. Per contract, the loop below calls them in a fixed
    // order: defaults for the day, the free-vehicle list, the late fee when late, and finally the
    // price check.
    contracts::ContractCharges charges(row, dm);
    charges.attach();

    // Kreditna kartica appears twice, so oneOf picks it two times in five.
    const char* const payments[] = {"Gotovina", "Prijenos", "Ček", "Kreditna kartica", "Kreditna kartica"};
    const char* const routes[] = {"Zagreb - Split - Zagreb", "Zagreb - Rijeka - Zagreb", "Zagreb i okolica",
                                  "Split - Dubrovnik - Split", "Zagreb - Osijek", "Istra", "Zadar - Plitvice - Zadar",
                                  "Rijeka - Krk - Rijeka"};
    // The empty entry means one contract in four records no earlier damage, and STARA_OSTECENJA is
    // then left unset.
    const char* const oldDamage[] = {"Ogrebotina na stražnjem braniku.", "Manje udubljenje na lijevim vratima.",
                                     "Napuknuće vjetrobranskog stakla u donjem desnom kutu.", ""};
    const char* const newDamage[] = {"Oštećen prednji branik, udarac pri parkiranju.",
                                     "Razbijen desni retrovizor.", "Ogrebotine na desnom boku vozila.",
                                     "Probušena guma, oštećen naplatak."};
    const char* const staff[] = {"Marija Horvat", "Davor Perković", "Sanja Jelić"};
    // Repeated values weight the draw. 2, 3, 5 and 7 days are each twice as likely as 1, 4, 10 or
    // 14.
    const int dayCounts[] = {1, 2, 2, 3, 3, 4, 5, 5, 7, 7, 10, 14};
    // Contract numbers count within a calendar year and restart at 1 when the year of the contract
    // date changes.
    int number = 0, year = 0;

    // 183 days are covered, from today minus 182 through today inclusive.
    for (QDate date = today.addDays(-182); date <= today; date = date.addDays(1)) {
        // The day's count is drawn once. On days more than a week back, pick(0, 100) < 27 leaves
        // 27 of 101 values with no contract. Otherwise, and on every day of the last week, one or
        // two contracts are made.
        for (int k = 0, todays = (pick(0, 100) < 27 && date < today.addDays(-7)) ? 0 : pick(1, 2); k < todays; ++k) {
            // Reopening the dataset for IDUGOVORA -1 and appending starts each contract as a new
            // row instead of editing the previous one.
            row.close();
            row.setParam(QStringLiteral("IDUGOVORA"), Value(-1));
            row.open();
            row.append();
            charges.newContractDefaults(date);
            db::Dataset& free = charges.vehicles();
            // With no vehicle free that day, the appended row is cancelled so nothing is posted,
            // and the rest of that day is skipped.
            if (free.isEmpty()) { row.cancel(); break; }
            const int listed = free.recordCount();
            // Chooses a random row of the free list and reads its IDVOZILA.
            const int vehicle = free.valueAt(pick(0, listed - 1), free.field(QStringLiteral("IDVOZILA"))).toInt32();
            const Customer& customer = customers[size_t(pick(0, int(customers.size()) - 1))];
            const int days = oneOf(dayCounts);
            Vehicle* v = nullptr;
            // v points to the in-memory record of the chosen vehicle. Its odometer supplies
            // KM_POLAZAK and advances on return.
            for (Vehicle& x : vehicles) if (x.id == vehicle) v = &x;

            if (date.year() != year) { year = date.year(); number = 0; }
            // The number is zero-padded to three digits. The seventh contract of 2025 becomes
            // "007/2025".
            row.field(QStringLiteral("BROJ_UGOVORA")).setValue(QStringLiteral("%1/%2").arg(++number, 3, 10, QLatin1Char('0')).arg(year));
            row.field(QStringLiteral("IDKORISNIKA")).setValue(customer.id);
            row.field(QStringLiteral("IDVOZILA")).setValue(vehicle);
            row.field(QStringLiteral("KOL_DANA")).setValue(days);
            // Only customers with a discount get RABAT_POSTO, together with a staff member who
            // approved it.
            if (customer.rabat > Decimal()) {
                row.field(QStringLiteral("RABAT_POSTO")).setValue(customer.rabat);
                row.field(QStringLiteral("RABAT_ODOBRIO")).setValue(QString::fromUtf8(oneOf(staff)));
            }
            // Each of the five equipment flags is DA with 90 % chance, independently of the
            // others.
            for (const char* flag : {"PRVA_POMOC_DN", "TROKUT_DN", "REZ_GUMA_DN", "ZARULJE_DN", "SLEP_UZE"})
                row.field(QLatin1String(flag)).setValue(chance(90) ? "DA" : "NE");
            if (chance(30)) row.field(QStringLiteral("REZERVACIJA_IZNOS")).setValue(Decimal(10));
            if (chance(20)) row.field(QStringLiteral("DOSTAVA_IZNOS")).setValue(Decimal(pick(2, 8) * 5));
            const QString payment = QString::fromUtf8(oneOf(payments));
            row.field(QStringLiteral("NACIN_PLACANJA")).setValue(payment);
            // A card payment gets a six-digit authorisation number, and a cheque gets a
            // seven-digit cheque number. Other methods get neither.
            if (payment == QLatin1String("Kreditna kartica"))
                row.field(QStringLiteral("BR_AUT")).setValue(QString::number(pick(100000, 999999)));
            if (payment == QStringLiteral("Ček"))
                row.field(QStringLiteral("BR_CEKA")).setValue(QString::number(pick(1000000, 9999999)));
            row.field(QStringLiteral("NACIN_PL_ODOBRIO")).setValue(QString::fromUtf8(oneOf(staff)));
            // Payment is due 14 days after the contract date.
            row.field(QStringLiteral("VALUTA")).setValue(date.addDays(14));
            row.field(QStringLiteral("IZNOS_POLOGA")).setValue(Decimal(chance(50) ? 500 : 1000));
            row.field(QStringLiteral("OBLIK_PLACANJA_POLOGA")).setValue(chance(70) ? QStringLiteral("Kreditna kartica") : QStringLiteral("Gotovina"));
            row.field(QStringLiteral("RELACIJA")).setValue(QString::fromUtf8(oneOf(routes)));
            row.field(QStringLiteral("KM_POLAZAK")).setValue(v->odometer);
            // Planned distance is 60..200 km per rental day.
            row.field(QStringLiteral("KM_PLANIRANO")).setValue(days * pick(60, 200));
            const QString before = QString::fromUtf8(oneOf(oldDamage));
            if (!before.isEmpty()) row.field(QStringLiteral("STARA_OSTECENJA")).setValue(before);

            // back on time, late, or still out
            const QDate due = date.addDays(days);
            const bool isLate = chance(12);
            const int lateHours = isLate ? pick(1, 30) : 0;
            const QDateTime dueAt(due, QTime(9, 0));
            // The vehicle is due at 09:00 on the last day. It comes back after the late hours plus
            // 0..50 minutes. For example, a 3-day rental from June 1 that is 5 hours and 20
            // minutes late returns on June 4 at 14:20.
            const QDateTime backAt = dueAt.addSecs(qint64(lateHours) * 3600 + pick(0, 50) * 60);
            // A contract stays open when the return would fall after today. Contracts due within
            // the last four days, or later, also stay open with 50 % chance. Open contracts get no
            // end date, arrival km or return charges.
            const bool stillOut = backAt.date() > today || (due >= today.addDays(-4) && chance(50));
            if (!stillOut) {
                row.field(QStringLiteral("DATUM_ZAVRSETKA")).setValue(backAt.date());
                // Actual distance is 40..220 km per day. The vehicle's odometer is advanced here,
                // before the price check, so it stays advanced even if the contract is cancelled
                // below.
                const int driven = days * pick(40, 220);
                v->odometer += driven;
                row.field(QStringLiteral("KM_DOLAZAK")).setValue(v->odometer);
                if (chance(25)) row.field(QStringLiteral("PRANJE_IZNOS")).setValue(Decimal(15));
                if (chance(30)) row.field(QStringLiteral("GORIVO_IZNOS")).setValue(Decimal::fromUnits(int64_t(pick(2000, 8000)) * 100));
                // SATI_OD and SATI_DO are set before ComputeLateFee is called, so the fee is
                // computed from the due and return times.
                if (isLate) {
                    row.field(QStringLiteral("SATI_OD")).setValue(dueAt);
                    row.field(QStringLiteral("SATI_DO")).setValue(backAt);
                    charges.ComputeLateFee();
                    ++late;
                }
                // Damage appears on 8 % of returned contracts. The amount is a multiple of 25 from
                // 100 to 1000, and payment is due 8 days after the return.
                if (chance(8)) {
                    row.field(QStringLiteral("NOVA_OSTECENJA")).setValue(QString::fromUtf8(oneOf(newDamage)));
                    row.field(QStringLiteral("OSTECENJA_IZNOS")).setValue(Decimal(pick(4, 40) * 25));
                    row.field(QStringLiteral("NAPLATIO_OSTECENJA")).setValue(QString::fromUtf8(oneOf(staff)));
                    row.field(QStringLiteral("NACIN_PLACANJA_OST")).setValue(QString::fromUtf8(oneOf(payments)));
                    row.field(QStringLiteral("VALUTA_OSTECENJA")).setValue(backAt.date().addDays(8));
                    ++damaged;
                }
            } else {
                ++open;
            }
            // A contract the charge rules cannot price is cancelled, and the loop moves on to the
            // next contract of the same day.
            if (!charges.priceProblem().isEmpty()) { row.cancel(); continue; }
            // The id is taken last, after the checks, so cancelled rows consume no contract id.
            // The generator's transaction is committed before the row is posted and committed in
            // IBTransaction2.
            row.field(QStringLiteral("IDUGOVORA")).setValue(nextId("GEN_UGOVORI_ID"));
            dm.IBTransaction1.commit();
            row.post();
            dm.IBTransaction2.commit();
            ++contracts;
        }
    }
    row.close();
    // one vehicle retired from the fleet, with its history kept
    for (const Vehicle& v : vehicles) {
        db::Statement s(&dm.DB, &dm.IBTransaction1);
        s.setSql(QStringLiteral("update VOZILA set AKTIVNO = 'NE' where IDVOZILA = :ID and not exists "
                                "(select 1 from UGOVORI where IDVOZILA = :ID and DATUM_ZAVRSETKA is null)"));
        s.setParam(QStringLiteral("ID"), v.id);
        s.execQuery();
        if (s.rowsAffected() > 0) break;
    }
    dm.IBTransaction1.commit();
}

// Creates the database into the module's connection, then fills it in the order the Demo steps
// depend on, and prints the counters. Database errors propagate as exceptions to main.
int demo(const QString& path, const QString& user, const QString& password)
{
    db::TDataModule1 dm;
    db::createDatabase(dm.DB, path, user, password);
    Demo d{dm, QDate::currentDate()};
    d.colours();
    d.fleet();
    d.people();
    d.rentals();
    dm.DB.close();
    std::printf("Baza %s je stvorena: %d vozila, %d korisnika, %d ugovora (%d otvorenih, %d sa zakašnjenjem, %d sa štetom).\n",
                qPrintable(path), int(d.vehicles.size()), int(d.customers.size()), d.contracts, d.open, d.late, d.damaged);
    return 0;
}

// ------------------------------------------------------------------ contract into PDF

int pdf(QStringList args)
{
    // --lang CODE anywhere after the command: the language of the print-out
    QString language;
    // The option may appear anywhere after the command. Removing both words shifts the positional
    // arguments back. For example, "pdf base.fdb --lang en 15 out.pdf" becomes pdf, base.fdb, 15,
    // out.pdf.
    if (const qsizetype at = args.indexOf(QStringLiteral("--lang")); at >= 0) {
        language = args.value(at + 1);
        if (!contracts::isLanguageCode(language)) return usage();
        args.remove(at, 2);
    }
    bool ok = false;
    const int id = args.value(2).toInt(&ok);
    // At least the database, a numeric contract id and the output file are required.
    if (args.size() < 4 || !ok) return usage();
    // The user defaults to SYSDBA, and the password is empty when not given.
    const QString user = args.value(4, QStringLiteral("SYSDBA"));
    const QString password = args.value(5);
    db::TDataModule1 dm;
    db::applyTarget(dm.DB, db::connectionTarget({QString(), args[1], true, false, user, password}));
    dm.DB.open();
    contracts::TFUgovoriIsis form(dm);
    form.writePdf(id, args[3], language);
    // Whether the contract exists is known only after writing. The file is written either way, and
    // a missing contract still leaves the header and footer in it and returns 1.
    const bool found = !form.IBQueryUgovor.isEmpty();
    dm.DB.close();
    if (!found) {
        std::fprintf(stderr, "Ugovor %d ne postoji: %s sadrži samo zaglavlje i podnožje.\n", id, qPrintable(args[3]));
        return 1;
    }
    std::printf("Ugovor %d je zapisan u %s.\n", id, qPrintable(args[3]));
    return 0;
}

// ------------------------------------------------------------------ export of a list

QDate commandDate(const QString& text)
{
    // ISO format is tried first, then the Croatian form with its trailing dot, then without it.
    // "30.11.2026." matches the second. A text matching none gives an invalid date.
    QDate d = QDate::fromString(text, Qt::ISODate);
    for (const char* f : {"d.M.yyyy.", "d.M.yyyy"})
        if (!d.isValid()) d = QDate::fromString(text, QLatin1String(f));
    return d;
}

int exportList(const QStringList& args)
{
    // At least six arguments are needed, and the list name is compared case-insensitively, so
    // "Ugovori" is also accepted.
    if (args.size() < 6 || args[2].toLower() != QLatin1String("ugovori")) return usage();
    const QDate from = commandDate(args[3]), to = commandDate(args[4]);
    if (!from.isValid() || !to.isValid()) {
        // The message names the first bad date. If the start date is valid, the end date is the
        // one reported.
        std::fprintf(stderr, "Datum %s nije ispravan (npr. 2026-11-30 ili 30.11.2026.).\n",
                     qPrintable(from.isValid() ? args[4] : args[3]));
        return 2;
    }
    db::TDataModule1 dm;
    // For export the user and password sit at positions 6 and 7, after the file name.
    db::applyTarget(dm.DB, db::connectionTarget({QString(), args[1], true, false, args.value(6, QStringLiteral("SYSDBA")),
                                                 args.value(7)}));
    dm.DB.open();
    const int rows = contracts::exportContracts(from, to, args[5]);
    dm.DB.close();
    // Dates print in the Croatian short format, because main sets the default locale before any
    // command runs.
    std::printf("Ugovori od %s do %s (%d) zapisani su u %s.\n", qPrintable(QLocale().toString(from, QLocale::ShortFormat)),
                qPrintable(QLocale().toString(to, QLocale::ShortFormat)), rows, qPrintable(args[5]));
    return 0;
}

// ------------------------------------------------------------------ free vehicles

// The contract editor's own free-vehicle statement, for a new contract of that date and days.
int freeVehicles(const QStringList& args)
{
    // Unlike export, only ISO dates are accepted here. Zero days is allowed, and negative days are
    // rejected.
    const QDate date = QDate::fromString(args.value(2), Qt::ISODate);
    bool ok = false;
    const int days = args.value(3).toInt(&ok);
    if (args.size() < 4 || !date.isValid() || !ok || days < 0) return usage();
    db::TDataModule1 dm;
    db::applyTarget(dm.DB, db::connectionTarget({QString(), args[1], true, false, args.value(4, QStringLiteral("SYSDBA")),
                                                 args.value(5)}));
    dm.DB.open();
    const QDate today = QDate::currentDate();
    dm.Read.start();
    db::Statement s(&dm.DB, &dm.Read);
    s.sql() = contracts::freeVehiclesSql();
    // The end of the requested period comes from db::occupancy for the given date and number of
    // days. Today is passed both here and to the bind.
    contracts::bindFreeVehicles(s.params(), date, db::occupancy(date, days, QDate(), today).until, 0, 0, today);
    // Keying by IDVOZILA prints the vehicles in ascending id order. A vehicle returned on several
    // rows appears once, with its last row's text.
    std::map<int64_t, QByteArray> lines;   // by IDVOZILA
    for (s.execQuery(); !s.eof(); s.next()) {
        const QString text = s.field(QStringLiteral("REGOZNAKA")).toString();   // the key in six places, then the plate
        const int64_t id = s.field(QStringLiteral("IDVOZILA")).toInt();
        // Skips the six-character key and keeps up to ten characters of the plate, trimmed of
        // padding.
        lines[id] = QByteArray::number(qint64(id)) + '\t' + text.mid(6, 10).trimmed().toUtf8() + '\t' +
                    s.field(QStringLiteral("MARKA")).toString().toUtf8() + '\t' +
                    s.field(QStringLiteral("TIP")).toString().toUtf8() + '\n';
    }
    s.close();
    dm.Read.commit();
    dm.DB.close();
    // Output is written only after the transaction is committed and the connection closed.
    for (const auto& [id, line] : lines) std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    return 0;
}

// ------------------------------------------------------------------ alerts

// The rows of "Upozorenja" for today, with the lead times of the machine's settings.
int alerts(const QString& path, const QString& user, const QString& password)
{
    db::TDataModule1 dm;
    db::applyTarget(dm.DB, db::connectionTarget({QString(), path, true, false, user, password}));
    dm.DB.open();
    dm.Read.start();
    // Alerts are computed for today with the lead times stored in the machine's settings. An empty
    // list prints nothing.
    const QStringList lines = vehicles::alertLines(dm.DB, dm.Read, QDate::currentDate(), settings::storedAlertLeadTimes());
    dm.DB.close();
    for (const QString& line : lines) std::printf("%s\n", qPrintable(line));
    return 0;
}

// ------------------------------------------------------------------ backup and restore

db::ServiceLogin loginFor(const QString& path, const QString& user, const QString& given)
{
    // Host and path are parsed from the database name. toolPassword chooses the password from the
    // given value and the user, and is told whether a host is present.
    db::ServiceLogin login = db::parseDatabaseName(path);
    login.user = user;
    login.password = tools::toolPassword(user, given, !login.host.isEmpty());
    return login;
}

void printProgress(const QString& step, int percent)
{
    // An empty step prints nothing but still flushes, so progress lines appear at once even when
    // output is piped.
    if (!step.isEmpty()) std::printf("  %3d %%  %s\n", percent, qPrintable(step));
    std::fflush(stdout);
}

int backup(const QStringList& args)
{
    // The interrupt handler is installed before any work starts, so a cancel during backup reaches
    // main through cancelRequested.
    tools::installInterruptHandler();
    if (args.size() < 3) return usage();
    // For backup the file is at position 2, the user at 3 (SYSDBA by default) and the password at
    // 4.
    const db::ServiceLogin login = loginFor(args[1], args.value(3, QStringLiteral("SYSDBA")), args.value(4));
    const db::BackupReport r = db::backupDatabase(login, args[2], printProgress);
    // An unverified backup returns 1. The message states that the copy was written under the
    // .neispravna suffix and the named file was left as it was.
    if (!r.verified()) {
        std::fprintf(stderr, "%s\nNeprovjerena kopija zapisana je u %s.neispravna; %s nije dirana.\n", qPrintable(r.problem),
                     qPrintable(args[2]), qPrintable(args[2]));
        return 1;
    }
    std::printf("Sigurnosna kopija je provjerena.\n%s\n", qPrintable(r.restored.describe()));
    return 0;
}

// The census of the database now, when it exists (the restore's question shows both).
std::optional<db::Census> currentCensus(const db::ServiceLogin& login)
{
    // A local path with no file means no database, and no connection is attempted. A server path
    // always tries to connect.
    if (login.host.isEmpty() && !QFile::exists(login.path)) return std::nullopt;
    db::Connection c;
    c.setDatabaseName(login.databaseName());
    // The password parameter is added only when one is known.
    c.params() << QStringLiteral("lc_ctype=NONE") << QStringLiteral("user_name=") + login.user;
    if (!login.password.isEmpty()) c.params() << QStringLiteral("password=") + login.password;
    try {
        c.open();
    } catch (const db::DbError& e) {
        // On a server, an I/O error means no database at that path. Every other error is rethrown
        // to main.
        if (!login.host.isEmpty() && e.hasCode(335544344L)) return std::nullopt;   // isc_io_error: no database there
        throw;
    }
    // Called on the open connection before the census is read. Any error it raises also
    // propagates.
    db::refuseInterruptedRestore(c, login);
    db::Census census = db::readCensus(c);
    c.close();
    return census;
}

int restore(const QStringList& args)
{
    tools::installInterruptHandler();
    if (args.size() < 3) return usage();
    const QString file = args[1];
    const db::ServiceLogin login = loginFor(args[2], args.value(3, QStringLiteral("SYSDBA")), args.value(4));
    std::printf("Provjera sigurnosne kopije %s ...\n", qPrintable(file));
    // The backup is inspected and its date and census printed before the target is examined or
    // touched.
    const db::BackupContents contents = db::inspectBackup(file, printProgress);
    std::printf("Kopija od %s:\n%s\n",
                contents.made.isValid() ? qPrintable(QLocale().toString(contents.made, QLocale::ShortFormat)) : "nepoznatog datuma",
                qPrintable(contents.census.describe()));
    const std::optional<db::Census> now = currentCensus(login);
    if (now) {
        std::printf("Sadašnja baza %s:\n%s\n", qPrintable(login.databaseName()), qPrintable(now->describe()));
        // Other attachments are checked only when a database exists. Any other connection stops
        // the restore with exit status 1.
        if (const int others = db::otherAttachments(login); others > 0) {
            std::fprintf(stderr, "Bazu %s koriste i druge veze (%d). Vraćanje je moguće tek kad svi drugi izađu iz programa.\n",
                         qPrintable(login.databaseName()), others);
            return 1;
        }
    } else {
        std::printf("Baza %s ne postoji: bit će stvorena iz kopije.\n", qPrintable(login.databaseName()));
    }
    // Confirmation is asked only when standard input is a terminal and a database would be
    // replaced. A non-interactive run restores without asking.
    if (isatty(0) && now) {
        std::printf("Zamijeniti bazu %s ovom kopijom? (da/NE) ", qPrintable(login.databaseName()));
        std::fflush(stdout);
        char answer[16] = {};
        // Only "da", trimmed and in any case, confirms. End of input or any other answer leaves
        // the database unchanged and returns 1. Input longer than 15 bytes is cut off by the
        // buffer.
        if (!std::fgets(answer, sizeof answer, stdin) || QString::fromUtf8(answer).trimmed().toLower() != QLatin1String("da")) {
            std::printf("Baza nije promijenjena.\n");
            return 1;
        }
    }
    std::printf("Vraćanje baze %s ...\n", qPrintable(login.databaseName()));
    // The backup's census from the inspection is passed to the restore.
    db::restoreDatabase(login, file, printProgress, &contents.census);
    std::printf("Baza %s je vraćena iz sigurnosne kopije.\n", qPrintable(login.databaseName()));
    return 0;
}

int restoreKept(const QStringList& args)
{
    tools::installInterruptHandler();
    // No password is passed on the command line here, so toolPassword alone supplies it. The user
    // is at position 2.
    const db::ServiceLogin login = loginFor(args[1], args.value(2, QStringLiteral("SYSDBA")), QString());
    if (login.host.isEmpty()) {
        std::fprintf(stderr, "restore-kept je za bazu na poslužitelju (POSLUŽITELJ:PUTANJA).\n");
        return 2;
    }
    db::restoreKeptCopy(login, printProgress);
    // Names the kept copy as the database path followed by kBeforeRestoreSuffix.
    std::printf("Dosadašnja baza %s vraćena je iz %s%s.\n", qPrintable(login.databaseName()), qPrintable(login.path),
                qPrintable(db::kBeforeRestoreSuffix));
    return 0;
}

} // namespace

// Picks the application type from the command and sets the Croatian locale. It then dispatches on
// the first argument and turns every escaping exception into a message and exit status 1. An
// interrupted backup exits with 130.
int main(int argc, char** argv)
{
    // The contract's page is drawn with the window system's fonts and printing, and the
    // overview's export is the window's own: both need a GUI application; they write files,
    // so no screen is needed.
    const bool drawing = argc > 1 && (std::strcmp(argv[1], "pdf") == 0 || std::strcmp(argv[1], "export") == 0);
    // Offscreen is set only when QT_QPA_PLATFORM is unset, so a platform chosen by the caller
    // still applies.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only pdf and export get a QApplication. Every other command runs with the lighter
    // QCoreApplication.
    std::unique_ptr<QCoreApplication> app = drawing ? std::make_unique<QApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    // This default locale governs every date the commands print.
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    // Drops the program name. Every command needs at least itself and a path, so fewer arguments
    // print the usage.
    QStringList args = app->arguments().mid(1);
    if (args.size() < 2) return usage();
    const QString command = args[0];
    const QString path = args[1];
    // These positions apply to create, demo and alerts. The other commands read the user and
    // password from their own positions.
    const QString user = args.value(2, QStringLiteral("SYSDBA"));
    const QString password = args.value(3);
    try {
        if (command == QLatin1String("create") || command == QLatin1String("demo")) {
            // A path with no colon counts as local. For example, "demo/kavor.fdb" gets its parent
            // directory created, while "server:/data/k.fdb" and "C:\data\k.fdb" do not.
            bool local = !path.contains(QLatin1Char(':')) || (QDir::isAbsolutePath(path) && path.indexOf(QLatin1Char(':')) < 0);
            if (local) QDir().mkpath(QFileInfo(path).absolutePath());
            if (command == QLatin1String("demo")) return demo(path, user, password);
            db::Connection c;
            db::createDatabase(c, path, user, password);
            c.close();
            std::printf("Baza %s je stvorena.\n", qPrintable(path));
            return 0;
        }
        if (command == QLatin1String("pdf")) return pdf(args);
        if (command == QLatin1String("export")) return exportList(args);
        if (command == QLatin1String("free")) return freeVehicles(args);
        if (command == QLatin1String("backup")) return backup(args);
        if (command == QLatin1String("restore")) return restore(args);
        if (command == QLatin1String("alerts")) return alerts(path, user, password);
        if (command == QLatin1String("restore-kept")) return restoreKept(args);
        return usage();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "Greška: %s\n", qPrintable(e.message()));
        if (db::cancelRequested()) {
            // Everything is cleaned up; an engine thread of a backup cut off may still wait to
            // write its stream, which the library's exit would wait for: the tool ends here.
            std::fflush(nullptr);
            ::_exit(130);
        }
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Greška: %s\n", e.what());
        return 1;
    }
}
