// The long run of the workstation load: four workstations (processes) writing and editing a
// few hundred contracts each on the Firebird server (KAVOR_TEST_PASSWORD; KAVOR_TEST_SERVER,
// default localhost). Prints what failed, then one line:
//   soak workstations: N saves, M refused, X overlaps, Y lost
//   build/soak_workstations [SAVES_PER_WORKSTATION [WORKSTATIONS]]
#include "app/application.h"
#include "testdb.h"
#include "workstationload.h"
#include <QElapsedTimer>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv)
{
    kavor::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--workstation")) return loadtest::workstationMain(args.mid(2));
    const testing_support::ServerInfo server = testing_support::testServer();
    if (!server.available()) {
        std::fprintf(stderr, "KAVOR_TEST_PASSWORD is not set\n");
        return 2;
    }
    testing_support::serverScratchDir();
    loadtest::Plan plan;
    plan.savesEach = args.size() > 1 ? args[1].toInt() : 300;
    plan.workstations = args.size() > 2 ? args[2].toInt() : 4;
    plan.spanDays = std::max(60, plan.savesEach * plan.workstations / 4);
    plan.host = server.host;
    plan.user = server.user;
    plan.password = server.password;
    plan.buildDir = QCoreApplication::applicationDirPath();
    QElapsedTimer timer;
    timer.start();
    const loadtest::Outcome o = loadtest::run(plan, QCoreApplication::applicationFilePath());
    for (const QString& p : o.problems) std::printf("%s\n", qPrintable(p));
    std::printf("soak workstations: %d workstations, %d save attempts each, %d new contracts, %d failed, %.1f s\n"
                "soak workstations: refused %d double booking, %d changed elsewhere, %d busy\n",
                plan.workstations, plan.savesEach, o.newContracts, o.failed, double(timer.elapsed()) / 1000.0,
                o.doubleBooking, o.changedElsewhere, o.busy);
    std::printf("soak workstations: %s\n", qPrintable(o.summary()));
    return o.failed || o.overlaps || o.lost ? 1 : 0;
}
