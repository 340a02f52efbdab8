/*
 * Reads the schema script held in kSchemaSql and splits it into statements with splitScript, which
 * all the other functions here use. runSchema runs every statement to build a new database, while
 * addMissingIndexes and addMissingColumns compare the script's indexes and columns with the
 * engine's system tables and create only those that are absent. Each upgrade step uses its own
 * transaction for each object, so a failure is rolled back and logged and the loop moves on to the
 * next object. The remaining functions return SQL fragments that other queries embed.
 */
#include "db/schema.h"
#include "db/statement.h"
#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>

namespace db {

extern const char* const kSchemaSql;

QString schemaScript() { return QString::fromUtf8(kSchemaSql); }

QStringList splitScript(const QString& script)
{
    QString text;
    // drop /* */ comments
    for (int i = 0; i < script.size();) {
        if (script.mid(i, 2) == QLatin1String("/*")) {
            int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? int(script.size()) : end + 2;
        } else {
            text += script[i++];
        }
    }
    QStringList out;
    // Each piece is trimmed. Empty pieces, such as the text after the last semicolon, and bare
    // COMMIT statements are dropped, because runSchema commits after every statement itself.
    for (QString s : text.split(QLatin1Char(';'))) {
        s = s.trimmed();
        if (s.isEmpty() || s.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) continue;
        out << s;
    }
    return out;
}

void runSchema(Connection& c)
{
    Transaction t(&c);
    // The same Transaction object is committed after each statement. A statement that throws ends
    // the loop, and the statements before it stay committed.
    for (const QString& sql : splitScript(schemaScript())) {
        Statement s(&c, &t);
        s.setSql(sql);
        s.execQuery();
        // DDL must be committed before later statements refer to the new objects
        t.commit();
    }
}

QStringList addMissingIndexes(Connection& c)
{
    // Captures the index name after CREATE, an optional UNIQUE and an optional DESC… word. For
    // example, "create descending index ix_b on t(x)" captures ix_b, which becomes IX_B below.
    static const QRegularExpression createIndex(QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?(?:DESC\w*\s+)?INDEX\s+(\w+))"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList made;
    for (const QString& sql : splitScript(schemaScript())) {
        const QRegularExpressionMatch m = createIndex.match(sql);
        if (!m.hasMatch()) continue;
        // Uppercased because the engine stores unquoted names in upper case in rdb$indices.
        const QString name = m.captured(1).toUpper();
        Transaction t(&c);
        try {
            Statement exists(&c, &t);
            exists.setSql(QStringLiteral("select count(*) from rdb$indices where rdb$index_name = :NAME"));
            exists.setParam(QStringLiteral("NAME"), name);
            exists.execQuery();
            const bool present = exists.column(0).toInt() > 0;
            exists.close();
            // An index that already exists only ends the read-only transaction and is not reported
            // in the result.
            if (present) { t.commit(); continue; }
            Statement create(&c, &t);
            create.setSql(sql);
            create.execQuery();
            t.commit();
            made << name;
        } catch (const DbError& e) {
            if (t.isActive()) t.rollback();
            qWarning("Indeks %s nije napravljen: %s", qPrintable(name), qPrintable(e.message()));
        }
    }
    return made;
}

QStringList addMissingColumns(Connection& c, QStringList* failed)
{
    // Captures the table name and everything from the first "(" to the last ")" of the statement,
    // across lines.
    static const QRegularExpression createTable(QStringLiteral(R"(^CREATE\s+TABLE\s+(\w+)\s*\((.*)\)\s*$)"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression notAColumn(QStringLiteral(R"(^(CONSTRAINT|PRIMARY|FOREIGN|UNIQUE|CHECK)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList made;
    for (const QString& sql : splitScript(schemaScript())) {
        const QRegularExpressionMatch m = createTable.match(sql);
        if (!m.hasMatch()) continue;
        const QString table = m.captured(1).toUpper();
        // the definitions, split at the commas outside parentheses (NUMERIC(18,2))
        QStringList definitions;
        QString current;
        int depth = 0;
        // Example: "ID INTEGER, PRICE NUMERIC(18,2) DEFAULT 0". The comma in (18,2) is seen at
        // depth 1, so the text splits only once, into "ID INTEGER" and "PRICE NUMERIC(18,2)
        // DEFAULT 0".
        for (const QChar ch : m.captured(2)) {
            if (ch == QLatin1Char('(')) ++depth;
            if (ch == QLatin1Char(')')) --depth;
            if (ch == QLatin1Char(',') && depth == 0) {
                definitions << current.simplified();
                current.clear();
            } else {
                current += ch;
            }
        }
        // The text after the last comma is the final definition.
        definitions << current.simplified();
        for (const QString& definition : definitions) {
            if (definition.isEmpty() || notAColumn.match(definition).hasMatch()) continue;
            // The column name is the first word of the simplified definition, uppercased to match
            // rdb$field_name.
            const QString column = definition.section(QLatin1Char(' '), 0, 0).toUpper();
            Transaction t(&c);
            try {
                Statement exists(&c, &t);
                // A single query returns both counts: whether the table exists, and whether it
                // already has the column.
                exists.setSql(QStringLiteral("select (select count(*) from rdb$relations where rdb$relation_name = :T),"
                                             " (select count(*) from rdb$relation_fields"
                                             "  where rdb$relation_name = :T and rdb$field_name = :C)"
                                             " from rdb$database"));
                exists.setParam(QStringLiteral("T"), table);
                exists.setParam(QStringLiteral("C"), column);
                exists.execQuery();
                // A column is added only to a table that exists and lacks it. Tables missing
                // altogether are not created here.
                const bool wanted = exists.column(0).toInt() > 0 && exists.column(1).toInt() == 0;
                exists.close();
                if (!wanted) { t.commit(); continue; }
                Statement add(&c, &t);
                // The definition is appended exactly as the script has it, for example "ALTER
                // TABLE T ADD PRICE NUMERIC(18,2) DEFAULT 0".
                add.setSql(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, definition));
                add.execQuery();
                t.commit();
                made << table + QLatin1Char('.') + column;
            } catch (const DbError& e) {
                if (t.isActive()) t.rollback();
                qWarning("Stupac %s.%s nije dodan: %s", qPrintable(table), qPrintable(column), qPrintable(e.message()));
                if (failed) *failed << table + QLatin1Char('.') + column + QStringLiteral(": ") + e.message();
            }
        }
    }
    return made;
}

// Works in two phases. The names are read and committed first, then each index is measured in a
// transaction of its own, so one failure does not stop the others.
int refreshIndexStatistics(Connection& c)
{
    QStringList names;
    {
        Transaction t(&c);
        try {
            Statement list(&c, &t);
            // Only non-system indexes (a system flag of 0 or NULL) that are not marked inactive
            // are listed.
            list.setSql(QStringLiteral("select trim(rdb$index_name) from rdb$indices "
                                       "where coalesce(rdb$system_flag, 0) = 0 and rdb$index_inactive is distinct from 1"));
            list.execQuery();
            for (; !list.eof(); list.next()) names << list.column(0).toString();
            list.close();
            t.commit();
        } catch (const DbError& e) {
            if (t.isActive()) t.rollback();
            qWarning("Indeksi nisu izmjereni: %s", qPrintable(e.message()));
            // If the list cannot be read, nothing is measured and the function returns 0.
            return 0;
        }
    }
    int measured = 0;
    for (const QString& name : names) {
        Transaction t(&c);
        try {
            Statement set(&c, &t);
            // The trimmed name is quoted, with any inner double quote doubled, so the stored name
            // is used exactly as it is, including its case.
            set.setSql(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))));
            set.execQuery();
            t.commit();
            ++measured;
        } catch (const DbError& e) {
            if (t.isActive()) t.rollback();
            qWarning("Statistika indeksa %s nije izmjerena: %s", qPrintable(name), qPrintable(e.message()));
        }
    }
    return measured;
}

void createDatabase(Connection& c, const QString& name, const QString& user, const QString& password)
{
    c.setDatabaseName(name);
    c.setLoginPrompt(false);
    c.params().clear();
    // The parameters are rebuilt from scratch. A password is added only when one is given.
    c.params() << QStringLiteral("lc_ctype=NONE") << QStringLiteral("user_name=") + user;
    if (!password.isEmpty()) c.params() << QStringLiteral("password=") + password;
    c.createDatabase();
    runSchema(c);
}

QStringList contractPlateSql()
{
    return {QStringLiteral("(select first 1 regoz.regoznaka from regoz"),
            QStringLiteral("    where regoz.idvozila=ugovori.idvozila"),
            QStringLiteral("    and ugovori.datum_ugovora between regoz.vrijedi_od and regoz.vrijedi_do"),
            QStringLiteral("    order by regoz.vrijedi_do desc, regoz.vrijedi_od desc, regoz.regoznaka)")};
}

QString currentPlateSql(const QString& vehicleKey)
{
    return QStringLiteral("(select first 1 trim(regoz.regoznaka) from regoz where regoz.idvozila=") + vehicleKey +
           QStringLiteral(" order by case when current_date between regoz.vrijedi_od and regoz.vrijedi_do then 0 else 1 end,"
                          " regoz.vrijedi_do desc, regoz.vrijedi_od desc)");
}

QStringList rentedDaysSql()
{
    // the last day the contract holds its vehicle
    const QString end = QStringLiteral(
        "coalesce(maxvalue(u.datum_zavrsetka, u.datum_ugovora),"
        " maxvalue(u.datum_ugovora + maxvalue(coalesce(u.kol_dana, 1), 1) - 1, current_date))");
    // Example for the period from the 1st to the 5th, with a contract dated the 3rd and returned
    // on the 10th: maxvalue(3,1)=3, minvalue(10,5)=5, and datediff gives 2, plus 1 makes 3 days.
    // For an unreturned contract dated the 3rd with kol_dana 4, the end is the later of the 6th
    // and today. The outer maxvalue(0,…) turns a negative span into 0.
    return {QStringLiteral("(select coalesce(sum(maxvalue(0, datediff(day from maxvalue(u.datum_ugovora, cast(:datum_od as date))"),
            QStringLiteral("      to minvalue(") + end + QStringLiteral(", cast(:datum_do as date))) + 1)), 0)"),
            QStringLiteral("    from ugovori u"),
            QStringLiteral("    where u.idvozila=vozila.idvozila"),
            QStringLiteral("    and u.datum_ugovora <= :datum_do"),
            QStringLiteral("    and (u.datum_zavrsetka >= :datum_od or u.datum_zavrsetka is null))")};
}

} // namespace db
