#pragma once
// What a control that takes typing offers its window: the typing is read when the control is
// left, or when the window asks for it before saving (fw::commitInput), never on each key.
#include <QFocusEvent>

namespace fw {

class InputControl {
public:
    virtual ~InputControl() = default;
    // Takes what is being typed. False when the text is refused (the warning was shown and
    // the focus went back to the control).
    virtual bool commitInput() = 0;
};

// Whether a focus change is the user moving on inside the window (not a popup, a message box
// or another window taking the focus for a while).
inline bool leavesControl(const QFocusEvent* e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace fw
