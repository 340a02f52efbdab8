// The free-vehicle list and the price lookup of one contract on a large database: the
// charge rules' RefreshVehiclesAndPrice against the same two statements run bare over
// fbclient, in one run on one generated database.
//   bench_free_vehicles [CONTRACTS]      (default 200,000; 500 vehicles, 20,000 customers)
#include "bench/agency.h"
#include "contracts/charges.h"
#include "db/datamodule.h"
#include "db/schema.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Firebird;
using db::Decimal;
using db::Value;

namespace {

using bench::kVehicles;
const int kRuns = 30;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    const int contracts = bench::contractsWanted(argc, argv);
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    try {
        db::TDataModule1 dm;
        QElapsedTimer timer;
        timer.start();
        const QString path = bench::databasePath(dir.path());
        db::createDatabase(dm.DB, path);
        bench::buildAgency(dm, today, contracts);
        std::printf("database: %d vehicles, %d customers, %d contracts, built in %.1f s\n", kVehicles, bench::kCustomers,
                    contracts / kVehicles * kVehicles, double(timer.elapsed()) / 1000);

        // a new contract of a rental that began two days ago, for a vehicle and five days (one
        // from further back would be overdue by now and hold its vehicle without end)
        const QDate date = today.addDays(-2);
        db::Dataset row(&dm.DB, &dm.IBTransaction2);
        contracts::prepareContractRow(row);
        contracts::ContractCharges charges(row, dm);
        charges.attach();
        row.setParam(QStringLiteral("IDUGOVORA"), Value(-1));
        row.open();
        row.append();
        charges.newContractDefaults(date);
        const int vehicle = charges.vehicles().isEmpty() ? 1 : charges.vehicles().field(QStringLiteral("IDVOZILA")).value().toInt32();
        row.field(QStringLiteral("IDVOZILA")).setValue(vehicle);
        row.field(QStringLiteral("KOL_DANA")).setValue(5);

        for (const QStringList& sql : {contracts::freeVehiclesSql(), contracts::priceLookupSql()})
            std::printf("plan: %s\n", qPrintable(bench::planOf(dm, sql)));

        IAttachment* att = dm.DB.attachment();
        ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
        bench::Bare freeList(st, att, tra, bench::joined(contracts::freeVehiclesSql()));
        bench::Bare lookup(st, att, tra, bench::joined(contracts::priceLookupSql()));

        // the same parameters the rules bind: the rental runs from the date for its five days
        const std::vector<bench::Bare::Arg> freeArgs = {{QStringLiteral("datum_ugovora"), 0, date},
                                                        {QStringLiteral("datum_kraja"), 0, db::occupancy(date, 5, QDate(), today).until},
                                                        {QStringLiteral("idugovora"), 0, QDate()},
                                                        {QStringLiteral("vlastito"), 0, QDate()},
                                                        {QStringLiteral("danas"), 0, today}};
        // warm both sides, then alternate them
        int listed = 0, bareListed = 0;
        for (int i = 0; i < 3; ++i) {
            charges.RefreshVehiclesAndPrice();
            freeList.bind(st, freeArgs);
            freeList.run(st, tra, true);
        }
        std::vector<double> layer, bare;
        for (int i = 0; i < kRuns; ++i) {
            timer.restart();
            charges.RefreshVehiclesAndPrice();
            layer.push_back(double(timer.nsecsElapsed()) / 1e6);
            listed = charges.vehicles().recordCount();

            timer.restart();
            freeList.bind(st, freeArgs);
            bareListed = freeList.run(st, tra, true);
            lookup.bind(st, date, {vehicle, 5});
            lookup.run(st, tra, false);
            bare.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        freeList.free(st);
        lookup.free(st);
        tra->commit(&st);

        std::sort(layer.begin(), layer.end());
        std::sort(bare.begin(), bare.end());
        const double x = layer[layer.size() / 2], y = bare[bare.size() / 2];
        std::printf("free vehicles on %s: %d (bare %d); price %s; median of %d runs\n",
                    qPrintable(date.toString(Qt::ISODate)), listed, bareListed,
                    qPrintable(row.field(QStringLiteral("CIJENA")).asDecimal().toString(2)), kRuns);
        std::printf("bench free-vehicles: refresh %.2f ms, bare %.2f ms, ratio %.2f\n", x, y, x / y);
        row.close();
        dm.DB.close();
    } catch (...) {
        return bench::failed();
    }
    return 0;
}
