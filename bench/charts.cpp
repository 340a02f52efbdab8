// The charts of the business on a large database: each chart's one statement, the building of
// its series and axes, and its painting (the window grabbed offscreen at its size), median ms:
//  - the vehicle overview's page "Grafikon" for 50 vehicles, period 1 January .. today;
//  - the contract overview's "Grafikon": the revenue of the sliding month (per day) and of the
//    last year (per month), and the fleet's utilisation for both periods (all vehicles).
//   bench_charts [CONTRACTS]    (default 200,000; 500 vehicles, 20,000 customers, services
//                                and insurances of every vehicle)
// KAVOR_BENCH_DATABASE names the database file; with KAVOR_BENCH_REUSE set, one that exists
// is opened as it is instead of being built.
#include "bench/agency.h"
#include "contracts/ugovorigrafikon.h"
#include "db/schema.h"
#include "framework/charts.h"
#include "vehicles/vozilagrafikon.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

namespace {

const int kRounds = 11;   // the first one not counted
const int kVehicles = 50;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Times {
    std::vector<double> read, build, paint, total;
    void add(double r, double b, double p)
    {
        read.push_back(r);
        build.push_back(b);
        paint.push_back(p);
        total.push_back(r + b + p);
    }
    void print(const char* name) const
    {
        std::printf("  %-28s read %7.2f  build %7.2f  paint %7.2f  total %7.2f ms (max %.2f)\n", name, median(read),
                    median(build), median(paint), median(total), total.empty() ? 0 : *std::max_element(total.begin(), total.end()));
    }
};

// One measured run: the statement, the chart built from its figures, the window painted.
template <class Read, class Show>
void measure(Times& t, bool counted, QWidget& window, Read read, Show show)
{
    QElapsedTimer timer;
    timer.start();
    auto figures = read();
    const double r = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    show(figures);
    QCoreApplication::processEvents();   // layouts settle
    const double b = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    const QPixmap shot = window.grab();
    const double p = double(timer.nsecsElapsed()) / 1e6;
    if (counted && !shot.isNull()) t.add(r, b, p);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    const int contracts = bench::contractsWanted(argc, argv);
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    try {
        db::TDataModule1 dm;
        QElapsedTimer timer;
        timer.start();
        const QString path = bench::databasePath(dir.path());
        if (bench::openExisting(dm, path)) {
            std::printf("database: %s as it is\n", qPrintable(path));
        } else {
            db::createDatabase(dm.DB, path);
            bench::buildAgency(dm, today, contracts);
            const auto [services, insurances] = bench::addServicesAndInsurances(dm, today);
            std::printf("database: %d vehicles, %d customers, %d contracts, %d services, %d insurances, built in %.1f s\n",
                        bench::kVehicles, bench::kCustomers, contracts / bench::kVehicles * bench::kVehicles, services,
                        insurances, double(timer.elapsed()) / 1000);
        }
        db::Transaction& read = dm.Read;

        // the vehicle overview's page
        vehicles::TFrVoziloGrafikon page;
        page.resize(960, 330);
        page.show();
        const QDate yearStart(today.year(), 1, 1);
        Times vehicle;
        for (int round = 0; round < kRounds; ++round)
            for (int id = 101; id < 101 + kVehicles; ++id)
                measure(vehicle, round > 0, page,
                        [&] { return vehicles::readVehicleChart(&dm.DB, &read, id, yearStart, today); },
                        [&](const vehicles::VehicleChartFigures& f) { page.showFigures(f, QStringLiteral("vozilo %1").arg(id)); });

        // the contract overview's window
        contracts::TFUgovoriGrafikon w;
        w.show();
        QCoreApplication::processEvents();
        const QDate monthAgo = today.addMonths(-1), yearAgo = today.addYears(-1);
        Times month, year, useMonth, useYear;
        int fleet = 0;
        for (int round = 0; round < kRounds; ++round) {
            const bool counted = round > 0;
            measure(month, counted, w, [&] { return contracts::readRevenue(&dm.DB, &read, monthAgo, today, 0, 0); },
                    [&](const contracts::RevenueFigures& f) { w.showRevenue(f, monthAgo, today); });
            measure(year, counted, w, [&] { return contracts::readRevenue(&dm.DB, &read, yearAgo, today, 0, 0); },
                    [&](const contracts::RevenueFigures& f) { w.showRevenue(f, yearAgo, today); });
            measure(useMonth, counted, w, [&] { return contracts::readFleetUse(&dm.DB, &read, monthAgo, today, 0); },
                    [&](const contracts::FleetUseFigures& f) { w.showFleetUse(f); fleet = int(f.vehicles.size()); });
            measure(useYear, counted, w, [&] { return contracts::readFleetUse(&dm.DB, &read, yearAgo, today, 0); },
                    [&](const contracts::FleetUseFigures& f) { w.showFleetUse(f); });
        }
        read.commit();

        std::printf("median of %d counted runs (each: statement, chart built, window painted offscreen):\n", kRounds - 1);
        vehicle.print("vehicle, 1 Jan .. today");
        month.print("revenue, sliding month/day");
        year.print("revenue, last year/month");
        useMonth.print("fleet use, sliding month");
        useYear.print("fleet use, last year");
        std::printf("fleet use chart: %d vehicles\n", fleet);
        std::printf("plan vehicle chart: %s\n", qPrintable(bench::planOf(dm, vehicles::vehicleChartSql())));
        std::printf("plan revenue per day: %s\n", qPrintable(bench::planOf(dm, contracts::revenueSql(false))));
        std::printf("plan revenue per month: %s\n", qPrintable(bench::planOf(dm, contracts::revenueSql(true))));
        std::printf("plan fleet use: %s\n", qPrintable(bench::planOf(dm, contracts::fleetUseSql())));
        std::printf("bench charts: vehicle %.1f ms, revenue month %.1f ms, revenue year %.1f ms, fleet use month %.1f ms, year %.1f ms\n",
                    median(vehicle.total), median(month.total), median(year.total), median(useMonth.total), median(useYear.total));
        dm.DB.close();
    } catch (...) {
        return bench::failed();
    }
    return 0;
}
