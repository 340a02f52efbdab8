// The application as a whole on a large agency's database: every interaction a user waits
// for, through the real windows (offscreen) created by the start-up, against the same
// statements run bare over fbclient in the same run. Each interaction runs window, bare,
// window, bare ... and reports the medians (the first pair is not counted).
//   bench_scale [CONTRACTS]     (default 200,000; 500 vehicles, 20,000 customers; every table
//                                grows with the contracts: 2,000,000 has 5,000 and 200,000)
// KAVOR_BENCH_ROUNDS sets the runs of each interaction (10); KAVOR_BENCH_ONLY=NAME runs one
// interaction many times over and reports only it, for a profiler.
// The generated database is kept (KAVOR_BENCH_DATABASE, else kavor-bench-scale.fdb in the
// temporary folder) and opened again by the next run when it was built for the same number
// of contracts, on the same day, by the same schema; otherwise it is built anew.
#include "app/startup.h"
#include "bench/agency.h"
#include "contracts/charges.h"
#include "contracts/contractstore.h"
#include "contracts/pickers.h"
#include "db/schema.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include "framework/frgrid.h"
#include "settings/settingsstore.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Firebird;

namespace {

// Takes its vector by value, so the caller's samples stay unsorted; returns the upper of the two
// middle values for an even count (4 samples give index 2, with no averaging), and 0 for no
// samples, which the report then shows as a ratio of 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Nanoseconds to milliseconds with the fraction kept, so sub-millisecond interactions still
// differ.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Scans /proc/self/status for the line that starts with the key and parses what follows; std::stol
// skips the tabs and spaces and stops at " kB", so "VmHWM:\t  123456 kB" gives 123456. Returns 0
// when the file cannot be read or no line matches.
long statusKb(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0) return std::stol(line.substr(n));
    return 0;
}

// The peak resident memory counted from here on (what building the database took is not the
// application's).
void resetPeakMemory()
{
    // Writing 5 to clear_refs is the Linux request that resets the process's peak resident size
    // (VmHWM) to its current size, so the peak read later counts only what happens after this
    // call.
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

// What the kept database was built for: a new schema, another day or another size builds anew.
QByteArray stampOf(int contracts, const QDate& today)
{
    // The hex SHA-1 of the schema script, so that any change to the script text changes the stamp
    // and forces a new build.
    const QByteArray schema = QCryptographicHash::hash(db::schemaScript().toUtf8(), QCryptographicHash::Sha1).toHex();
    // with KAVOR_BENCH_REUSE a database built on another day serves too (the ten-times agency
    // takes long to build); its recent days are then fewer
    const QString day = qEnvironmentVariableIsSet("KAVOR_BENCH_REUSE") ? QStringLiteral("any") : today.toString(Qt::ISODate);
    // For example "builder=3 contracts=200000 schema=<hex> day=any"; prepareDatabase compares the
    // whole text, or only the part before " day=" when any day will do.
    return QStringLiteral("builder=3 contracts=%1 schema=").arg(contracts).toUtf8() + schema + " day=" + day.toUtf8();
}

// The database as the benchmark wants it: the kept one, or built anew (and then kept).
void prepareDatabase(const QString& path, int contracts, const QDate& today)
{
    // The stamp lives beside the database and is written only after a build has finished, so a
    // build that fails or is cut short leaves no stamp and is built again next time.
    const QString stampFile = path + QStringLiteral(".ready");
    const QByteArray stamp = stampOf(contracts, today);
    {
        QFile f(stampFile);
        const QByteArray kept = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // With KAVOR_BENCH_REUSE set, a kept stamp from any day is accepted as long as everything
        // before " day=" matches; without it, only an identical stamp keeps the database.
        const bool anyDay = stamp.endsWith(" day=any") && kept.startsWith(stamp.left(stamp.indexOf(" day=")));
        if (QFile::exists(path) && (kept == stamp || anyDay)) {
            std::printf("database: %s, kept from an earlier run\n", qPrintable(path));
            return;
        }
    }
    // The old stamp goes before the old file, so no stamp can ever vouch for a half-built
    // database.
    QFile::remove(stampFile);
    QFile::remove(path);
    QElapsedTimer timer;
    timer.start();
    db::TDataModule1 dm;
    db::createDatabase(dm.DB, path);
    bench::buildAgency(dm, today, contracts);
    const auto [services, insurances] = bench::addServicesAndInsurances(dm, today);
    // The builder's connection is closed before the stamp is written, so the stamp marks a
    // database whose data is complete.
    dm.DB.close();
    QFile f(stampFile);
    if (f.open(QIODevice::WriteOnly)) f.write(stamp);
    // The same sizes main prints at start, taken from the contract count rather than counted in
    // the database.
    const bench::AgencySize size = bench::agencySize(contracts);
    std::printf("database: %s built in %.1f s: %d vehicles, %d customers, %d contracts, %d services, %d insurances\n",
                qPrintable(path), double(timer.elapsed()) / 1000, size.vehicles, size.customers, size.contracts,
                services, insurances);
}

// The settings stores in a folder of their own, the program's database path in them.
struct Stores {
    // All QSettings paths for both formats and both scopes point into this folder, which is
    // removed with the object; it must exist before the start-up opens any store, so the run never
    // reads or writes settings outside it.
    QTemporaryDir dir;
    explicit Stores(const QString& database)
    {
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::SystemScope, dir.filePath(QStringLiteral("system")));
            QSettings::setPath(format, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
        }
        auto s = settings::machineStore();
        // The machine store's DB entry is what the start-up opens, so every Startup of the run
        // attaches to the benchmark database.
        s->setValue(settings::kMainKey + QStringLiteral("/DB"), database);
        s->sync();
    }
};

// The bare side: the statements a window ran, prepared once each, run again with the
// parameters the window's datasets hold, every row fetched.
class BareSide {
public:
    // One read-committed, read-only transaction is started here and serves every statement until
    // renew replaces it.
    BareSide(IAttachment* att) : att_(att), st_(fb_get_master_interface()->getStatus())
    {
        tra_ = att_->startTransaction(&st_, sizeof kReadTpb, kReadTpb);
    }
    // Statements are freed before their transaction commits; main resets this object before
    // detaching the shared attachment, which this order needs.
    ~BareSide()
    {
        for (auto& [text, b] : prepared_) b->free(st_);
        tra_->commit(&st_);
    }
    ThrowStatusWrapper& status() { return st_; }
    ITransaction* transaction() { return tra_; }
    IAttachment* attachment() { return att_; }

    // Prepares a text once and caches it by its exact text; later calls reuse the prepared
    // statement. Returned references stay valid because map nodes and the unique_ptr targets never
    // move.
    bench::Bare& statement(const QString& text)
    {
        auto& b = prepared_[text];
        if (!b) b = std::make_unique<bench::Bare>(st_, att_, tra_, text);
        return *b;
    }
    // The dataset's statement with its parameters as they are now; returns the rows.
    int run(db::Dataset& d, bool all = true)
    {
        // Uses the dataset's current text, so after a window changes its SQL (a sort, for
        // instance) the bare side runs the changed statement.
        bench::Bare& b = statement(d.text());
        std::vector<bench::Bare::Arg> args;
        const db::Params& p = d.params();
        for (int i = 0; i < p.count(); ++i) {
            const db::Value& v = p.value(i);
            // Dates are bound as dates and every other parameter as an integer, with null passed
            // as 0; parameters IDUGOVORA (null) and DATUM give {IDUGOVORA, 0, {}} and {DATUM, 0,
            // date}.
            if (v.kind() == db::Value::Kind::Date) args.push_back({p.name(i), 0, v.toDate()});
            else args.push_back({p.name(i), v.isNull() ? 0 : int(v.toInt()), {}});
        }
        b.bind(st_, args);
        return b.run(st_, tra_, all);
    }
    int run(const QString& text, const std::vector<bench::Bare::Arg>& args, bool all = true)
    {
        bench::Bare& b = statement(text);
        b.bind(st_, args);
        return b.run(st_, tra_, all);
    }
    // A fresh read transaction, so that what the windows committed is seen.
    void renew()
    {
        // Commits and starts a new transaction with the same parameters; cached statements stay
        // prepared and run under the new one, since every run passes tra_.
        tra_->commit(&st_);
        tra_ = att_->startTransaction(&st_, sizeof kReadTpb, kReadTpb);
    }

    // Read-only, read committed with record versions and no waiting: the bare reads neither wait
    // on the windows' writes nor lock anything. The start-up's bare side uses the same parameters.
    static constexpr unsigned char kReadTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                                 isc_tpb_rec_version, isc_tpb_nowait};

private:
    IAttachment* att_;
    ThrowStatusWrapper st_;
    ITransaction* tra_ = nullptr;
    std::map<QString, std::unique_ptr<bench::Bare>> prepared_;
};

// One reported interaction: window and bare hold median milliseconds from interleave; plan and
// note are filled in by the caller afterwards and printed only when not empty.
struct Result {
    QString name;
    double window = 0, bare = 0;
    QString plan;
    QString note;
};

// For a profile of one interaction (KAVOR_BENCH_ONLY=NAME): it runs twenty times as often,
// the others (whose windows it may need) run twice and are not reported.
bool reported(const QString& name)
{
    // Every interaction counts when KAVOR_BENCH_ONLY is unset or empty; otherwise only the one
    // with that exact name.
    const QString only = qEnvironmentVariable("KAVOR_BENCH_ONLY");
    return only.isEmpty() || only == name;
}

// Window and bare in turn, `rounds` times; the first pair warms both and is not counted.
// `window` returns its own time (it may set up what it needs outside the timed part).
Result interleave(const QString& name, int rounds, const std::function<double()>& window,
                  const std::function<double()>& bare)
{
    // Under KAVOR_BENCH_ONLY the named interaction runs twenty times its rounds (10 become 200)
    // and every other runs 2, the fewest that still leave one counted pair after the warm-up.
    if (qEnvironmentVariableIsSet("KAVOR_BENCH_ONLY")) rounds = reported(name) ? rounds * 20 : 2;
    std::vector<double> w, b;
    for (int r = 0; r < rounds; ++r) {
        const double x = window();
        const double y = bare();
        // The first window and bare pair warms caches and prepares statements; with 10 rounds 9
        // pairs are kept and the medians are the fifth smallest of each.
        if (r == 0) continue;
        w.push_back(x);
        b.push_back(y);
    }
    return Result{name, median(w), median(b), {}, {}};
}

// Times one call.
double timed(const std::function<void()>& f)
{
    // Measures only the call given; anything a lambda does before calling timed stays outside the
    // measurement.
    QElapsedTimer t;
    t.start();
    f();
    return msSince(t);
}

// Handles the events already pending (shows, repaints, queued signals), so timed work includes
// what the action posted; events posted later are not waited for.
void settle() { QCoreApplication::processEvents(); }

// The offscreen platform's notes on what it cannot do (raise a window ...) are no news here.
QtMessageHandler g_standardHandler = nullptr;
// Drops only messages that start with the offscreen platform's phrase; everything else goes to the
// handler that was installed before, and is dropped too if there was none.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support"))) return;
    if (g_standardHandler) g_standardHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    // Only a default: setting QT_QPA_PLATFORM beforehand lets the windows be shown on a real
    // screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The previous handler is kept so quietOffscreenNotes can pass other messages on.
    g_standardHandler = qInstallMessageHandler(quietOffscreenNotes);
    // The windows format numbers and dates in the Croatian locale, as in the program.
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    const int contractsWanted = bench::contractsWanted(argc, argv);
    const QDate today = QDate::currentDate();
    const QString path = qEnvironmentVariable("KAVOR_BENCH_DATABASE", QDir::temp().filePath(QStringLiteral("kavor-bench-scale.fdb")));
    // At least 2 rounds, so each interaction keeps one counted pair; unset means 10, and a value
    // of 0 or 1 becomes 2.
    const int rounds = qEnvironmentVariableIsSet("KAVOR_BENCH_ROUNDS") ? std::max(2, qEnvironmentVariableIntValue("KAVOR_BENCH_ROUNDS")) : 10;
    std::vector<Result> results;
    {
        // Printed and flushed before the database is prepared, which can take long, so the size
        // shows at once.
        const bench::AgencySize size = bench::agencySize(contractsWanted);
        std::printf("bench scale: agency %d vehicles, %d customers, %d contracts\n", size.vehicles, size.customers,
                    size.contracts);
        std::fflush(stdout);
    }
    try {
        // Runs before any attachment or settings store exists, since it may delete and rebuild the
        // database file.
        prepareDatabase(path, contractsWanted, today);
        Stores stores(path);
        // Installed for the whole run: windows take their dialog answers from it, and editor-save
        // sets its answers and reads its texts.
        fw::ScriptedDialogs dialogs;
        fw::installDialogs(&dialogs);

        // One attachment held over the whole run: the bare side's, and it keeps the embedded
        // engine's page cache between the start-ups (each of which attaches anew).
        IMaster* master = fb_get_master_interface();
        // Every Firebird call through this wrapper throws on an error status, ending the run in
        // the catch at the end.
        ThrowStatusWrapper st(master->getStatus());
        // One parameter block for every attachment of the run, including each bare start-up round;
        // it is disposed after the last detach.
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "NONE");
        const QByteArray file = path.toLocal8Bit();
        IProvider* provider = master->getDispatcher();
        // Each call makes a new attachment with the same file and parameters.
        auto attach = [&] {
            return provider->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        };
        IAttachment* att = attach();
        auto bareSide = std::make_unique<BareSide>(att);
        BareSide& bare = *bareSide;
        int firstNewContract = 0;
        {
            // The highest key before the run writes anything; plus one, it is where the clean-up
            // deletes from and, minus one, the contract printed when no save succeeded.
            bench::Bare& m = bare.statement(QStringLiteral("select max(IDUGOVORA) from UGOVORI\n"));
            m.run(st, bare.transaction(), false);
            // The four bytes of the one INTEGER column are read straight from the output buffer at
            // the offset the metadata gives.
            std::memcpy(&firstNewContract, m.outBuf.data() + m.out->getOffset(&st, 0), 4);
            ++firstNewContract;
        }
        // Reset after the database is built and attached, so the peak reported is the
        // application's and not the builder's.
        resetPeakMemory();

        // ------------------------------------------------------------ start-up
        std::unique_ptr<kavor::Startup> app_;
        {
            // The previous Startup is destroyed and its events handled outside the timing; the
            // timed part builds a new one, shows the main form and handles the events. In the
            // first round app_ is empty and reset does nothing.
            auto window = [&] {
                app_.reset();
                settle();
                return timed([&] {
                    app_ = std::make_unique<kavor::Startup>();
                    app_->MainForm->show();
                    settle();
                });
            };
            QStringList counters;
            // The main form's counter statements, joined once here so the bare rounds time none of
            // the text work.
            for (const QStringList& sql : TMainForm::counterSql()) counters << bench::joined(sql);
            // The bare start-up: a new attachment and transaction, each counter prepared in
            // dialect 3, opened and its one row fetched, then commit and detach, all timed.
            auto bareStart = [&] {
                return timed([&] {
                    IAttachment* a = attach();
                    ITransaction* t = a->startTransaction(&st, sizeof BareSide::kReadTpb, BareSide::kReadTpb);
                    for (const QString& text : counters) {
                        const QByteArray sql = text.toLatin1();
                        IStatement* s = a->prepare(&st, t, 0, sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
                        IMessageMetadata* out = s->getOutputMetadata(&st);
                        std::vector<unsigned char> buf(out->getMessageLength(&st));
                        IResultSet* rs = s->openCursor(&st, t, nullptr, nullptr, out, 0);
                        rs->fetchNext(&st, buf.data());
                        rs->close(&st);
                        out->release();
                        s->free(&st);
                    }
                    t->commit(&st);
                    a->detach(&st);
                });
            };
            // Fewer rounds for the costly start-up, never under 3: 10 rounds become 5, of which 4
            // are counted.
            results.push_back(interleave(QStringLiteral("start-up"), std::max(3, rounds / 2), window, bareStart));
            // The counters come from the Startup left by the last round, which stays alive for
            // every later interaction.
            results.back().note = QStringLiteral("counters %1, %2, %3, %4, %5")
                                      .arg(app_->MainForm->StatKupci->text(), app_->MainForm->StatNarudzbe->text(),
                                           app_->MainForm->StatNeplaceno->text(), app_->MainForm->StatUkVozila->text(),
                                           app_->MainForm->StatVaniVozila->text());
        }
        // Every window below belongs to this last Startup.
        kavor::Startup& s = *app_;

        // ------------------------------------------------------------ the customer list
        {
            customers::TFKorisniciPregled& w = *s.FKorisniciPregled;
            // The window's own dataset: the bare side runs its current text and parameters, so it
            // follows whatever the window last did.
            db::Dataset& list = w.IBQueryKorisnici;
            results.push_back(interleave(
                QStringLiteral("customers-show"), rounds,
                [&] {
                    // Hidden and settled outside the timing, so each timed showing is a real new
                    // showing.
                    w.hide();
                    settle();
                    return timed([&] {
                        w.show();
                        settle();
                    });
                },
                [&] { return timed([&] { bare.run(list); }); }));
            results.back().plan = bench::planOf(*s.DataModule1, list.sql());
            results.back().note = QStringLiteral("%1 rows").arg(list.recordCount());
            fw::TFrGrid& grid = *w.TFrGrid1;
            // The grid column showing a field, or -1 when no column does.
            auto column = [&](const QString& field) {
                for (size_t i = 0; i < grid.columns().size(); ++i)
                    if (grid.columns()[i].fieldName == field) return int(i);
                return -1;
            };
            QString sortPlan;
            results.push_back(interleave(
                QStringLiteral("customers-sort"), rounds,
                [&] {
                    return timed([&] {
                        grid.GridTitleClick(column(QStringLiteral("NAZIV_KORISNIKA")));
                        settle();
                    });
                },
                [&] {
                    // Taken in the bare lambda, which runs after the window's click in the same
                    // round, so it is the plan of the statement the click left; it is outside the
                    // timed part.
                    sortPlan = bench::planOf(*s.DataModule1, list.sql());
                    return timed([&] { bare.run(list); });
                }));
            results.back().plan = sortPlan;
            results.push_back(interleave(
                QStringLiteral("customers-sort-back"), rounds,
                [&] {
                    return timed([&] {
                        // Sorting by key again leaves the list in key order for the find that
                        // follows.
                        grid.GridTitleClick(column(QStringLiteral("IDKORISNIKA")));
                        settle();
                    });
                },
                [&] { return timed([&] { bare.run(list); }); }));
            results.back().plan = bench::planOf(*s.DataModule1, list.sql());
            // "Pronađi": a name near the end of the list, anywhere in the name
            const QString wanted = QStringLiteral("Korisnik %1 ").arg(bench::agencySize(contractsWanted).customers - 123);
            // The value is written into the text, so the bare statement has no parameters;
            // CONTAINING is the engine's case-insensitive substring test.
            const QString findSql = QStringLiteral("select first 1 IDKORISNIKA from KORISNICI where NAZIV_KORISNIKA containing '%1'\n").arg(wanted);
            bool found = false;
            results.push_back(interleave(
                QStringLiteral("customers-find"), rounds,
                [&] {
                    // Each search starts from the first row, outside the timing, so every round
                    // walks the same way to the same customer.
                    list.first();
                    settle();
                    return timed([&] {
                        grid.PronadjiClick();
                        fw::TFLocate* f = grid.FindDialog();
                        // Fills the find dialog as a user would: the name column, the text, a
                        // match anywhere in the value; the result of StartSearch is kept for the
                        // note.
                        f->FieldNameComboBox->setCurrentIndex(f->FieldNameComboBox->findData(QStringLiteral("NAZIV_KORISNIKA")));
                        f->SearchValue->setText(wanted);
                        f->PartialMatchAnyBtn->setChecked(true);
                        found = f->StartSearch(true);
                        settle();
                    });
                },
                [&] { return timed([&] { bare.run(findSql, {}); }); }));
            results.back().plan = bench::planOf(*s.DataModule1, {findSql});
            results.back().note = found ? QStringLiteral("found at row %1; the bare side is the engine's own search").arg(list.recNo() + 1)
                                        : QStringLiteral("NOT FOUND");
            // The find dialog and the window are hidden so neither takes part in the interactions
            // that follow.
            if (grid.FindDialog()) grid.FindDialog()->hide();
            w.hide();
        }

        // ------------------------------------------------------------ the vehicle overview
        {
            vehicles::TFVozilaPregled& w = *s.FVozilaPregled;
            // The detail datasets: showing the window is timed against the vehicle list plus
            // these, and moving to another vehicle against these alone.
            db::Dataset* lists[] = {&w.QueryREGOZ, &w.QueryServisi, &w.QueryOsiguranja, &w.IBQueryUgovori, &w.IBQuerysuma};
            results.push_back(interleave(
                QStringLiteral("vehicles-show"), rounds,
                [&] {
                    w.hide();
                    settle();
                    return timed([&] {
                        w.show();
                        settle();
                    });
                },
                [&] {
                    return timed([&] {
                        bare.run(w.QueryVozila);
                        for (db::Dataset* d : lists) bare.run(*d);
                    });
                }));
            results.back().plan = bench::planOf(*s.DataModule1, w.QueryVozila.sql());
            results.back().note = QStringLiteral("%1 vehicles").arg(w.QueryVozila.recordCount());
            // moves through the vehicles after row 100, the period of the last year
            w.DATUM_OD->setValue(today.addYears(-1));
            w.DATUM_DO->setValue(today);
            w.RefreshDetails();
            w.QueryVozila.setRecNo(100);
            settle();
            int moves = 0;
            // Moves are cheap, so five times the rounds: 10 become 50, of which 49 are counted.
            results.push_back(interleave(
                QStringLiteral("vehicles-move"), rounds * 5,
                [&] {
                    // Goes back to row 100 before the last row is reached, so next() always has a
                    // row to move to.
                    if (w.QueryVozila.recNo() >= w.QueryVozila.recordCount() - 1) w.QueryVozila.setRecNo(100);
                    settle();
                    ++moves;
                    return timed([&] {
                        w.QueryVozila.next();
                        settle();
                    });
                },
                [&] {
                    return timed([&] {
                        // The detail datasets hold the parameters of the vehicle the window just
                        // moved to, so both sides read the same vehicle.
                        for (db::Dataset* d : lists) bare.run(*d);
                    });
                }));
            QStringList plans;
            for (db::Dataset* d : lists) plans << bench::planOf(*s.DataModule1, d->sql());
            results.back().plan = plans.join(QStringLiteral(" | "));
            w.hide();
        }

        // ------------------------------------------------------------ the price list
        {
            vehicles::TFCjenikPregled& w = *s.FCjenikPregled;
            results.push_back(interleave(
                QStringLiteral("price-list-show"), rounds,
                [&] {
                    w.hide();
                    // Without the close, later showings would reuse the list already read and no
                    // longer match the bare read.
                    w.IBQueryCjenik.close();   // its first showing reads the list
                    settle();
                    return timed([&] {
                        w.show();
                        settle();
                    });
                },
                [&] { return timed([&] { bare.run(w.IBQueryCjenik); }); }));
            results.back().plan = bench::planOf(*s.DataModule1, w.IBQueryCjenik.sql());
            results.back().note = QStringLiteral("%1 rows").arg(w.IBQueryCjenik.recordCount());
            w.hide();
        }

        // ------------------------------------------------------------ the contract overview
        {
            contracts::TFUgovoriPregled& w = *s.FUgovoriPregled;
            // a showing reads the contracts and their totals; the pickers' lists are read when
            // the user turns to a picker (timed below on their own)
            db::Dataset* read[] = {&w.IBQuery1, &w.IBQuerySum};
            // A period shown in the contract overview: its name in the report, the first day up to
            // today, and its rounds; the year gets two thirds of the rounds, at least 3 (10 give
            // 6).
            struct Period {
                const char* name;
                QDate from;
                int rounds;
            };
            const Period periods[] = {{"contracts-today", today, rounds},
                                      {"contracts-month", today.addMonths(-1), rounds},
                                      {"contracts-year", today.addYears(-1), std::max(3, rounds * 2 / 3)}};
            for (const Period& p : periods) {
                results.push_back(interleave(
                    QLatin1String(p.name), p.rounds,
                    [&] {
                        w.hide();
                        settle();
                        return timed([&] {
                            // The window's lambda captures the period by reference, which holds
                            // because interleave finishes within the loop step.
                            w.showPeriod(p.from, today);
                            settle();
                        });
                    },
                    [&] {
                        return timed([&] {
                            // Both datasets hold the parameters showPeriod set, so the bare side
                            // reads the same period.
                            for (db::Dataset* d : read) bare.run(*d);
                        });
                    }));
                results.back().note = QStringLiteral("%1 contracts").arg(w.IBQuery1.recordCount());
                results.back().plan = bench::planOf(*s.DataModule1, w.IBQuery1.sql()) + QStringLiteral(" | ") +
                                      bench::planOf(*s.DataModule1, w.IBQuerySum.sql());
            }
            // the customer picker opened after a showing: its first use reads the list
            fw::TDBLookupComboBox* customers = w.FrKorisnici1->comboBox();
            results.push_back(interleave(
                QStringLiteral("contracts-customer-picker"), rounds,
                [&] {
                    // A new showing before each round, outside the timing, so that each popup
                    // reads the customer list again.
                    w.showPeriod(today, today);
                    settle();
                    return timed([&] {
                        customers->showPopup();
                        settle();
                        customers->hidePopup();
                    });
                },
                [&] { return timed([&] { bare.run(w.FrKorisnici1->IBQueryKorisnisnici); }); }));
            results.back().note = QStringLiteral("%1 customers").arg(w.FrKorisnici1->IBQueryKorisnisnici.recordCount());
            results.back().plan = bench::planOf(*s.DataModule1, w.FrKorisnici1->IBQueryKorisnisnici.sql());
            // the year, with a vehicle chosen in the picker (two in turn, so each choice reads);
            // the picker's list was read when the user turned to it
            w.showPeriod(today.addYears(-1), today);
            settle();
            // The vehicle picker's list is read here, untimed, so the rounds time only the change
            // of vehicle.
            w.FrVozila->comboBox()->readListIfOutOfDate();
            int pick = 0;
            results.push_back(interleave(
                QStringLiteral("contracts-year-vehicle"), rounds,
                [&] {
                    // Alternates 101 and 102 (pick 0 gives 101, pick 1 gives 102), so each round
                    // sets a value that differs from the last.
                    const int vehicle = 101 + (pick++ % 2);
                    db::Dataset& holder = w.FrVozila->IBQuerypom;
                    return timed([&] {
                        holder.setValue(QStringLiteral("IDVOZILA"), vehicle);
                        settle();
                    });
                },
                [&] {
                    return timed([&] {
                        bare.run(w.IBQuery1);
                        bare.run(w.IBQuerySum);
                    });
                }));
            results.back().note = QStringLiteral("%1 contracts").arg(w.IBQuery1.recordCount());
            results.back().plan = bench::planOf(*s.DataModule1, w.IBQuery1.sql());
            // Back to no vehicle, so the overview is not left filtered.
            w.FrVozila->IBQuerypom.setValue(QStringLiteral("IDVOZILA"), db::Value());
            w.hide();
        }

        // ------------------------------------------------------------ the contract editor
        {
            contracts::TFUgovorUnos& e = *s.FUgovorUnos;
            db::Dataset& row = e.IBQuery1;
            int saved = 0;
            int customer = 1;
            // The same row lock the bare save takes before its overlap check.
            const QString lockVehicle = QStringLiteral("select IDVOZILA from VOZILA where IDVOZILA = :IDVOZILA with lock\n");
            const QString overlap = bench::joined(contracts::overlapCheckSql());
            results.push_back(interleave(
                QStringLiteral("editor-new"), rounds,
                [&] {
                    e.hide();
                    settle();
                    dialogs.clear();
                    // -1 is the value the code sets before showing the editor for a new contract;
                    // after a save that closes the editor, Tag is pushed to written as the key
                    // saved.
                    e.Tag = -1;
                    return timed([&] {
                        e.show();
                        settle();
                    });
                },
                [&] {
                    return timed([&] {
                        // The editor's row, its free-vehicle list and the first row of its price
                        // lookup, with the parameters the editor left.
                        bare.run(row);
                        bare.run(e.charges->vehicles());
                        bare.run(e.charges->price(), false);
                    });
                }));
            results.back().note = QStringLiteral("%1 free vehicles").arg(e.charges->vehicles().recordCount());
            results.back().plan = bench::planOf(*s.DataModule1, e.charges->vehicles().sql()) + QStringLiteral(" | ") +
                                  bench::planOf(*s.DataModule1, e.charges->price().sql());
            int days = 2;
            results.push_back(interleave(
                QStringLiteral("editor-days"), rounds,
                [&] {
                    // Starts at 2 so the first round sets 5, then 6, 5, 6; every round changes the
                    // value.
                    days = days == 5 ? 6 : 5;
                    return timed([&] {
                        row.setValue(QStringLiteral("KOL_DANA"), days);
                        settle();
                    });
                },
                [&] {
                    return timed([&] {
                        bare.run(e.charges->vehicles());
                        bare.run(e.charges->price(), false);
                    });
                }));
            // saving: a new contract each time (a free vehicle, a customer, five days); the
            // bare side writes the same row again under a key of its own, committed
            QStringList refused;
            std::vector<int> written;
            bench::Bare* insert = nullptr;
            bench::Bare* readRow = nullptr;
            results.push_back(interleave(
                QStringLiteral("editor-save"), rounds,
                [&] {
                    // Shows the editor anew for a new contract if the last save closed it or left
                    // Tag at another value; this is outside the timing.
                    if (!e.isVisible() || e.Tag != -1) {
                        e.Tag = -1;
                        e.show();
                        settle();
                    }
                    dialogs.clear();
                    // One "no" for the question whether to print the contract.
                    dialogs.confirmAnswers = {false};   // "Želite li ispisati ugovor?"
                    row.setValue(QStringLiteral("BROJ_UGOVORA"), QStringLiteral("B%1").arg(++saved));
                    // Each save gets its own number (B1, B2 ...) and the next customer key from 1
                    // upward.
                    row.setValue(QStringLiteral("IDKORISNIKA"), customer++);
                    row.setValue(QStringLiteral("KOL_DANA"), 5);
                    db::Dataset& v = e.charges->vehicles();
                    if (!v.isEmpty()) {
                        // The last vehicle in the free list is taken whenever the list has one.
                        v.last();
                        row.setValue(QStringLiteral("IDVOZILA"), v.value(QStringLiteral("IDVOZILA")));
                    }
                    settle();
                    const double ms = timed([&] {
                        e.BSnimiClick();
                        settle();
                    });
                    // A visible editor after the save means it was refused: the dialog texts
                    // become the note. Otherwise Tag is the key saved.
                    if (e.isVisible()) refused = dialogs.texts();
                    else written.push_back(e.Tag);
                    return ms;
                },
                [&] {
                    // Before any save has succeeded there is no row to copy, and the round counts
                    // as 0 ms.
                    if (written.empty()) return 0.0;
                    const int id = written.back();
                    ThrowStatusWrapper& bs = bare.status();
                    // Prepared on first use and kept as pointers into the statement cache, whose
                    // entries stay where they are.
                    if (!readRow) {
                        readRow = &bare.statement(QStringLiteral("select * from UGOVORI where IDUGOVORA = :IDUGOVORA\n"));
                        insert = &bare.statement(bench::joined(contracts::contractInsertSql()));
                    }
                    // A new transaction, so the row the window just committed is read.
                    bare.renew();
                    readRow->bind(bs, {{QStringLiteral("IDUGOVORA"), id, {}}});
                    readRow->run(bs, bare.transaction(), false);
                    // The index of an output column by name, or 0 when no column has it.
                    auto column = [&](const char* name) {
                        for (unsigned j = 0; j < readRow->out->getCount(&bs); ++j)
                            if (std::strcmp(readRow->out->getField(&bs, j), name) == 0) return j;
                        return 0u;
                    };
                    int32_t vehicle = 0;
                    std::memcpy(&vehicle, readRow->outBuf.data() + readRow->out->getOffset(&bs, column("IDVOZILA")), 4);
                    ISC_DATE date = 0;
                    std::memcpy(&date, readRow->outBuf.data() + readRow->out->getOffset(&bs, column("DATUM_UGOVORA")), 4);
                    // ISC_DATE counts days from 17 November 1858, and 2400001 moves it to the
                    // Julian day QDate uses: 0 becomes Julian day 2400001.
                    const QDate from = QDate::fromJulianDay(date + 2400001);
                    return timed([&] {
                        // Only the write is timed: key, row lock, overlap check, insert and commit
                        // in one transaction of its own.
                        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                     isc_tpb_rec_version, isc_tpb_nowait};
                        ITransaction* t = att->startTransaction(&bs, sizeof tpb, tpb);
                        int32_t key = 0;
                        {
                            // The next key from the generator; its BIGINT result is read as eight
                            // bytes and narrowed to the INTEGER key.
                            bench::Bare& g = bare.statement(QStringLiteral("select gen_id(GEN_UGOVORI_ID, 1) from RDB$DATABASE\n"));
                            g.run(bs, t, false);
                            int64_t k = 0;
                            std::memcpy(&k, g.outBuf.data() + g.out->getOffset(&bs, 0), 8);
                            key = int32_t(k);
                        }
                        bench::Bare& l = bare.statement(lockVehicle);
                        l.bind(bs, {{QStringLiteral("IDVOZILA"), vehicle, {}}});
                        // The lock, then the overlap check for the saved contract's five days from
                        // its own date, with IDUGOVORA 0 as the contract being checked.
                        l.run(bs, t, true);
                        bench::Bare& o = bare.statement(overlap);
                        o.bind(bs, {{QStringLiteral("IDVOZILA"), vehicle, {}}, {QStringLiteral("IDUGOVORA"), 0, {}},
                                    {QStringLiteral("DATUM_KRAJA"), 0, from.addDays(5)},
                                    {QStringLiteral("DATUM_UGOVORA"), 0, from},
                                    {QStringLiteral("DANAS"), 0, QDate::currentDate()}});
                        o.run(bs, t, false);
                        // Each insert parameter takes the value bytes and the two-byte null
                        // indicator of the read column with its upper-cased name; IDUGOVORA then
                        // gets the new key. Parameters with no matching column keep what the
                        // buffer held.
                        for (unsigned i = 0; i < insert->in->getCount(&bs); ++i) {
                            const QString name = insert->names[int(i)].toUpper();
                            for (unsigned j = 0; j < readRow->out->getCount(&bs); ++j) {
                                if (name != QLatin1String(readRow->out->getField(&bs, j))) continue;
                                std::memcpy(insert->inBuf.data() + insert->in->getOffset(&bs, i),
                                            readRow->outBuf.data() + readRow->out->getOffset(&bs, j), readRow->out->getLength(&bs, j));
                                std::memcpy(insert->inBuf.data() + insert->in->getNullOffset(&bs, i),
                                            readRow->outBuf.data() + readRow->out->getNullOffset(&bs, j), 2);
                                if (name == QLatin1String("IDUGOVORA"))
                                    std::memcpy(insert->inBuf.data() + insert->in->getOffset(&bs, i), &key, 4);
                                break;
                            }
                        }
                        insert->stmt->execute(&bs, t, insert->in, insert->inBuf.data(), nullptr, nullptr);
                        t->commit(&bs);
                    });
                }));
            // The note lists the refusals if any save was refused, else how many the window wrote.
            results.back().note = refused.isEmpty() ? QStringLiteral("%1 contracts written").arg(written.size())
                                                    : QStringLiteral("REFUSED: ") + refused.join(QStringLiteral(" | "));
            results.back().plan = bench::planOf(*s.DataModule1, {overlap});
            e.hide();
            settle();

            // ------------------------------------------------------------ the print-out
            const int id = written.empty() ? firstNewContract - 1 : written.front();
            // The PDF's folder is removed at the end of the block, after its size has been read
            // for the note.
            QTemporaryDir out;
            const QString pdf = out.filePath(QStringLiteral("ugovor.pdf"));
            results.push_back(interleave(
                QStringLiteral("print-out-pdf"), rounds,
                [&] { return timed([&] { s.FUgovoriIsis->writePdf(id, pdf); }); },
                [&] { return timed([&] { bare.run(s.FUgovoriIsis->IBQueryUgovor, false); }); }));
            results.back().plan = bench::planOf(*s.DataModule1, s.FUgovoriIsis->IBQueryUgovor.sql());
            results.back().note = QStringLiteral("%1 bytes").arg(QFileInfo(pdf).size());
        }

        // every window shown once by now
        const long peakKb = statusKb("VmHWM:");

        // the contracts written by the run go again, so that the kept database stays as built
        app_.reset();
        // The windows and their connection are gone before the delete, so nothing of theirs is
        // open on the rows removed.
        settle();
        {
            ThrowStatusWrapper& bs = bare.status();
            const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                         isc_tpb_nowait};
            ITransaction* t = att->startTransaction(&bs, sizeof tpb, tpb);
            // Removes every contract from the first new key up, the window's saves and the bare
            // side's alike, so the kept database matches its stamp again.
            const QByteArray del = QStringLiteral("delete from UGOVORI where IDUGOVORA >= %1").arg(firstNewContract).toLatin1();
            att->execute(&bs, t, 0, del.constData(), 3, nullptr, nullptr, nullptr, nullptr);
            t->commit(&bs);
        }

        // ------------------------------------------------------------ the report
        std::erase_if(results, [](const Result& r) { return !reported(r.name); });
        // Notes and plans come first, then one timing line for each interaction.
        for (const Result& r : results) {
            if (!r.note.isEmpty()) std::printf("%s: %s\n", qPrintable(r.name), qPrintable(r.note));
            if (!r.plan.isEmpty()) std::printf("plan %s: %s\n", qPrintable(r.name), qPrintable(r.plan));
        }
        const Result* worst = nullptr;
        const Result* slowest = nullptr;
        for (const Result& r : results) {
            // A bare median of 0 gives a ratio of 0 instead of a division.
            const double ratio = r.bare > 0 ? r.window / r.bare : 0;
            std::printf("bench scale: %s %.2f ms, bare %.2f ms, ratio %.2f\n", qPrintable(r.name), r.window, r.bare, ratio);
            // Worst is the highest window-to-bare ratio, slowest the highest window median; the
            // two can be different interactions.
            if (!worst || ratio > worst->window / worst->bare) worst = &r;
            if (!slowest || r.window > slowest->window) slowest = &r;
        }
        // Kilobytes rounded to the nearest megabyte: 1,536 kB gives (1536 + 512) / 1024 = 2.
        std::printf("bench scale: peak memory %ld MB\n", (peakKb + 512) / 1024);
        if (worst && slowest)
            std::printf("bench scale: worst ratio %.2f (%s), slowest %s %.2f ms\n", worst->window / worst->bare,
                        qPrintable(worst->name), qPrintable(slowest->name), slowest->window);
        // The bare side frees its statements and commits on the attachment, so it must go before
        // the detach.
        bareSide.reset();
        att->detach(&st);
        // Disposed only now, after the last attach that needed it.
        dpb->dispose();
        // The scripted dialogs are uninstalled before the object is destroyed at the end of the
        // try block.
        fw::installDialogs(nullptr);
    } catch (...) {
        // Any exception, the Firebird status errors included, ends the run with bench::failed's
        // result.
        return bench::failed();
    }
    return 0;
}
