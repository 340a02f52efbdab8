/*
 * Keeps row counts that are cheap to read. Triggers on KORISNICI, UGOVORI and VOZILA append a +1
 * or -1 row to BROJACI for each change, and a count is the sum of its counter's rows.
 * ensureRowCounts creates the tables and triggers when any is missing and, once across all
 * workstations, writes each counter's starting row. foldRowCounts later collapses each counter's
 * rows into one so the sums stay short. Each runs in a transaction of its own and reports failure
 * by logging a warning and returning false.
 */
#include "db/rowcounts.h"
#include "db/statement.h"
#include <QtGlobal>

namespace db {

namespace {

const QString kTable = QStringLiteral("BROJACI");
const QString kSetUp = QStringLiteral("BROJACI_POSTAVLJENI");   // one row once the counts are set

// counter refers to one of rowcount's constants rather than holding a copy. where is appended
// right after the table name, so it carries its own leading space.
struct Counted {
    const QString& counter;
    QString table, where;
};
const std::vector<Counted>& counted()
{
    static const std::vector<Counted> list = {
        {rowcount::kCustomers, QStringLiteral("KORISNICI"), {}},
        {rowcount::kContracts, QStringLiteral("UGOVORI"), {}},
        {rowcount::kOpenContracts, QStringLiteral("UGOVORI"), QStringLiteral(" where DATUM_ZAVRSETKA is null")},
        {rowcount::kVehicles, QStringLiteral("VOZILA"), {}},
    };
    return list;
}

QString change(const QString& counter, int by)
{
    // The counter is written into the SQL as a literal, so it must contain no quote; the counters
    // used are rowcount's constants.
    return QStringLiteral("insert into BROJACI (BROJAC, PROMJENA) values ('%1', %2);").arg(counter).arg(by);
}

// name, statement
std::vector<std::pair<QString, QString>> triggers()
{
    // A table whose rows are only inserted or deleted gets a trigger named after the table plus
    // _BROJACI, which is also the name ensureRowCounts looks for.
    auto plain = [](const QString& table, const QString& counter) {
        return std::pair{table + QStringLiteral("_BROJACI"),
                         QStringLiteral("create trigger %1_BROJACI for %1 active after insert or delete position 100 as\n"
                                        "begin\n"
                                        "  if (inserting) then %2\n"
                                        "  else %3\n"
                                        "end")
                             .arg(table, change(counter, 1), change(counter, -1))};
    };
    // a contract is open while it has no end date
    const QString contracts = QStringLiteral(
        "create trigger UGOVORI_BROJACI for UGOVORI active after insert or update or delete position 100 as\n"
        "begin\n"
        "  if (inserting) then\n"
        "  begin\n"
        "    %1\n"
        "    if (new.DATUM_ZAVRSETKA is null) then %2\n"
        "  end\n"
        "  else if (deleting) then\n"
        "  begin\n"
        "    %3\n"
        "    if (old.DATUM_ZAVRSETKA is null) then %4\n"
        "  end\n"
        "  else if (old.DATUM_ZAVRSETKA is null and new.DATUM_ZAVRSETKA is not null) then %4\n"
        "  else if (old.DATUM_ZAVRSETKA is not null and new.DATUM_ZAVRSETKA is null) then %2\n"
        "end")
        .arg(change(rowcount::kContracts, 1), change(rowcount::kOpenContracts, 1), change(rowcount::kContracts, -1),
             change(rowcount::kOpenContracts, -1));
    // UGOVORI's trigger also watches updates. Closing a contract (end date set) takes one from the
    // open count and reopening adds one back; an update that keeps the end date's nullness writes
    // nothing.
    return {plain(QStringLiteral("KORISNICI"), rowcount::kCustomers), {QStringLiteral("UGOVORI_BROJACI"), contracts},
            plain(QStringLiteral("VOZILA"), rowcount::kVehicles)};
}

// Runs a one-column query and returns its first row's value, or 0 when no row comes back. The NAME
// parameter is bound only when a name is given.
int64_t single(Connection& c, Transaction& t, const QString& sql, const QString& name = {})
{
    Statement s(&c, &t);
    s.setParamCheck(!name.isEmpty());
    s.setSql(sql);
    if (!name.isEmpty()) s.setParam(QStringLiteral("NAME"), name);
    s.execQuery();
    const int64_t v = s.eof() ? 0 : s.column(0).toInt();
    s.close();
    return v;
}

void run(Connection& c, Transaction& t, const QString& sql)
{
    Statement s(&c, &t);
    s.setParamCheck(false);
    s.setSql(sql);
    s.execQuery();
    s.close();
}

} // namespace

// A counter with rows +1, +1 and -1 reads 1; one with no rows yet reads 0 through coalesce.
QString rowCountSql(const QString& counter)
{
    return QStringLiteral("select coalesce(sum(PROMJENA), 0) from BROJACI where BROJAC = '%1'").arg(counter);
}

bool ensureRowCounts(Connection& c)
{
    Transaction t(&c);
    try {
        // every start asks: one statement when everything is there
        QStringList names;
        for (const auto& [name, sql] : triggers()) names << QLatin1Char('\'') + name + QLatin1Char('\'');
        // Counts the two tables and the three triggers in a single row. All present gives 2 + 3 =
        // 5; together with the marker row, that is the early return.
        const int64_t present = single(c, t, QStringLiteral(
            "select (select count(*) from rdb$relations where rdb$relation_name in ('BROJACI', 'BROJACI_POSTAVLJENI'))"
            " + (select count(*) from rdb$triggers where rdb$trigger_name in (%1)) from rdb$database").arg(names.join(QStringLiteral(", "))));
        if (present == 2 + names.size() && single(c, t, QStringLiteral("select count(*) from BROJACI_POSTAVLJENI")) > 0) {
            t.commit();
            return true;
        }
        auto relation = [&](const QString& name) {
            return single(c, t, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = :NAME"), name) > 0;
        };
        auto trigger = [&](const QString& name) {
            return single(c, t, QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = :NAME"), name) > 0;
        };
        // the made parts are committed one by one: a table must exist before a trigger names it
        if (!relation(kTable)) {
            run(c, t, QStringLiteral("create table BROJACI (BROJAC varchar(20) not null, PROMJENA integer not null)"));
            t.commit();
            run(c, t, QStringLiteral("create index IX_BROJACI on BROJACI (BROJAC)"));
            t.commit();
        }
        if (!relation(kSetUp)) {
            run(c, t, QStringLiteral("create table BROJACI_POSTAVLJENI (ID smallint not null primary key)"));
            t.commit();
        }
        for (const auto& [name, sql] : triggers())
            if (!trigger(name)) {
                run(c, t, sql);
                t.commit();
            }
        // A marker row means some start has already set the counts, so nothing more is written.
        const bool set = single(c, t, QStringLiteral("select count(*) from BROJACI_POSTAVLJENI")) > 0;
        t.commit();
        if (set) return true;
    } catch (const DbError& e) {
        if (t.isActive()) t.rollback();
        qWarning("Brojači redaka nisu napravljeni: %s", qPrintable(e.message()));
        return false;
    }
    // The counts start from the rows as they are, less the changes the triggers already wrote;
    // the row of BROJACI_POSTAVLJENI lets only one workstation do this.
    try {
        // ID is the primary key, so only one workstation's insert can succeed. Another's error
        // rolls back its transaction, and the counts are not written twice.
        run(c, t, QStringLiteral("insert into BROJACI_POSTAVLJENI (ID) values (1)"));
        // Rows the triggers already logged are subtracted. With 10 vehicles, 2 of them inserted
        // after the trigger existed, the starting row is 10 - 2 = 8 and the sum comes to 10.
        for (const Counted& k : counted())
            run(c, t, QStringLiteral("insert into BROJACI (BROJAC, PROMJENA) select '%1', "
                                     "(select count(*) from %2%3) - "
                                     "(select coalesce(sum(PROMJENA), 0) from BROJACI where BROJAC = '%1') "
                                     "from rdb$database")
                          .arg(k.counter, k.table, k.where));
        t.commit();
        return true;
    } catch (const DbError& e) {
        if (t.isActive()) t.rollback();
        qWarning("Brojači redaka nisu postavljeni: %s", qPrintable(e.message()));
        return false;
    }
}

bool foldRowCounts(Connection& c, int atLeast)
{
    Transaction t(&c);
    try {
        // With fewer than atLeast rows in all, nothing is folded, and this still counts as
        // success.
        if (single(c, t, QStringLiteral("select count(*) from BROJACI")) < atLeast) {
            t.commit();
            return true;
        }
        for (const Counted& k : counted()) {
            const QString where = QStringLiteral(" from BROJACI where BROJAC = '%1'").arg(k.counter);
            // A counter with zero or one row has nothing to fold. Otherwise, rows +1, -1, +1, +1
            // become a single row of 2.
            if (single(c, t, QStringLiteral("select count(*)") + where) < 2) continue;
            // each row summed is the row deleted, so that a change committed meanwhile by
            // another workstation is either folded in or left standing, never lost
            run(c, t, QStringLiteral("execute block as\n"
                                     "declare s bigint = 0;\n"
                                     "declare p integer;\n"
                                     "begin\n"
                                     "  for select PROMJENA from BROJACI where BROJAC = '%1' into :p as cursor r do\n"
                                     "  begin\n"
                                     "    s = s + p;\n"
                                     "    delete from BROJACI where current of r;\n"
                                     "  end\n"
                                     "  insert into BROJACI (BROJAC, PROMJENA) values ('%1', :s);\n"
                                     "end").arg(k.counter));
        }
        t.commit();
        return true;
    } catch (const DbError& e) {
        if (t.isActive()) t.rollback();
        qWarning("Brojači redaka nisu sažeti: %s", qPrintable(e.message()));
        return false;
    }
}

} // namespace db
