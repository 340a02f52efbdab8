/*
 * Provides the read-only data grid and its header. The header's mouse handlers write the grid's
 * shared title state (hot, pressed and last column under the pointer, sizing, dragging),
 * paintSection reads it, and repaintTitle invalidates only the titles whose look changed. Each
 * title is drawn as the style's header frame, with extra shading where the style shows no
 * difference, and its caption is placed by hand. A delegate fills rows with RowColor and then
 * calls OnDrawColumnCell. moveCursor reads more rows when Down, PageDown or End reaches past what
 * the model has read.
 */
#include "framework/themegrid.h"
#include "framework/guard.h"
#include <QApplication>
#include <algorithm>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>

namespace fw {

// ------------------------------------------------------------------ cell drawing

namespace {

// Calls the grid's drawing hooks for every data cell after the standard cell drawing.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(TThemeDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The standard drawing runs first, so the hook draws over the finished cell.
        QStyledItemDelegate::paint(painter, option, index);
        if (!grid_->OnDrawColumnCell) return;
        // The background passed to the hook repeats the style's choice: selection colour, else
        // RowColor, else Base of the same colour group.
        const bool selected = option.state & QStyle::State_Selected;
        // the colour group the style painted the cell in (a disabled grid uses the disabled one)
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                   : QPalette::Inactive;
        QBrush background = option.palette.brush(group, QPalette::Base);
        if (selected) background = option.palette.brush(group, QPalette::Highlight);
        else if (const QColor c = rowColor(index.row()); c.isValid()) background = c;
        TThemeDBGrid::DrawCell cell{painter, option.rect, index.row(), index.column(),
                                    grid_->datasetModel()->fieldAt(index.column()), selected, background, &option};
        // Save and restore stop a hook's pen, brush or clip from leaking into later cells.
        painter->save();
        grid_->OnDrawColumnCell(cell);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Selected rows keep the highlight; only other rows take RowColor as the brush the base
        // paint fills.
        if (option->state & QStyle::State_Selected) return;
        if (const QColor c = rowColor(index.row()); c.isValid()) option->backgroundBrush = c;
    }

private:
    // Returns an invalid colour when no RowColor is set, which callers treat as the ordinary
    // background.
    QColor rowColor(int row) const { return grid_->RowColor ? grid_->RowColor(row) : QColor(); }

    TThemeDBGrid* grid_;
};

// Whether the style itself draws a header item differently when hot or pressed; when it does
// not (Fusion, for one), the grid adds its own shading so that the three looks stay distinct.
struct StyleLooks { bool hot = false, pressed = false; };

// Renders one 60×22 header item raised, raised with mouse-over and sunken, and compares the images
// pixel by pixel. The result is cached per style name and class, so each style is probed once.
StyleLooks styleLooks(const QHeaderView* header)
{
    static QHash<QString, StyleLooks> cache;
    QStyle* style = header->style();
    const QString key = style->name() + QLatin1Char('|') + QString::fromLatin1(style->metaObject()->className());
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    auto render = [&](QStyle::State extra) {
        QImage img(60, 22, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.rect = img.rect();
        opt.orientation = Qt::Horizontal;
        opt.position = QStyleOptionHeader::Middle;
        opt.state |= QStyle::State_Enabled | QStyle::State_Horizontal | extra;
        style->drawControl(QStyle::CE_HeaderSection, &opt, &p, header);
        p.end();
        return img;
    };
    const QImage normal = render(QStyle::State_Raised);
    StyleLooks looks;
    looks.hot = render(QStyle::State_Raised | QStyle::State_MouseOver) != normal;
    looks.pressed = render(QStyle::State_Sunken) != normal;
    cache.insert(key, looks);
    return looks;
}

} // namespace

// ------------------------------------------------------------------ header

TThemeHeaderView::TThemeHeaderView(TThemeDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
{
    // Mouse tracking on the header and its viewport delivers move events without a button held,
    // which hot tracking needs.
    setObjectName(QStringLiteral("GridTitles"));
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void TThemeHeaderView::setTitleAlignment(int column, Qt::Alignment a)
{
    if (column < 0) return;
    // Growing fills new slots with AlignLeft: setting column 3 on an empty list gives four
    // entries, 0 to 2 left.
    if (int(alignments_.size()) <= column) alignments_.resize(size_t(column) + 1, Qt::AlignLeft);
    alignments_[size_t(column)] = a;
    viewport()->update();
}

Qt::Alignment TThemeHeaderView::titleAlignment(int column) const
{
    // Columns never set, and negative ones, read as AlignLeft.
    return column >= 0 && column < int(alignments_.size()) ? alignments_[size_t(column)] : Qt::Alignment(Qt::AlignLeft);
}

void TThemeHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!grid_->themed_) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Text and icon are cleared so the style draws only the frame and the arrow; the caption is
    // drawn below.
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    opt.text.clear();
    opt.icon = QIcon();
    // the column the list is sorted by shows the style's arrow (as QHeaderView draws it)
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    // Ascending maps to SortDown, as QHeaderView itself does.
    opt.sortIndicator = !sorted ? QStyleOptionHeader::None
                        : sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                     : QStyleOptionHeader::SortUp;
    // States from initStyleOption are cleared so only the state the grid tracks decides the look.
    opt.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_HasFocus);
    opt.state |= QStyle::State_Enabled | QStyle::State_Horizontal;
    const int visual = visualIndex(logicalIndex);
    const int visibleCount = count() - hiddenSectionCount();
    // With at most one visible section the item is drawn as the only one.
    if (visibleCount <= 1) opt.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0) opt.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1) opt.position = QStyleOptionHeader::End;
    else opt.position = QStyleOptionHeader::Middle;

    const bool pressedHere = grid_->pressedColumn_ == logicalIndex;
    const bool hotHere = grid_->hotColumn_ == logicalIndex;
    QRect itemRect = rect;
    QRect captionRect = rect;
    bool sunken = false, hot = false;
    // A pressed title sinks only when title clicks are allowed; otherwise it shows at most the hot
    // look.
    if (pressedHere) {
        if (grid_->allowTitleClick_) {
            sunken = true;
            // The caption box narrows by one pixel on each side and grows one pixel up and down,
            // so left-aligned text moves one pixel right while its vertical centre stays.
            captionRect = rect.adjusted(1, -1, -1, 1);
        } else {
            hot = hotHere;
        }
    } else {
        hot = hotHere;
        // An unpressed item is drawn one pixel wider and taller; repaintTitle widens its update
        // strip to match.
        itemRect = rect.adjusted(0, 0, 1, 1);
    }
    opt.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    if (hot) opt.state |= QStyle::State_MouseOver;
    opt.rect = itemRect;

    painter->save();
    painter->setClipRect(itemRect);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    const StyleLooks looks = styleLooks(this);
    // Fallback looks from styleLooks: a dark veil with shadow lines on top and left for pressed,
    // and a faint highlight with a solid 2-pixel bottom bar for hot.
    if (sunken && !looks.pressed) {
        QColor shade = opt.palette.color(QPalette::Dark);
        shade.setAlpha(110);
        painter->fillRect(itemRect, shade);
        painter->setPen(opt.palette.color(QPalette::Shadow));
        painter->drawLine(itemRect.topLeft(), itemRect.topRight());
        painter->drawLine(itemRect.topLeft(), itemRect.bottomLeft());
    } else if (hot && !looks.hot) {
        QColor glow = opt.palette.color(QPalette::Highlight);
        glow.setAlpha(70);
        painter->fillRect(itemRect, glow);
        glow.setAlpha(255);
        painter->fillRect(QRect(rect.left() + 1, rect.bottom() - 2, rect.width() - 2, 2), glow);
    }

    // The caption: vertically centred in the caption rectangle, 2 pixels from the edge it is
    // aligned to, or centred.
    const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    painter->setFont(font());
    painter->setPen(opt.palette.color(QPalette::ButtonText));
    const QFontMetrics fm(font());
    // For a 22-pixel box at top 0 and font height 16, y = 0 + 11 − 8 = 3.
    const int y = captionRect.top() + captionRect.height() / 2 - fm.height() / 2;
    const Qt::Alignment a = titleAlignment(logicalIndex);
    if (sorted) {   // the caption keeps clear of the arrow
        QStyleOptionHeader arrow = opt;
        arrow.rect = captionRect;
        const QRect a = style()->subElementRect(QStyle::SE_HeaderArrow, &arrow, this);
        // The caption's right edge stops just before the style's arrow when the arrow lies right
        // of the caption's left edge.
        if (a.isValid() && a.left() > captionRect.left()) captionRect.setRight(a.left() - 1);
    }
    QRect textRect(captionRect.left() + 2, y, captionRect.width() - 4, fm.height());
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    if (a & Qt::AlignRight) flags |= Qt::AlignRight;
    else if (a & Qt::AlignHCenter) { flags |= Qt::AlignHCenter; textRect = QRect(captionRect.left(), y, captionRect.width(), fm.height()); }
    else flags |= Qt::AlignLeft;
    painter->drawText(textRect, flags, caption);
    painter->restore();
}

// A point within the grip margin of a section's left edge is the border of the section before it,
// so the first visual section does not count. The right edge counts only for resizable sections.
// With grip 4 and a section at 100 of width 64, x = 161 gives 164 − 161 = 3 ≤ 4, a border.
bool TThemeHeaderView::onSectionBorder(const QPoint& pos) const
{
    const int li = logicalIndexAt(pos);
    if (li < 0) return false;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int start = sectionViewportPosition(li);
    const int end = start + sectionSize(li);
    if (pos.x() - start < grip && visualIndex(li) > 0) return true;
    return end - pos.x() <= grip && sectionResizeMode(li) == QHeaderView::Interactive;
}

void TThemeHeaderView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    TThemeDBGrid* g = grid_;
    // A drag starts once the left button has moved at least the drag distance from a press on a
    // section, and never while resizing.
    if ((e->buttons() & Qt::LeftButton) && !g->sizing_ && !g->dragging_ && sectionsMovable() &&
        (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance() && logicalIndexAt(pressPos_) >= 0)
        g->dragging_ = true;
    if (!g->sizing_ && !g->dragging_) {
        const int c = logicalIndexAt(pos);
        if (c != g->hotColumn_) {
            const int old = g->hotColumn_;
            g->hotColumn_ = c;
            g->repaintTitle(old);
            g->repaintTitle(c);
        }
        // lastMouseColumn_ is repainted on every move so the title just left loses its look.
        g->repaintTitle(g->lastMouseColumn_);
        g->lastMouseColumn_ = c;
    }
    QHeaderView::mouseMoveEvent(e);
}

void TThemeHeaderView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    TThemeDBGrid* g = grid_;
    pressPos_ = pos;
    // Sizing is decided at the press; a resize press changes no title look.
    g->sizing_ = onSectionBorder(pos);
    if (!g->sizing_) {
        const int oldPressed = g->pressedColumn_, oldHot = g->hotColumn_;
        g->pressedColumn_ = -1;
        // With title clicks allowed the pressed look replaces the hot one; only a left press on a
        // section presses it.
        if (g->allowTitleClick_) g->hotColumn_ = -1;
        const int c = logicalIndexAt(pos);
        if (e->button() == Qt::LeftButton && g->allowTitleClick_ && c >= 0) g->pressedColumn_ = c;
        g->repaintTitle(oldPressed);
        g->repaintTitle(oldHot);
        g->repaintTitle(g->lastMouseColumn_);
        // Each title whose look may have changed is repainted; repaintTitle ignores −1.
        g->repaintTitle(c);
        g->lastMouseColumn_ = c;
    }
    QHeaderView::mousePressEvent(e);
}

void TThemeHeaderView::mouseReleaseEvent(QMouseEvent* e)
{
    TThemeDBGrid* g = grid_;
    g->sizing_ = false;
    g->dragging_ = false;
    g->pressedColumn_ = -1;
    // After a drag or resize section positions differ, so both whole viewports are repainted
    // instead of single titles.
    viewport()->update();
    g->viewport()->update();
    QHeaderView::mouseReleaseEvent(e);
}

void TThemeHeaderView::leaveEvent(QEvent* e)
{
    TThemeDBGrid* g = grid_;
    // Repainted before the state is cleared, while the columns still name the titles that had a
    // look.
    g->repaintTitle(g->lastMouseColumn_);
    g->repaintTitle(g->hotColumn_);
    g->repaintTitle(g->pressedColumn_);
    g->lastMouseColumn_ = -1;
    g->hotColumn_ = -1;
    g->pressedColumn_ = -1;
    QHeaderView::leaveEvent(e);
}

// ------------------------------------------------------------------ grid

TThemeDBGrid::TThemeDBGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("Grid"));
    // The model is parented to the grid and set after the header, so the themed header sees it
    // from the start.
    model_ = new db::DatasetModel(this);
    model_->setObjectName(QStringLiteral("DataSource1"));
    header_ = new TThemeHeaderView(this);
    setHorizontalHeader(header_);
    setModel(model_);
    model_->onFetchError = [](std::exception_ptr e) { showError(e); };
    setItemDelegate(new GridCellDelegate(this));

    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QFont title(QStringLiteral("Arial"), 9);
    title.setBold(true);
    header_->setFont(title);
    // The header is 6 pixels taller than the bold title font, and rows are 4 pixels taller than
    // the cell font.
    header_->setMinimumHeight(QFontMetrics(title).height() + 6);
    header_->setDefaultSectionSize(64);

    verticalHeader()->hide();
    // Fixed row heights keep moveCursor's page size right.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setFocusPolicy(Qt::ClickFocus);     // no tab stop
    setCornerButtonEnabled(false);
    // the selection shows also when the grid has no focus
    QPalette pal = palette();
    // The inactive highlight copies the active one.
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, pal.brush(QPalette::Active, QPalette::Highlight));
    pal.setBrush(QPalette::Inactive, QPalette::HighlightedText, pal.brush(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    // The title click reaches the frame after the header has finished its own mouse handling,
    // so that whatever the click runs (a reopened list) happens outside the header's code.
    connectGuarded(header_, &QHeaderView::sectionClicked, this, [this](int section) {
        emit titleClicked(section);
        if (allowTitleClick_) {
            // Runs after the header's release handling, clearing the pressed look the click left.
            pressedColumn_ = -1;
            repaintTitle(lastMouseColumn_);
        }
    }, Qt::QueuedConnection);
    connectGuarded(header_, &QHeaderView::sectionMoved, this, [this] {
        // A finished move ends dragging, which brings hot tracking back in mouseMoveEvent.
        dragging_ = false;
        viewport()->update();
        header_->viewport()->update();
    });
}

void TThemeDBGrid::setAllowTitleClick(bool on)
{
    allowTitleClick_ = on;
    header_->viewport()->update();
}

void TThemeDBGrid::setThemed(bool on)
{
    themed_ = on;
    // A plain header shows no hot or pressed look, so both are cleared.
    if (!on) hotColumn_ = pressedColumn_ = -1;
    header_->viewport()->update();
}

void TThemeDBGrid::setHotColumn(int c)
{
    hotColumn_ = c;
    header_->viewport()->update();
}

void TThemeDBGrid::setPressedColumn(int c)
{
    pressedColumn_ = c;
    header_->viewport()->update();
}

void TThemeDBGrid::repaintTitle(int column)
{
    // Out-of-range columns, including the −1 of a cleared state, are ignored.
    if (column < 0 || column >= header_->count()) return;
    const int x = header_->sectionViewportPosition(column);
    // The strip is one pixel wider on each side to cover the widened item: a section at 64 of size
    // 64 updates x 63, width 66.
    header_->viewport()->update(QRect(x - 1, 0, header_->sectionSize(column) + 2, header_->height()));
}

void TThemeDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    // Emitted only for the left button, after the base handler has moved the current index.
    if (e->button() == Qt::LeftButton) emit DblClick();
}

void TThemeDBGrid::mousePressEvent(QMouseEvent* e)
{
    // The right button only opens the popup menu (the context-menu event that follows): the
    // current row and the selection stay where they are.
    if (e->button() == Qt::RightButton) {
        // Accepted without the base handler, so the current index and selection stay put.
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void TThemeDBGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    QTableView::mouseReleaseEvent(e);
}

void TThemeDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // When the current column changes, a hot title loses its look.
    if (current.column() != previous.column() && hotColumn_ >= 0) {
        hotColumn_ = -1;
        repaintTitle(lastMouseColumn_);
        header_->viewport()->update();
    }
}

QModelIndex TThemeDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // With no current index the column is 0.
    const int column = std::max(0, current.column());
    switch (action) {
    case MoveHome:
        if (model_->rowCount() > 0) return model_->index(0, column);
        break;
    case MoveEnd:
        // End reads every remaining row first, so the index points to the true last row.
        model_->fetchAll();
        if (model_->rowCount() > 0) return model_->index(model_->rowCount() - 1, column);
        break;
    case MoveDown:
    case MovePageDown: {
        // A page is the number of whole rows in the viewport, at least 1.
        const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
        // More rows are read before the base move sees the row count: viewport 200 and row 20 give
        // page 10, and with 50 rows read, row 40 gives 50 ≥ 49 and triggers a read.
        if (current.row() + page >= model_->rowCount() - 1 && model_->canFetchMore({})) model_->fetchMore({});
        break;
    }
    default:
        break;
    }
    // Home and End on an empty model, and other actions, fall through to the base.
    return QTableView::moveCursor(action, modifiers);
}

void TThemeDBGrid::drawFlatCheckBox(QPainter* painter, const QRect& rect, bool checked, const QWidget* widget)
{
    // Without a widget the application style is used and no widget state is copied.
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton opt;
    if (widget) opt.initFrom(widget);
    // The box side is the smallest of the rect's width, its height and the style's indicator
    // width, centred in the rect.
    const int side = std::min({rect.width(), rect.height(), style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget)});
    opt.rect = QRect(0, 0, side, side);
    opt.rect.moveCenter(rect.center());
    opt.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    opt.features = QStyleOptionButton::Flat;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, painter, widget);
}

} // namespace fw
