#include "db/connection.h"
#include "db/cp1250.h"
#include "db/fb.h"
#include "db/refusal.h"
#include "db/statement.h"
#include <ibase.h>
#include <iberror.h>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <optional>

using namespace Firebird;

namespace db {

namespace {
struct DpbTag { const char* name; unsigned char tag; };
const DpbTag kDpbTags[] = {
    {"user_name", isc_dpb_user_name}, {"user", isc_dpb_user_name},
    {"password", isc_dpb_password}, {"lc_ctype", isc_dpb_lc_ctype},
    {"sql_role_name", isc_dpb_sql_role_name}, {"role", isc_dpb_sql_role_name},
};
}

static std::atomic<void (*)()> g_shutdownRequest{nullptr};

static int confirmShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal) return 0;
    if (auto request = g_shutdownRequest.load()) request();
    return 1;   // refused
}

bool redirectSignalShutdown(void (*request)())
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        return fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr) == 0;
    }();
    g_shutdownRequest = request;
    return registered;
}

Connection::~Connection()
{
    try { close(); } catch (...) {}
    for (Transaction* t : transactions_) t->connection_ = nullptr;
    for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->connectionDestroyed();
}

std::vector<unsigned char> Connection::buildDpb(bool forCreate)
{
    fb::Status st;
    IXpbBuilder* b = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    auto add = [&](unsigned char tag, const QByteArray& v) { b->insertString(&st, tag, v.constData()); };
    for (const QString& p : params_) {
        int eq = p.indexOf(QLatin1Char('='));
        QString name = (eq < 0 ? p : p.left(eq)).trimmed().toLower();
        QByteArray value = toCp1250(eq < 0 ? QString() : p.mid(eq + 1));
        for (const DpbTag& t : kDpbTags)
            if (name == QLatin1String(t.name)) add(t.tag, value);
    }
    if (loginPrompt_) {
        add(isc_dpb_user_name, toCp1250(promptedUser_));
        add(isc_dpb_password, toCp1250(promptedPassword_));
    }
    // a server that takes the connection but does not answer is not waited for without end
    if (isRemote() && watch_.limit() > 0) b->insertInt(&st, isc_dpb_connect_timeout, std::max(1, watch_.limit() / 1000));
    if (forCreate) {
        b->insertInt(&st, isc_dpb_sql_dialect, 3);
        b->insertString(&st, isc_dpb_set_db_charset, "WIN1250");
        b->insertInt(&st, isc_dpb_page_size, 8192);
    }
    std::vector<unsigned char> out(b->getBuffer(&st), b->getBuffer(&st) + b->getBufferLength(&st));
    b->dispose();
    st.check();
    return out;
}

static QString paramValue(const QStringList& params, std::initializer_list<const char*> names)
{
    for (const QString& p : params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? p : p.left(eq)).trimmed().toLower();
        for (const char* n : names)
            if (name == QLatin1String(n)) return eq < 0 ? QString() : p.mid(eq + 1);
    }
    return QString();
}

QString Connection::loginUser() const
{
    return loginPrompt_ ? promptedUser_ : paramValue(params_, {"user_name", "user"});
}

QString Connection::loginPassword() const
{
    return loginPrompt_ ? promptedPassword_ : paramValue(params_, {"password"});
}

void Connection::open()
{
    if (isOpen()) return;
    if (loginPrompt_) {
        promptedUser_.clear();
        promptedPassword_.clear();
        if (!loginHandler_ || !loginHandler_(databaseName_, promptedUser_, promptedPassword_))
            throw DbError(QStringLiteral("Prijava u bazu je otkazana."));
    }
    attach();
}

void Connection::attach()
{
    auto dpb = buildDpb(false);
    fb::Status st;
    // the name in the file system's encoding (UTF-8), not in the connection's code page
    QByteArray name = QFile::encodeName(databaseName_);
    IAttachment* att = fb::provider()->attachDatabase(&st, name.constData(), unsigned(dpb.size()), dpb.data());
    st.check();
    attachment_ = att;
    everOpened_ = true;
    lost_ = false;
    watch_.setAttachment(isRemote() ? att : nullptr);
}

bool Connection::isRemote() const
{
    // host:path, host/port:path; a local path starts with the root folder
    const qsizetype colon = databaseName_.indexOf(QLatin1Char(':'));
    return colon > 0 && !databaseName_.startsWith(QLatin1Char('/'));
}

void Connection::fail(const DbError& e, bool cancelled)
{
    if (e.isConnectionLost()) markLost();
    if (!cancelled || refusalOf(e.codes()) == Refusal::NoAnswer) throw e;
    // the socket was closed after the server gave no answer: say that, not a lost connection
    QString text = e.message();
    const QString lost = refusalText(Refusal::ConnectionLost);
    if (text.startsWith(lost)) text = text.mid(lost.size());
    std::vector<long> codes = e.codes();
    codes.push_back(isc_cancelled);
    throw DbError(refusalText(Refusal::NoAnswer) + text, e.sqlCode(), e.sqlState(), std::move(codes));
}

void Connection::reconnect()
{
    for (Transaction* t : std::vector<Transaction*>(transactions_)) t->dropLost();
    for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->connectionLost();
    if (attachment_) {
        fb::Status st;
        {
            AnswerWatch::Call call(watch_);
            attachment_->detach(&st);
        }
        if (st.failed()) attachment_->release();
        watch_.setAttachment(nullptr);
        attachment_ = nullptr;
    }
    lost_ = true;   // until the new attachment stands
    attach();
}

bool Connection::ping()
{
    if (!attachment_) return false;
    fb::Status st;
    {
        AnswerWatch::Call call(watch_);
        attachment_->ping(&st);
    }
    if (!st.failed()) return true;
    markLost();
    return false;
}

void Connection::createDatabase()
{
    if (isOpen()) throw DbError(QStringLiteral("Veza s bazom je već otvorena."));
    auto dpb = buildDpb(true);
    fb::Status st;
    QByteArray name = QFile::encodeName(databaseName_);
    IAttachment* att = fb::provider()->createDatabase(&st, name.constData(), unsigned(dpb.size()), dpb.data());
    st.check();
    attachment_ = att;
}

void Connection::close()
{
    if (!attachment_) return;
    // A transaction that cannot end by its default action is rolled back, or given up when
    // even that fails, so that the detach finds none left.
    std::optional<DbError> firstError;
    bool lost = false;
    auto failed = [&](const DbError& e) {
        if (!firstError) firstError = e;
        lost = lost || e.isConnectionLost();
    };
    for (Transaction* t : std::vector<Transaction*>(transactions_)) {
        if (!t->isActive()) continue;
        try { t->endByDefault(); }
        catch (const DbError& e) { failed(e); t->abandon(); }
    }
    for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->connectionClosing();
    fb::Status st;
    {
        AnswerWatch::Call call(watch_);
        attachment_->detach(&st);
    }
    if (st.failed()) {
        attachment_->release();   // a lost connection: give the interface up anyway
        failed(st.error());
    }
    watch_.setAttachment(nullptr);
    attachment_ = nullptr;
    lost_ = false;
    everOpened_ = false;
    // The server has dropped the connection (shut the database down, restarted, the network
    // went away): what it held is gone with it, and closing is all that is left to do, quietly,
    // so that the next open can follow.
    if (firstError && !lost) throw *firstError;
}

IAttachment* Connection::attachment()
{
    if (!attachment_) throw DbError(QStringLiteral("Veza s bazom podataka nije otvorena."));
    return attachment_;
}

void Connection::remove(Transaction* t)
{
    transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), t), transactions_.end());
}

void Connection::remove(TransactionUser* u)
{
    users_.erase(std::remove(users_.begin(), users_.end(), u), users_.end());
}

QStringList Connection::tableNames()
{
    Transaction t(this);
    Statement s(this, &t);
    s.setSql(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                            "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
    QStringList names;
    for (s.execQuery(); !s.eof(); s.next()) names << s.column(0).toString();
    s.close();
    t.commit();
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection* connection, EndAction defaultAction)
    : defaultAction_(defaultAction)
{
    setConnection(connection);
}

Transaction::~Transaction()
{
    try { if (isActive()) endByDefault(); } catch (...) { abandon(); }
    for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->transactionDestroyed();
    if (connection_) connection_->remove(this);
}

void Transaction::setConnection(Connection* c)
{
    if (connection_) connection_->remove(this);
    connection_ = c;
    if (connection_) connection_->add(this);
}

void Transaction::start()
{
    if (handle_) return;
    if (!connection_) throw DbError(QStringLiteral("Transakcija nema vezu s bazom."));
    connection_->reviveIfLost();
    try {
        startOnce();
    } catch (const DbError& e) {
        // a start has nothing to lose: the server went away since the last call, reconnect
        if (!e.isConnectionLost() || e.hasCode(isc_cancelled)) throw;
        connection_->reconnect();
        startOnce();
    }
}

void Transaction::startOnce()
{
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_nowait};
    static const unsigned char snapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    fb::Status st;
    IAttachment* att = connection_->attachment();
    AnswerWatch::Call call(connection_->answerWatch());
    ITransaction* t = snapshot_ ? att->startTransaction(&st, sizeof snapshot, snapshot)
                                : att->startTransaction(&st, sizeof tpb, tpb);
    if (st.failed()) connection_->fail(st.error(), call.cancelled());
    handle_ = t;
    written_ = false;
}

ITransaction* Transaction::handle()
{
    start();
    return handle_;
}

void Transaction::closeUsers()
{
    for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->transactionEnded();
}

void Transaction::abandon()
{
    closeUsers();
    if (!handle_) return;
    fb::Status st;
    handle_->rollback(&st);   // releases the interface on success
    if (st.failed()) handle_->release();
    handle_ = nullptr;
}

void Transaction::forget()
{
    if (handle_) handle_->release();
    handle_ = nullptr;
}

void Transaction::dropLost()
{
    for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->transactionLost();
    if (handle_) {
        fb::Status st;
        handle_->rollback(&st);   // fails at once on a dead connection; releases on success
        if (st.failed()) handle_->release();
    }
    handle_ = nullptr;
    written_ = false;
}

void Transaction::commit()
{
    if (!handle_) return;
    fb::Status st;
    {
        AnswerWatch::Call call(connection_->answerWatch());
        handle_->commit(&st);    // releases the interface on success
        if (st.failed()) {
            const DbError e = st.error();
            // a transaction that only read loses nothing with the connection: it is over
            if (e.isConnectionLost() && !written_) {
                connection_->markLost();
                forget();
                closeUsers();
                return;
            }
            // A commit that failed (the server went away) leaves the transaction as it was, and
            // its datasets open with what they hold: the window keeps the user's input, and what
            // was written in it is held again to be written by the next save.
            for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->commitFailed();
            connection_->fail(e, call.cancelled());
        }
    }
    handle_ = nullptr;
    written_ = false;
    closeUsers();
}

void Transaction::commitRetaining()
{
    if (!handle_) return;
    fb::Status st;
    {
        AnswerWatch::Call call(connection_->answerWatch());
        handle_->commitRetaining(&st);
        if (st.failed()) {
            for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->commitFailed();
            connection_->fail(st.error(), call.cancelled());
        }
    }
    written_ = false;
    for (TransactionUser* u : std::vector<TransactionUser*>(users_)) u->commitRetained();
}

void Transaction::rollback()
{
    if (!handle_) return;
    closeUsers();
    fb::Status st;
    {
        AnswerWatch::Call call(connection_->answerWatch());
        handle_->rollback(&st);
    }
    written_ = false;
    if (st.failed()) {
        forget();
        const DbError e = st.error();
        // what the server dropped is rolled back already
        if (e.isConnectionLost()) { connection_->markLost(); return; }
        throw e;
    }
    handle_ = nullptr;
}

void Transaction::endByDefault()
{
    if (defaultAction_ == EndAction::Commit) commit(); else rollback();
}

void Transaction::remove(TransactionUser* u)
{
    users_.erase(std::remove(users_.begin(), users_.end(), u), users_.end());
}

} // namespace db
