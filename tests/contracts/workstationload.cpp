/*
 * Runs a load test of several editor processes against one server database and checks what they
 * left behind. run creates a fresh database with the kavor-db tool, fills it with customers,
 * vehicles, registrations and prices, then starts the workstations all at once as copies of this
 * program with "--workstation" and its arguments. Each copy enters workstationMain, opens its own
 * connection and lets a Workstation drive the contract editor, printing one tab-separated line per
 * save: saved, refused or failed. After each process ends, run parses its lines into an Outcome.
 * It then checks the database for overlapping bookings, for an unbroken chain of saves per
 * contract ending in the stored row, and for a contract count that matches the reports.
 */
#include "workstationload.h"
#include "contracts/contractstore.h"
#include "contracts/ugovorunos.h"
#include "db/datamodule.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTextStream>
#include <QUuid>
#include <cstdio>
#include <memory>

using db::Value;

namespace loadtest {

namespace {

// The columns a save reports and the check compares with the stored row.
const QStringList kReported = {"IDVOZILA", "DATUM_UGOVORA", "KOL_DANA", "DATUM_ZAVRSETKA", "IDKORISNIKA", "KM_POLAZAK",
                               "CIJENA", "CDW", "NAJAM_IZNOS", "UKUPNO_CDW", "RABAT_IZNOS", "PDV", "SVEUKUPNO"};

// The contracts fall on days before today, each with its return date, so that the fleet's
// days are the only thing the workstations compete for.
QDate firstDay(int spanDays) { return QDate::currentDate().addDays(-spanDays - 10); }

// Both the values a workstation reports and the columns read back at the check pass through here,
// so the two lists compare as equal texts. Null becomes "NULL", a date becomes its ISO form and a
// decimal uses its own text.
QString text(const Value& v)
{
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.kind() == Value::Kind::Date) return v.toDate().toString(Qt::ISODate);
    if (v.kind() == Value::Kind::Decimal) return v.toDecimal().toString();
    return v.toString();
}

// Tabs and newlines become spaces so a dialog text fits in one field of the tab-separated output.
// conflictKind treats the store's texts the same way so that they still match.
QString oneLine(QString s) { return s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' ')); }

// Connects c to the database at path using the plan's host, user and password. It returns the same
// connection.
db::Connection* openConnection(db::Connection& c, const Plan& p, const QString& path)
{
    db::applyTarget(c, db::connectionTarget({p.host, path, false, false, p.user, p.password}));
    c.open();
    return &c;
}

// All statements run in one transaction that is committed once, after the last one.
void exec(db::Connection& c, const QStringList& sql)
{
    db::Transaction t(&c);
    for (const QString& s : sql) {
        db::Statement st(&c, &t);
        st.setSql(s);
        st.execQuery();
    }
    t.commit();
}

QString sqlDate(const QDate& d) { return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\''); }

// One workstation: the contract editor on its own connection.
class Workstation {
public:
    // Each process has one Workstation. Its scripted dialogs take the editor's messages, recording
    // them and answering them from confirmAnswers. The destructor removes them again.
    Workstation(int index, quint64 seed) : index_(index), rng_(seed) { fw::installDialogs(&dialogs_); }
    ~Workstation() { fw::installDialogs(nullptr); }

    // From the fourth save on (n >= 3), about 40 of every 100 turns edit an existing contract, so
    // the first turns always create contracts. Each line is flushed at once, so lines already
    // written still reach the parent if the process breaks later.
    void run(int saves, int vehicles, int spanDays)
    {
        QTextStream out(stdout);
        for (int n = 0; n < saves; ++n) {
            const bool edit = n >= 3 && rng_.bounded(100) < 40;
            const QString line = edit ? editContract(n) : newContract(n, vehicles, spanDays);
            if (!line.isEmpty()) out << line << '\n';
            out.flush();
        }
    }

private:
    // Gives "W<index>-<n>", for example "W2-7", which is unique to each workstation and save.
    // Written into RELACIJA, it is the link the parent follows from one save of a contract to the
    // next.
    QString mark(int n) const { return QStringLiteral("W%1-%2").arg(index_).arg(n); }

    // Tag is -1 for a new contract, otherwise the id of the contract to edit. It is set before the
    // window is shown.
    void open(int tag)
    {
        dialogs_.clear();
        w_.Tag = tag;
        w_.show();
        QApplication::setActiveWindow(&w_);
    }
    // Emitting changed lets whatever listens to a user's pick react as it would to a real click.
    void setDate(fw::TDatePicker* picker, const QDate& d)
    {
        picker->setValue(d);
        emit picker->changed();
    }
    // A pause as long as a user's look at the window, so that saves of the workstations meet.
    // An edit is looked at longer (and its saves meet those of the others more often).
    void dwell(bool edit) { QTest::qWait(edit ? 5 + int(rng_.bounded(40)) : int(rng_.bounded(5))); }

    // A stay of 1 to 4 days starts within spanDays days of firstDay. With spanDays 40, the start
    // falls between today-50 and today-11, and the end date (date + days - 1) is at most today-8.
    QString newContract(int n, int vehicles, int spanDays)
    {
        open(-1);
        const int days = 1 + int(rng_.bounded(4));
        const QDate date = firstDay(spanDays).addDays(rng_.bounded(spanDays));
        db::Dataset& row = w_.IBQuery1;
        row.setValue(QStringLiteral("BROJ_UGOVORA"), mark(n));
        row.setValue(QStringLiteral("RELACIJA"), mark(n));
        row.setValue(QStringLiteral("IDKORISNIKA"), 1 + int(rng_.bounded(3)));
        setDate(w_.DATUM_UGOVORA, date);
        row.setValue(QStringLiteral("KOL_DANA"), days);
        w_.DATUM_ZAVRSETKA->setValue(date.addDays(days - 1), false);
        // a vehicle free when the window looked, most often; sometimes one taken already
        // (a user who does not look at the list)
        const int free = w_.IDVOZILA->count();
        // 85 in 100 picks choose from the editor's vehicle list and emit activated as a user's
        // choice does. The others write a random vehicle id straight into the row, and that
        // vehicle may already be booked.
        if (free > 0 && rng_.bounded(100) < 85) {
            const int i = int(rng_.bounded(free));
            w_.IDVOZILA->setCurrentIndex(i);
            emit w_.IDVOZILA->activated(i);
        } else {
            row.setValue(QStringLiteral("IDVOZILA"), 1 + int(rng_.bounded(vehicles)));
        }
        return save(QString());
    }

    // Only the five lowest contract ids are ever picked, so edits from different workstations keep
    // landing on the same contracts. When no row is found, id is not positive and the turn writes
    // no line.
    QString editContract(int n)
    {
        // a contract of any workstation, as the overview shows it
        db::TDataModule1& dm = *db::DataModule1();
        const int id = db::queryValue(&dm.DB, &dm.Read,
                                      QStringLiteral("select first 1 skip %1 IDUGOVORA from UGOVORI order by IDUGOVORA")
                                          .arg(rng_.bounded(5)))
                           .toInt32();
        dm.Read.commit();
        if (id <= 0) return {};
        open(id);
        db::Dataset& row = w_.IBQuery1;
        // The RELACIJA as loaded names the save that last wrote this row. It is reported as "read"
        // next to the new mark, and this pair is the link in the parent's chain check.
        const QString read = row.value(QStringLiteral("RELACIJA")).toString();
        row.setValue(QStringLiteral("RELACIJA"), mark(n));
        // Half the edits change the length, so the contract is priced and checked again. The other
        // half change only the starting mileage.
        if (rng_.bounded(2) == 0) {
            // another length: priced again and checked again for overlaps
            const int days = 1 + int(rng_.bounded(4));
            row.setValue(QStringLiteral("KOL_DANA"), days);
            w_.DATUM_ZAVRSETKA->setValue(row.value(QStringLiteral("DATUM_UGOVORA")).toDate().addDays(days - 1), false);
        } else {
            row.setValue(QStringLiteral("KM_POLAZAK"), int(rng_.bounded(100000)));
        }
        return save(read);
    }

    // Clicks "Snimi" as the user does and tells what came of it.
    QString save(const QString& read)
    {
        // New contracts pause 0–4 ms; edits (non-empty read) pause 5–44 ms.
        dwell(!read.isEmpty());
        // what the save writes: the typing and the pickers' dates taken over as "Snimi" does
        // first, so that the amounts below are the row's as written
        fw::commitInput(&w_);
        db::Dataset& row = w_.IBQuery1;
        // Any picker value that differs from the row is copied into it, so the values reported
        // below are the ones the save writes.
        for (auto [picker, column] : {std::pair{w_.DATUM_UGOVORA, "DATUM_UGOVORA"}, std::pair{w_.DATUM_ZAVRSETKA, "DATUM_ZAVRSETKA"},
                                      std::pair{w_.VALUTA, "VALUTA"}, std::pair{w_.VALUTA_OSTECENJA, "VALUTA_OSTECENJA"}}) {
            const Value v(picker->value());
            if (!(row.value(QLatin1String(column)) == v)) row.setValue(QLatin1String(column), v);
        }
        QStringList values;
        for (const QString& c : kReported) values << text(row.value(c));
        const QString written = row.value(QStringLiteral("RELACIJA")).toString();
        dialogs_.clear();
        // The answer false declines printing after a successful save.
        dialogs_.confirmAnswers = {false};   // "Želite li ispisati ugovor?"
        QTest::mouseClick(w_.BSnimi, Qt::LeftButton);
        QString line;
        // The first dialog that is not a confirmation decides the result. A warning means refused;
        // any other kind means failed.
        for (const auto& shown : dialogs_.shown) {
            if (shown.kind == QLatin1String("confirm")) continue;
            line = (shown.kind == QLatin1String("warning") ? QStringLiteral("refused\t") : QStringLiteral("failed\t")) +
                   oneLine(shown.text);
            break;
        }
        // When no dialog appeared, the editor must be hidden with an Accepted result. Only then is
        // the line saved, as Tag (after the save), read, written and the thirteen kReported
        // values: 4 + 13 fields, which the parent checks.
        if (line.isEmpty()) {
            if (w_.isVisible() || w_.result() != QDialog::Accepted)
                line = QStringLiteral("failed\tthe editor did not close after saving");
            else
                line = QStringLiteral("saved\t%1\t%2\t%3\t").arg(w_.Tag).arg(read, written) + values.join(QLatin1Char('\t'));
        }
        // The editor is still open after a refusal. Answering yes to the discard question and
        // rejecting leaves it closed for the next open.
        if (w_.isVisible()) {
            dialogs_.confirmAnswers = {true};   // "Otkaži" after a refusal: "Odbaciti unesene promjene?" Yes
            w_.reject();
        }
        return line;
    }

    int index_;
    QRandomGenerator rng_;
    fw::ScriptedDialogs dialogs_;
    contracts::TFUgovorUnos w_;
};

// Which of the store's conflict warnings `t` is: 1 double booking, 2 changed elsewhere, 3 busy, 0 none.
int conflictKind(const QString& t)
{
    // The double-booking text contains the holding contract's number. It is built with "@" in that
    // place, and only the part before "@" is compared as a prefix. The other warnings are compared
    // whole.
    if (t.startsWith(oneLine(contracts::ContractStore::doubleBookingText(QStringLiteral("@"))).section(QLatin1Char('@'), 0, 0))) return 1;
    if (t == oneLine(contracts::ContractStore::changedElsewhereText()) ||
        t == oneLine(contracts::ContractStore::deletedElsewhereText()))
        return 2;
    if (t == oneLine(contracts::ContractStore::busyText())) return 3;
    return 0;
}

// One parsed "saved" line. id is the contract key, read is empty for a newly created contract,
// written is the mark the save stored, and values are the reported columns.
struct Save {
    int id = 0;
    QString read, written;
    QStringList values;
};

} // namespace

QString Outcome::summary() const
{
    return QStringLiteral("%1 saves, %2 refused, %3 overlaps, %4 lost").arg(saves).arg(refused).arg(overlaps).arg(lost);
}

// The arguments are host, path, user, password, index, saves, vehicles and span. With fewer than
// eight it prints usage and exits with 2. The seed adds the index to the time times 31, so
// processes started in the same millisecond still draw different numbers.
int workstationMain(const QStringList& a)
{
    if (a.size() < 8) {
        std::fprintf(stderr, "--workstation HOST PATH USER PASSWORD INDEX SAVES VEHICLES SPAN\n");
        return 2;
    }
    db::TDataModule1 dm;
    db::applyTarget(dm.DB, db::connectionTarget({a[0], a[1], false, false, a[2], a[3]}));
    dm.DB.open();
    const int index = a[4].toInt();
    Workstation w(index, quint64(QDateTime::currentMSecsSinceEpoch()) * 31 + quint64(index));
    w.run(a[5].toInt(), a[6].toInt(), a[7].toInt());
    return 0;
}

Outcome run(const Plan& plan, const QString& program)
{
    Outcome o;
    // At most 20 messages are kept; the counters keep counting beyond that.
    auto problem = [&o](const QString& p) {
        if (o.problems.size() < 20) o.problems << p;
    };
    // a fresh database on the server: three customers, the fleet, its registrations and prices
    const QString path = QStringLiteral("/tmp/kavor-server-tests/load-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
    {
        QProcess tool;
        tool.start(plan.buildDir + QStringLiteral("/kavor-db"), {QStringLiteral("create"), plan.host + QLatin1Char(':') + path, plan.user, plan.password});
        // The tool gets two minutes. If it fails, run returns at once with failed set to 1 and the
        // tool's stderr as the problem.
        if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
            o.failed = 1;
            problem(QStringLiteral("kavor-db create: ") + QString::fromLocal8Bit(tool.readAllStandardError()));
            return o;
        }
    }
    db::Connection c;
    openConnection(c, plan, path);
    QStringList fixture;
    for (int k = 1; k <= 3; ++k)
        fixture << QStringLiteral("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, RABAT) "
                                  "values (%1, 'Korisnik %1', 'NE', 'Split', %2)").arg(k).arg(k == 3 ? 10 : 0);
    // Registrations and prices begin 30 days before the earliest contract day, and registrations
    // run 300 days past today. Every contract date therefore has both.
    const QDate from = firstDay(plan.spanDays).addDays(-30);
    for (int v = 1; v <= plan.vehicles; ++v) {
        fixture << QStringLiteral("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                                  "values (%1, 'Opel', 'Corsa', 0, 'M%1', 'S%1', 'DA')").arg(v)
                << QStringLiteral("insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) "
                                  "values ('ST %1-AB', %1, %2, %3, 0)").arg(v).arg(sqlDate(from), sqlDate(QDate::currentDate().addDays(300)))
                << QStringLiteral("insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                                  "values (%1, %2, %3, 2, %4, 10)").arg(2 * v).arg(sqlDate(from)).arg(v).arg(40 + v)
                << QStringLiteral("insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) "
                                  "values (%1, %2, %3, 999, %4.50, 12)").arg(2 * v + 1).arg(sqlDate(from)).arg(v).arg(35 + v);
    }
    // The generators are set past the ids inserted here, so rows added later by the editor cannot
    // collide with them.
    fixture << QStringLiteral("SET GENERATOR GEN_KORISNICI_ID TO 3") << QStringLiteral("SET GENERATOR GEN_VOZILA_ID TO %1").arg(plan.vehicles);
    exec(c, fixture);

    // the workstations, all at once
    std::vector<std::unique_ptr<QProcess>> procs;
    // Every process is started before any is waited on, so they all run at the same time.
    for (int i = 0; i < plan.workstations; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(program, {QStringLiteral("--workstation"), plan.host, path, plan.user, plan.password, QString::number(i + 1),
                           QString::number(plan.savesEach), QString::number(plan.vehicles), QString::number(plan.spanDays)});
        procs.push_back(std::move(p));
    }
    std::vector<Save> saves;
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ++o.failed;
            problem(QStringLiteral("workstation %1 broke: %2").arg(i + 1).arg(QString::fromLocal8Bit(p.readAllStandardError()).right(2000)));
        }
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // A line counts only if it is "saved" with exactly 4 + kReported.size() fields, or
            // "refused" with one text that is a known conflict. Anything else, including "failed"
            // lines, adds to failed.
            if (f[0] == QLatin1String("saved") && f.size() == 4 + kReported.size()) {
                ++o.saves;
                saves.push_back({f[1].toInt(), f[2], f[3], f.mid(4)});
                if (f[2].isEmpty()) ++o.newContracts;
            } else if (f[0] == QLatin1String("refused") && f.size() == 2 && conflictKind(f[1])) {
                ++o.refused;
                ++(conflictKind(f[1]) == 1 ? o.doubleBooking : conflictKind(f[1]) == 2 ? o.changedElsewhere : o.busy);
            } else {
                ++o.failed;
                problem(QStringLiteral("workstation %1: %2").arg(i + 1).arg(line));
            }
        }
    }

    // no vehicle has two contracts whose days overlap
    db::Transaction t(&c);
    {
        db::Statement s(&c, &t);
        // Each pair of contracts on one vehicle is joined once (b's id is greater than a's). The
        // condition tests whether b occupies days within a's span, from a's date to its occupancy
        // end, with current_date standing in for open contracts.
        s.sql() << QStringLiteral("select a.BROJ_UGOVORA, b.BROJ_UGOVORA, a.IDVOZILA from UGOVORI a join UGOVORI b")
                << QStringLiteral("  on b.IDVOZILA = a.IDVOZILA and b.IDUGOVORA > a.IDUGOVORA")
                << QStringLiteral(" and ") + db::occupiesSql(QStringLiteral("b"), QStringLiteral("a.DATUM_UGOVORA"),
                                                            db::occupancyEndSql(QStringLiteral("a"), QStringLiteral("current_date")),
                                                            QStringLiteral("current_date"));
        for (s.execQuery(); !s.eof(); s.next()) {
            ++o.overlaps;
            problem(QStringLiteral("overlap on vehicle %1: %2 and %3").arg(s.column(2).toString(), s.column(0).toString(), s.column(1).toString()));
        }
    }
    // every save is in the database as it was saved: the saves of one contract form one chain
    // (each started from the row the one before it wrote), and the last one is what is stored
    QHash<int, QList<const Save*>> byContract;
    // Saves are grouped by contract in the order the workstations reported them.
    for (const Save& s : saves) byContract[s.id].push_back(&s);
    for (auto it = byContract.cbegin(); it != byContract.cend(); ++it) {
        QHash<QString, const Save*> readBy;
        const Save* first = nullptr;
        bool broken = false;
        for (const Save* s : it.value()) {
            // Only one save may start a contract; a second one breaks the chain. Two edits that
            // read the same mark mean one overwrote the other.
            if (s->read.isEmpty()) {
                broken = broken || first;
                first = s;
            } else if (readBy.contains(s->read)) {
                broken = true;   // two saves from one stored row: one of them replaced the other
                problem(QStringLiteral("contract %1: two saves from %2 (%3 and %4)").arg(it.key()).arg(s->read, readBy[s->read]->written, s->written));
            } else {
                readBy.insert(s->read, s);
            }
        }
        // The chain is followed from the creating save through written→read links. For example,
        // W1-0 (new), then an edit reading W1-0 that wrote W3-5, then one reading W3-5 that wrote
        // W2-9, gives 3 steps. Any save left off the chain counts as lost.
        const Save* last = first;
        int steps = first ? 1 : 0;
        while (last && readBy.contains(last->written)) {
            last = readBy[last->written];
            ++steps;
        }
        if (!first || broken || steps != it.value().size()) {
            o.lost += std::max(1, int(it.value().size()) - (broken ? 0 : steps));
            problem(QStringLiteral("contract %1: its saves do not form one chain").arg(it.key()));
            continue;
        }
        db::Statement s(&c, &t);
        s.setSql(QStringLiteral("select RELACIJA, ") + kReported.join(QStringLiteral(", ")) + QStringLiteral(" from UGOVORI where IDUGOVORA = :ID"));
        s.setParam(QStringLiteral("ID"), it.key());
        s.execQuery();
        QStringList stored;
        QString relacija;
        // A missing row leaves relacija and stored empty, so it counts as lost below.
        if (!s.eof()) {
            relacija = s.column(0).toString();
            for (int k = 0; k < kReported.size(); ++k) stored << text(s.column(k + 1));
        }
        if (relacija != last->written || stored != last->values) {
            ++o.lost;
            problem(QStringLiteral("contract %1: stored %2 [%3], saved %4 [%5]")
                        .arg(it.key()).arg(relacija, stored.join(QLatin1Char(' ')), last->written, last->values.join(QLatin1Char(' '))));
        }
    }
    // and nothing is stored that no workstation reported
    const int stored = db::queryValue(&c, &t, QStringLiteral("select count(*) from UGOVORI")).toInt32();
    // Refused saves store nothing, so every stored row must match one reported contract id. The
    // difference in either direction counts as lost.
    if (stored != byContract.size()) {
        o.lost += std::abs(stored - int(byContract.size()));
        problem(QStringLiteral("%1 contracts stored, %2 reported").arg(stored).arg(byContract.size()));
    }
    // The check's transaction is committed and the connection closed before the database file at
    // path is removed.
    t.commit();
    c.close();
    QFile::remove(path);
    return o;
}

} // namespace loadtest
