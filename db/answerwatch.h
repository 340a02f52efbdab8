#pragma once
// No endless wait for a server that does not answer. Every call of a connection that waits
// for the server runs as an AnswerWatch::Call; a call still without an answer after the
// limit (30 s) is cancelled from a watcher thread through fbclient's cancelOperation: first
// asked (a server that still works stops the statement and answers at once), and when even
// that brings no answer within a few seconds more, the connection's socket is closed, so
// that the call returns with an error and the program goes on. The limit is per call: a
// server that answers each call, however slowly within the limit, is never cut off.
// Only remote connections are watched (an embedded database has no server to wait for).
#include <atomic>
#include <cstdint>
#include <mutex>

namespace Firebird { class IAttachment; }

namespace db {

class AnswerWatch {
public:
    static constexpr int kDefaultLimitMs = 30000;
    static constexpr int kAbortAfterMs = 5000;   // after the asked cancel brought no answer

    AnswerWatch();
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    // The attachment to cancel, nullptr when none (or not to be watched).
    void setAttachment(Firebird::IAttachment* a);
    void setLimit(int ms) { limitMs_ = ms; }   // 0: not watched
    int limit() const { return limitMs_; }

    class Call {
    public:
        explicit Call(AnswerWatch& w);
        ~Call() { w_.armedAt_.store(0, std::memory_order_release); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        // The watcher cancelled this call (it got no answer within the limit).
        bool cancelled() const { return w_.stage_.load(std::memory_order_acquire) > 0; }
    private:
        AnswerWatch& w_;
    };

private:
    friend class AnswerWatcherThread;
    void check(int64_t now);   // the watcher thread's look at this connection
    std::mutex mutex_;
    Firebird::IAttachment* attachment_ = nullptr;
    std::atomic<int> limitMs_{kDefaultLimitMs};
    std::atomic<int64_t> armedAt_{0};   // ms on the steady clock; 0 = no call waiting
    std::atomic<int> stage_{0};          // 0 waiting, 1 cancel asked, 2 socket closed
};

int64_t steadyMs();

} // namespace db
