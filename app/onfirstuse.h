#pragma once
// A window the program makes when something first reaches for it, not at start. Building
// the fleet, customer and contract windows takes a good third of the start-up, and most
// sessions open only a few of them. The maker also wires the window to the others it
// works with, which makes those on the way. Reached like the owning pointer it stands for.
#include <functional>
#include <memory>
#include <stdexcept>

namespace kavor {

template <class T>
class OnFirstUse {
public:
    using Maker = std::function<std::unique_ptr<T>()>;

    OnFirstUse() = default;
    OnFirstUse(const OnFirstUse&) = delete;
    OnFirstUse& operator=(const OnFirstUse&) = delete;

    void setMaker(Maker make) { make_ = std::move(make); }

    T* get()
    {
        if (!made_) {
            // a maker that reaches for its own window would loop; windows wire one way only
            if (making_ || !make_) throw std::logic_error("window reached before it can be made");
            making_ = true;
            try {
                made_ = make_();
            } catch (...) {
                making_ = false;
                throw;
            }
            making_ = false;
        }
        return made_.get();
    }
    T* operator->() { return get(); }
    T& operator*() { return *get(); }
    explicit operator bool() { return get() != nullptr; }

    bool isMade() const { return made_ != nullptr; }

private:
    Maker make_;
    std::unique_ptr<T> made_;
    bool making_ = false;
};

} // namespace kavor
