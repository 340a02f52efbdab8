/*
 * Shows a Dataset as a flat, read-only Qt table. A reset rebuilds the list of column field names,
 * taken from the grid columns or else from the dataset's visible fields, and the row count.
 * Dataset signals drive full resets, per-row dataChanged and row insertions as rows are read on
 * demand. The view pulls further rows through canFetchMore and fetchMore, and read errors go to
 * onFetchError. The signalling_ flag, held by a scoped guard, stops any fetch while listeners
 * handle a reset or an insertion. Fields are looked up by name on each access, so fields rebuilt
 * on reopening are found again.
 */
#include "db/datasetmodel.h"
#include <algorithm>

namespace db {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset* d)
{
    // Drops every connection from the previous dataset to this model, so a replaced dataset no
    // longer drives it.
    if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = d;
    if (d) {
        connect(d, &Dataset::reset, this, &DatasetModel::resetFromDataset);
        connect(d, &Dataset::rowChanged, this, [this](int row) {
            // A change to a row the model has not announced yet cannot be reported as dataChanged
            // without an invalid index, so the whole model is reset instead.
            if (row >= rows_) { resetFromDataset(); return; }
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        connect(d, &Dataset::rowsFetched, this, &DatasetModel::rowsFetched);
        // dataset_ is a QPointer and reads null once the dataset is destroyed, so this reset
        // leaves zero rows and no columns.
        connect(d, &QObject::destroyed, this, &DatasetModel::resetFromDataset);
    }
    resetFromDataset();
}

void DatasetModel::setColumns(const std::vector<GridColumn>& columns)
{
    columns_ = columns;
    resetFromDataset();
}

std::vector<Field*> DatasetModel::visibleFields() const
{
    std::vector<Field*> out;
    if (!dataset_) return out;
    for (int i = 0; i < dataset_->fieldCount(); ++i)
        if (dataset_->field(i).isVisible()) out.push_back(&dataset_->field(i));
    return out;
}

void DatasetModel::resetFromDataset()
{
    beginResetModel();
    shown_.clear();
    // Explicit grid columns take precedence; a name matching no field gives a column whose cells
    // are empty.
    if (!columns_.empty()) {
        for (const GridColumn& c : columns_) shown_.push_back(c.fieldName);
    } else {
        for (Field* f : visibleFields()) shown_.push_back(f->name());
    }
    // An inactive or absent dataset shows zero rows even if it still holds some.
    rows_ = (dataset_ && dataset_->isActive()) ? dataset_->recordCount() : 0;
    // what the reset's listeners do (a view scrolling to the current row) reads no rows
    // before every listener has seen the reset; the view asks again once laid out
    Signalling busy(signalling_);
    // The guard lives until the return, so it still covers the signals that endResetModel emits.
    endResetModel();
}

void DatasetModel::rowsFetched(int first, int count)
{
    // rows the model does not know yet (a reset may have counted them already)
    const int last = first + count;
    // For example, first 100 and count 50 give last 150; if a reset already counted 150 rows,
    // nothing is inserted.
    if (last <= rows_) return;
    Signalling busy(signalling_);
    // The insertion starts at rows_ rather than first, so any rows between the two are announced
    // as well.
    beginInsertRows({}, rows_, last - 1);
    rows_ = last;
    endInsertRows();
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    // The view may not read while a signal is being delivered, while the dataset is closed or
    // fully read, or while its controls are disabled.
    return !parent.isValid() && !signalling_ && dataset_ && dataset_->isActive() && !dataset_->allFetched() &&
           !dataset_->controlsDisabled();
}

template <class F> void DatasetModel::reading(F&& read)
{
    try {
        read();
    } catch (...) {
        // Without a handler the exception propagates to the caller unchanged.
        if (!onFetchError) throw;
        onFetchError(std::current_exception());
    }
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    // Reads at least the batch size and at least as many rows as are already held, so the buffer
    // roughly doubles. For example, with a batch of 100 and 400 rows it reads 400 more. The 1
    // ensures progress when the batch is 0 and the buffer is empty.
    reading([this] { dataset_->fetchMore(std::max({dataset_->fetchBatch(), dataset_->recordCount(), 1})); });
}

void DatasetModel::fetchAll()
{
    if (!canFetchMore({})) return;
    reading([this] { dataset_->fetchAll(); });
}

Field* DatasetModel::fieldAt(int column) const
{
    if (!dataset_ || column < 0 || column >= int(shown_.size())) return nullptr;
    return dataset_->findField(shown_[size_t(column)]);
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // Both counts are checked, since the model's count and the dataset's count may each lag behind
    // the other until the next signal.
    if (!index.isValid() || !dataset_ || index.row() >= rows_ || index.row() >= dataset_->recordCount()) return {};
    Field* f = fieldAt(index.column());
    if (!f) return {};
    switch (role) {
    case Qt::DisplayRole: return dataset_->displayText(index.row(), *f);
    // The edit role yields the raw value rather than the formatted text.
    case Qt::EditRole: return dataset_->valueAt(index.row(), *f).toVariant();
    case Qt::TextAlignmentRole:
        switch (f->alignment()) {
        case Field::Align::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case Field::Align::Center: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default: return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(shown_.size())) return {};
    if (role == Qt::DisplayRole) {
        // A non-empty grid-column title overrides the field's title.
        if (!columns_.empty() && !columns_[size_t(section)].title.isEmpty()) return columns_[size_t(section)].title;
        Field* f = fieldAt(section);
        // When no field has that name, the header falls back to the name itself.
        return f ? f->title() : shown_[size_t(section)];
    }
    if (role == Qt::TextAlignmentRole) {
        Field* f = fieldAt(section);
        if (f && f->alignment() == Field::Align::Right) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // No ItemIsEditable flag is set, so views cannot start editing a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace db
