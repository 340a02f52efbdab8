#include "db/backup.h"
#include "db/cp1250.h"
#include "db/fb.h"
#include "db/statement.h"
#include <ibase.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>

using namespace Firebird;

namespace db {

namespace {

struct TableName { const char* table; const char* shown; };
const TableName kTables[] = {{"VOZILA", "Vozila"},       {"BOJE", "Boje"},           {"REGOZ", "Registracije"},
                             {"SERVISI", "Servisi"},     {"OSIGURANJA", "Osiguranja"}, {"CJENIK", "Cjenik"},
                             {"KORISNICI", "Korisnici"}, {"UGOVORI", "Ugovori"}};
const char* const kGenerators[] = {"GEN_VOZILA_ID", "GEN_OSIGURANJA_ID", "GEN_KORISNICI_ID", "GEN_UGOVORI_ID"};

QString shownName(const QString& table)
{
    for (const TableName& t : kTables)
        if (table == QLatin1String(t.table)) return QString::fromUtf8(t.shown);
    return table;
}

unsigned readU16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
uint32_t readU32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One session with a service manager: the embedded engine's, or a server's.
class Service {
public:
    explicit Service(const ServiceLogin& login) : answer_(32768)
    {
        fb::Status st;
        IXpbBuilder* spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        st.check();
        const QByteArray user = toCp1250(login.user), password = toCp1250(login.password);
        if (!user.isEmpty()) spb->insertString(&st, isc_spb_user_name, user.constData());
        if (!password.isEmpty()) spb->insertString(&st, isc_spb_password, password.constData());
        const QByteArray name = login.host.isEmpty() ? QByteArray("service_mgr") : login.host.toUtf8() + ":service_mgr";
        std::vector<unsigned char> buffer(spb->getBuffer(&st), spb->getBuffer(&st) + spb->getBufferLength(&st));
        spb->dispose();
        st.check();
        service_ = fb::provider()->attachServiceManager(&st, name.constData(), unsigned(buffer.size()), buffer.data());
        st.check();
    }
    ~Service()
    {
        if (!service_) return;
        fb::Status st;
        service_->detach(&st);
        if (st.failed()) service_->release();
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Starts gbak: a backup (restore = false) or a restore of `database` from `file`.
    void start(bool restore, const QString& database, const QString& file, bool replace, bool verbose)
    {
        fb::Status st;
        IXpbBuilder* spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
        st.check();
        spb->insertTag(&st, restore ? isc_action_svc_restore : isc_action_svc_backup);
        const QByteArray db = QFile::encodeName(database), bk = QFile::encodeName(file);
        if (restore) {
            spb->insertString(&st, isc_spb_bkp_file, bk.constData());
            spb->insertString(&st, isc_spb_dbname, db.constData());
            spb->insertInt(&st, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
        } else {
            spb->insertString(&st, isc_spb_dbname, db.constData());
            spb->insertString(&st, isc_spb_bkp_file, bk.constData());
        }
        if (verbose) spb->insertTag(&st, isc_spb_verbose);
        std::vector<unsigned char> buffer(spb->getBuffer(&st), spb->getBuffer(&st) + spb->getBufferLength(&st));
        spb->dispose();
        st.check();
        service_->start(&st, unsigned(buffer.size()), buffer.data());
        st.check();
    }

    // One question to the running service; the answer lies in answer() until the next one.
    const std::vector<unsigned char>& query(const std::vector<unsigned char>& send, const std::vector<unsigned char>& receive)
    {
        fb::Status st;
        service_->query(&st, unsigned(send.size()), send.data(), unsigned(receive.size()), receive.data(),
                        unsigned(answer_.size()), answer_.data());
        st.check();
        return answer_;
    }

private:
    IService* service_ = nullptr;
    std::vector<unsigned char> answer_;
};

// Waits at most a second for the service's output in each question.
std::vector<unsigned char> timeoutItem()
{
    return {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
}

[[noreturn]] void unexpectedAnswer()
{
    throw DbError(QStringLiteral("Upravitelj servisa baze dao je neočekivan odgovor."));
}

// Walks one answer of the service: `chunk` gets each piece of text or data (its item and its
// bytes), `stdinWanted` the number of bytes the service asks for. True while it has more to say.
bool walkAnswer(const std::vector<unsigned char>& a, const std::function<void(const char*, unsigned)>& chunk,
                uint32_t* stdinWanted = nullptr)
{
    bool more = false;
    for (size_t i = 0; i < a.size() && a[i] != isc_info_end;) {
        const unsigned char item = a[i++];
        if (item == isc_info_svc_line || item == isc_info_svc_to_eof) {
            const unsigned n = readU16(&a[i]);
            i += 2;
            if (n > 0 && chunk) chunk(reinterpret_cast<const char*>(&a[i]), n);
            i += n;
            more = more || n > 0;
        } else if (item == isc_info_svc_stdin && stdinWanted) {
            *stdinWanted = readU32(&a[i]);
            i += 4;
            more = more || *stdinWanted > 0;
        } else if (item == isc_info_truncated || item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
            more = true;
        } else {
            unexpectedAnswer();
        }
    }
    return more;
}

// Reads the service's text output to its end, line by line.
void readLines(Service& svc, const std::function<void(const QString&)>& line)
{
    std::vector<unsigned char> send = timeoutItem();
    send.push_back(isc_info_end);
    const std::vector<unsigned char> receive{isc_info_svc_line};
    while (walkAnswer(svc.query(send, receive), [&](const char* text, unsigned n) {
        if (line) line(QString::fromUtf8(text, int(n)));
    })) {
    }
}

// Finds where the data of each table begins in a backup stream, for the progress: the
// stream's record of a table's data (8) with the table's name (attribute 1, length, name).
class TableWatch {
public:
    // The tables whose data begins in this chunk, in order.
    std::vector<QString> feed(const char* data, size_t n)
    {
        std::vector<QString> found;
        tail_.append(data, qsizetype(n));
        for (const TableName& t : kTables) {
            QByteArray marker("\x08\x01");
            marker += char(qstrlen(t.table));
            marker += t.table;
            if (!seen_.contains(QLatin1String(t.table)) && tail_.contains(marker)) {
                seen_ << QLatin1String(t.table);
                found.push_back(QLatin1String(t.table));
            }
        }
        if (tail_.size() > 32) tail_ = tail_.right(32);
        return found;
    }
    int seen() const { return int(seen_.size()); }
private:
    QByteArray tail_;
    QStringList seen_;
};

// The restore's verbose output names each table as its data begins.
std::optional<QString> restoredTable(const QString& line)
{
    static const QRegularExpression re(QStringLiteral("restoring data for table (\\S+)"));
    const auto m = re.match(line);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

// Restores the backup stream from `in` into `database` of the service's engine.
void restoreFrom(Service& svc, QIODevice& in, const QString& database, bool replace,
                 const std::function<void(const QString& table)>& table)
{
    svc.start(true, database, QStringLiteral("stdin"), replace, true);
    const std::vector<unsigned char> receive{isc_info_svc_line, isc_info_svc_stdin};
    uint32_t wanted = 0;
    for (bool more = true; more;) {
        std::vector<unsigned char> send = timeoutItem();
        if (wanted > 0) {
            const qint64 chunk = std::min<qint64>(wanted, 60000);
            QByteArray data = in.read(chunk);
            send.push_back(isc_info_svc_line);
            send.push_back(static_cast<unsigned char>(data.size() & 0xFF));
            send.push_back(static_cast<unsigned char>((data.size() >> 8) & 0xFF));
            send.insert(send.end(), data.begin(), data.end());
            wanted = 0;
        }
        send.push_back(isc_info_end);
        more = walkAnswer(svc.query(send, receive), [&](const char* text, unsigned n) {
            if (!table) return;
            if (auto t = restoredTable(QString::fromUtf8(text, int(n)))) table(*t);
        }, &wanted);
    }
}

// A connection of its own to the database of `login`.
std::unique_ptr<Connection> attach(const ServiceLogin& login)
{
    auto c = std::make_unique<Connection>();
    c->setDatabaseName(login.databaseName());
    c->params() << QStringLiteral("lc_ctype=NONE");
    if (!login.user.isEmpty()) c->params() << QStringLiteral("user_name=") + login.user;
    if (!login.password.isEmpty()) c->params() << QStringLiteral("password=") + login.password;
    c->open();
    return c;
}

ServiceLogin localLogin(const QString& path)
{
    return ServiceLogin{QString(), path, QStringLiteral("SYSDBA"), QString()};
}

// When the backup was made, from the backup's own header ("Sat Dec 12 15:28:23 2026").
QDateTime backupTime(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString head = QString::fromLatin1(f.read(1024));
    static const QRegularExpression re(QStringLiteral("([A-Z][a-z]{2}) +([A-Z][a-z]{2}) +(\\d{1,2}) (\\d\\d:\\d\\d:\\d\\d) (\\d{4})"));
    const auto m = re.match(head);
    if (!m.hasMatch()) return {};
    const QString text = QStringLiteral("%1 %2 %3 %4").arg(m.captured(2), m.captured(3), m.captured(5), m.captured(4));
    return QLocale::c().toDateTime(text, QStringLiteral("MMM d yyyy HH:mm:ss"));
}

QString number(int64_t v) { return QLocale().toString(qlonglong(v)); }

const QString kInUse = QStringLiteral("Bazu koriste i druge veze (drugi korisnici ili radna mjesta). Vraćanje je "
                                      "moguće tek kad svi drugi izađu iz programa.");

} // namespace

// ------------------------------------------------------------------ census

ServiceLogin serviceLogin(const Connection& c)
{
    ServiceLogin l;
    const QString name = c.databaseName();
    // host:path, the host without a slash (a local path may hold a colon only after one)
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon > 1 && !name.left(colon).contains(QLatin1Char('/')) && !name.left(colon).contains(QLatin1Char('\\'))) {
        l.host = name.left(colon);
        l.path = name.mid(colon + 1);
    } else {
        l.path = name;
    }
    l.user = c.loginUser();
    l.password = c.loginPassword();
    return l;
}

int64_t Census::rows(const QString& table) const
{
    for (const Count& c : tables) if (c.name == table) return c.value;
    return -1;
}

int64_t Census::generator(const QString& name) const
{
    for (const Count& c : generators) if (c.name == name) return c.value;
    return -1;
}

QString Census::describe() const
{
    QStringList lines;
    for (const Count& c : tables) lines << QStringLiteral("%1: %2").arg(shownName(c.name), number(c.value));
    return lines.join(QLatin1Char('\n'));
}

Census readCensus(Connection& c)
{
    Transaction t(&c);
    t.setReadOnlySnapshot(true);
    Census census;
    Statement s(&c, &t);
    QStringList parts;
    for (const TableName& tn : kTables) parts << QStringLiteral("(select count(*) from %1)").arg(QLatin1String(tn.table));
    for (const char* g : kGenerators) parts << QStringLiteral("gen_id(%1, 0)").arg(QLatin1String(g));
    s.setSql(QStringLiteral("select ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" from RDB$DATABASE"));
    s.execQuery();
    int column = 0;
    for (const TableName& tn : kTables) census.tables.push_back({QLatin1String(tn.table), s.column(column++).toInt()});
    for (const char* g : kGenerators) census.generators.push_back({QLatin1String(g), s.column(column++).toInt()});
    s.close();
    t.commit();
    return census;
}

// ------------------------------------------------------------------ backup

// The restored database's census against the live one's. `atStart` was read just before the
// backup began and `afterStart` once its stream flowed (its snapshot taken by then): when
// other workstations committed in between, the backup's snapshot lies between the two.
QString compareCensus(const Census& atStart, const Census& afterStart, const Census& restored)
{
    QStringList problems;
    for (const Census::Count& c : atStart.tables) {
        const int64_t before = c.value, after = afterStart.rows(c.name), got = restored.rows(c.name);
        if (got < std::min(before, after) || got > std::max(before, after))
            problems << QStringLiteral("%1: u bazi %2, u kopiji %3").arg(shownName(c.name), number(before), number(got));
    }
    // Generators stand outside transactions: keys drawn while the backup ran leave it higher,
    // never lower, than at the start; lower would give keys that exist already.
    for (const Census::Count& g : atStart.generators) {
        const int64_t got = restored.generator(g.name);
        if (got < g.value) problems << QStringLiteral("%1: u bazi %2, u kopiji %3").arg(g.name, number(g.value), number(got));
    }
    if (problems.isEmpty()) return QString();
    return QStringLiteral("Sigurnosna kopija nije prošla provjeru: kopija se razlikuje od baze.\n") + problems.join(QLatin1Char('\n'));
}

BackupReport backupDatabase(const ServiceLogin& login, const QString& file, const BackupProgress& progress)
{
    auto report = [&](const QString& step, int percent) { if (progress) progress(step, percent); };
    BackupReport result;
    report(QStringLiteral("Čitanje stanja baze"), 0);
    std::unique_ptr<Connection> live = attach(login);
    result.live = readCensus(*live);
    Census afterStart = result.live;

    {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw DbError(QStringLiteral("Datoteka %1 se ne može zapisati: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
        Service svc(login);
        svc.start(false, login.path, QStringLiteral("stdout"), false, false);
        std::vector<unsigned char> send = timeoutItem();
        send.push_back(isc_info_end);
        const std::vector<unsigned char> receive{isc_info_svc_to_eof};
        TableWatch watch;
        bool flowing = false;
        auto write = [&](const char* data, unsigned n) {
            if (out.write(data, n) != qint64(n))
                throw DbError(QStringLiteral("Datoteka %1 se ne može zapisati: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
            for (const QString& t : watch.feed(data, n))
                report(shownName(t), 5 + 60 * (watch.seen() - 1) / int(std::size(kTables)));
            if (!flowing) {
                flowing = true;
                afterStart = readCensus(*live);
            }
        };
        while (walkAnswer(svc.query(send, receive), write)) {
        }
        if (!out.commit())
            throw DbError(QStringLiteral("Datoteka %1 se ne može zapisati: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
    }
    live->close();

    try {
        report(QStringLiteral("Provjera kopije"), 70);
        const BackupContents contents = inspectBackup(file, [&](const QString& step, int percent) {
            report(QStringLiteral("Provjera: ") + step, 70 + percent * 30 / 100);
        });
        result.restored = contents.census;
        result.problem = compareCensus(result.live, afterStart, result.restored);
    } catch (const DbError& e) {
        result.problem = e.message();
    }
    if (!result.verified()) {
        // never left under its name as if it were good
        const QString bad = file + QStringLiteral(".neispravna");
        QFile::remove(bad);
        QFile::rename(file, bad);
    }
    report(QString(), 100);
    return result;
}

BackupContents inspectBackup(const QString& file, const BackupProgress& progress)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Sigurnosna kopija %1 se ne može pročitati: %2").arg(QDir::toNativeSeparators(file), in.errorString()));
    QTemporaryDir dir;
    if (!dir.isValid()) throw DbError(QStringLiteral("Privremena mapa za provjeru kopije ne može se stvoriti."));
    const QString target = dir.filePath(QStringLiteral("provjera.fdb"));
    BackupContents contents;
    contents.made = backupTime(file);
    try {
        Service svc(localLogin(target));
        int seen = 0;
        restoreFrom(svc, in, target, false, [&](const QString& table) {
            ++seen;
            if (progress) progress(shownName(table), std::min(100, 100 * (seen - 1) / int(std::size(kTables))));
        });
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Sigurnosna kopija %1 nije ispravna ili nije potpuna:\n%2")
                          .arg(QDir::toNativeSeparators(file), e.message()));
    }
    std::unique_ptr<Connection> restored = attach(localLogin(target));
    contents.census = readCensus(*restored);
    restored->close();
    return contents;
}

// ------------------------------------------------------------------ restore

int otherAttachments(const ServiceLogin& login)
{
    std::unique_ptr<Connection> c = attach(login);
    Transaction t(c.get());
    Statement s(c.get(), &t);
    s.setSql(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                            "and MON$SYSTEM_FLAG = 0"));
    s.execQuery();
    const int others = s.column(0).toInt32();
    s.close();
    t.commit();
    c->close();
    return others;
}

void restoreDatabase(const ServiceLogin& login, const QString& file, const BackupProgress& progress)
{
    auto report = [&](const QString& step, int percent) { if (progress) progress(step, percent); };
    const QString kept = login.path + kBeforeRestoreSuffix;
    const bool local = login.host.isEmpty();

    // the old database, kept beside it until the restore succeeded
    report(QStringLiteral("Čuvanje dosadašnje baze"), 0);
    if (local) {
        if (QFile::exists(kept) && !QFile::remove(kept))
            throw DbError(QStringLiteral("Datoteka %1 se ne može zamijeniti.").arg(QDir::toNativeSeparators(kept)));
        if (QFile::exists(login.path) && !QFile::copy(login.path, kept))
            throw DbError(QStringLiteral("Dosadašnja baza ne može se sačuvati u %1.").arg(QDir::toNativeSeparators(kept)));
    } else {
        Service svc(login);
        svc.start(false, login.path, kept, false, false);
        readLines(svc, {});
    }

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Sigurnosna kopija %1 se ne može pročitati: %2").arg(QDir::toNativeSeparators(file), in.errorString()));
    try {
        Service svc(login);
        int seen = 0;
        restoreFrom(svc, in, login.path, true, [&](const QString& table) {
            ++seen;
            report(shownName(table), 10 + 90 * (seen - 1) / int(std::size(kTables)));
        });
    } catch (const DbError& e) {
        // In use by another connection: the engine did not touch it.
        if (e.hasCode(isc_gbak_db_in_use)) {
            if (local) QFile::remove(kept);
            throw DbError(kInUse + QStringLiteral("\n") + e.message());
        }
        // Otherwise put the old database back.
        QString back;
        try {
            if (local) {
                if (QFile::exists(kept)) {
                    QFile::remove(login.path);
                    if (!QFile::copy(kept, login.path)) throw DbError(QStringLiteral("kopiranje nije uspjelo"));
                    QFile::remove(kept);
                }
            } else {
                Service svc(login);
                svc.start(true, login.path, kept, true, false);
                readLines(svc, {});
            }
            back = QStringLiteral("Baza je ostala kakva je bila.");
        } catch (const DbError& again) {
            back = QStringLiteral("Dosadašnja baza nije se mogla vratiti (%1); sačuvana je u %2.")
                       .arg(again.message(), QDir::toNativeSeparators(kept));
        }
        throw DbError(QStringLiteral("Vraćanje iz sigurnosne kopije nije uspjelo:\n%1\n%2").arg(e.message(), back));
    }
    if (local) QFile::remove(kept);
    report(QString(), 100);
}

} // namespace db
