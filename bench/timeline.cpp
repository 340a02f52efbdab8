// The availability timeline on a large database: one month of the active fleet (the month of
// today) read and drawn by the window (and, for comparison, months one and five years back), against its three statements run bare over fbclient in
// the same run (a window run and a bare run in turn, medians of the counted runs), and the plan
// of the statement that reads the month's contracts.
//   bench_timeline [CONTRACTS]    (default 200,000; 500 vehicles, 20,000 customers)
// KAVOR_BENCH_DATABASE names the database file; with KAVOR_BENCH_REUSE set, one that exists
// is opened as it is instead of being built.
#include "bench/agency.h"
#include "contracts/raspored.h"
#include "db/schema.h"
#include "framework/dialogs.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Firebird;

namespace {

const int kRounds = 15;   // the first run not counted

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    const int contractsWanted = bench::contractsWanted(argc, argv);
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    try {
        db::TDataModule1 dm;
        bench::openOrBuildAgency(dm, dir.path(), today, contractsWanted);
        QElapsedTimer timer;
        fw::ScriptedDialogs dialogs;
        fw::installDialogs(&dialogs);

        IAttachment* att = dm.DB.attachment();
        ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
        const unsigned char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                         isc_tpb_nowait};
        ITransaction* tra = att->startTransaction(&st, sizeof readTpb, readTpb);

        contracts::TFRaspored w;
        w.resize(1200, 800);
        w.showMonth(today);
        QCoreApplication::processEvents();
        const QDate first(today.year(), today.month(), 1);
        const QDate last = first.addDays(first.daysInMonth() - 1);
        const std::vector<bench::Bare::Arg> month = {{QStringLiteral("prvi"), 0, first}, {QStringLiteral("zadnji"), 0, last}};
        bench::Bare vehicles(st, att, tra, bench::joined(contracts::TFRaspored::vehiclesSql()));
        bench::Bare registrations(st, att, tra, bench::joined(contracts::TFRaspored::registrationsSql()));
        bench::Bare contracts(st, att, tra, bench::joined(contracts::TFRaspored::contractsSql()));

        std::vector<double> readMs, drawMs, windowMs, bareMs, bareContractsMs;
        int bareRows = 0;
        for (int round = 0; round < kRounds; ++round) {
            timer.restart();
            w.ReadMonth(today);
            const double read = msSince(timer);
            timer.restart();
            w.Raspored->viewport()->repaint();   // the month as the screen shows it
            const double draw = msSince(timer);

            timer.restart();
            vehicles.bind(st, std::vector<bench::Bare::Arg>{});
            int rows = vehicles.run(st, tra, true);
            registrations.bind(st, month);
            rows += registrations.run(st, tra, true);
            QElapsedTimer c;
            c.start();
            contracts.bind(st, month);
            rows += contracts.run(st, tra, true);
            const double bareContracts = msSince(c);
            const double bare = msSince(timer);
            if (round == 0) continue;
            readMs.push_back(read);
            drawMs.push_back(draw);
            windowMs.push_back(read + draw);
            bareMs.push_back(bare);
            bareContractsMs.push_back(bareContracts);
            bareRows = rows;
        }
        // older months: the return-date index is read from the month on, so the further back,
        // the more of it
        std::vector<std::pair<int, double>> older;
        for (int years : {1, 5}) {
            std::vector<double> ms;
            for (int round = 0; round < 6; ++round) {
                timer.restart();
                w.ReadMonth(today.addYears(-years));
                if (round > 0) ms.push_back(msSince(timer));
            }
            older.push_back({years, median(ms)});
        }
        w.ReadMonth(today);
        vehicles.free(st);
        registrations.free(st);
        contracts.free(st);
        tra->commit(&st);

        std::printf("month's contracts statement:\n%s\nplan: %s\n", qPrintable(bench::joined(contracts::TFRaspored::contractsSql())),
                    qPrintable(bench::planOf(dm, contracts::TFRaspored::contractsSql())));
        std::printf("bench timeline: rows %zu, bars %zu, bare rows read %d\n", w.month().rows.size(), w.month().bars.size(),
                    bareRows);
        std::printf("bench timeline: read %.1f ms, drawing %.1f ms (window %dx%d)\n", median(readMs), median(drawMs),
                    w.Raspored->viewport()->width(), w.Raspored->viewport()->height());
        std::printf("bench timeline: bare %.1f ms (the month's contracts %.1f ms)\n", median(bareMs), median(bareContractsMs));
        const double shown = median(windowMs);
        std::printf("bench timeline: month of %zu vehicles shown in %.1f ms, bare %.1f ms, ratio %.2f (goal under 200 ms)\n",
                    w.month().rows.size(), shown, median(bareMs), median(bareMs) > 0 ? median(readMs) / median(bareMs) : 0.0);
        for (const auto& [years, ms] : older)
            std::printf("bench timeline: the month %d year(s) back read in %.1f ms\n", years, ms);
        if (!dialogs.texts().isEmpty()) std::printf("dialogs: %s\n", qPrintable(dialogs.texts().join(QStringLiteral("; "))));
        return 0;
    } catch (...) {
        return bench::failed();
    }
}
