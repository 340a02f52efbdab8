#pragma once
// A read-only Qt table model over a dataset: one row per record, one column per grid column.
// Over a dataset that reads on demand the view asks for further rows as it scrolls
// (canFetchMore / fetchMore); each asking reads as many rows again as there are, so that a
// scroll bar dragged to the bottom reaches the end of a long list in a few steps.
#include "db/dataset.h"
#include <QAbstractTableModel>
#include <QPointer>
#include <exception>
#include <functional>

namespace db {

struct GridColumn {
    QString fieldName;
    QString title;          // empty: the field's title
    int width = 0;          // pixels, 0: from the field's display width
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    void setDataset(Dataset* d);
    Dataset* dataset() const { return dataset_; }
    // Without columns the model shows every visible field.
    void setColumns(const std::vector<GridColumn>& columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    Field* fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Reads the rest of the list (the grid's End and Ctrl+End).
    void fetchAll();
    // A failed read asked for by the view (a view calls fetchMore from its own event handling,
    // where nothing may escape): reported here; without a handler it is thrown on.
    std::function<void(std::exception_ptr)> onFetchError;

private:
    void resetFromDataset();
    void rowsFetched(int first, int count);
    template <class F> void reading(F&& read);
    std::vector<Field*> visibleFields() const;
    QPointer<Dataset> dataset_;
    std::vector<GridColumn> columns_;
    std::vector<QString> shown_;   // field names of the columns in use
    int rows_ = 0;
    // While the model tells its listeners of a change, none of them reads further rows.
    bool signalling_ = false;
    struct Signalling {
        bool& flag;
        const bool before;
        explicit Signalling(bool& f) : flag(f), before(f) { flag = true; }
        ~Signalling() { flag = before; }
    };
};

} // namespace db
