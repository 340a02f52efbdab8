/*
 * One watcher thread per process checks every registered AnswerWatch about five times a second,
 * passing it the current steady time. A watch is registered when it first gets an attachment and
 * unregistered when that is set back to null. Each Call resets the stage and stamps its start
 * time. check then compares the time waited with the limit and escalates from a raise cancel to an
 * abort. The watcher holds its own lock through a whole round, so remove cannot return while that
 * watch's check is still running.
 */
#include "db/answerwatch.h"
#include "db/fb.h"
#include <ibase.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace db {

int64_t steadyMs()
{
    using namespace std::chrono;
    // never 0, which means "no call waiting"
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

// One thread for the process, started with the first watched connection; it looks at the
// waiting calls five times a second.
class AnswerWatcherThread {
public:
    static AnswerWatcherThread& instance()
    {
        static AnswerWatcherThread t;
        return t;
    }
    void add(AnswerWatch* w)
    {
        std::lock_guard<std::mutex> g(mutex_);
        watches_.push_back(w);
        // The thread is started on the first add and stays joinable until the destructor, so later
        // adds only append.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    void remove(AnswerWatch* w)
    {
        std::lock_guard<std::mutex> g(mutex_);
        watches_.erase(std::remove(watches_.begin(), watches_.end(), w), watches_.end());
    }
    ~AnswerWatcherThread()
    {
        {
            std::lock_guard<std::mutex> g(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> g(mutex_);
        while (!stop_) {
            // wait_for releases the lock while sleeping, so add and remove can run between rounds;
            // only the destructor notifies.
            wake_.wait_for(g, std::chrono::milliseconds(200));
            const int64_t now = steadyMs();
            for (AnswerWatch* w : watches_) w->check(now);
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<AnswerWatch*> watches_;
    std::thread thread_;
    bool stop_ = false;
};

AnswerWatch::AnswerWatch() = default;

// Unregistering here keeps the watcher from calling check on a destroyed object.
AnswerWatch::~AnswerWatch() { setAttachment(nullptr); }

void AnswerWatch::setAttachment(Firebird::IAttachment* a)
{
    // The swap is done under this watch's lock, which check also takes, so a check in progress
    // finishes with the old attachment first.
    const bool was = [&] {
        std::lock_guard<std::mutex> g(mutex_);
        const bool had = attachment_ != nullptr;
        attachment_ = a;
        return had;
    }();
    // Registration happens after that lock is released: the watcher takes its own lock and then
    // this one, so taking them here in the opposite order could deadlock. Replacing one non-null
    // attachment with another keeps the single registration.
    if (a && !was) AnswerWatcherThread::instance().add(this);
    else if (!a && was) AnswerWatcherThread::instance().remove(this);
}

AnswerWatch::Call::Call(AnswerWatch& w) : w_(w)
{
    // The stage is reset before the start time is published with release, so the watcher never
    // pairs the new time with the previous call's stage.
    w_.stage_.store(0, std::memory_order_relaxed);
    w_.armedAt_.store(steadyMs(), std::memory_order_release);
}

void AnswerWatch::check(int64_t now)
{
    std::lock_guard<std::mutex> g(mutex_);
    const int64_t since = armedAt_.load(std::memory_order_acquire);
    const int limit = limitMs_.load();
    // Nothing happens without an attachment, while no call is waiting (time 0), or with a limit of
    // 0 or less.
    if (!attachment_ || since == 0 || limit <= 0) return;
    const int64_t waited = now - since;
    const int stage = stage_.load();
    // With the default 30000 ms limit, the raise cancel goes out at the first look after 30 s and
    // the abort at the first look after 35 s. Stage 2 ends further cancels for this call.
    if (stage == 0 && waited >= limit) {
        stage_.store(1, std::memory_order_release);
        fb::Status st;
        attachment_->cancelOperation(&st, fb_cancel_raise);
    } else if (stage == 1 && waited >= limit + kAbortAfterMs) {
        stage_.store(2, std::memory_order_release);
        fb::Status st;
        attachment_->cancelOperation(&st, fb_cancel_abort);
    }
}

} // namespace db
