// The contract windows on a large database, each against the same statements run bare over
// fbclient in the same run (a window run and a bare run in turn, medians of the counted runs):
//  - the contract overview shown for the sliding month (today - 1 month .. today) and for the
//    last year: hidden and shown again each run, which re-reads its list and its totals;
//  - the contract editor opening an existing contract (the row, the customers, the free
//    vehicles, the price) and saving it unchanged (the locks and the row's update, committed);
//    its bare side runs the opening's statements, then the two locking selects and the update
//    in a transaction rolled back.
//   bench_contracts [CONTRACTS]    (default 200,000; 500 vehicles, 20,000 customers)
// KAVOR_BENCH_DATABASE names the database file; with KAVOR_BENCH_REUSE set, one that exists
// is opened as it is instead of being built.
#include "bench/agency.h"
#include "contracts/charges.h"
#include "contracts/contractstore.h"
#include "contracts/pickers.h"
#include "contracts/ugovoripregled.h"
#include "contracts/ugovorunos.h"
#include "db/schema.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace Firebird;
using contracts::TFUgovoriPregled;
using contracts::TFUgovorUnos;

namespace {

// Each of these counts includes one warming run that is thrown away. kRoundsMonth also sets the
// rounds of the picker loop below, so the month overview and both pickers each keep 10 timed runs.
const int kRoundsMonth = 11;    // the first run of each measure not counted
// With 7 rounds the year overview keeps 6 timed runs. median then picks v[3], the upper of the two
// middle values.
const int kRoundsYear = 7;
const int kRoundsEditor = 11;

// Sorts its own copy, so the caller's samples keep their order. For an even count it returns the
// upper middle: 10 samples give v[5], the sixth smallest. An empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Converts nanoseconds to fractional milliseconds without restarting the timer, which is why every
// timed span below begins with timer.restart().
double msSince(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// A dataset's parameters as the bare statement's arguments.
std::vector<bench::Bare::Arg> argsOf(db::Dataset& d)
{
    // The arguments follow the dataset's parameter order, each with the dataset's current value. A
    // date parameter carries its date and an int of 0. Any other parameter is passed as an int,
    // and a null one goes over as 0 with an empty date.
    std::vector<bench::Bare::Arg> args;
    const db::Params& p = d.params();
    for (int i = 0; i < p.count(); ++i) {
        const db::Value& v = p.value(i);
        if (v.kind() == db::Value::Kind::Date) args.push_back({p.name(i), 0, v.toDate()});
        else args.push_back({p.name(i), v.isNull() ? 0 : int(v.toInt()), {}});
    }
    return args;
}

// The update's input taken from the stored row as the bare row statement read it: each
// :NAME from the row's column NAME (:OLD_IDUGOVORA from IDUGOVORA), byte for byte.
void bindFromRow(ThrowStatusWrapper& st, bench::Bare& update, bench::Bare& row)
{
    // Each input of the update is matched by name, upper-cased and with any OLD_ prefix removed,
    // against the output columns of the row statement. The row statement must already have run, so
    // that its outBuf holds the stored row.
    for (unsigned i = 0; i < update.in->getCount(&st); ++i) {
        QString name = update.names[int(i)].toUpper();
        if (name.startsWith(QLatin1String("OLD_"))) name = name.mid(4);
        bool found = false;
        for (unsigned j = 0; j < row.out->getCount(&st); ++j) {
            if (name != QLatin1String(row.out->getField(&st, j))) continue;
            // The comparison masks off the low bit of the Firebird SQL type, which is the nullable
            // flag. This lets a nullable column feed a non-null parameter of the same type. A type
            // or length mismatch throws instead of copying bytes that would be read wrongly.
            if ((update.in->getType(&st, i) & ~1u) != (row.out->getType(&st, j) & ~1u) ||
                update.in->getLength(&st, i) != row.out->getLength(&st, j))
                throw db::DbError(QStringLiteral("bench: the update's :%1 differs from the row's column").arg(name));
            std::memcpy(update.inBuf.data() + update.in->getOffset(&st, i), row.outBuf.data() + row.out->getOffset(&st, j),
                        row.out->getLength(&st, j));
            // The 2-byte null indicator is copied too, so a NULL column reaches the update as NULL
            // rather than as stale data bytes.
            std::memcpy(update.inBuf.data() + update.in->getNullOffset(&st, i),
                        row.outBuf.data() + row.out->getNullOffset(&st, j), 2);
            found = true;
            break;
        }
        // An update parameter with no column of that name in the row stops the bench instead of
        // being sent unset.
        if (!found) throw db::DbError(QStringLiteral("bench: no column for the update's :%1").arg(name));
    }
}


} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the windows run without a display. A platform already set in the
    // environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    const int contractsWanted = bench::contractsWanted(argc, argv);
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    try {
        db::TDataModule1 dm;
        // An existing database is reused when the environment asks for it; otherwise the agency is
        // built with contractsWanted contracts dated around today.
        bench::openOrBuildAgency(dm, dir.path(), today, contractsWanted);
        QElapsedTimer timer;

        // The scripted dialogs answer the windows' questions and record their messages. This keeps
        // a save from stopping on a modal box, and the recorded texts are what the refusal check
        // later reads.
        fw::ScriptedDialogs dialogs;
        fw::installDialogs(&dialogs);

        // The bare statements run on the data module's own attachment, so the window and its bare
        // counterpart share one connection and one server cache.
        IAttachment* att = dm.DB.attachment();
        ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
        // Both transactions are read committed with record versions and nowait, so a lock conflict
        // fails at once instead of stalling a timed run.
        const unsigned char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                         isc_tpb_nowait};
        const unsigned char writeTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                          isc_tpb_nowait};
        // A single read transaction serves every bare read of the run. It is committed only after
        // all the bare statements are freed near the end.
        ITransaction* tra = att->startTransaction(&st, sizeof readTpb, readTpb);

        // ------------------------------------------------------------ the overview
        TFUgovoriPregled overview;
        // Holds one period's samples from the counted rounds. The two row counts come from the
        // last counted round.
        struct Period {
            const char* name;
            QDate from, to;
            int rounds;
            std::vector<double> windowMs, paintMs, bareMs, listMs, sumMs;
            long windowRows = 0, bareRows = 0;
        };
        // The year is measured first and the month last. So the overview still holds the month's
        // list when the contract to edit is chosen below.
        Period periods[] = {{"overview-year", today.addYears(-1), today, kRoundsYear, {}, {}, {}, {}, {}},
                            {"overview-month", today.addMonths(-1), today, kRoundsMonth, {}, {}, {}, {}, {}}};
        // The bare statements are prepared once, on the first round after the overview has set its
        // SQL. They are reused for both periods and rebound from the dataset's current parameters
        // each round.
        std::unique_ptr<bench::Bare> bareList, bareSum;
        for (Period& p : periods) {
            for (int round = 0; round < p.rounds; ++round) {
                const bool counted = round > 0;
                // The overview is hidden and the events are drained, so that each showPeriod
                // starts from a hidden window and re-reads its list and totals.
                overview.hide();
                QCoreApplication::processEvents();
                timer.restart();
                overview.showPeriod(p.from, p.to);
                const double ms = msSince(timer);
                timer.restart();
                QCoreApplication::processEvents();   // painting, not counted
                const double paint = msSince(timer);
                // Preparation happens before the timer restarts, so it is never part of the bare
                // list time.
                if (!bareList) {
                    bareList = std::make_unique<bench::Bare>(st, att, tra, bench::joined(overview.IBQuery1.sql()));
                    bareSum = std::make_unique<bench::Bare>(st, att, tra, bench::joined(overview.IBQuerySum.sql()));
                }
                timer.restart();
                bareList->bind(st, argsOf(overview.IBQuery1));
                const int listRows = bareList->run(st, tra, true);
                const double list = msSince(timer);
                timer.restart();
                bareSum->bind(st, argsOf(overview.IBQuerySum));
                const int sumRows = bareSum->run(st, tra, true);
                const double sum = msSince(timer);
                // The warming round still runs the bare statements, so both sides are warm before
                // the first counted round.
                if (!counted) continue;
                p.windowMs.push_back(ms);
                p.paintMs.push_back(paint);
                p.bareMs.push_back(list + sum);
                p.listMs.push_back(list);
                p.sumMs.push_back(sum);
                p.windowRows = overview.IBQuery1.recordCount() + overview.IBQuerySum.recordCount();
                p.bareRows = listRows + sumRows;
            }
        }
        // what the first use of a picker after a showing reads: its list, alone
        std::vector<double> vehiclesPickMs, customersPickMs;
        // OpenPicker comes before the timer on both pickers. The timed call then measures only the
        // reading of each list, taken alone.
        for (int round = 0; round < kRoundsMonth; ++round) {
            overview.FrVozila->OpenPicker();
            overview.FrKorisnici1->OpenPicker();
            timer.restart();
            overview.FrVozila->comboBox()->readListIfOutOfDate();
            const double v = msSince(timer);
            timer.restart();
            overview.FrKorisnici1->comboBox()->readListIfOutOfDate();
            const double k = msSince(timer);
            if (round == 0) continue;
            vehiclesPickMs.push_back(v);
            customersPickMs.push_back(k);
        }
        // the month's id of a contract to edit: the first returned one of the period
        int contractId = 0;
        {
            // Takes the first contract in the month's list whose DATUM_ZAVRSETKA is not null. If
            // no row has one, contractId stays 0.
            db::Dataset& l = overview.IBQuery1;
            db::Field& idf = l.field(QStringLiteral("IDUGOVORA"));
            db::Field& endf = l.field(QStringLiteral("DATUM_ZAVRSETKA"));
            for (int i = 0; i < l.recordCount() && contractId == 0; ++i)
                if (!l.valueAt(i, endf).isNull()) contractId = int(l.valueAt(i, idf).toInt());
        }
        // The SQL is kept before hiding so that the plans printed at the end are those of the
        // statements actually timed.
        const QStringList listSql = overview.IBQuery1.sql(), sumSql = overview.IBQuerySum.sql();
        overview.hide();

        // ------------------------------------------------------------ the editor
        TFUgovorUnos editor;
        std::vector<double> openMs, saveMs, eventsMs, editorMs, bareOpenMs, bareSaveMs, bareEditorMs;
        std::vector<std::vector<double>> bareStatementMs(7);
        std::vector<double> rollbackMs;
        long versionBefore = 0, versionAfter = 0;   // the row's record version around the window's saves
        // The order here matches the bare vector and editorSql. Indices 0 to 3 form the opening
        // and 4 to 6 the saving.
        const char* statementNames[] = {"row", "customers", "free vehicles", "price", "lock vehicle", "lock contract", "update"};
        std::vector<std::unique_ptr<bench::Bare>> bare;
        int windowFree = 0, bareFree = 0, windowCustomers = 0, bareCustomers = 0;
        QStringList refused;
        // Both locks are written here for the bare side. They lock the contract's vehicle and the
        // contract row inside the write transaction.
        const QStringList lockVehicleSql = {QStringLiteral("select IDVOZILA from VOZILA where IDVOZILA = :IDVOZILA with lock")};
        const QStringList lockContractSql = {QStringLiteral("select * from UGOVORI where IDUGOVORA = :IDUGOVORA with lock")};
        // Reads the stored row's RDB$RECORD_VERSION through dm.Read, starting that transaction if
        // it is idle. Comparing the value before and after the loop shows whether the window's
        // saves wrote the row.
        auto recordVersion = [&] {
            db::Statement v(&dm.DB, &dm.Read);
            v.setSql(QStringLiteral("select RDB$RECORD_VERSION from UGOVORI where IDUGOVORA = :ID"));
            v.setParam(QStringLiteral("ID"), contractId);
            if (!dm.Read.isActive()) dm.Read.start();
            v.execQuery();
            const long x = long(v.column(0).toInt());
            v.close();
            return x;
        };
        versionBefore = recordVersion();
        for (int round = 0; round < kRoundsEditor; ++round) {
            const bool counted = round > 0;
            // Clearing the dialogs each round means the warning and error texts checked after the
            // save belong to this round only.
            dialogs.clear();
            dialogs.confirmAnswers = {false};   // "Želite li ispisati ugovor?"
            // Tag carries the contract id into the editor, and it is checked again after the save.
            editor.Tag = contractId;
            timer.restart();
            editor.show();
            const double open = msSince(timer);
            timer.restart();
            QCoreApplication::processEvents();   // painting and the activation's refresh, not counted
            const double events = msSince(timer);
            // Both counts are taken after the events have run and before the save, so they
            // describe what the opened window read.
            const int free = editor.charges->vehicles().recordCount();
            const int customers = editor.IBQueryKorisnici.recordCount();
            timer.restart();
            editor.BSnimiClick();
            const double save = msSince(timer);
            // A save counts as not done if the editor is still visible, its Tag changed, or a
            // warning or error was shown. The dialog texts are kept and the editor is hidden, so
            // the next round opens it afresh.
            if (editor.isVisible() || editor.Tag != contractId || !dialogs.texts(QStringLiteral("warning")).isEmpty() ||
                !dialogs.texts(QStringLiteral("error")).isEmpty()) {
                refused = dialogs.texts();
                editor.hide();
            }
            QCoreApplication::processEvents();

            // the same statements bare
            db::Dataset& row = editor.IBQuery1;
            db::Dataset& vehicles = editor.charges->vehicles();
            db::Dataset& price = editor.charges->price();
            // Preparing the statements on the first round, before the timer restarts, keeps their
            // preparation out of every bare sample.
            if (bare.empty()) {
                for (const QStringList& sql : {row.sql(), editor.IBQueryKorisnici.sql(), vehicles.sql(), price.sql(),
                                               lockVehicleSql, lockContractSql, contracts::contractUpdateSql()})
                    bare.push_back(std::make_unique<bench::Bare>(st, att, tra, bench::joined(sql)));
            }
            std::vector<double> each(bare.size());
            timer.restart();
            // The row's fetched values stay in bare[0]'s output buffer. Both the vehicle lock and
            // the update read from that buffer later.
            bare[0]->bind(st, {{QStringLiteral("IDUGOVORA"), contractId, {}}});
            bare[0]->run(st, tra, false);
            each[0] = msSince(timer);
            timer.restart();
            // The customers statement is run without any binding.
            const int bareCust = bare[1]->run(st, tra, true);
            each[1] = msSince(timer);
            timer.restart();
            // The free vehicles and price statements are bound from the window's own datasets, so
            // the bare side uses the same arguments as the editor.
            bare[2]->bind(st, argsOf(vehicles));
            const int bareF = bare[2]->run(st, tra, true);
            each[2] = msSince(timer);
            timer.restart();
            bare[3]->bind(st, argsOf(price));
            bare[3]->run(st, tra, false);
            each[3] = msSince(timer);
            // saving: the locks and the update, in a transaction rolled back
            timer.restart();
            // Starting the write transaction falls inside the vehicle-lock time, each[4].
            ITransaction* w = att->startTransaction(&st, sizeof writeTpb, writeTpb);
            {
                // the vehicle of the row as the bare row statement read it
                const unsigned j = [&] {
                    for (unsigned k = 0; k < bare[0]->out->getCount(&st); ++k)
                        if (std::strcmp(bare[0]->out->getField(&st, k), "IDVOZILA") == 0) return k;
                    return 0u;
                }();
                int32_t vehicle = 0;
                std::memcpy(&vehicle, bare[0]->outBuf.data() + bare[0]->out->getOffset(&st, j), 4);
                bare[4]->bind(st, {{QStringLiteral("IDVOZILA"), vehicle, {}}});
            }
            bare[4]->run(st, w, true);
            each[4] = msSince(timer);
            timer.restart();
            bare[5]->bind(st, {{QStringLiteral("IDUGOVORA"), contractId, {}}});
            bare[5]->run(st, w, true);
            each[5] = msSince(timer);
            timer.restart();
            bindFromRow(st, *bare[6], *bare[0]);
            // The update runs with no output message; only its input buffer, filled by
            // bindFromRow, is sent.
            bare[6]->stmt->execute(&st, w, bare[6]->in, bare[6]->inBuf.data(), nullptr, nullptr);
            const double updated = msSince(timer);
            // Rolling back leaves the stored row as the window's save left it. each[6] covers the
            // update together with the rollback, and rollbackMs keeps just the rollback part.
            w->rollback(&st);
            each[6] = msSince(timer);
            if (counted) rollbackMs.push_back(each[6] - updated);
            if (!counted) continue;
            openMs.push_back(open);
            saveMs.push_back(save);
            eventsMs.push_back(events);
            editorMs.push_back(open + save);
            // Opening sums the row, customers, free vehicles and price samples. Saving sums both
            // locks, the update and its rollback.
            double o = 0, s = 0;
            for (size_t k = 0; k < each.size(); ++k) {
                bareStatementMs[k].push_back(each[k]);
                (k < 4 ? o : s) += each[k];
            }
            bareOpenMs.push_back(o);
            bareSaveMs.push_back(s);
            bareEditorMs.push_back(o + s);
            // The row counts are overwritten on every counted round, so the report shows those of
            // the last counted round.
            windowFree = free;
            bareFree = bareF;
            windowCustomers = customers;
            bareCustomers = bareCust;
        }
        versionAfter = recordVersion();
        const QStringList editorSql[] = {editor.IBQuery1.sql(), editor.IBQueryKorisnici.sql(),
                                         editor.charges->vehicles().sql(), editor.charges->price().sql(),
                                         lockVehicleSql, lockContractSql, contracts::contractUpdateSql()};
        // All bare statements are freed before the read transaction they were prepared in is
        // committed.
        for (auto& b : bare) b->free(st);
        bare.clear();
        bareList->free(st);
        bareSum->free(st);
        tra->commit(&st);

        // ------------------------------------------------------------ the report
        for (const Period& p : periods)
            std::printf("%s %s .. %s: rows window %ld, bare %ld; window %.2f ms (painting after it, not counted, %.2f ms); "
                        "bare list %.2f ms, totals %.2f ms\n",
                        p.name, qPrintable(p.from.toString(Qt::ISODate)), qPrintable(p.to.toString(Qt::ISODate)),
                        p.windowRows, p.bareRows, median(p.windowMs), median(p.paintMs), median(p.listMs), median(p.sumMs));
        // The customers count is taken from the combo box's entries, or 0 when the picker has no
        // combo box.
        std::printf("the first use of a picker after a showing reads its list: vehicles %.2f ms (%d rows), customers %.2f ms "
                    "(%d rows), median, alone\n",
                    median(vehiclesPickMs), overview.FrVozila->IBQueryVozila.recordCount(), median(customersPickMs),
                    overview.FrKorisnici1->comboBox() ? int(overview.FrKorisnici1->comboBox()->count()) : 0);
        std::printf("editor, contract %d: open %.2f ms, save %.2f ms (events after showing, not counted, %.2f ms); "
                    "customers window %d / bare %d rows, free vehicles window %d / bare %d rows\n",
                    contractId, median(openMs), median(saveMs), median(eventsMs), windowCustomers, bareCustomers, windowFree,
                    bareFree);
        // This line appears only if some round's save was refused; it lists that round's dialog
        // texts.
        if (!refused.isEmpty())
            std::printf("editor: the save did not go through: %s\n", qPrintable(refused.join(QStringLiteral(" | "))));
        // The per-statement medians that follow are taken each on their own, so they need not add
        // up to the open and save medians.
        std::printf("editor bare, median ms: open %.2f, save %.2f;", median(bareOpenMs), median(bareSaveMs));
        for (size_t k = 0; k < bareStatementMs.size(); ++k) std::printf(" %s %.3f", statementNames[k], median(bareStatementMs[k]));
        std::printf("; of the update's, the rollback %.3f\n", median(rollbackMs));
        std::printf("editor: the stored row's record version %s by the window's saves (%ld, then %ld)\n",
                    versionAfter != versionBefore ? "changed" : "did not change", versionBefore, versionAfter);
        std::printf("plan list: %s\n", qPrintable(bench::planOf(dm, listSql)));
        std::printf("plan totals: %s\n", qPrintable(bench::planOf(dm, sumSql)));
        for (size_t k = 0; k < std::size(editorSql); ++k)
            std::printf("plan %s: %s\n", statementNames[k], qPrintable(bench::planOf(dm, editorSql[k])));
        {
            const double x = median(editorMs), y = median(bareEditorMs);
            std::printf("bench contracts: editor open+save %.2f ms, bare %.2f ms, ratio %.2f\n", x, y, x / y);
        }
        for (const Period& p : periods) {
            const double x = median(p.windowMs), y = median(p.bareMs);
            std::printf("bench contracts: %s %.2f ms, bare %.2f ms, ratio %.2f\n", p.name, x, y, x / y);
        }
        // The scripted dialogs are uninstalled before they go out of scope at the end of the try
        // block.
        fw::installDialogs(nullptr);
        dm.DB.close();
    } catch (...) {
        return bench::failed();
    }
    return 0;
}
