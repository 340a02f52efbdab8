#pragma once
// What the benchmarks share: the agency-sized database they generate and a bare statement
// over fbclient's interface, with nothing of the data layer, to time the data layer against.
#include "db/datamodule.h"
#include <firebird/Interface.h>
#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace bench {

const int kVehicles = 500;
const int kCustomers = 20000;
const int kContracts = 200000;

// An agency of `contracts` contracts is today's agency grown contracts / 200,000 times in
// every table: vehicles (with their registrations and prices), customers, and with the
// vehicles the services and insurances.
struct AgencySize {
    int vehicles, customers, contracts;
};
AgencySize agencySize(int contracts);

// agencySize(contracts): 500 vehicles (every 50th inactive) with two registrations and a price
// list each, 20,000 customers and, per vehicle, a run of `contracts` / 500 rentals over the ten years up to
// `today`, each returned before the next (the last one of every third vehicle still out).
// The indexes are measured afterwards, as the application measures them daily.
void buildAgency(db::TDataModule1& dm, const QDate& today, int contracts);

// Per vehicle a service about every two months and an insurance every year over the ten
// years up to `today`. Returns the services and the insurances written.
std::pair<int, int> addServicesAndInsurances(db::TDataModule1& dm, const QDate& today);

// The contracts asked for on the command line (at least one a vehicle; 200,000 when none).
int contractsWanted(int argc, char** argv);
// With KAVOR_BENCH_REUSE set, opens the database a run built before at `path` (for profiling
// without building again); false when it is not to be reused or not there.
bool openExisting(db::TDataModule1& dm, const QString& path);
// The database file: KAVOR_BENCH_DATABASE, else bench.fdb in `dir`.
QString databasePath(const QString& dir);
// Opens the kept database (see databasePath) as it is, or creates it in `dir` and builds the
// agency with `contracts` contracts; prints which on stdout.
void openOrBuildAgency(db::TDataModule1& dm, const QString& dir, const QDate& today, int contracts);

// The plan of each statement, for printing.
QString planOf(db::TDataModule1& dm, const QStringList& sql);

// One prepared statement run bare: bind the input message, open, fetch into one buffer.
struct Bare {
    Firebird::IStatement* stmt = nullptr;
    Firebird::IMessageMetadata* in = nullptr;
    Firebird::IMessageMetadata* out = nullptr;
    std::vector<unsigned char> inBuf, outBuf;
    QStringList names;           // for each '?', its :NAME in the text

    Bare(Firebird::ThrowStatusWrapper& st, Firebird::IAttachment* att, Firebird::ITransaction* tra, const QString& text);
    ~Bare();
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;

    // parameters: a date for each DATE, the integers in order for the rest
    void bind(Firebird::ThrowStatusWrapper& st, const QDate& date, std::vector<int> ints);
    // parameters by name (any case): an integer or a date each
    struct Arg {
        QString name;
        int number = 0;
        QDate date;
    };
    void bind(Firebird::ThrowStatusWrapper& st, const std::vector<Arg>& args);
    // opens the cursor and reads every row (only the first unless `all`); returns the rows read
    int run(Firebird::ThrowStatusWrapper& st, Firebird::ITransaction* tra, bool all);
    void free(Firebird::ThrowStatusWrapper& st);
};

// In a catch block of main: prints the data layer's or fbclient's error and returns 1
// (anything else goes on).
int failed();

// The statement's text as a benchmark sends it: the lines, each ending with a line break.
QString joined(const QStringList& lines);

} // namespace bench
