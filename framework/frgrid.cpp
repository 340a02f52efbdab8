/*
 * Provides a reusable list frame: a themed grid showing a dataset through its model, with a
 * context menu for refresh, find and export. The current row stays the same both ways: dataset
 * moves select the grid row through syncGridToDataset, and grid moves move the dataset through
 * syncDatasetToGrid, with syncing_ stopping the echo. Clicking a column title rewrites the
 * statement's ORDER BY, reopens the list and shows the sort arrow. Header state is saved before
 * each model reset and restored after it, so widths and order survive reopening. Export collects
 * visible columns, all rows and optional totals into an ExportTable for writeXlsx or writeCsv.
 */
#include "framework/frgrid.h"
#include "framework/guard.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include <QAction>
#include <algorithm>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

namespace fw {

namespace {
// Resumes a dataset's display updates when it goes out of scope.
struct ControlsDisabled {
    // The dataset whose display updates are paused. When it is null, nothing is paused or resumed.
    db::Dataset* ds;
    // Updates resume in the destructor, so they also come back when close, open or setRecNo
    // throws.
    explicit ControlsDisabled(db::Dataset* d) : ds(d) { if (ds) ds->disableControls(); }
    ~ControlsDisabled() { if (ds) ds->enableControls(); }
};
} // namespace

TFrGrid::TFrGrid(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrGrid"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    auto* pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(4, 4, 4, 4);
    Grid = new TThemeDBGrid(Panel1);
    pl->addWidget(Grid);
    outer->addWidget(Panel1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    OBnovaprikaza1 = PopupMenu->addAction(QStringLiteral("Obnova prikaza"));
    OBnovaprikaza1->setObjectName(QStringLiteral("OBnovaprikaza1"));
    Pronadji = PopupMenu->addAction(QStringLiteral("Pronađi"));
    Pronadji->setObjectName(QStringLiteral("Pronadji"));
    connectGuarded(OBnovaprikaza1, &QAction::triggered, this, [this] { OBnovaprikaza1Click(); });
    connectGuarded(Pronadji, &QAction::triggered, this, [this] { PronadjiClick(); });
    PopupMenu->addSeparator();
    IzvozXlsx = PopupMenu->addAction(QStringLiteral("Izvoz u Excel (XLSX)…"));
    IzvozXlsx->setObjectName(QStringLiteral("IzvozXlsx"));
    IzvozCsv = PopupMenu->addAction(QStringLiteral("Izvoz u CSV…"));
    IzvozCsv->setObjectName(QStringLiteral("IzvozCsv"));
    connectGuarded(IzvozXlsx, &QAction::triggered, this, [this] { IzvozXlsxClick(); });
    connectGuarded(IzvozCsv, &QAction::triggered, this, [this] { IzvozCsvClick(); });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // pos arrives in viewport coordinates, so it is mapped through the viewport to place the menu
    // at the click.
    connectGuarded(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(Grid->viewport()->mapToGlobal(pos)); });

    connectGuarded(Grid, &TThemeDBGrid::titleClicked, this, &TFrGrid::GridTitleClick);
    // This handles moves made in the grid; the dataset's own moves come back through
    // currentChanged, connected in setDataSet.
    connectGuarded(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { syncDatasetToGrid(current); });

    // Column widths and order survive the model's resets (every reopening of the list).
    db::DatasetModel* m = Grid->datasetModel();
    // Header state is not saved while setColumns is applying a new column set, while widths are
    // still provisional defaults, or when there are no sections. In those cases applyWidths
    // computes fresh widths. savedCount_ lets applyWidths reject a state taken with another column
    // count.
    connectGuarded(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (changingColumns_ || widthsProvisional_ || Grid->titleHeader()->count() == 0) return;
        headerState_ = Grid->titleHeader()->saveState();
        savedCount_ = Grid->titleHeader()->count();
    });
    // After each reset, widths are restored or computed, the sort arrow is checked against the new
    // statement, and the selection follows the dataset's current record.
    connectGuarded(m, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        showSortState();
        db::Dataset* ds = dataSet();
        if (ds) syncGridToDataset(ds->recNo());
    });
}

TFrGrid::~TFrGrid() = default;

db::Dataset* TFrGrid::dataSet() const { return Grid->datasetModel()->dataset(); }

void TFrGrid::setDataSet(db::Dataset* dataset)
{
    // Drops every connection from the old dataset to this frame, so its currentChanged no longer
    // moves this grid.
    if (db::Dataset* old = dataSet()) disconnect(old, nullptr, this, nullptr);
    // A saved header state belongs to the old dataset's columns.
    headerState_.clear();
    Grid->datasetModel()->setDataset(dataset);
    if (dataset) {
        // a list shows its first screen without reading the rest
        if (dataset->fetchBatch() == 0) dataset->setFetchBatch(kListFetchBatch);
        connectGuarded(dataset, &db::Dataset::currentChanged, this, &TFrGrid::syncGridToDataset);
        // Column settings need the dataset's fields, so they are applied again for each new
        // dataset.
        applyColumnSettings();
    }
}

void TFrGrid::setColumns(const std::vector<GridColumnDef>& columns)
{
    columns_ = columns;
    sortColumn_ = -1;   // the columns changed: the arrow is shown again at the next sorting
    headerState_.clear();
    applyColumnSettings();
}

// Applies columns_ to the model and to the dataset's fields. Every column gets its title, width
// and title alignment. The matching field gets its display format and alignment. A missing field
// is defined only while the dataset is closed; on an open dataset an unknown name is skipped.
void TFrGrid::applyColumnSettings()
{
    db::Dataset* ds = dataSet();
    TThemeHeaderView* h = Grid->titleHeader();
    h->clearTitleAlignments();
    std::vector<db::GridColumn> cols;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const GridColumnDef& c = columns_[i];
        cols.push_back({c.fieldName, c.title, c.width});
        if (c.titleAlignment) h->setTitleAlignment(int(i), c.titleAlignment);
        if (!ds) continue;
        db::Field* f = ds->findField(c.fieldName);
        if (!f && !ds->isActive()) f = &ds->define(c.fieldName);
        if (!f) continue;
        if (!c.displayFormat.isEmpty()) f->setDisplayFormat(c.displayFormat);
        // Right wins over centre and centre over left. An alignment with none of these flags
        // leaves the field's own alignment.
        if (c.alignment & Qt::AlignRight) f->setAlignment(db::Field::Align::Right);
        else if (c.alignment & Qt::AlignHCenter) f->setAlignment(db::Field::Align::Center);
        else if (c.alignment & Qt::AlignLeft) f->setAlignment(db::Field::Align::Left);
    }
    // If setColumns resets the model, changingColumns_ stops the reset handler from saving the old
    // header. With headerState_ empty, widths are then computed from columns_.
    changingColumns_ = true;
    headerState_.clear();
    Grid->datasetModel()->setColumns(cols);
    changingColumns_ = false;
}

void TFrGrid::applyWidths()
{
    TThemeHeaderView* h = Grid->titleHeader();
    const int n = h->count();
    // A saved state is used only once. It is cleared first and restored only when the column count
    // matches; otherwise, or when restoreState fails, the widths are computed below.
    if (!headerState_.isEmpty()) {
        const bool same = savedCount_ == n;
        const QByteArray state = headerState_;
        headerState_.clear();
        if (same && h->restoreState(state)) return;
    }
    db::DatasetModel* m = Grid->datasetModel();
    const QFontMetrics fm(Grid->font());
    const QFontMetrics tm(h->font());
    const int avg = fm.averageCharWidth();
    widthsProvisional_ = false;
    for (int i = 0; i < n; ++i) {
        // A positive width in columns_ wins. Otherwise the field's display width in characters is
        // used. Failing that, the count follows the type: memo 10, other text its size (at least
        // 1), integer 10, anything else 12.
        int width = i < int(columns_.size()) ? columns_[size_t(i)].width : 0;
        if (width <= 0) {
            db::Field* f = m->fieldAt(i);
            int chars = 0;
            if (f) {
                chars = f->displayWidth();
                if (chars <= 0) {
                    if (db::isTextType(f->type())) chars = f->type() == db::FieldType::Memo ? 10 : std::max(1, f->size());
                    else if (db::isIntegerType(f->type())) chars = 10;
                    else chars = 12;
                }
            }
            if (chars > 0) {
                // Example: 10 characters at an average width of 7 give 70 − 3 + 3 = 70 pixels. The
                // column is widened when the title in the header font needs more than that less 6.
                width = chars * avg - avg / 2 + 3;
                const QString title = m->headerData(i, Qt::Horizontal).toString();
                width = std::max(width, tm.horizontalAdvance(title) + 6);
            } else {
                // No field at this index yet: the header's default size is used, and
                // widthsProvisional_ keeps the next reset from saving it, so the width is computed
                // again then.
                width = h->defaultSectionSize();
                widthsProvisional_ = true;   // again once the fields are known
            }
        }
        // a date column always shows a whole date: the workstation's short dates ("31. 12. 2024.")
        // are wider than the widths the lists were laid out for
        if (db::Field* f = m->fieldAt(i); f && f->type() == db::FieldType::Date)
            width = std::max(width, fm.horizontalAdvance(f->formatValue(db::Value(QDate(2024, 12, 31)))) + 8);
        h->resizeSection(i, width);
    }
}

// ------------------------------------------------------------------ current row, both ways

void TFrGrid::syncGridToDataset(int row)
{
    // While syncing_ is set, the currentRowChanged emitted by the selection below returns at once
    // in syncDatasetToGrid.
    if (syncing_) return;
    syncing_ = true;
    QItemSelectionModel* sel = Grid->selectionModel();
    db::DatasetModel* m = Grid->datasetModel();
    // A row outside the model, such as a negative one, clears the selection.
    if (row < 0 || row >= m->rowCount()) {
        sel->clear();
    } else {
        // Keeps the user's current column. -1 (no current index) becomes 0, and a column past the
        // new count falls back to 0.
        int column = std::max(0, Grid->currentIndex().column());
        if (column >= m->columnCount()) column = 0;
        const QModelIndex idx = m->index(row, column);
        if (idx.isValid()) {
            sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            Grid->scrollTo(idx, QAbstractItemView::EnsureVisible);
        }
    }
    syncing_ = false;
}

void TFrGrid::syncDatasetToGrid(const QModelIndex& current)
{
    if (syncing_ || !current.isValid()) return;
    db::Dataset* ds = dataSet();
    // Nothing is done when the dataset already stands on that row.
    if (!ds || !ds->isActive() || ds->recNo() == current.row()) return;
    syncing_ = true;
    try {
        ds->setRecNo(current.row());
    } catch (const db::DbError& e) {
        syncing_ = false;
        dialogs().error(e.message(), this);
        syncGridToDataset(ds->recNo());
        return;
    }
    syncing_ = false;
}

// ------------------------------------------------------------------ sorting, refreshing

void TFrGrid::ReplaceOrderBy(db::Dataset& query, const QString& clause)
{
    // A blank clause leaves the statement untouched.
    if (clause.trimmed().isEmpty()) return;
    const QString text = query.text();
    // the first ORDER BY outside parentheses and quotes
    qsizetype at = -1;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size() && at < 0; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && QStringView(text).mid(i, 8).compare(QLatin1String("ORDER BY"), Qt::CaseInsensitive) == 0) {
            at = i;
        }
    }
    // Everything from ORDER BY on is dropped. Without one, the clause is appended to the whole
    // text.
    const QString kept = at < 0 ? text : text.left(at);
    query.setSql(kept + QLatin1Char(' ') + clause);
}

void TFrGrid::RefreshList()
{
    db::Dataset* ds = dataSet();
    if (!ds) return;
    // The position is taken before closing, since reopening starts the dataset over.
    const int position = ds->recNo();
    // Updates stay off through close, open and repositioning, and come back when off is destroyed,
    // even if open throws.
    ControlsDisabled off(ds);
    ds->close();
    ds->open();
    // reads on to the row it was on, or to the end of a shorter list
    if (!ds->isEmpty() && position >= 0) ds->setRecNo(position);
}

void TFrGrid::GridTitleClick(int column)
{
    db::Dataset* ds = dataSet();
    if (!ds) return;
    db::Field* f = Grid->datasetModel()->fieldAt(column);
    if (!f) return;
    // A field that is not a data field is refused with a plain message, and the sort state is left
    // unchanged.
    if (!f->isData()) {
        dialogs().message(QStringLiteral("Polje je izračunano. Ne može se sortirati po njemu."), MessageKind::Plain, this);
        return;
    }
    // Clicking the same field again flips the direction; a different field starts ascending.
    if (f->name() != SortFieldName) SortAscending = true;
    else SortAscending = !SortAscending;
    SortFieldName = f->name();
    // The field's origin is used when it is not blank, otherwise its name, e.g. "ORDER BY name
    // DESC ".
    OrderClause = QStringLiteral("ORDER BY ") + (f->origin().trimmed().isEmpty() ? f->name() : f->origin());
    OrderClause += SortAscending ? QStringLiteral(" ASC ") : QStringLiteral(" DESC ");
    ControlsDisabled off(ds);
    ReplaceOrderBy(*ds, OrderClause);
    // sortColumn_ is set before RefreshList, so the reset handler's showSortState already sees it.
    sortColumn_ = column;
    RefreshList();
    showSortState();
}

// The sorted column's title shows the arrow of its order while the list's statement still
// holds that order; a statement built anew (a window's own refresh) drops it, and the arrow.
void TFrGrid::showSortState()
{
    db::Dataset* ds = dataSet();
    TThemeHeaderView* h = Grid->titleHeader();
    // The arrow is shown only while the column exists and the statement still holds the exact
    // clause, trailing space included. Otherwise all sort state is forgotten, so the next click
    // starts ascending.
    const bool sorted = ds && sortColumn_ >= 0 && sortColumn_ < h->count() && !OrderClause.isEmpty() &&
                        ds->text().contains(OrderClause);
    if (!sorted) {
        sortColumn_ = -1;
        SortFieldName.clear();
        OrderClause.clear();
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicator(sortColumn_, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    h->setSortIndicatorShown(true);
}

void TFrGrid::PronadjiClick()
{
    // The field list follows the list as it is at each opening; a list closed at the first
    // opening is reported once, and a closed list later keeps the fields it had.
    const bool first = !findDialog_;
    // The find dialog is created once, owned by the top-level window, and reused at each opening.
    if (first) findDialog_ = new TFLocate(window(), dataSet(), Grid);
    db::Dataset* ds = dataSet();
    // The field list is prepared at the first opening and later only while the dataset is open.
    if (first || (ds && ds->isActive())) findDialog_->PrepareFind();
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

// ------------------------------------------------------------------ export

ExportTable TFrGrid::exportTable() const
{
    ExportTable t;
    t.name = window() ? window()->windowTitle() : QString();
    if (exportTitle_) t.title = exportTitle_();
    db::DatasetModel* m = Grid->datasetModel();
    db::Dataset* ds = dataSet();
    const QHeaderView* h = Grid->horizontalHeader();
    std::vector<db::Field*> fields;
    std::vector<const ExportText*> texts;
    // Columns go in visual order, so the export follows the user's arrangement and leaves out
    // hidden sections.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical)) continue;
        db::Field* f = m->fieldAt(logical);
        if (!f) continue;
        const QString title = m->headerData(logical, Qt::Horizontal).toString();
        const auto text = exportTexts_.find(f->name());
        // texts runs parallel to fields; a non-null entry means the window supplies that column's
        // text.
        texts.push_back(text == exportTexts_.end() ? nullptr : &text->second);
        // a column drawn by the window exports its text; a DA/NE flag as it stands
        t.columns.push_back(texts.back() ? ExportColumn{title} : exportColumn(title, f->type(), f->displayFormat(), f->scale()));
        fields.push_back(f);
    }
    if (ds && ds->isActive()) ds->fetchAll();   // every row, also those not read yet; a failure ends the export
    // The smaller of the two counts, so each row index is valid in both the dataset and the model.
    const int rows = ds && ds->isActive() ? std::min(ds->recordCount(), m->rowCount()) : 0;
    for (int row = 0; row < rows; ++row) {
        ExportRow r;
        for (size_t i = 0; i < fields.size(); ++i) {
            db::Value v = ds->valueAt(row, *fields[i]);
            if (texts[i]) {
                const QString text = (*texts[i])(v, row);
                // An empty custom text exports as null.
                v = text.isEmpty() ? db::Value() : db::Value(text);
            } else if (fields[i]->type() == db::FieldType::Boolean && !v.isNull()) {
                // A non-null boolean becomes DA when nonzero and NE when zero; null stays null.
                v = db::Value(v.toInt() ? QStringLiteral("DA") : QStringLiteral("NE"));
            }
            r.push_back(v);
        }
        t.rows.push_back(std::move(r));
    }
    if (exportTotals_ && exportTotals_->isActive() && !exportTotals_->isEmpty()) {
        // Totals come from the totals dataset's current record, or from the first when it has
        // none.
        const int at = exportTotals_->recNo() < 0 ? 0 : exportTotals_->recNo();
        for (const auto& [name, title] : exportTotalFields_) {
            db::Field* f = exportTotals_->findField(name);
            if (!f) continue;
            const db::Value value = exportTotals_->valueAt(at, *f);
            // the sum of a column shown stands under it
            const auto column = std::find_if(fields.begin(), fields.end(), [&](const db::Field* x) {
                return x->name().compare(name, Qt::CaseInsensitive) == 0;
            });
            if (column != fields.end() && !texts[size_t(column - fields.begin())]) {
                t.columnTotals.resize(fields.size());
                t.columnTotals[size_t(column - fields.begin())] = value;
                continue;
            }
            const ExportColumn c = exportColumn(title, f->type(), f->displayFormat(), f->scale());
            t.totals.push_back({title, value, c.decimals});
        }
    }
    return t;
}

void TFrGrid::exportTo(bool xlsx)
{
    const ExportTable table = exportTable();
    QString name = table.name.isEmpty() ? QStringLiteral("Popis") : table.name;
    // Characters not allowed in file names are removed. simplified then collapses whitespace
    // before today's date (yyyy-MM-dd) and the suffix are added.
    for (QChar c : QStringLiteral("[]:*?/\\\"<>|")) name.remove(c);
    const QString suffix = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    const QString start = QDir::home().filePath(name.simplified() + QLatin1Char(' ') +
                                                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + suffix);
    QString path = xlsx ? dialogs().saveFile(QStringLiteral("Izvoz u Excel (XLSX)"),
                                             QStringLiteral("Excel radna knjiga|*.xlsx"), start, window())
                        : dialogs().saveFile(QStringLiteral("Izvoz u CSV"),
                                             QStringLiteral("CSV datoteka|*.csv"), start, window());
    if (path.isEmpty()) return;
    // A name typed without an extension gets the format's suffix; a name with another extension
    // keeps it.
    if (QFileInfo(path).suffix().isEmpty()) path += suffix;
    if (xlsx) writeXlsx(table, path);
    else writeCsv(table, path);
    // The path is shown with the platform's separators.
    dialogs().information(QStringLiteral("Popis je izvezen u datoteku %1.").arg(QDir::toNativeSeparators(path)), window());
}

void TFrGrid::IzvozXlsxClick() { exportTo(true); }

void TFrGrid::IzvozCsvClick() { exportTo(false); }

} // namespace fw
