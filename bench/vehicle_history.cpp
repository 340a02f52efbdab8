// The vehicle overview's lower half on a large database: the real window (offscreen) moving
// its current vehicle through 50 vehicles with the period of the last year, each move
// re-reading the registrations, services, insurances, contracts and totals, against the
// same five statements with the same parameters run bare over fbclient, in one run on one
// generated database.
//   bench_vehicle_history [CONTRACTS]    (default 200,000; 500 vehicles, 20,000 customers,
//                                         services and insurances of every vehicle)
// KAVOR_BENCH_DATABASE names the database file; with KAVOR_BENCH_REUSE set, one that exists
// is opened as it is instead of being built.
#include "bench/agency.h"
#include "db/schema.h"
#include "framework/datepicker.h"
#include "vehicles/vozilapregled.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

using namespace Firebird;
using vehicles::TFVozilaPregled;

namespace {

const int kMoves = 50;
const int kRounds = 6;        // the first one not counted
const int kFirstRow = 100;    // the moves start from this row of the vehicle list

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
        int services = 0, insurances = 0;
        if (bench::openExisting(dm, path)) {
            std::printf("database: %s as it is\n", qPrintable(path));
        } else {
            db::createDatabase(dm.DB, path);
            bench::buildAgency(dm, today, contracts);
            std::tie(services, insurances) = bench::addServicesAndInsurances(dm, today);
            std::printf("database: %d vehicles, %d customers, %d contracts, %d services, %d insurances, built in %.1f s\n",
                        bench::kVehicles, bench::kCustomers, contracts / bench::kVehicles * bench::kVehicles, services,
                        insurances, double(timer.elapsed()) / 1000);
        }

        // showing the window: the vehicle list and the first vehicle's lower half
        TFVozilaPregled w;
        timer.restart();
        w.show();
        QCoreApplication::processEvents();
        const double shown = double(timer.nsecsElapsed()) / 1e6;

        // the period of the last year
        const QDate from = today.addYears(-1), to = today;
        w.DATUM_OD->setValue(from);
        w.DATUM_DO->setValue(to);
        w.RefreshDetails();

        struct Listed {
            const char* name;
            db::Dataset* window;
        };
        const Listed lists[] = {{"registrations", &w.QueryREGOZ}, {"services", &w.QueryServisi},
                                {"insurances", &w.QueryOsiguranja}, {"contracts", &w.IBQueryUgovori},
                                {"totals", &w.IBQuerysuma}};

        // the vehicles of the moves: the rows after kFirstRow
        db::Dataset& list = w.QueryVozila;
        const int first = std::min(kFirstRow, std::max(0, list.recordCount() - kMoves - 1));
        std::vector<int> ids;
        for (int i = 1; i <= kMoves && first + i < list.recordCount(); ++i)
            ids.push_back(int(list.valueAt(first + i, list.field(QStringLiteral("IDVOZILA"))).toInt()));

        IAttachment* att = dm.DB.attachment();
        ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
        std::vector<std::unique_ptr<bench::Bare>> bare;
        for (const Listed& l : lists) bare.push_back(std::make_unique<bench::Bare>(st, att, tra, l.window->text()));

        std::vector<double> windowMs, bareMs, paintMs;
        std::vector<std::vector<double>> statementMs(std::size(lists));
        long windowRows = 0, bareRows = 0;
        // a window move and the bare run of the same vehicle in turn, so that the machine's
        // changing load falls on both alike
        for (int round = 0; round < kRounds; ++round) {
            const bool counted = round > 0;
            list.setRecNo(first);
            QCoreApplication::processEvents();
            for (int id : ids) {
                timer.restart();
                list.next();
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                timer.restart();
                QCoreApplication::processEvents();   // what the move leaves to the event loop: painting
                const double paint = double(timer.nsecsElapsed()) / 1e6;
                if (counted) {
                    windowMs.push_back(ms);
                    paintMs.push_back(paint);
                    if (round == 1)
                        for (const Listed& l : lists) windowRows += l.window->recordCount();
                }
                const std::vector<bench::Bare::Arg> args = {{QStringLiteral("IDVOZILA"), id, {}},
                                                            {QStringLiteral("DATUM_OD"), 0, from},
                                                            {QStringLiteral("DATUM_DO"), 0, to}};
                double total = 0;
                for (size_t k = 0; k < bare.size(); ++k) {
                    timer.restart();
                    bare[k]->bind(st, args);
                    const int rows = bare[k]->run(st, tra, true);
                    const double ms = double(timer.nsecsElapsed()) / 1e6;
                    total += ms;
                    if (!counted) continue;
                    statementMs[k].push_back(ms);
                    if (round == 1) bareRows += rows;
                }
                if (counted) bareMs.push_back(total);
            }
        }
        // where the window's time goes: the same lists re-read by the data layer alone, with
        // no view attached (a dataset each, as in the window, then a bare statement)
        std::vector<std::vector<double>> aloneMs(std::size(lists)), aloneBareMs(std::size(lists));
        for (int round = 0; round < kRounds; ++round)
            for (int id : ids)
                for (size_t k = 0; k < std::size(lists); ++k) {
                    db::Dataset& d = *lists[k].window;
                    d.disableControls();
                    timer.restart();
                    d.close();
                    d.setParam(QStringLiteral("IDVOZILA"), id);
                    if (d.params().contains(QStringLiteral("DATUM_OD"))) {
                        d.setParam(QStringLiteral("DATUM_OD"), from);
                        d.setParam(QStringLiteral("DATUM_DO"), to);
                    }
                    d.open();
                    const double ms = double(timer.nsecsElapsed()) / 1e6;
                    d.enableControls();
                    timer.restart();
                    bare[k]->bind(st, {{QStringLiteral("IDVOZILA"), id, {}}, {QStringLiteral("DATUM_OD"), 0, from},
                                       {QStringLiteral("DATUM_DO"), 0, to}});
                    bare[k]->run(st, tra, true);
                    const double bareOne = double(timer.nsecsElapsed()) / 1e6;
                    if (round == 0) continue;
                    aloneMs[k].push_back(ms);
                    aloneBareMs[k].push_back(bareOne);
                }
        for (auto& b : bare) b->free(st);
        bare.clear();
        tra->commit(&st);

        std::printf("window shown in %.1f ms; %zu moves from vehicle %d, period %s to %s; rows read per pass: window %ld, bare %ld\n",
                    shown, ids.size(), ids.empty() ? 0 : ids.front(), qPrintable(from.toString(Qt::ISODate)),
                    qPrintable(to.toString(Qt::ISODate)), windowRows, bareRows);
        std::printf("per statement, median ms, bare in the moves | dataset with no view, bare beside it:\n");
        double alone = 0, aloneBare = 0;
        for (size_t k = 0; k < std::size(lists); ++k) {
            std::printf("  %-13s %6.3f | %6.3f %6.3f\n", lists[k].name, median(statementMs[k]), median(aloneMs[k]),
                        median(aloneBareMs[k]));
            alone += median(aloneMs[k]);
            aloneBare += median(aloneBareMs[k]);
        }
        std::printf("lists alone: dataset %.2f ms, bare %.2f ms a vehicle; painting after a move (not counted) %.2f ms\n",
                    alone, aloneBare, median(paintMs));
        for (const Listed& l : lists)
            std::printf("plan %s: %s\n", l.name, qPrintable(bench::planOf(dm, l.window->sql())));
        const double x = median(windowMs), y = median(bareMs);
        std::printf("bench vehicle-history: window %.2f ms, bare %.2f ms, ratio %.2f\n", x, y, x / y);
        w.hide();
        dm.DB.close();
    } catch (...) {
        return bench::failed();
    }
    return 0;
}
