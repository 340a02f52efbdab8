#pragma once
// The connection to one Firebird database and the transactions on it.
#include "db/answerwatch.h"
#include "db/error.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Firebird { class IAttachment; class ITransaction; }

namespace db {

class Transaction;

// On SIGINT and SIGTERM fbclient shuts every attachment of the process down (the embedded
// engine's included) and leaves the process running on dead connections. This refuses that
// shutdown and calls `request` instead, from fbclient's shutdown thread: it should only note
// the request (write to a pipe) for the program to end in its own way. Takes effect for
// whichever handler owns the signals, fbclient's or the program's. False when fbclient did
// not take the callback.
bool redirectSignalShutdown(void (*request)());

// Something that reads or writes through a transaction and must close when it ends
// (statements with an open cursor, datasets).
class TransactionUser {
public:
    virtual ~TransactionUser() = default;
    virtual void transactionEnded() = 0;     // commit or rollback: close
    // The commit failed: nothing the transaction wrote is in the database.
    virtual void commitFailed() {}
    // A retaining commit made what the transaction wrote lasting.
    virtual void commitRetained() {}
    virtual void connectionClosing() {}      // free what belongs to the attachment
    // The server dropped the connection and it is opened anew: the transaction is gone
    // without a trace on the server, and so is everything of the old attachment. Datasets
    // that hold the user's unsaved input keep it, to be written by the next save.
    virtual void transactionLost() { transactionEnded(); }
    virtual void connectionLost() { connectionClosing(); }
    // The transaction or the connection is being destroyed before its user: forget it.
    virtual void transactionDestroyed() {}
    virtual void connectionDestroyed() {}
};

class Connection {
public:
    // Asked for the user name and password when the login prompt is on; false = cancelled.
    using LoginHandler = std::function<bool(const QString& databaseName, QString& user, QString& password)>;

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setDatabaseName(const QString& name) { databaseName_ = name; }
    const QString& databaseName() const { return databaseName_; }
    QStringList& params() { return params_; }           // "name=value" texts
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& p) { params_ = p; }
    void setLoginPrompt(bool on) { loginPrompt_ = on; }
    bool loginPrompt() const { return loginPrompt_; }
    void setLoginHandler(LoginHandler h) { loginHandler_ = std::move(h); }
    // The user name and password it logs in with: typed at the prompt, or from the parameters.
    QString loginUser() const;
    QString loginPassword() const;

    void open();            // throws DbError; a cancelled login is an error too
    // Ends every active transaction by its default action, closes every dataset, detaches.
    // Throws the first failure after closing anyway; on a connection the server has dropped
    // it closes without an error.
    void close();
    bool isOpen() const { return attachment_ != nullptr; }

    // Losing the connection. A call that finds the server gone (restarted, shut down, the
    // network away, no answer) marks the connection lost; the next action reconnects first
    // (reviveIfLost, run by every statement and transaction start): the same database,
    // parameters and user, without asking for the login again. A read that meets the loss
    // is repeated once on the new connection; a write is not: its error says that nothing
    // was written, and the user repeats the save.
    bool isLost() const { return lost_; }
    void markLost() { if (attachment_ || everOpened_) lost_ = true; }
    void reviveIfLost() { if (lost_) reconnect(); }
    // Gives every transaction up (they died with the server) and opens anew; throws when the
    // server is still away (the connection stays lost, for the next action to try again).
    void reconnect();
    // Asks the server whether the connection still works; false (and lost) when it does not.
    bool ping();
    // A remote database (server:path), whose calls are watched for an answer.
    bool isRemote() const;
    AnswerWatch& answerWatch() { return watch_; }
    // Throws the failure of a call: told as "no answer" when the watch cancelled it; a
    // failure that shows the connection gone marks it lost.
    [[noreturn]] void fail(const DbError& e, bool cancelled);

    // Creates a new, empty database with this connection's name and parameters and
    // leaves the connection open on it (default character set WIN1250, dialect 3).
    void createDatabase();

    QStringList tableNames();     // the user tables, alphabetically
    Firebird::IAttachment* attachment();   // throws when closed

    // bookkeeping of the objects bound to this connection
    void add(Transaction* t) { transactions_.push_back(t); }
    void remove(Transaction* t);
    void add(TransactionUser* u) { users_.push_back(u); }
    void remove(TransactionUser* u);

private:
    std::vector<unsigned char> buildDpb(bool forCreate);
    void attach();
    AnswerWatch watch_;
    bool lost_ = false;
    bool everOpened_ = false;
    QString databaseName_;
    QStringList params_;
    bool loginPrompt_ = false;
    LoginHandler loginHandler_;
    QString promptedUser_, promptedPassword_;
    Firebird::IAttachment* attachment_ = nullptr;
    std::vector<Transaction*> transactions_;
    std::vector<TransactionUser*> users_;
};

class Transaction {
public:
    enum class EndAction { Commit, Rollback };

    explicit Transaction(Connection* connection = nullptr, EndAction defaultAction = EndAction::Commit);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void setConnection(Connection* c);
    Connection* connection() const { return connection_; }
    EndAction defaultAction() const { return defaultAction_; }
    void setDefaultAction(EndAction a) { defaultAction_ = a; }
    // read_committed, rec_version, nowait; or a read-only snapshot (concurrency) that sees the
    // database as it was at its start
    QStringList params() const
    {
        if (snapshot_) return {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")};
        return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
    }
    void setReadOnlySnapshot(bool on) { snapshot_ = on; }

    void start();                 // does nothing when already active
    void commit();                // closes the statements and datasets that read through it
    void commitRetaining();       // keeps them open
    void rollback();
    void endByDefault();          // commit or rollback, whichever is the default action
    bool isActive() const { return handle_ != nullptr; }
    Firebird::ITransaction* handle();     // starts the transaction when needed
    // Something was written (or locked) in it since its start: a loss of the connection
    // then lost that too, and what failed is not repeated behind the user's back.
    bool hasWritten() const { return written_; }
    void noteWrite() { written_ = true; }

    void add(TransactionUser* u) { users_.push_back(u); }
    void remove(TransactionUser* u);

private:
    void closeUsers();
    // After a failed end: closes the users, tries a rollback and gives the handle up; never throws.
    void abandon();
    void forget();
    void dropLost();   // the connection was lost: give the handle up, tell the users
    void startOnce();
    Connection* connection_ = nullptr;
    bool written_ = false;
    EndAction defaultAction_;
    bool snapshot_ = false;
    Firebird::ITransaction* handle_ = nullptr;
    std::vector<TransactionUser*> users_;
    friend class Connection;
};

} // namespace db
