/*
 * Builds the standard widgets and layouts that the windows put together. Each helper creates its
 * widget or layout under the given parent, gives it the object name passed in and applies the
 * shared sizes, alignment and focus behaviour. pageGrid and addRow work as a pair. Column 0 of the
 * grid holds the labels, at least as wide as labelColumnWidth. Column 1 holds the controls, and
 * column 2 takes the spare width. compactTabs and centreOnScreen adjust widgets that already
 * exist.
 */
#include "framework/formlayout.h"
#include "framework/windowplace.h"
#include <QGuiApplication>
#include <QScreen>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fw {

QLabel* label(const QString& text, QWidget* parent, const QString& name)
{
    auto* l = new QLabel(text, parent);
    // The object name is set only when one is given.
    if (!name.isEmpty()) l->setObjectName(name);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // A width of zero or less leaves the edit's width to its layout.
    if (width > 0) e->setFixedWidth(width);
    return e;
}

void setupMemo(QPlainTextEdit* m, QSize size, bool verticalScrollBar)
{
    m->setFixedSize(size);
    m->setTabChangesFocus(true);   // Tab moves on; Enter starts a new line
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // An always-on vertical bar keeps its width reserved even for short text. No horizontal bar is
    // needed, since lines wrap at the widget's width.
    m->setVerticalScrollBarPolicy(verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QPlainTextEdit* memo(const QString& name, QWidget* parent, QSize size, bool verticalScrollBar)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    setupMemo(m, size, verticalScrollBar);
    return m;
}

int labelColumnWidth(const QWidget* page, const QStringList& labels)
{
    const QFontMetrics fm(page->font());
    int w = 0;
    for (const QString& t : labels) w = std::max(w, fm.horizontalAdvance(t));
    // Returns the widest text plus 2 pixels; an empty list gives 2.
    return w + 2;
}

QGridLayout* pageGrid(QWidget* page, const QStringList& labels)
{
    auto* g = new QGridLayout(page);
    g->setContentsMargins(8, 8, 8, 8);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(4);
    // addRow places nothing in column 2. Its stretch absorbs the extra width, so the label and
    // control columns keep their natural widths.
    g->setColumnStretch(2, 1);
    // Pages given the same label list get the same minimum width, so their control columns line
    // up.
    if (!labels.isEmpty()) g->setColumnMinimumWidth(0, labelColumnWidth(page, labels));
    return g;
}

QLabel* addRow(QGridLayout* grid, int row, const QString& text, QWidget* control, bool multiLine)
{
    // The label's parent is the widget the grid is installed on, so the grid must already belong
    // to a page, as pageGrid's does.
    QWidget* page = grid->parentWidget();
    QLabel* l = label(text, page);
    if (multiLine) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setBuddy(control);
    grid->addWidget(l, row, 0, multiLine ? Qt::AlignTop : Qt::AlignVCenter);
    grid->addWidget(control, row, 1, Qt::AlignLeft);
    return l;
}

QVBoxLayout* columnLayout(QWidget* window)
{
    auto* l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

QHBoxLayout* panel(QFrame*& frame, QWidget* parent, const QString& name, int height, const QMargins& margins)
{
    frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFixedHeight(height);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(margins);
    return row;
}

QWidget* labelAbove(const QString& text, QWidget* control, QWidget* parent, bool bold)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    QLabel* caption = label(text, w);
    if (bold) {
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
    }
    caption->setBuddy(control);
    // The control is reparented into the wrapper and is destroyed with it.
    control->setParent(w);
    l->addWidget(caption);
    l->addWidget(control);
    return w;
}

QPushButton* button(const QString& text, const QString& name, int width, QWidget* parent, bool bold)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFixedSize(width, 32);
    // With autoDefault off, Enter in a dialog does not press this button just because it has
    // focus.
    b->setAutoDefault(false);
    if (bold) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

void tabOrder(QWidget* first, std::initializer_list<QWidget*> controls)
{
    QWidget* previous = first;
    for (QWidget* w : controls) {
        // A null first starts the chain at the first control. Each step links the previous control
        // to the next, so Tab follows the list exactly.
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

namespace {
class CompactTabStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int v = QProxyStyle::pixelMetric(metric, option, widget);
        // Only the room beside tab captions is capped, at 12 pixels; a smaller value and every
        // other metric pass through.
        return metric == PM_TabBarTabHSpace ? std::min(v, 12) : v;
    }
};
} // namespace

void compactTabs(QTabWidget* tabs)
{
    // Wraps a fresh base style of the same name, parented to the tabs so it is deleted with them.
    // It is set only on the tab bar, so the pages keep the normal style.
    QStyle* style = new CompactTabStyle(QStyleFactory::create(tabs->style()->name()));
    style->setParent(tabs);
    tabs->tabBar()->setStyle(style);
}

void centreOnScreen(QWidget* window)
{
    // the owner's screen, where the user works; a window larger than the screen is made smaller
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // An owner that is hidden gives way to the window's own screen. No screen at all leaves the
    // window where it is.
    QScreen* s = owner && owner->isVisible() ? owner->screen() : screenOf(window);
    if (!s) return;
    QRect r = window->frameGeometry();
    r.moveCenter(s->availableGeometry().center());
    window->move(r.topLeft());
    // Centring can leave a window larger than the screen partly off it; fitOnScreen brings it
    // wholly onto the screen.
    fitOnScreen(window);
}

} // namespace fw
