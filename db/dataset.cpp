/*
 * Holds the result of a select in memory and lets the program browse, edit, insert and delete its
 * rows, writing changes through SQL texts with named parameters. Opening runs the select, builds
 * Field objects from its columns followed by the calculated and look-up fields defined before, and
 * packs each row into an arena; a row gets an unpacked values vector only when it is changed. The
 * state goes from Inactive to Browse, and to Edit or Insert and back by post or cancel; moving the
 * cursor first posts a pending change. With cached updates, changes wait in row statuses and
 * deleted_ until applyUpdates, and commitFailed holds them again.
 */
#include "db/dataset.h"
#include <QLocale>
#include <algorithm>
#include <cstring>

namespace db {

// ------------------------------------------------------------------ Field

Field::Align Field::alignment() const
{
    // An alignment that was set explicitly wins; otherwise integer and decimal types align right
    // and every other type aligns left.
    if (alignSet_) return align_;
    return (isIntegerType(type_) || isDecimalType(type_)) ? Align::Right : Align::Left;
}

Field& Field::setLookup(Dataset* dataset, const QString& keyField, const QString& lookupKeyField,
                        const QString& resultField)
{
    lookupDataset_ = dataset;
    keyField_ = keyField;
    lookupKeyField_ = lookupKeyField;
    lookupResultField_ = resultField;
    return *this;
}

Value Field::value() const
{
    int row = dataset_->activeRow();
    // Outside the rows, for example on an empty dataset where the active row is -1, the value is
    // null.
    if (row < 0 || row >= dataset_->recordCount()) return Value();
    return dataset_->valueAt(row, *this);
}

void Field::setValue(const Value& v) { dataset_->assign(*this, v); }

QString Field::displayText() const { return formatValue(value()); }

QString Field::formatValue(const Value& v) const
{
    // A null value shows as empty text, whatever the type.
    if (v.isNull()) return QString();
    QLocale loc;
    switch (type_) {
    case FieldType::Integer: case FieldType::SmallInt: case FieldType::BigInt:
        return displayFormat_.isEmpty() ? QString::number(v.toInt()) : formatInteger(v.toInt(), displayFormat_, loc);
    case FieldType::Numeric: case FieldType::Float:
        if (!displayFormat_.isEmpty()) return v.toDecimal().format(displayFormat_, loc);
        // Without a display format, a negative scale fixes the number of decimals (scale -2 gives
        // the pattern "0.00"); a scale of 0 or more uses "0.####".
        return v.toDecimal().format(scale_ < 0 ? QStringLiteral("0.") + QString(-scale_, QLatin1Char('0'))
                                               : QStringLiteral("0.####"), loc);
    case FieldType::Date:
        return loc.toString(v.toDate(), QLocale::ShortFormat);
    case FieldType::DateTime:
        return loc.toString(v.toDateTime(), QLocale::ShortFormat);
    case FieldType::Time:
        return loc.toString(v.toDateTime().time(), QLocale::ShortFormat);
    default:
        return v.toString();
    }
}

// ------------------------------------------------------------------ Dataset

Dataset::Dataset(Connection* connection, Transaction* transaction, QObject* parent)
    : QObject(parent), select_(connection, transaction)
{
    (void)connection;
    // Registered as a TransactionUser, so the connection and the transaction can tell the dataset
    // when they end, are lost or are destroyed.
    if (this->connection()) this->connection()->add(static_cast<TransactionUser*>(this));
    if (transaction) transaction->add(static_cast<TransactionUser*>(this));
}

Dataset::~Dataset()
{
    // Unregisters so that neither the transaction nor the connection calls back into a destroyed
    // dataset.
    if (transaction()) transaction()->remove(static_cast<TransactionUser*>(this));
    if (connection()) connection()->remove(static_cast<TransactionUser*>(this));
}

void Dataset::setTransaction(Transaction* t)
{
    // Closes first, so no rows read through the old transaction stay open under the new one.
    close();
    if (transaction()) transaction()->remove(static_cast<TransactionUser*>(this));
    Connection* oldConnection = connection();
    select_.setTransaction(t);
    if (t) t->add(static_cast<TransactionUser*>(this));
    // The connection follows the transaction, so it can change with it; the registration is moved
    // only when it does, which keeps one entry per connection.
    if (connection() != oldConnection) {
        if (oldConnection) oldConnection->remove(static_cast<TransactionUser*>(this));
        if (connection()) connection()->add(static_cast<TransactionUser*>(this));
    }
}

Field* Dataset::createDef(const QString& name)
{
    // Definitions are owned by defs_ through unique_ptr. Pointers held in fields_ and byName_
    // therefore stay valid while defs_ grows.
    auto f = std::make_unique<Field>();
    f->dataset_ = this;
    f->name_ = name;
    defs_.push_back(std::move(f));
    return defs_.back().get();
}

Field& Dataset::define(const QString& name)
{
    // The name is compared without regard to case, so defining a name twice returns the same
    // field.
    for (auto& d : defs_) if (d->name_.compare(name, Qt::CaseInsensitive) == 0) return *d;
    // Once the dataset is open, only existing fields can be reached; no new definitions are made.
    if (isActive()) throw DbError(QStringLiteral("Polje %1 nije nađeno.").arg(name));
    return *createDef(name.toUpper());
}

Field& Dataset::addCalculated(const QString& name, FieldType type)
{
    // Calculated fields must exist before opening, because rebuildFields places them after the
    // columns and every row's calc vector is sized by calcCount_.
    if (isActive()) throw DbError(QStringLiteral("Izračunato polje se dodaje prije otvaranja."));
    Field* f = createDef(name);
    f->kind_ = Field::Kind::Calculated;
    f->type_ = type;
    // A calculated Numeric gets scale -4, so formatValue shows it with the pattern "0.0000".
    if (type == FieldType::Numeric) f->scale_ = -4;
    return *f;
}

Field& Dataset::addLookup(const QString& name, FieldType type, Dataset* lookup, const QString& keyField,
                          const QString& lookupKeyField, const QString& resultField)
{
    // A look-up is made as a calculated field and then changes kind, so it also gets a slot in
    // each row's calc vector; that slot holds the value assigned to it.
    Field& f = addCalculated(name, type);
    f.kind_ = Field::Kind::Lookup;
    f.setLookup(lookup, keyField, lookupKeyField, resultField);
    return f;
}

Field* Dataset::findField(const QString& name)
{
    // Every bound control looks its field up at every change of the row: the name as asked
    // for is remembered with its answer (the first field of that name in any case), so that a
    // look-up is one hash probe and not a comparison with every field's name.
    if (const auto known = byName_.constFind(name); known != byName_.cend()) return *known;
    Field* found = nullptr;
    for (Field* f : fields_)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0) {
            found = f;
            break;
        }
    // A miss is also remembered, as null. Before the fields are built nothing is cached, so a name
    // asked for too early is still found after opening. Each spelling of a name gets its own
    // entry.
    if (!fields_.empty()) byName_.insert(name, found);
    return found;
}

Field& Dataset::field(const QString& name)
{
    if (Field* f = findField(name)) return *f;
    throw DbError(QStringLiteral("Polje %1 nije nađeno.").arg(name));
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    // Names come in field order: the columns first, then the calculated and look-up fields.
    for (Field* f : fields_) names << f->name_;
    return names;
}

static bool sameColumns(const std::vector<ColumnInfo>& a, const std::vector<ColumnInfo>& b)
{
    // Every member of each column descriptor is compared, including the buffer offsets, so any
    // change of the row layout counts as different columns.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const ColumnInfo& x = a[i];
        const ColumnInfo& y = b[i];
        if (x.sqlType != y.sqlType || x.subType != y.subType || x.scale != y.scale || x.length != y.length ||
            x.offset != y.offset || x.nullOffset != y.nullOffset || x.nullable != y.nullable || x.type != y.type ||
            x.size != y.size || x.name != y.name || x.relation != y.relation || x.field != y.field)
            return false;
    }
    return true;
}

void Dataset::rebuildFields()
{
    // Re-opened on the same columns with no field defined since: the same fields in the same
    // places; only what each takes from its column is set again.
    if (fieldsBuilt_ && defs_.size() == builtDefs_ && fields_.size() == columns_.size() + size_t(calcCount_)) {
        for (size_t i = 0; i < columns_.size(); ++i) {
            const ColumnInfo& c = columns_[i];
            Field* f = fields_[i];
            f->type_ = c.type;
            f->size_ = c.size;
            f->scale_ = c.scale;
            f->required_ = !c.nullable;
        }
        return;
    }
    fieldsBuilt_ = false;
    fields_.clear();
    byName_.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& c = columns_[i];
        Field* f = nullptr;
        // A Data definition with the column's name is reused, so what was set on it before opening
        // (such as an origin) applies; otherwise each column gets a new definition.
        for (auto& d : defs_)
            if (d->kind_ == Field::Kind::Data && d->name_.compare(c.name, Qt::CaseInsensitive) == 0) f = d.get();
        if (!f) f = createDef(c.name);
        f->type_ = c.type;
        f->size_ = c.size;
        f->scale_ = c.scale;
        f->required_ = !c.nullable;
        // Unless it was set explicitly, the origin is the quoted relation and field; a column with
        // no relation gets an empty origin.
        if (!f->originSet_)
            f->origin_ = c.relation.isEmpty() ? QString()
                                              : QStringLiteral("\"%1\".\"%2\"").arg(c.relation, c.field);
        f->column_ = int(i);
        fields_.push_back(f);
    }
    calcCount_ = 0;
    for (auto& d : defs_)
        if (d->kind_ != Field::Kind::Data) { d->column_ = -1; fields_.push_back(d.get()); ++calcCount_; }
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = int(i);
    // Remembering the number of definitions means a later define forces a full rebuild.
    builtDefs_ = defs_.size();
    fieldsBuilt_ = true;
}

void Dataset::open()
{
    if (isActive()) return;
    if (!transaction()) throw DbError(QStringLiteral("Skup podataka nema transakciju."));
    select_.execQuery();
    // The columns are replaced only when they differ; clearing fieldsBuilt_ then forces a full
    // rebuild of the fields.
    if (!sameColumns(columns_, select_.columns())) {
        columns_ = select_.columns();
        fieldsBuilt_ = false;
    }
    rebuildFields();
    rows_.clear();
    deleted_.clear();
    // When the cursor is not at its end, a row waits in its buffer; readRows packs it before
    // fetching the next.
    moreRows_ = !select_.eof();
    try {
        // A positive fetchBatch_ limits the first read; otherwise every row is read (-1).
        readRows(fetchBatch_ > 0 ? fetchBatch_ : -1);
    } catch (...) {
        // On a failure nothing read is kept and the cursor is closed, so the dataset stays
        // inactive and the next open starts clean.
        rows_.clear();
        arena_.clear();
        arenaUsed_ = arenaSize_ = 0;
        moreRows_ = false;
        select_.close();
        throw;
    }
    // After the last row has been read, fetching adds no more rows, so the spare capacity is
    // trimmed.
    if (!moreRows_) rows_.shrink_to_fit();
    state_ = State::Browse;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    // readRows skipped these rows while the state was still Inactive, so they are computed here,
    // once the state is Browse.
    if (calcCount_ > 0)
        for (int i = 0; i < recordCount(); ++i) computeCalc(i);
    resetViews();
    if (afterOpen) afterOpen(*this);
    scrolled();
}

int Dataset::readRows(int limit)
{
    if (!moreRows_) return 0;
    const int first = recordCount();
    BlobReader reader = select_.blobReader();
    QByteArray scratch;
    int read = 0;
    // Each pass packs the row already in the buffer and then fetches. For example, with limit 2
    // and 5 rows, rows 1 and 2 are packed and moreRows_ stays true, with row 3 waiting in the
    // buffer.
    while (moreRows_ && (limit < 0 || read < limit)) {
        packRow(scratch, columns_, select_.rowBuffer(), reader);
        rows_.emplace_back();
        // The packed bytes are copied into the arena; the row keeps only a pointer to them and
        // their size.
        rows_.back().packed = store(scratch);
        rows_.back().packedSize = uint32_t(scratch.size());
        ++read;
        moreRows_ = select_.fetchRaw();
    }
    // Once the cursor is exhausted it is closed, and later calls return 0 at the moreRows_ check.
    if (!moreRows_) select_.close();
    // rows read after the opening get their calculated fields here; the opening's own rows
    // get theirs once the dataset is open
    if (calcCount_ > 0 && state_ != State::Inactive)
        for (int i = first; i < recordCount(); ++i) computeCalc(i);
    return read;
}

int Dataset::fetchMore(int rows)
{
    // Returns 0 and does nothing when the dataset is closed, exhausted, or asked for no rows.
    if (!isActive() || !moreRows_ || rows <= 0) return 0;
    const int first = recordCount();
    const int read = readRows(rows);
    if (read > 0) {
        dropKeyIndex();
        if (!disabled_) emit rowsFetched(first, read);
    }
    return read;
}

void Dataset::fetchAll()
{
    if (!isActive() || !moreRows_) return;
    const int first = recordCount();
    const int read = readRows(-1);
    if (read > 0) {
        dropKeyIndex();
        if (!disabled_) emit rowsFetched(first, read);
    }
}

// The blocks grow from 16 KiB to 1 MiB, so that a list of a few rows takes a small block;
// they are not cleared, every byte handed out is written first.
const char* Dataset::store(const QByteArray& bytes)
{
    const size_t n = size_t(bytes.size());
    if (arena_.empty() || arenaUsed_ + n > arenaSize_) {
        const size_t grown = arena_.empty() ? size_t(16) << 10 : std::min<size_t>(size_t(1) << 20, arenaSize_ * 2);
        // A row larger than the grown size gets a block of exactly its size; whatever was left in
        // the previous block is never used again.
        arenaSize_ = std::max(grown, n);
        arena_.push_back(std::make_unique_for_overwrite<char[]>(arenaSize_));
        arenaUsed_ = 0;
    }
    // The returned pointer stays valid until close or a failed open clears the arena, because
    // blocks never move.
    char* p = arena_.back().get() + arenaUsed_;
    std::memcpy(p, bytes.constData(), n);
    arenaUsed_ += n;
    return p;
}

void Dataset::close()
{
    if (!isActive()) return;
    select_.close();
    moreRows_ = false;
    rows_.clear();
    deleted_.clear();
    // The unconfirmed writes are dropped too, so a commitFailed after closing has nothing to hold
    // again.
    unconfirmed_.clear();
    unconfirmedDeleted_.clear();
    arena_.clear();
    arenaUsed_ = arenaSize_ = 0;
    state_ = State::Inactive;
    cur_ = -1;
    eof_ = bof_ = true;
    insertedAt_ = -1;
    resetViews();
    if (afterClose) afterClose(*this);
}

Dataset::Row& Dataset::currentRow()
{
    // Throws when there is no current row, for example cur_ -1 on an empty dataset.
    if (cur_ < 0 || cur_ >= recordCount()) throw DbError(QStringLiteral("Skup podataka je prazan."));
    return rows_[size_t(cur_)];
}

Value Dataset::dataValue(const Row& r, int column) const
{
    // An unpacked values vector (a changed row) wins over the packed bytes; a row with neither
    // reads as null.
    if (r.values) return (*r.values)[size_t(column)];
    if (!r.packed) return Value();
    return unpackColumn(r.packed, columns_, column);
}

std::vector<Value> Dataset::materialize(const Row& r) const
{
    std::vector<Value> v(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) v[i] = dataValue(r, int(i));
    return v;
}

std::vector<Value> Dataset::originalValues(const Row& r) const
{
    // The original saved by writeRow or refreshRecord wins; otherwise the packed bytes, as read
    // from the server, are the original. An appended row has neither and gives nulls.
    if (r.original) return *r.original;
    std::vector<Value> v(columns_.size());
    if (r.packed)
        for (size_t i = 0; i < columns_.size(); ++i) v[i] = unpackColumn(r.packed, columns_, int(i));
    return v;
}

Value Dataset::lookupValue(const Field& f, int row) const
{
    // With no look-up dataset, or one that is closed, the value assigned to the field is used
    // instead.
    if (!f.lookupDataset_ || !f.lookupDataset_->isActive()) return assignedLookup(f, row);
    Dataset* self = const_cast<Dataset*>(this);
    Field* key = self->findField(f.keyField_);
    if (!key) return Value();
    Value k = valueAt(row, *key);
    if (k.isNull()) return assignedLookup(f, row);
    Dataset* l = f.lookupDataset_;
    Field* lk = l->findField(f.lookupKeyField_);
    Field* lr = l->findField(f.lookupResultField_);
    if (!lk || !lr) return Value();
    // Keys are compared as text: a key of 12 here matches a look-up row whose key reads "12".
    const int found = l->rowOfKey(*lk, k.toString());
    if (found >= 0) return l->valueAt(found, *lr);
    return assignedLookup(f, row);
}

int Dataset::rowOfKey(const Field& key, const QString& text) const
{
    // The map is built for one key field at a time; asking with another field builds it again.
    if (keyRowsField_ != key.index_) {
        keyRows_.clear();
        keyRows_.reserve(recordCount());
        // the first row of a key wins, as a scan from the top would find it
        for (int i = recordCount() - 1; i >= 0; --i) keyRows_.insert(valueAt(i, key).toString(), i);
        keyRowsField_ = key.index_;
    }
    // -1 when no row has that key text.
    return keyRows_.value(text, -1);
}

Value Dataset::assignedLookup(const Field& f, int row) const
{
    const Row& r = rows_[size_t(row)];
    // The slot is the field index minus the column count; it is bounds-checked because a row may
    // have no calc vector yet.
    const int ci = f.index_ - int(columns_.size());
    return (r.calc && ci >= 0 && ci < int(r.calc->size())) ? (*r.calc)[size_t(ci)] : Value();
}

Value Dataset::valueAt(int row, const Field& f) const
{
    if (row < 0 || row >= recordCount()) return Value();
    const Row& r = rows_[size_t(row)];
    switch (f.kind_) {
    case Field::Kind::Data: return f.column_ >= 0 ? dataValue(r, f.column_) : Value();
    case Field::Kind::Calculated: {
        int ci = f.index_ - int(columns_.size());
        return (r.calc && ci >= 0 && ci < int(r.calc->size())) ? (*r.calc)[size_t(ci)] : Value();
    }
    case Field::Kind::Lookup: return lookupValue(f, row);
    }
    return Value();
}

void Dataset::computeCalc(int row)
{
    Row& r = rows_[size_t(row)];
    // The calc vector is created even without a handler, so every row has its slots.
    if (!r.calc) r.calc = std::make_unique<std::vector<Value>>(size_t(calcCount_));
    if (!onCalcFields) return;
    State saved = state_;
    int savedRow = calcRow_;
    // The CalcFields state makes assign accept calculated fields and refuse data fields. The saved
    // state and row are restored on return or on an exception, so a computation started from
    // assign leaves the editing state as it was.
    state_ = State::CalcFields;
    calcRow_ = row;
    try { onCalcFields(*this); } catch (...) { state_ = saved; calcRow_ = savedRow; throw; }
    state_ = saved;
    calcRow_ = savedRow;
}

void Dataset::assign(Field& f, const Value& v)
{
    // A field of another dataset, or one that rebuildFields did not place, is refused.
    if (f.dataset_ != this || f.index_ < 0) throw DbError(QStringLiteral("Polje %1 nije otvoreno.").arg(f.name_));
    bool calcState = state_ == State::CalcFields;
    if (!calcState && state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("Skup podataka nije u načinu uređivanja."));
    if (calcState && f.kind_ == Field::Kind::Data)
        throw DbError(QStringLiteral("Polje %1 se ne može mijenjati pri izračunu.").arg(f.name_));
    int row = activeRow();
    Row& r = rows_[size_t(row)];
    Value stored = v;
    // an empty text is no value (the required-field check treats it as missing)
    if (stored.kind() == Value::Kind::Text && stored.toString().isEmpty()) stored = Value();
    if (calcState) {
        if (!r.calc) r.calc = std::make_unique<std::vector<Value>>(size_t(calcCount_));
        (*r.calc)[size_t(f.index_ - int(columns_.size()))] = stored;
        return;
    }
    // A change whose consequences fail (a calculation, the field's change callback) leaves
    // the row as it was before it: never a new value beside amounts computed from the old.
    const bool guardedChange = f.onChange_ || (calcCount_ > 0 && onCalcFields);
    std::vector<Value> beforeValues, beforeCalc;
    if (guardedChange) {
        // The snapshot needs the whole row unpacked, so a packed row gets its values vector here,
        // before the change.
        if (!r.values) r.values = std::make_unique<std::vector<Value>>(materialize(r));
        beforeValues = *r.values;
        if (r.calc) beforeCalc = *r.calc;
    }
    try {
        // A calculated or look-up field is stored in its calc slot. For a look-up this is the
        // value used when its key finds no row.
        if (f.kind_ != Field::Kind::Data) {
            if (!r.calc) r.calc = std::make_unique<std::vector<Value>>(size_t(calcCount_));
            (*r.calc)[size_t(f.index_ - int(columns_.size()))] = stored;
        } else {
            if (!r.values) r.values = std::make_unique<std::vector<Value>>(materialize(r));
            (*r.values)[size_t(f.column_)] = stored;
            // a new key drops what was assigned to the look-ups that follow it
            if (r.calc)
                for (Field* l : fields_)
                    if (l->kind_ == Field::Kind::Lookup && l->keyField_.compare(f.name_, Qt::CaseInsensitive) == 0)
                        (*r.calc)[size_t(l->index_ - int(columns_.size()))] = Value();
            // Only a change of data is followed by a recomputation of the calculated fields.
            if (calcCount_ > 0 && onCalcFields) computeCalc(row);
        }
        changedRow(row);
        if (f.onChange_) f.onChange_(f);
    } catch (...) {
        // Checks the row index because a callback may have removed rows.
        if (guardedChange && row < int(rows_.size())) {
            Row& back = rows_[size_t(row)];
            if (back.values) *back.values = std::move(beforeValues);
            if (back.calc) {
                // When the row had no calc vector before the change, the one made during it is
                // reset to nulls rather than dropped.
                if (beforeCalc.empty()) std::fill(back.calc->begin(), back.calc->end(), Value());
                else *back.calc = std::move(beforeCalc);
            }
            changedRow(row);
        }
        throw;
    }
}

void Dataset::changedRow(int row)
{
    dropKeyIndex();
    if (!disabled_) emit rowChanged(row);
}

void Dataset::resetViews()
{
    dropKeyIndex();
    if (!disabled_) { emit reset(); emit currentChanged(cur_); }
}

void Dataset::enableControls()
{
    // The disabled_ counter nests: two disables need two enables, and only the last one resets the
    // views.
    if (disabled_ > 0 && --disabled_ == 0) resetViews();
}

void Dataset::scrolled()
{
    if (!disabled_) emit currentChanged(cur_);
    // afterScroll runs even while controls are disabled; only the signal is held back.
    if (afterScroll) afterScroll(*this);
}

void Dataset::checkBrowseMode()
{
    if (!isActive()) throw DbError(QStringLiteral("Skup podataka nije otvoren."));
    // A pending edit or insert is posted before moving. If the post fails, for example on a
    // required field, the position does not change.
    if (state_ == State::Edit || state_ == State::Insert) post();
}

void Dataset::first()
{
    checkBrowseMode();
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    scrolled();
}

void Dataset::last()
{
    checkBrowseMode();
    // Every row is fetched, so the last row reached is truly the last of the result.
    fetchAll();
    cur_ = int(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    scrolled();
}

void Dataset::next()
{
    checkBrowseMode();
    // At the end of the rows read so far, it fetches at least fetchBatch_ and at least as many
    // rows as are held, so batches grow: with batch 50 and 100 rows held, it fetches up to 100
    // more.
    if (cur_ + 1 >= recordCount()) fetchMore(std::max(fetchBatch_, recordCount()));
    // With no row after the current one, only eof_ is set and no scroll is reported.
    if (cur_ + 1 < recordCount()) { ++cur_; bof_ = false; eof_ = false; scrolled(); }
    else eof_ = true;
}

void Dataset::prior()
{
    checkBrowseMode();
    if (cur_ > 0) { --cur_; eof_ = false; bof_ = false; scrolled(); }
    else bof_ = true;
}

void Dataset::setRecNo(int row)
{
    checkBrowseMode();
    // Fetches just enough rows to reach the row: asking for row 150 with 100 held fetches 51. A
    // row beyond the end is clamped to the last row and a negative one to 0.
    if (row >= recordCount()) fetchMore(row + 1 - recordCount());
    if (rows_.empty()) return;
    cur_ = std::clamp(row, 0, recordCount() - 1);
    bof_ = cur_ == 0;
    eof_ = false;
    scrolled();
}

void Dataset::append()
{
    checkBrowseMode();
    fetchAll();   // a new row goes after every row of the list
    rows_.emplace_back();
    Row& r = rows_.back();
    r.values = std::make_unique<std::vector<Value>>(columns_.size());
    r.status = RowStatus::Inserted;
    // The calc vector is sized so the calculated fields of the new row have slots.
    if (calcCount_ > 0) r.calc = std::make_unique<std::vector<Value>>(size_t(calcCount_));
    // Remembers where the cursor was, so that cancel returns there.
    insertedAt_ = cur_;
    cur_ = recordCount() - 1;
    state_ = State::Insert;
    eof_ = bof_ = false;
    resetViews();
    // onNewRecord runs in the Insert state, after the views are reset, so it can assign values to
    // the new row.
    if (onNewRecord) onNewRecord(*this);
}

void Dataset::edit()
{
    if (!isActive()) throw DbError(QStringLiteral("Skup podataka nije otvoren."));
    if (state_ == State::Edit || state_ == State::Insert) return;
    // the cursor must not meet a row this transaction changes
    fetchAll();
    Row& r = currentRow();
    // Remembers whether the row was already unpacked, so cancel can drop the values vector and go
    // back to the packed bytes.
    backupHadValues_ = bool(r.values);
    backupValues_ = materialize(r);
    backupCalc_ = r.calc ? *r.calc : std::vector<Value>();
    state_ = State::Edit;
}

void Dataset::cancel()
{
    if (state_ == State::Insert) {
        // A new row is removed, and the cursor returns to where it was before append, clamped to
        // the remaining rows; with no rows left it is -1.
        rows_.erase(rows_.begin() + cur_);
        cur_ = rows_.empty() ? -1 : std::clamp(insertedAt_, 0, recordCount() - 1);
        state_ = State::Browse;
        eof_ = rows_.empty();
        resetViews();
        scrolled();
    } else if (state_ == State::Edit) {
        Row& r = currentRow();
        if (backupHadValues_) r.values = std::make_unique<std::vector<Value>>(backupValues_);
        else r.values.reset();
        // The calc values are restored only when the row still has a calc vector.
        if (r.calc) *r.calc = backupCalc_;
        state_ = State::Browse;
        changedRow(cur_);
    }
}

void Dataset::post()
{
    if (state_ != State::Edit && state_ != State::Insert) return;
    Row& r = currentRow();
    // Required data fields must not be null; assign already turned empty texts into null. A
    // missing value throws and leaves the Edit or Insert state in place.
    for (Field* f : fields_) {
        if (f->kind_ != Field::Kind::Data || !f->required_) continue;
        if (valueAt(cur_, *f).isNull())
            throw DbError(QStringLiteral("Polje '%1' mora imati vrijednost.").arg(f->title()));
    }
    bool inserting = state_ == State::Insert;
    // An edited existing row becomes Modified; the status of a row that is already Inserted is
    // kept.
    if (!inserting && r.status == RowStatus::Unmodified) r.status = RowStatus::Modified;
    if (!cachedUpdates_) {
        const QStringList& sql = inserting ? insertSql_ : modifySql_;
        // With an empty SQL list nothing is written, yet the status is still reset. A failed write
        // throws before the state leaves Edit or Insert.
        if (!sql.isEmpty()) writeRow(cur_, sql);
        r.status = RowStatus::Unmodified;   // nothing is held without cached updates
    }
    state_ = State::Browse;
    changedRow(cur_);
    if (afterPost) afterPost(*this);
}

void Dataset::remove()
{
    if (!isActive()) throw DbError(QStringLiteral("Skup podataka nije otvoren."));
    // Removing a row that is being inserted just cancels it; an edit in progress is discarded
    // before the delete.
    if (state_ == State::Insert) { cancel(); return; }
    if (state_ == State::Edit) cancel();
    Row& r = currentRow();
    // The deletion uses the original values, the row as it is in the database.
    Deleted d{originalValues(r), r.status};
    if (!cachedUpdates_) {
        // An Inserted row was never written, so there is nothing to delete for it and it is not
        // queued.
        if (!deleteSql_.isEmpty() && d.status != RowStatus::Inserted) writeDeleted(d);
    } else if (d.status != RowStatus::Inserted) {
        deleted_.push_back(std::move(d));
    }
    rows_.erase(rows_.begin() + cur_);
    // The cursor keeps its index and so lands on the following row, or on the new last row.
    if (cur_ >= recordCount()) cur_ = recordCount() - 1;
    eof_ = rows_.empty();
    resetViews();
    scrolled();
}

bool Dataset::updatesPending() const
{
    if (!deleted_.empty()) return true;
    for (const Row& r : rows_) if (r.status != RowStatus::Unmodified) return true;
    return false;
}

void Dataset::bindRowParams(Statement& s, const std::vector<Value>& current, const std::vector<Value>& original)
{
    Params& p = s.params();
    for (int i = 0; i < p.count(); ++i) {
        QString name = p.name(i);
        // A parameter named OLD_ID takes column ID from the original values; a parameter named ID
        // takes it from the current values.
        bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        QString column = old ? name.mid(4) : name;
        int c = -1;
        for (size_t k = 0; k < columns_.size(); ++k)
            if (columns_[k].name.compare(column, Qt::CaseInsensitive) == 0) c = int(k);
        // A parameter that matches no column is an error.
        if (c < 0) throw DbError(QStringLiteral("Parametar %1 nema polje.").arg(name));
        p.set(i, old ? original[size_t(c)] : current[size_t(c)]);
    }
}

void Dataset::writeRow(int row, const QStringList& sql)
{
    Row& r = rows_[size_t(row)];
    Statement s(connection(), transaction());
    s.sql() = sql;
    std::vector<Value> current = materialize(r);
    bindRowParams(s, current, originalValues(r));
    s.execQuery();
    s.close();
    // Only after a successful write do the written values become the new original, so the next
    // modification's OLD_ parameters match what the database now holds.
    r.original = std::make_unique<std::vector<Value>>(std::move(current));
    r.status = RowStatus::Unmodified;
}

void Dataset::writeDeleted(const Deleted& d)
{
    Statement s(connection(), transaction());
    s.sql() = deleteSql_;
    // Both value sets are the original, so a parameter without the OLD_ prefix also gets the
    // original value.
    bindRowParams(s, d.original, d.original);
    s.execQuery();
    s.close();
}

void Dataset::applyUpdates()
{
    checkBrowseMode();
    // Deletions are written before insertions and changes. Each written deletion moves to
    // unconfirmedDeleted_, so a failed commit can queue it again; if a write throws, what was
    // written so far is already held there.
    while (!deleted_.empty()) {
        writeDeleted(deleted_.front());
        unconfirmedDeleted_.push_back(std::move(deleted_.front()));
        deleted_.erase(deleted_.begin());
    }
    for (int i = 0; i < recordCount(); ++i) {
        Row& r = rows_[size_t(i)];
        if (r.status == RowStatus::Unmodified) continue;
        // The status and the original are copied before writeRow replaces them.
        Written before{i, r.status, r.original ? std::make_unique<std::vector<Value>>(*r.original) : nullptr};
        writeRow(i, r.status == RowStatus::Inserted ? insertSql_ : modifySql_);
        // a row written twice in one transaction is held again as it was before the first
        const bool known = std::any_of(unconfirmed_.begin(), unconfirmed_.end(), [i](const Written& w) { return w.row == i; });
        if (!known) unconfirmed_.push_back(std::move(before));
    }
}

void Dataset::commitFailed()
{
    for (Written& w : unconfirmed_) {
        // Rows are matched by position, and a position beyond the current row count is skipped.
        if (w.row >= recordCount()) continue;
        Row& r = rows_[size_t(w.row)];
        r.status = w.status;   // a new row stays new, also when changed again since
        r.original = std::move(w.original);
    }
    // The deletions are queued again for the next applyUpdates.
    for (Deleted& d : unconfirmedDeleted_) deleted_.push_back(std::move(d));
    unconfirmed_.clear();
    unconfirmedDeleted_.clear();
}

bool Dataset::holdsInput() const
{
    return isActive() && (state_ == State::Edit || state_ == State::Insert || updatesPending() || !unconfirmed_.empty() ||
                          !unconfirmedDeleted_.empty());
}

void Dataset::transactionLost()
{
    // When the dataset holds none of the user's input, it simply closes.
    if (!holdsInput()) {
        close();
        return;
    }
    // Otherwise only the cursor is closed and the rows stay; the writes made in the lost
    // transaction become pending again for the next save.
    select_.close();
    commitFailed();   // what was written in the lost transaction is held again
}

Dataset::RowStatus Dataset::rowStatus() const
{
    return cur_ >= 0 && cur_ < recordCount() ? rows_[size_t(cur_)].status : RowStatus::Unmodified;
}

void Dataset::cancelUpdates()
{
    if (state_ == State::Edit || state_ == State::Insert) cancel();
    deleted_.clear();
    // Walks backwards, so erasing an inserted row does not shift the rows still to be visited.
    for (int i = recordCount() - 1; i >= 0; --i) {
        Row& r = rows_[size_t(i)];
        if (r.status == RowStatus::Inserted) { rows_.erase(rows_.begin() + i); continue; }
        if (r.status == RowStatus::Modified) {
            // A changed row gets its saved original back; without one it drops its values and
            // shows the packed bytes again.
            if (r.original) r.values = std::make_unique<std::vector<Value>>(*r.original);
            else r.values.reset();
            r.status = RowStatus::Unmodified;
        }
    }
    if (cur_ >= recordCount()) cur_ = recordCount() - 1;
    eof_ = rows_.empty();
    resetViews();
}

void Dataset::refreshRecord()
{
    if (refreshSql_.isEmpty()) return;
    // A pending edit is posted before the row is read again.
    checkBrowseMode();
    Row& r = currentRow();
    Statement s(connection(), transaction());
    s.sql() = refreshSql_;
    std::vector<Value> current = materialize(r);
    bindRowParams(s, current, originalValues(r));
    s.execQuery();
    // When the refresh query returns no row, the row is kept as it is.
    if (!s.eof()) {
        for (size_t c = 0; c < columns_.size(); ++c) {
            // Columns are matched by name; a column the refresh query lacks keeps its current
            // value.
            int k = s.columnIndex(columns_[c].name);
            if (k >= 0) current[c] = s.column(k);
        }
        // The refreshed data becomes both the values and the original, so later modifications bind
        // it as OLD_; the row status does not change.
        r.values = std::make_unique<std::vector<Value>>(current);
        r.original = std::make_unique<std::vector<Value>>(std::move(current));
    }
    s.close();
    if (calcCount_ > 0) computeCalc(cur_);
    changedRow(cur_);
}

} // namespace db
