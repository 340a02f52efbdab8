// Four workstations, each a process of its own with its own connection to the Firebird
// server, write and edit contracts of a five-vehicle fleet on overlapping days through the
// contract editor: no vehicle is booked twice, every save is stored as it was saved, and
// every refusal is one of the store's conflict warnings. A short load; soak_workstations
// runs a long one.
#include "app/application.h"
#include "testdb.h"
#include "workstationload.h"
#include <QLocale>
#include <QTest>

class TstWorkstationLoad : public QObject {
    Q_OBJECT
private slots:
    void fourWorkstationsOnFiveVehicles()
    {
        const testing_support::ServerInfo server = testing_support::testServer();
        if (!server.available()) QFAIL("KAVOR_TEST_PASSWORD is not set: no Firebird server for the server group");
        testing_support::serverScratchDir();
        loadtest::Plan plan;
        plan.workstations = 4;
        plan.savesEach = 30;
        plan.spanDays = 40;
        plan.host = server.host;
        plan.user = server.user;
        plan.password = server.password;
        plan.buildDir = QStringLiteral(KAVOR_BUILD_DIR);
        const loadtest::Outcome o = loadtest::run(plan, QCoreApplication::applicationFilePath());
        qInfo("workstations: %s, %d failed (%d new contracts; refused: %d double booking, %d changed elsewhere, %d busy)",
              qPrintable(o.summary()), o.failed, o.newContracts, o.doubleBooking, o.changedElsewhere, o.busy);
        QVERIFY2(o.problems.isEmpty(), qPrintable(o.problems.join(QLatin1Char('\n'))));
        QCOMPARE(o.failed, 0);
        QCOMPARE(o.overlaps, 0);
        QCOMPARE(o.lost, 0);
        // the load really met: contracts were written and edited, and conflicts were refused
        QVERIFY(o.newContracts >= 20);
        QVERIFY(o.saves > o.newContracts);
        QVERIFY(o.refused > 0);
    }
};

int main(int argc, char** argv)
{
    kavor::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--workstation")) return loadtest::workstationMain(args.mid(2));
    TstWorkstationLoad tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_workstation_load.moc"
