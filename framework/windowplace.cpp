#include "framework/windowplace.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace fw {

namespace {

// Set on a window shown before the window system told its frame: it is fitted once more then.
const char* kAwaitingFrame = "fwAwaitingFrame";

QMargins knownFrame(const QWidget* w)
{
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The frame around a window's client area: as the window system told it, or, before it has,
// a title bar and borders of the usual size.
QMargins frameOf(const QWidget* w)
{
    const QMargins m = knownFrame(w);
    if (!m.isNull() || (w->windowFlags() & Qt::FramelessWindowHint)) return m;
    return QMargins(4, 30, 4, 4);
}

bool isPlacedWindow(const QWidget* w)
{
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SubWindow:
        return false;
    default:
        return true;
    }
}

class ScreenKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::Move && t != QEvent::Resize) return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!isPlacedWindow(w)) return false;
        if (t == QEvent::Show) {
            fitOnScreen(w);
            w->setProperty(kAwaitingFrame, knownFrame(w).isNull() ? QVariant(true) : QVariant());
        } else if (w->property(kAwaitingFrame).isValid() && !knownFrame(w).isNull()) {
            w->setProperty(kAwaitingFrame, QVariant());
            fitOnScreen(w);
        }
        return false;
    }
};

} // namespace

QRect fitInto(const QRect& frame, const QRect& available)
{
    if (!available.isValid()) return frame;
    QRect r(frame.topLeft(), QSize(std::min(frame.width(), available.width()), std::min(frame.height(), available.height())));
    if (r.right() > available.right()) r.moveRight(available.right());
    if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
    if (r.left() < available.left()) r.moveLeft(available.left());
    if (r.top() < available.top()) r.moveTop(available.top());
    return r;
}

QScreen* screenOf(const QWidget* window)
{
    if (QScreen* s = QGuiApplication::screenAt(window->frameGeometry().center())) return s;
    if (const QWidget* owner = window->parentWidget())
        if (QScreen* s = owner->window()->screen()) return s;
    if (QScreen* s = window->screen()) return s;
    return QGuiApplication::primaryScreen();
}

void fitOnScreen(QWidget* window)
{
    // a maximised, full-screen or minimised window is placed by the window system
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    QScreen* s = screenOf(window);
    if (!s) return;
    const QMargins m = frameOf(window);
    const QRect frame = window->geometry().marginsAdded(m);
    const QRect fitted = fitInto(frame, s->availableGeometry());
    if (fitted == frame) return;
    // the client area inside the fitted frame; a window that cannot be that small keeps its
    // least size, from the top left of the area
    window->setGeometry(QRect(fitted.marginsRemoved(m).topLeft(), fitted.marginsRemoved(m).size().expandedTo(window->minimumSize())));
}

void keepWindowsOnScreen(QApplication* app)
{
    static const char* kInstalled = "fwScreenKeeper";
    if (app->property(kInstalled).toBool()) return;
    app->setProperty(kInstalled, true);
    app->installEventFilter(new ScreenKeeper(app));
}

OpenedFrom::OpenedFrom(QDialog* dialog, QWidget* from) : dialog_(dialog)
{
    QWidget* owner = from ? from->window() : QApplication::activeWindow();
    if (!dialog || !owner || owner == dialog || !owner->isVisible() || dialog->isAncestorOf(owner)) return;
    owner_ = owner;
    former_ = dialog->parentWidget();
    if (owner != former_) {
        dialog->setParent(owner, dialog->windowFlags());   // its window system owner too
        reparented_ = true;
    }
}

OpenedFrom::~OpenedFrom()
{
    if (reparented_ && dialog_ && !dialog_->isVisible()) dialog_->setParent(former_, dialog_->windowFlags());
    if (owner_ && owner_->isVisible()) {
        owner_->raise();
        owner_->activateWindow();
    }
}

int execFrom(QDialog* dialog, QWidget* from)
{
    OpenedFrom owner(dialog, from);
    return dialog->exec();
}

} // namespace fw
