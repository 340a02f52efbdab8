#pragma once
// Where windows open, and whom an editor belongs to.
//
// Every window and dialog opens wholly on the available area of the screen it belongs to
// (the one under its centre, else its owner's, else the primary one): one larger than that
// area is made smaller, one lying off it is moved onto it. keepWindowsOnScreen() does so for
// every window the application shows; windows that place themselves use fitOnScreen() or
// centreOnScreen() (formlayout.h).
//
// An editor belongs to the window it was opened from: OpenedFrom makes the window the
// dialog's owner for one modal showing, so that closing the dialog returns the user there
// (the window is active again, its shortcuts work at once), not to the main window that
// made the dialog.
//
//   int TFRepUnos::exec() { fw::OpenedFrom from(this); return QDialog::exec(); }
#include <QDialog>
#include <QPointer>
#include <QRect>

class QApplication;
class QScreen;

namespace fw {

// `frame` made to fit `available`: no wider or higher than it, moved the least distance that
// puts it wholly inside.
QRect fitInto(const QRect& frame, const QRect& available);

// The screen a window belongs to: the one under its centre, else its owner's, else the primary.
QScreen* screenOf(const QWidget* window);

// Moves (and if need be shrinks) a window so that its frame lies wholly on the available area
// of its screen. Before the window system has given the window its frame, a title bar and
// borders of the usual size are reckoned with.
void fitOnScreen(QWidget* window);

// Every window the application shows is fitted onto its screen when it is shown, and once
// more when the window system has told its frame.
void keepWindowsOnScreen(QApplication* app);

// For the lifetime of the object, `dialog` belongs to the window of `from` (by default the
// active window, the one the user opened it from); at its end the dialog belongs to its
// former owner again and that window is active again.
class OpenedFrom {
public:
    explicit OpenedFrom(QDialog* dialog, QWidget* from = nullptr);
    ~OpenedFrom();
    OpenedFrom(const OpenedFrom&) = delete;
    OpenedFrom& operator=(const OpenedFrom&) = delete;
    QWidget* owner() const { return owner_; }

private:
    QPointer<QDialog> dialog_;
    QPointer<QWidget> owner_, former_;
    bool reparented_ = false;
};

// Shows `dialog` modally as belonging to the window of `from`; returns its result.
int execFrom(QDialog* dialog, QWidget* from);

} // namespace fw
