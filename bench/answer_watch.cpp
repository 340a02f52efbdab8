// The answer watch costs an ordinary statement nothing that shows: one small selection by key
// and one list of 2,000 rows read through the data layer on the Firebird server, with the
// watch on (the program's 30 s) and off, in turn, medians of the rounds.
//
//   KAVOR_TEST_PASSWORD=... build/bench/bench_answer_watch [host]
#include "db/datamodule.h"
#include "db/schema.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString password = qEnvironmentVariable("KAVOR_TEST_PASSWORD");
    if (password.isEmpty()) {
        std::fprintf(stderr, "KAVOR_TEST_PASSWORD is not set\n");
        return 2;
    }
    const QString host = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("localhost");
    const QString dir = QStringLiteral("/tmp/kavor-server-tests");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
    const QString path = dir + QStringLiteral("/watch-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
    const QString name = host + QLatin1Char(':') + path;

    db::TDataModule1 dm;
    dm.DB.setDatabaseName(name);
    dm.DB.setParams({QStringLiteral("lc_ctype=NONE"), QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + password});
    db::createDatabase(dm.DB, name, QStringLiteral("SYSDBA"), password);
    {
        db::Statement fill(&dm.DB, &dm.IBTransaction1);
        fill.setParamCheck(false);
        fill.setSql(QStringLiteral(
            "execute block as declare i int = 1; begin while (i <= 2000) do begin "
            "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) "
            "values (:i, 'Kupac ' || :i, 'NE', 'Ilica ' || :i); i = i + 1; end end"));
        fill.execQuery();
        dm.IBTransaction1.commit();
    }

    // short rounds, the two in turn and each first every other round, so that the load of a
    // shared machine falls on both alike
    const int kStatements = 200, kLists = 2, kRounds = 61;
    std::vector<double> byKey[2], list[2];
    db::Statement s(&dm.DB, &dm.Read);
    s.setSql(QStringLiteral("select NAZIV_KORISNIKA from KORISNICI where IDKORISNIKA = :ID"));
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int watched = (round + k) % 2;
            dm.DB.answerWatch().setLimit(watched ? db::AnswerWatch::kDefaultLimitMs : 0);
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < kStatements; ++i) {
                s.setParam(QStringLiteral("ID"), 1 + (round * kStatements + i) % 2000);
                s.execQuery();
                s.close();
            }
            const double perStatement = double(t.nsecsElapsed()) / kStatements / 1000.0;
            t.restart();
            for (int i = 0; i < kLists; ++i) {
                db::Dataset d(&dm.DB, &dm.Read);
                d.setSql(QStringLiteral("select * from KORISNICI"));
                d.open();
                d.close();
            }
            const double perList = double(t.nsecsElapsed()) / kLists / 1e6;
            if (round == 0) continue;   // the first round warms the caches
            byKey[watched].push_back(perStatement);
            list[watched].push_back(perList);
        }
    }
    dm.Read.commit();

    // what the watch adds to each call that waits for the server, alone
    {
        db::AnswerWatch& w = dm.DB.answerWatch();
        w.setLimit(db::AnswerWatch::kDefaultLimitMs);
        const int kCalls = 10000000;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kCalls; ++i) {
            db::AnswerWatch::Call call(w);
            if (call.cancelled()) std::printf("cancelled\n");
        }
        std::printf("the watch of one call (ns): %.1f\n", double(t.nsecsElapsed()) / kCalls);
    }
    std::printf("selection by key (us per statement): watch off %.1f, watch on %.1f\n", median(byKey[0]), median(byKey[1]));
    std::printf("list of 2,000 rows (ms per list):     watch off %.2f, watch on %.2f\n", median(list[0]), median(list[1]));
    try { dm.DB.close(); } catch (...) {}
    QFile::remove(path);
    return 0;
}
