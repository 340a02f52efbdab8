/*
 * Makes a backup by streaming the service manager's output into a temporary file beside the
 * target, while watching the stream for the start of each table to report progress. The backup is
 * then verified by restoring it with the embedded engine into a temporary database. Its census
 * (row counts, generator values and per-table SHA-256 digests) is compared with the census of the
 * live database. A restore either goes into a sibling file that replaces the database only after
 * it checks out (local), or keeps the old database as a backup on the server and puts it back on
 * failure (remote). The flag g_cancel is shared: requestCancel sets it, and the streaming loops
 * poll it between service answers.
 */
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
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

namespace db {

namespace {

struct TableName { const char* table; const char* shown; };
// The order here fixes the census columns and the progress steps: each table found moves the
// percent on by one eighth of its span.
const TableName kTables[] = {{"VOZILA", "Vozila"},       {"BOJE", "Boje"},           {"REGOZ", "Registracije"},
                             {"SERVISI", "Servisi"},     {"OSIGURANJA", "Osiguranja"}, {"CJENIK", "Cjenik"},
                             {"KORISNICI", "Korisnici"}, {"UGOVORI", "Ugovori"}};
// These are read with gen_id(name, 0), which returns the current value without advancing it.
const char* const kGenerators[] = {"GEN_VOZILA_ID", "GEN_OSIGURANJA_ID", "GEN_KORISNICI_ID", "GEN_UGOVORI_ID"};

// Names outside kTables, such as other user tables in the digests, come back unchanged.
QString shownName(const QString& table)
{
    for (const TableName& t : kTables)
        if (table == QLatin1String(t.table)) return QString::fromUtf8(t.shown);
    return table;
}

// Set only by requestCancel and never cleared in this file.
std::atomic<bool> g_cancel{false};

DbError cancelledError() { return DbError(QStringLiteral("Prekinuto na zahtjev korisnika (Ctrl+C).")); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Whether two names lead to one file (through links and second names too).
bool sameFile(const QString& a, const QString& b)
{
    // If either name cannot be stat-ed, the absolute paths are compared instead.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes what the system holds of a file (or a folder's entries) to the disk.
void syncPath(const QString& path)
{
    // A path that cannot be opened is skipped, and the fsync result is not checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames `from` over `to` in one step (the old `to` stays whole until then).
bool replaceFile(const QString& from, const QString& to)
{
    // The data is synced before the rename and the folder entry after it, so the name never points
    // at unwritten data after a crash.
    syncPath(from);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return false;
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

// A server on this machine sees the same files as this program.
bool hostIsThisMachine(const QString& host)
{
    // Only the part before a '/' counts, so "host/port" compares as "host". Any 127.* address, ::1
    // and this machine's own name (compared without case) count as local.
    const QString name = host.section(QLatin1Char('/'), 0, 0).toLower();
    // The zero fill together with size - 1 keeps the name terminated even when gethostname
    // truncates it.
    char self[256] = {};
    ::gethostname(self, sizeof self - 1);
    return name == QLatin1String("localhost") || name.startsWith(QLatin1String("127.")) || name == QLatin1String("::1")
           || name == QLatin1String("[::1]") || name == QString::fromLocal8Bit(self).toLower();
}

// Little-endian: the bytes 0x10 0x02 read as 0x0210 = 528.
unsigned readU16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
uint32_t readU32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One session with a service manager: the embedded engine's, or a server's.
class Service {
public:
    // A reply longer than the 32768-byte answer buffer comes back truncated, and walkAnswer then
    // asks for more.
    explicit Service(const ServiceLogin& login) : answer_(32768)
    {
        fb::Status st;
        IXpbBuilder* spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        st.check();
        const QByteArray user = toCp1250(login.user), password = toCp1250(login.password);
        // An empty user or password is left out of the block; both are converted to CP1250.
        if (!user.isEmpty()) spb->insertString(&st, isc_spb_user_name, user.constData());
        if (!password.isEmpty()) spb->insertString(&st, isc_spb_password, password.constData());
        // No host means the embedded engine's service manager; otherwise the name is
        // "host[/port]:service_mgr".
        const QByteArray name = login.host.isEmpty() ? QByteArray("service_mgr") : login.host.toUtf8() + ":service_mgr";
        // The buffer is copied out before dispose frees the builder.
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
        // If detach fails, the interface is released instead so the handle is not kept.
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
        // A restore names the backup file first and the database second, and a backup does the
        // reverse. For a restore, replace decides between overwriting an existing database and
        // creating a new one.
        if (restore) {
            spb->insertString(&st, isc_spb_bkp_file, bk.constData());
            spb->insertString(&st, isc_spb_dbname, db.constData());
            spb->insertInt(&st, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
        } else {
            spb->insertString(&st, isc_spb_dbname, db.constData());
            spb->insertString(&st, isc_spb_bkp_file, bk.constData());
        }
        // The verbose output is what restoredTable reads in order to report each table.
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
        // Every query overwrites answer_, so callers must use a reply before sending the next one.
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
    // Each item is a tag byte followed by its data; the walk stops at isc_info_end or at the end
    // of the buffer.
    for (size_t i = 0; i < a.size() && a[i] != isc_info_end;) {
        const unsigned char item = a[i++];
        if (item == isc_info_svc_line || item == isc_info_svc_to_eof) {
            // Text items carry a two-byte little-endian length, so a five-byte line starts 05 00.
            // A zero length adds nothing and does not by itself mean more.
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
            // These tags carry no data here but mean the service is not finished, so the caller
            // queries again.
            more = true;
        } else {
            // Any other tag ends the walk with an error, because its length is unknown and the
            // rest cannot be parsed.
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
    // The loop ends with the first answer that carries neither text nor a pending tag, which is
    // when the service has finished.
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
        // Up to 32 bytes of the previous chunk stay in front of the new one, so a marker split
        // across two chunks is still found. The longest marker, for OSIGURANJA, is 13 bytes.
        tail_.append(data, qsizetype(n));
        for (const TableName& t : kTables) {
            QByteArray marker("\x08\x01");
            marker += char(qstrlen(t.table));
            marker += t.table;
            // Each table is reported at most once, even if its marker bytes turn up again later in
            // row data.
            if (!seen_.contains(QLatin1String(t.table)) && tail_.contains(marker)) {
                seen_ << QLatin1String(t.table);
                found.push_back(QLatin1String(t.table));
            }
        }
        if (tail_.size() > 32) tail_ = tail_.right(32);
        return found;
    }
    // The number of distinct tables found so far; the progress percent is derived from it.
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

// Restores the backup stream from `in` into `database` of the service's engine. Ctrl+C ends
// the stream early: the engine finishes with an incomplete restore, which the caller drops.
void restoreFrom(Service& svc, QIODevice& in, const QString& database, bool replace,
                 const std::function<void(const QString& table)>& table)
{
    // The stream goes through the service's stdin, so only this program has to read the backup
    // file, not the engine.
    svc.start(true, database, QStringLiteral("stdin"), replace, true);
    const std::vector<unsigned char> receive{isc_info_svc_line, isc_info_svc_stdin};
    uint32_t wanted = 0;
    bool cancelled = false;
    try {
        for (bool more = true; more;) {
            std::vector<unsigned char> send = timeoutItem();
            // Data is sent only when the service has asked for it. Each send is capped at 60000
            // bytes so that its length fits the two bytes; for example, a request for 100000 gets
            // 60000 now and the rest on a later request.
            if (wanted > 0) {
                cancelled = cancelled || g_cancel;
                const qint64 chunk = std::min<qint64>(wanted, 60000);
                // After a cancel, or at the end of `in`, the data read is empty, and that empty
                // line ends the stream.
                QByteArray data = cancelled ? QByteArray() : in.read(chunk);
                send.push_back(isc_info_svc_line);
                send.push_back(static_cast<unsigned char>(data.size() & 0xFF));
                send.push_back(static_cast<unsigned char>((data.size() >> 8) & 0xFF));
                send.insert(send.end(), data.begin(), data.end());
                // Reset so that data is sent again only after the service asks anew.
                wanted = 0;
            }
            send.push_back(isc_info_end);
            more = walkAnswer(svc.query(send, receive), [&](const char* text, unsigned n) {
                if (!table) return;
                if (auto t = restoredTable(QString::fromUtf8(text, int(n)))) table(*t);
            }, &wanted);
        }
    } catch (const DbError&) {
        // An error caused by the shortened stream is reported as the user's cancellation instead
        // of the engine's message.
        if (cancelled) throw cancelledError();
        throw;
    }
    // A shortened stream may still end without an error, so the flag is checked again and the
    // caller never takes the result as complete.
    if (cancelled) throw cancelledError();
}

// A connection of its own to the database of `login`.
std::unique_ptr<Connection> attach(const ServiceLogin& login)
{
    auto c = std::make_unique<Connection>();
    c->setDatabaseName(login.databaseName());
    // With lc_ctype NONE the engine passes texts through without converting their character set.
    c->params() << QStringLiteral("lc_ctype=NONE");
    if (!login.user.isEmpty()) c->params() << QStringLiteral("user_name=") + login.user;
    if (!login.password.isEmpty()) c->params() << QStringLiteral("password=") + login.password;
    c->open();
    return c;
}

ServiceLogin localLogin(const QString& path)
{
    // No host means the embedded engine; SYSDBA without a password is used for the temporary and
    // fresh databases this file creates.
    return ServiceLogin{QString(), path, QStringLiteral("SYSDBA"), QString()};
}

// When the backup was made, from the backup's own header ("Sat Dec 12 15:28:23 2026").
QDateTime backupTime(const QString& file)
{
    QFile f(file);
    // An invalid QDateTime is returned when the file cannot be opened or its first 1024 bytes hold
    // no such date.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString head = QString::fromLatin1(f.read(1024));
    static const QRegularExpression re(QStringLiteral("([A-Z][a-z]{2}) +([A-Z][a-z]{2}) +(\\d{1,2}) (\\d\\d:\\d\\d:\\d\\d) (\\d{4})"));
    const auto m = re.match(head);
    if (!m.hasMatch()) return {};
    // Reordered to month, day, year and time and parsed with the C locale, so English month names
    // parse whatever the user's locale is; the weekday is dropped.
    const QString text = QStringLiteral("%1 %2 %3 %4").arg(m.captured(2), m.captured(3), m.captured(5), m.captured(4));
    return QLocale::c().toDateTime(text, QStringLiteral("MMM d yyyy HH:mm:ss"));
}

// Digit grouping follows the user's locale.
QString number(int64_t v) { return QLocale().toString(qlonglong(v)); }

const QString kInUse = QStringLiteral("Bazu koriste i druge veze (drugi korisnici ili radna mjesta). Vraćanje je "
                                      "moguće tek kad svi drugi izađu iz programa.");

} // namespace

// ------------------------------------------------------------------ census

ServiceLogin parseDatabaseName(const QString& name)
{
    ServiceLogin l;
    l.path = name;
    // a local path: absolute, a drive letter, or without a colon; otherwise host[/port]:path
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // A colon at index 0 or 1, as in a drive letter like "C:", or a leading slash or backslash
    // means a local path.
    if (colon <= 1 || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return l;
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9._\\-\\[\\]]+(/[A-Za-z0-9_\\-]+)?$"));
    // "srv/3050:/data/a.fdb" gives host "srv/3050" and path "/data/a.fdb". A prefix with other
    // characters, such as a space, keeps the whole name as a local path.
    if (!host.match(name.left(colon)).hasMatch()) return l;
    l.host = name.left(colon);
    l.path = name.mid(colon + 1);
    return l;
}

ServiceLogin serviceLogin(const Connection& c)
{
    ServiceLogin l = parseDatabaseName(c.databaseName());
    l.user = c.loginUser();
    l.password = c.loginPassword();
    return l;
}

QByteArray Census::digest(const QString& table) const
{
    // An empty array when the census was read without digests or lacks the table.
    for (const Digest& d : digests) if (d.name == table) return d.value;
    return {};
}

int64_t Census::rows(const QString& table) const
{
    // -1 when the table is not in the census, so compareCensus sees it as below every bound.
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
    // Only row counts are listed; generators and digests are left out.
    for (const Count& c : tables) lines << QStringLiteral("%1: %2").arg(shownName(c.name), number(c.value));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The user tables and each one's order: its primary key, or all its columns when it has none.
std::vector<std::pair<QString, QString>> tablesInKeyOrder(Connection& c, Transaction& t)
{
    std::vector<std::pair<QString, QString>> tables;
    Statement s(&c, &t);
    s.setSql(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                            "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1"));
    // User tables only (system flag 0 and no view BLR), sorted by name so the digests come in a
    // fixed order.
    for (s.execQuery(); !s.eof(); s.next()) tables.emplace_back(s.column(0).toString(), QString());
    s.close();
    s.setSql(QStringLiteral("select trim(rc.RDB$RELATION_NAME), trim(seg.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS rc "
                            "join RDB$INDEX_SEGMENTS seg on seg.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                            "where rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by 1, seg.RDB$FIELD_POSITION"));
    // Key columns are appended quoted and in segment order; a key on A and B gives "A","B".
    for (s.execQuery(); !s.eof(); s.next())
        for (auto& [table, order] : tables)
            if (table == s.column(0).toString())
                order += (order.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('"') + s.column(1).toString() + QLatin1Char('"');
    s.close();
    for (auto& [table, order] : tables) {
        if (!order.isEmpty()) continue;
        // A table without a primary key is ordered by every column position, "1,2,3" for three
        // columns, so its row order is still fixed.
        s.setSql(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1'").arg(table));
        s.execQuery();
        QStringList all;
        for (int i = 1; i <= s.column(0).toInt32(); ++i) all << QString::number(i);
        s.close();
        order = all.join(QLatin1Char(','));
    }
    return tables;
}

// The hash of a table's rows in key order: each value with its kind, so NULL, "" and 0 differ.
QByteArray tableDigest(Connection& c, Transaction& t, const QString& table, const QString& order)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Statement s(&c, &t);
    s.setSql(QStringLiteral("select * from \"%1\" order by %2").arg(table, order));
    s.execQuery();
    for (; !s.eof(); s.next()) {
        for (int i = 0; i < s.columnCount(); ++i) {
            const Value v = s.column(i);
            const QByteArray text = v.toString().toUtf8();
            // Each value is preceded by its kind and byte length, so NULL and "", or "1","23" and
            // "12","3" in adjacent columns, hash differently; each row ends with a newline.
            hash.addData(QByteArray::number(int(v.kind())) + ':' + QByteArray::number(text.size()) + ':');
            hash.addData(text);
        }
        hash.addData(QByteArrayView("\n"));
    }
    s.close();
    return hash.result();
}

} // namespace

QString Census::describeBeside(const Census& now) const
{
    QStringList lines;
    // now.rows gives -1 for a table that `now` does not hold.
    for (const Count& c : tables)
        lines << QStringLiteral("%1: %2 (sada %3)").arg(shownName(c.name), number(c.value), number(now.rows(c.name)));
    return lines.join(QLatin1Char('\n'));
}

Census readCensus(Connection& c, bool withDigests)
{
    // A single read-only snapshot covers both the counts and the digests, so all of them describe
    // one moment.
    Transaction t(&c);
    t.setReadOnlySnapshot(true);
    Census census;
    Statement s(&c, &t);
    QStringList parts;
    for (const TableName& tn : kTables) parts << QStringLiteral("(select count(*) from %1)").arg(QLatin1String(tn.table));
    for (const char* g : kGenerators) parts << QStringLiteral("gen_id(%1, 0)").arg(QLatin1String(g));
    // All counts and then all generator values come from one row over RDB$DATABASE, in array
    // order; the reads below depend on that column order.
    s.setSql(QStringLiteral("select ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" from RDB$DATABASE"));
    s.execQuery();
    int column = 0;
    for (const TableName& tn : kTables) census.tables.push_back({QLatin1String(tn.table), s.column(column++).toInt()});
    for (const char* g : kGenerators) census.generators.push_back({QLatin1String(g), s.column(column++).toInt()});
    s.close();
    // The digests cover every user table, not only those in kTables.
    if (withDigests)
        for (const auto& [table, order] : tablesInKeyOrder(c, t))
            census.digests.push_back({table, tableDigest(c, t, table, order)});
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
        // A restored count outside the two censuses' bounds fails: with 10 rows at start and 12
        // once streaming, the copy may hold 10, 11 or 12.
        if (got < std::min(before, after) || got > std::max(before, after))
            problems << QStringLiteral("%1: u bazi %2, u kopiji %3").arg(shownName(c.name), number(before), number(got));
    }
    // Generators stand outside transactions: keys drawn while the backup ran leave it higher,
    // never lower, than at the start; lower would give keys that exist already.
    for (const Census::Count& g : atStart.generators) {
        const int64_t got = restored.generator(g.name);
        if (got < g.value) problems << QStringLiteral("%1: u bazi %2, u kopiji %3").arg(g.name, number(g.value), number(got));
    }
    // The rows themselves: a table that nobody changed while the backup started holds in the
    // copy exactly what it held in the database.
    for (const Census::Digest& d : atStart.digests) {
        if (afterStart.digest(d.name) != d.value) continue;   // written meanwhile: the counts above hold
        if (restored.digest(d.name) != d.value)
            problems << QStringLiteral("%1: sadržaj kopije razlikuje se od sadržaja baze").arg(shownName(d.name));
    }
    // An empty string means the copy passed.
    if (problems.isEmpty()) return QString();
    return QStringLiteral("Sigurnosna kopija nije prošla provjeru: kopija se razlikuje od baze.\n") + problems.join(QLatin1Char('\n'));
}

namespace {

// A backup must never land on the database: refused before anything is written.
void refuseDatabaseAsBackup(const ServiceLogin& login, const QString& file)
{
    // Only a database whose files this program can see is checked.
    if (!login.host.isEmpty() && !hostIsThisMachine(login.host)) return;
    // The database's kept copy and its restore-in-progress file are refused as well.
    for (const QString& suffix : {QString(), kBeforeRestoreSuffix, kRestoringSuffix}) {
        const QString db = login.path + suffix;
        // When both files exist they are compared by device and inode, which also catches links;
        // otherwise their absolute paths are compared.
        if (QFile::exists(db) && QFile::exists(file) ? sameFile(db, file)
                                                     : QFileInfo(db).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
            throw DbError(QStringLiteral("Sigurnosna kopija ne može se zapisati u %1: to je %2. Odaberite drugu datoteku.\n"
                                         "Ništa nije zapisano.")
                              .arg(native(file), suffix.isEmpty() ? QStringLiteral("sama baza podataka")
                                                                  : QStringLiteral("sačuvana kopija baze")));
    }
}

} // namespace

BackupReport backupDatabase(const ServiceLogin& login, const QString& file, const BackupProgress& progress)
{
    auto report = [&](const QString& step, int percent) { if (progress) progress(step, percent); };
    // This runs first, before any connection or file is created.
    refuseDatabaseAsBackup(login, file);
    BackupReport result;
    report(QStringLiteral("Čitanje stanja baze"), 0);
    std::unique_ptr<Connection> live = attach(login);
    // A database left shut down by an interrupted restore is refused before anything is backed up.
    refuseInterruptedRestore(*live, login);
    result.live = readCensus(*live, true);
    // It starts as the first census, so if no data ever flows the comparison uses that census for
    // both bounds.
    Census afterStart = result.live;

    // written beside the file, readable by its owner only (it holds the customer register)
    const QString target = QFileInfo(file).absoluteFilePath();
    // The random part comes from QTemporaryFile, which deletes the file on destruction unless
    // autoremove is turned off. Keeping it in the target's folder keeps the final rename within
    // one file system.
    QTemporaryFile out(target + QStringLiteral(".XXXXXX.nova"));
    auto cannotWrite = [&] {
        return DbError(QStringLiteral("Datoteka %1 se ne može zapisati: %2").arg(native(file), out.errorString()));
    };
    if (!out.open()) throw cannotWrite();
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        Service svc(login);
        // The backup arrives through stdout, so this program writes the file even when the server
        // is remote.
        svc.start(false, login.path, QStringLiteral("stdout"), false, false);
        std::vector<unsigned char> send = timeoutItem();
        send.push_back(isc_info_end);
        const std::vector<unsigned char> receive{isc_info_svc_to_eof};
        TableWatch watch;
        bool flowing = false;
        // Each chunk is written and scanned for table starts. The first chunk also triggers the
        // second census, so the backup's snapshot already exists when that census is read.
        auto write = [&](const char* data, unsigned n) {
            if (g_cancel) throw cancelledError();
            if (out.write(data, n) != qint64(n)) throw cannotWrite();
            for (const QString& t : watch.feed(data, n))
                report(shownName(t), 5 + 60 * (watch.seen() - 1) / int(std::size(kTables)));
            if (!flowing) {
                flowing = true;
                afterStart = readCensus(*live, true);
            }
        };
        // The flag is checked after every answer, including those with no data.
        while (walkAnswer(svc.query(send, receive), write)) {
            if (g_cancel) throw cancelledError();
        }
        // Flushed and synced before closing, so the check and the rename below work on data that
        // is on disk.
        if (!out.flush() || ::fsync(out.handle()) != 0) throw cannotWrite();
        out.close();
    }
    // Closed before the long check so the live database does not keep this attachment in the
    // meantime.
    live->close();

    try {
        report(QStringLiteral("Provjera kopije"), 70);
        const BackupContents contents = inspectBackup(out.fileName(), [&](const QString& step, int percent) {
            // The check's 0 to 100 maps onto 70 to 100; 50 gives 70 + 15 = 85.
            report(QStringLiteral("Provjera: ") + step, 70 + percent * 30 / 100);
        });
        result.restored = contents.census;
        result.problem = compareCensus(result.live, afterStart, result.restored);
    } catch (const DbError& e) {
        // A cancel ends the whole backup, and the temporary file is deleted. Any other failure
        // becomes the problem, and the file is kept under the failed name.
        if (g_cancel) throw;
        result.problem = e.message();
    }
    // Only a verified backup takes the file's name; one that failed lies beside it, never
    // under its name as if it were good, and the previous backup stays as it was.
    const QString name = result.verified() ? target : target + QStringLiteral(".neispravna");
    // If the rename fails, autoremove is still on, so the temporary file is deleted.
    if (!replaceFile(out.fileName(), name))
        throw DbError(QStringLiteral("Datoteka %1 se ne može zapisati: %2").arg(native(name), QString::fromLocal8Bit(std::strerror(errno))));
    // Autoremove is turned off only after a successful rename, so any earlier throw deletes the
    // temporary file.
    out.setAutoRemove(false);
    report(QString(), 100);
    return result;
}

BackupContents inspectBackup(const QString& file, const BackupProgress& progress)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Sigurnosna kopija %1 se ne može pročitati: %2").arg(QDir::toNativeSeparators(file), in.errorString()));
    // The check database lives in a new temporary folder, which is deleted with its contents when
    // this function returns.
    QTemporaryDir dir;
    if (!dir.isValid()) throw DbError(QStringLiteral("Privremena mapa za provjeru kopije ne može se stvoriti."));
    const QString target = dir.filePath(QStringLiteral("provjera.fdb"));
    BackupContents contents;
    contents.made = backupTime(file);
    try {
        // The embedded engine does the restore, so the check needs no server.
        Service svc(localLogin(target));
        int seen = 0;
        restoreFrom(svc, in, target, false, [&](const QString& table) {
            ++seen;
            // Capped at 100; the fifth of 8 tables gives 100*4/8 = 50.
            if (progress) progress(shownName(table), std::min(100, 100 * (seen - 1) / int(std::size(kTables))));
        });
    } catch (const DbError& e) {
        // Every failure of the restore, a cancel included, is reported as a faulty or incomplete
        // backup, with the engine's text below.
        throw DbError(QStringLiteral("Sigurnosna kopija %1 nije ispravna ili nije potpuna:\n%2")
                          .arg(QDir::toNativeSeparators(file), e.message()));
    }
    std::unique_ptr<Connection> restored = attach(localLogin(target));
    contents.census = readCensus(*restored, true);
    restored->close();
    return contents;
}

// ------------------------------------------------------------------ restore

int otherAttachments(const ServiceLogin& login)
{
    std::unique_ptr<Connection> c = attach(login);
    Transaction t(c.get());
    Statement s(c.get(), &t);
    // Counts user connections other than this one; system attachments are excluded by their flag.
    s.setSql(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                            "and MON$SYSTEM_FLAG = 0"));
    s.execQuery();
    const int others = s.column(0).toInt32();
    s.close();
    t.commit();
    c->close();
    return others;
}

namespace {

// The restored database against what the checked backup holds: empty when the same.
QString differsFrom(const Census* expected, const ServiceLogin& login)
{
    // Without an expected census nothing is compared.
    if (!expected) return QString();
    std::unique_ptr<Connection> c = attach(login);
    const Census got = readCensus(*c, true);
    c->close();
    // Passing the expected census as both bounds requires every count to match exactly and
    // compares every digest.
    return compareCensus(*expected, *expected, got);
}

bool databaseMissing(const ServiceLogin& login)
{
    // Locally the file's existence decides. On a server, an attach that fails with an I/O error
    // means no database, and any other error is rethrown.
    if (login.host.isEmpty()) return !QFile::exists(login.path);
    try {
        attach(login)->close();
        return false;
    } catch (const DbError& e) {
        if (e.hasCode(isc_io_error)) return true;
        throw;
    }
}

// Local: into a new file beside the database, verified, then renamed over it in one step.
void restoreLocal(const ServiceLogin& login, const QString& file, const BackupProgress& report, const Census* expected)
{
    const bool exists = QFile::exists(login.path);
    // A restore is refused while others are attached; the check itself attaches once and detaches
    // again.
    if (exists && otherAttachments(login) > 0) throw DbError(kInUse);
    if (!exists && !QDir().mkpath(QFileInfo(login.path).absolutePath()))
        throw DbError(QStringLiteral("Mapa za bazu %1 ne može se stvoriti.").arg(native(login.path)));
    const QString fresh = login.path + kRestoringSuffix;
    // Any stale file from an earlier run is removed so the restore creates a new one.
    QFile::remove(fresh);   // what a restore cut off earlier left
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Sigurnosna kopija %1 se ne može pročitati: %2").arg(native(file), in.errorString()));
    const QString unchanged = exists ? QStringLiteral("Baza je ostala kakva je bila.") : QStringLiteral("Baza nije stvorena.");
    try {
        {
            // The live database is untouched until the final rename.
            Service svc(localLogin(fresh));
            int seen = 0;
            restoreFrom(svc, in, fresh, false, [&](const QString& table) {
                ++seen;
                // Progress runs from 5 to 90 over the tables.
                report(shownName(table), 5 + 85 * (seen - 1) / int(std::size(kTables)));
            });
        }
        report(QStringLiteral("Provjera vraćene baze"), 92);
        // The copy is verified before it replaces anything; a mismatch throws, and the catch
        // removes the fresh file.
        if (const QString diff = differsFrom(expected, localLogin(fresh)); !diff.isEmpty()) throw DbError(diff);
        // The old database's permissions are copied onto the replacement.
        if (exists) QFile::setPermissions(fresh, QFile::permissions(login.path));
        // A last check of the flag before the step that cannot be undone.
        if (g_cancel) throw cancelledError();
        if (!replaceFile(fresh, login.path))
            throw DbError(QStringLiteral("%1 se ne može preimenovati u %2: %3")
                              .arg(native(fresh), native(login.path), QString::fromLocal8Bit(std::strerror(errno))));
    } catch (const DbError& e) {
        QFile::remove(fresh);
        throw DbError(QStringLiteral("Vraćanje iz sigurnosne kopije nije uspjelo:\n%1\n%2").arg(e.message(), unchanged));
    }
}

// On a server: the old database kept as a backup on the server, then replaced in place.
void restoreOnServer(const ServiceLogin& login, const QString& file, const BackupProgress& report, const Census* expected)
{
    const QString kept = login.path + kBeforeRestoreSuffix;
    const bool missing = databaseMissing(login);
    if (!missing) {
        // a database shut down by a restore cut off earlier: its kept copy is the real data
        std::unique_ptr<Connection> c = attach(login);
        refuseInterruptedRestore(*c, login);
        c->close();
        report(QStringLiteral("Čuvanje dosadašnje baze"), 0);
        Service svc(login);
        // Backs up the current database to the kept file on the server's disk; readLines waits
        // until the service has finished.
        svc.start(false, login.path, kept, false, false);
        readLines(svc, {});
    }
    if (g_cancel) throw cancelledError();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Sigurnosna kopija %1 se ne može pročitati: %2").arg(native(file), in.errorString()));
    try {
        {
            Service svc(login);
            int seen = 0;
            // Replace only when a database exists; progress runs from 10 to 90.
            restoreFrom(svc, in, login.path, !missing, [&](const QString& table) {
                ++seen;
                report(shownName(table), 10 + 80 * (seen - 1) / int(std::size(kTables)));
            });
        }
        report(QStringLiteral("Provjera vraćene baze"), 92);
        if (const QString diff = differsFrom(expected, login); !diff.isEmpty()) throw DbError(diff);
    } catch (const DbError& e) {
        // In use by another connection: the engine did not touch it.
        if (e.hasCode(isc_gbak_db_in_use)) throw DbError(kInUse + QStringLiteral("\n") + e.message());
        // With no earlier database there is nothing to put back.
        if (missing) throw DbError(QStringLiteral("Vraćanje iz sigurnosne kopije nije uspjelo:\n%1").arg(e.message()));
        // Otherwise put the old database back.
        QString back;
        try {
            // Restores the kept file over the path, replacing what the failed restore left.
            restoreKeptCopy(login);
            back = QStringLiteral("Baza je ostala kakva je bila.");
        } catch (const DbError& again) {
            back = QStringLiteral("Dosadašnja baza nije se mogla vratiti (%1); sačuvana je na poslužitelju u %2. "
                                  "Vratite je naredbom:\n    %3")
                       .arg(again.message(), native(kept), restoreKeptCommand(login));
        }
        throw DbError(QStringLiteral("Vraćanje iz sigurnosne kopije nije uspjelo:\n%1\n%2").arg(e.message(), back));
    }
}

} // namespace

void restoreDatabase(const ServiceLogin& login, const QString& file, const BackupProgress& progress, const Census* expected)
{
    auto report = [&](const QString& step, int percent) { if (progress) progress(step, percent); };
    // An empty host means a local path handled by the embedded engine.
    if (login.host.isEmpty()) restoreLocal(login, file, report, expected);
    else restoreOnServer(login, file, report, expected);
    report(QString(), 100);
}

QString restoreKeptCommand(const ServiceLogin& login)
{
    return QStringLiteral("kavor-db restore-kept ") + login.databaseName();
}

void refuseInterruptedRestore(Connection& c, const ServiceLogin& login)
{
    Transaction t(&c);
    Statement s(&c, &t);
    s.setSql(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    s.execQuery();
    const int mode = s.column(0).toInt32();
    s.close();
    t.commit();
    // Shutdown mode 0 means online; any other mode is treated as shut down.
    if (mode == 0) return;
    // A local restore writes to a separate file, so this message offers only bringing the database
    // online or restoring, not a kept copy.
    if (login.host.isEmpty())
        throw InterruptedRestore(QStringLiteral("Baza %1 je isključena (shutdown) i program s njom ne radi. "
                                                "Uključite je (gfix -online) ili je vratite iz sigurnosne kopije.")
                                     .arg(native(login.path)));
    throw InterruptedRestore(
        QStringLiteral("Baza %1 je isključena (shutdown): vraćanje iz sigurnosne kopije prekinuto je prije kraja, pa baza "
                       "nije cjelovita i program s njom ne radi.\n\nDosadašnja baza sačuvana je na poslužitelju u %2.\n"
                       "Vratite je naredbom:\n    %3\n\nili ponovite vraćanje iz sigurnosne kopije naredbom kavor-db restore.")
            .arg(login.databaseName(), native(login.path + kBeforeRestoreSuffix), restoreKeptCommand(login)));
}

void restoreKeptCopy(const ServiceLogin& login, const BackupProgress& progress)
{
    if (progress) progress(QStringLiteral("Vraćanje dosadašnje baze"), 0);
    Service svc(login);
    // With replace on, the kept backup overwrites whatever is at the path.
    svc.start(true, login.path, login.path + kBeforeRestoreSuffix, true, false);
    readLines(svc, {});
    if (progress) progress(QString(), 100);
}

// Only sets the flag; the running operation stops at its next poll and throws the cancellation
// error.
void requestCancel() { g_cancel = true; }
bool cancelRequested() { return g_cancel; }

} // namespace db
