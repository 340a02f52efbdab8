#pragma once
// Whether a window that shows data reads them again when it becomes active. It does after
// the user was elsewhere (another workstation may have changed the data meanwhile), but not
// when they were read since the window was last left, a moment ago: the showing that
// activates a window has just read them itself, and reading twice doubles what the user
// waits for.
#include <QElapsedTimer>
#include <optional>

namespace fw {

class ActivationReads {
public:
    void noteRead()
    {
        ++reads_;
        lastRead_.start();
    }
    void noteLeft() { readsWhenLeft_ = reads_; }   // the window stopped being active

    // The window became active: should it read its data again?
    bool activationNeedsRead()
    {
        const bool readSinceLeft = !readsWhenLeft_ || *readsWhenLeft_ != reads_;
        readsWhenLeft_.reset();
        return !(readSinceLeft && reads_ > 0 && lastRead_.elapsed() < kFreshMs);
    }

private:
    static constexpr qint64 kFreshMs = 1000;   // a read older than this is read again
    int reads_ = 0;
    std::optional<int> readsWhenLeft_;   // reads counted when the window was last left
    QElapsedTimer lastRead_;
};

} // namespace fw
