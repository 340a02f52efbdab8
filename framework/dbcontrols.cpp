/*
 * Binds Qt input controls (a line edit, a plain text edit, a check box, an editable combo box and
 * a lookup combo box) to one named field of a db::Dataset, and reads the numbers the user types.
 * Each control owns a FieldLink that listens to the dataset's reset, currentChanged and rowChanged
 * signals and calls back the control's show_ to draw the field's value. The control's commitInput
 * turns what was typed into a db::Value and hands it to FieldLink::write, which moves a browsing
 * dataset into edit or append first. Commits run when the focus leaves for another control, on
 * Enter or activation, and when a window calls fw::commitInput before saving. parseDecimalInput
 * and parseIntegerInput accept both a comma and a dot, and ask the workstation locale only to
 * settle a single separator.
 */
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QStandardItemModel>
#include <algorithm>

namespace fw {

namespace {

// These are the texts TDBCheckBox writes for checked and unchecked. Its show_ tests only for kDa,
// so NULL or any other stored text shows as unchecked.
const QString kDa = QStringLiteral("DA");
const QString kNe = QStringLiteral("NE");

bool isSeparator(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

// Only ASCII 0-9 count. An empty string passes, so callers that need at least one digit test for
// emptiness themselves.
bool allDigits(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
}

// "1.234.567" with '.' grouping -> "1234567"; empty when the groups are not 1-3 digits then threes.
std::optional<QString> ungroup(const QString& s, QChar group)
{
    // With '.' as the group: "1.234.567" splits into 1, 234 and 567 and gives "1234567". "12.34"
    // fails because a later group is not three digits, and "1..234" fails on its empty part.
    // Without any group character the text is returned only when it is all digits.
    const QStringList parts = s.split(group);
    if (parts.size() == 1) return allDigits(s) ? std::optional<QString>(s) : std::nullopt;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (!allDigits(p) || p.isEmpty() || p.size() > 3 || (i > 0 && p.size() != 3)) return std::nullopt;
    }
    return parts.join(QString());
}

// Sign and the blanks removed; the sign is returned apart.
QString stripSign(QString s, bool& negative)
{
    // The no-break space and the narrow no-break space are removed as well as the plain blank,
    // since some locales group thousands with them. Only one leading sign is taken off, so "--5"
    // keeps a '-' and later fails the digit tests.
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    return s;
}

// Remembers the focus policy a control had before it was made read-only.
const char* kPolicyProperty = "fwFocusPolicy";

} // namespace

// ------------------------------------------------------------------ parsing

std::optional<db::Decimal> parseDecimalInput(const QString& text, int decimals)
{
    bool negative = false;
    const QString s = stripSign(text.trimmed(), negative);
    if (s.isEmpty()) return std::nullopt;
    // The last comma or dot is the candidate decimal point; the other character, when present, can
    // only be grouping.
    int lastSep = -1;
    for (int i = s.size() - 1; i >= 0; --i)
        if (isSeparator(s[i])) { lastSep = i; break; }
    QString integer = s, fraction;
    if (lastSep >= 0) {
        const QChar last = s[lastSep];
        const QChar other = last == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        const bool both = s.contains(other);
        // Traces: "1.234,5" has both characters, so "1.234" is ungrouped to 1234 and the fraction
        // is "5", giving 1234.5. Under a locale with ',' as decimal and '.' as group, "1,234" is
        // 1.234 and "1.234" is 1234. Under a locale with '.' as decimal and ',' as group, "1,234"
        // is 1234.
        const bool once = s.count(last) == 1;
        const QLocale loc;
        // one separator followed by three digits is the locale's thousands grouping
        const bool lonelyGroup = !both && once && s.size() - lastSep - 1 == 3 && lastSep > 0 &&
                                 loc.groupSeparator() == QString(last) && loc.decimalPoint() != QString(last);
        // ".5" is split here because lastSep is 0, giving an empty integer part that later becomes
        // "0", so 0.5. "5." gives an empty fraction, which allDigits accepts, so 5.
        if (both || (once && !lonelyGroup)) {
            integer = s.left(lastSep);
            fraction = s.mid(lastSep + 1);
            if (!allDigits(fraction)) return std::nullopt;
            if (both) {
                auto g = ungroup(integer, other);
                if (!g) return std::nullopt;
                integer = *g;
            } else if (!allDigits(integer)) {
                return std::nullopt;
            }
        } else {
            // The same separator more than once, or a lone grouping one, is thousands grouping
            // only. For example "1.234.567" gives 1234567, while "1,5,0" is refused because its
            // groups are not threes.
            auto g = ungroup(s, last);
            if (!g) return std::nullopt;
            integer = *g;
        }
    } else if (!allDigits(s)) {
        return std::nullopt;
    }
    // A separator with no digits around it, such as ".", gets here with both parts empty and is
    // refused.
    if (integer.isEmpty() && fraction.isEmpty()) return std::nullopt;
    if (integer.isEmpty()) integer = QStringLiteral("0");
    // digits beyond what the decimal type keeps are rounded in two steps: first to its scale
    const QString normal = fraction.isEmpty() ? integer : integer + QLatin1Char('.') + fraction;
    auto d = db::Decimal::parse(normal, QLatin1Char('.'));
    if (!d) return std::nullopt;
    // The sign is applied after rounding, so the rounding works on the magnitude.
    db::Decimal r = d->rounded(decimals);
    return negative ? -r : r;
}

// Every separator in the text must be the same character, so "1.234,5" is refused. Leading zeros
// are kept through to toLongLong, so "007" reads as 7.
std::optional<int64_t> parseIntegerInput(const QString& text)
{
    bool negative = false;
    QString s = stripSign(text.trimmed(), negative);
    if (s.isEmpty()) return std::nullopt;
    QChar group;
    for (QChar c : s)
        if (isSeparator(c)) {
            if (!group.isNull() && c != group) return std::nullopt;
            group = c;
        }
    // one separator that is the workstation's decimal point ("12,345" in Croatian) is a
    // decimal, as the decimal edits read it, not thousands: not a whole number
    const QLocale loc;
    if (!group.isNull() && s.count(group) == 1 && loc.decimalPoint() == QString(group) &&
        loc.groupSeparator() != QString(group))
        return std::nullopt;
    std::optional<QString> digits = group.isNull() ? (allDigits(s) ? std::optional<QString>(s) : std::nullopt)
                                                   : ungroup(s, group);
    // At most 18 digits always fit in int64_t, whose limit has 19, so toLongLong cannot overflow
    // here.
    if (!digits || digits->isEmpty() || digits->size() > 18) return std::nullopt;
    const int64_t v = digits->toLongLong();
    return negative ? -v : v;
}

// ------------------------------------------------------------------ FieldLink

FieldLink::FieldLink(QWidget* control, std::function<void()> refresh)
    : QObject(control), control_(control), refresh_(std::move(refresh))
{
}

// Only this link's own connections to the previous dataset are dropped. Signals that arrive while
// the link is writing are ignored, and write redraws once at its end. The final refresh draws the
// control for the new binding straight away, also when dataset is null.
void FieldLink::bind(db::Dataset* dataset, const QString& fieldName)
{
    if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    fieldName_ = fieldName;
    if (dataset_) {
        connect(dataset_, &db::Dataset::reset, this, guarded([this] { if (!writing_) refresh(); }));
        connect(dataset_, &db::Dataset::currentChanged, this, guarded([this] { if (!writing_) refresh(); }));
        connect(dataset_, &db::Dataset::rowChanged, this, guarded([this](int row) { onRowChanged(row); }));
    }
    refresh();
}

db::Field* FieldLink::field() const
{
    // Null when the link is unbound, the dataset is closed or no field name was given; every
    // caller here checks for null.
    if (!dataset_ || !dataset_->isActive() || fieldName_.isEmpty()) return nullptr;
    return dataset_->findField(fieldName_);
}

void FieldLink::setReadOnly(bool on)
{
    readOnly_ = on;
    refresh();
}

bool FieldLink::isReadOnly() const
{
    db::Field* f = field();
    // The control is read-only by its own flag or by the field's.
    return readOnly_ || (f && f->isReadOnly());
}

db::Value FieldLink::value() const
{
    db::Field* f = field();
    return f ? f->value() : db::Value();
}

// In Browse state the dataset appends a row when it has none and otherwise edits the current one;
// the Edit and Insert states are left as they are. On an exception, writing_ is reset and the
// control is redrawn from the stored value before the exception travels on to the caller, such as
// TDBEdit::commitInput.
void FieldLink::write(const db::Value& v)
{
    db::Field* f = field();
    if (!f) return;
    db::Dataset& d = *dataset_;
    writing_ = true;
    try {
        if (d.state() == db::Dataset::State::Browse) {
            if (d.isEmpty()) d.append();
            else d.edit();
        }
        f->setValue(v);
    } catch (...) {
        writing_ = false;
        refresh();
        throw;
    }
    writing_ = false;
    refresh();
}

void FieldLink::refresh()
{
    const bool active = isActive();
    control_->setEnabled(active);
    setReadOnlyLook(control_, active && isReadOnly());
    refresh_();
    // shown_ keeps the value that refresh_ has just drawn; onRowChanged uses changedSinceShown
    // before it redraws.
    shown_ = value();
}

void FieldLink::onRowChanged(int row)
{
    // Changes to rows other than the current record, and changes made by this link's own write, do
    // not redraw.
    if (writing_ || !dataset_ || row != dataset_->recNo()) return;
    if (changedSinceShown()) refresh();
}

// ------------------------------------------------------------------ helpers

bool commitInput(QWidget* window)
{
    // The walk goes from the focus widget up through its parents to the nearest InputControl, so a
    // focused inner editor finds the control that holds it. A control outside window, or no focus
    // at all, leaves nothing to commit, and the answer is true.
    QWidget* w = QApplication::focusWidget();
    for (; w; w = w->parentWidget()) {
        if (auto* b = dynamic_cast<InputControl*>(w)) {
            if (window && window != w && !window->isAncestorOf(w)) return true;
            return b->commitInput();
        }
        if (w == window) break;
    }
    return true;
}

void setReadOnlyLook(QWidget* control, bool readOnly)
{
    // Line edits and plain text edits use their own read-only mode. Any other control is made
    // transparent to the mouse instead, so clicks cannot change it.
    if (auto* e = qobject_cast<QLineEdit*>(control)) e->setReadOnly(readOnly);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(control)) m->setReadOnly(readOnly);
    else control->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    if (readOnly) {
        // The original focus policy is stored only once. A second read-only call therefore does
        // not overwrite it with NoFocus, and the matching writable call restores it and clears the
        // property.
        if (!control->property(kPolicyProperty).isValid())
            control->setProperty(kPolicyProperty, int(control->focusPolicy()));
        control->setFocusPolicy(Qt::NoFocus);
        QPalette p = control->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        control->setPalette(p);
    } else if (control->property(kPolicyProperty).isValid()) {
        control->setFocusPolicy(Qt::FocusPolicy(control->property(kPolicyProperty).toInt()));
        control->setProperty(kPolicyProperty, QVariant());
        // Resetting to a default QPalette drops the Base colour that the read-only look set.
        control->setPalette(QPalette());
    }
}

// ------------------------------------------------------------------ TDBEdit

TDBEdit::TDBEdit(QWidget* parent, db::Dataset* dataset, const QString& fieldName, Kind kind)
    : QLineEdit(parent), link_(this, [this] { show_(); }), kind_(kind)
{
    if (!fieldName.isEmpty()) setObjectName(fieldName);
    bind(dataset, fieldName);
}

void TDBEdit::bind(db::Dataset* dataset, const QString& fieldName) { link_.bind(dataset, fieldName); }

TDBEdit::Kind TDBEdit::kind() const
{
    // With Kind::Auto the kind comes from the field type on every call, and an unbound field
    // counts as Text.
    if (kind_ != Kind::Auto) return kind_;
    db::Field* f = link_.field();
    if (!f) return Kind::Text;
    if (db::isIntegerType(f->type())) return Kind::Integer;
    if (db::isDecimalType(f->type())) return Kind::Decimal;
    return Kind::Text;
}

// This is the text shown while the user edits, and NULL gives an empty box. A decimal without an
// edit format uses "0." followed by decimals_ zeros, for example "0.00" when decimals_ is 2, and
// "0" when decimals_ is 0.
QString TDBEdit::editText(const db::Value& v) const
{
    if (v.isNull()) return QString();
    db::Field* f = link_.field();
    const QString format = f ? f->editFormat() : QString();
    switch (kind()) {
    case Kind::Integer:
        return format.isEmpty() ? QString::number(v.toInt()) : db::formatInteger(v.toInt(), format);
    case Kind::Decimal:
        return v.toDecimal().format(format.isEmpty() ? (decimals_ > 0 ? QStringLiteral("0.") + QString(decimals_, QLatin1Char('0'))
                                                                      : QStringLiteral("0"))
                                                     : format);
    default:
        return v.toString();
    }
}

void TDBEdit::show_()
{
    db::Field* f = link_.field();
    const Kind k = kind();
    // The field's size limits the length only for text; numbers and unsized fields get the line
    // edit's largest length.
    if (f && k == Kind::Text) setMaxLength(f->size() > 0 ? f->size() : 32767);
    else setMaxLength(32767);
    setAlignment(k == Kind::Text ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (!f) { setText(QString()); return; }
    const db::Value v = f->value();
    // A focused, writable box shows the plain edit text. Otherwise a decimal without a display
    // format is grouped (decimals_ 2 gives "###,###,##0.00"), and every other value uses the
    // field's own display formatting.
    if (hasFocus() && !isReadOnly()) {
        setText(editText(v));
    } else if (k == Kind::Decimal && f->displayFormat().isEmpty() && !v.isNull()) {
        setText(v.toDecimal().format(QStringLiteral("###,###,##0.") + QString(std::max(decimals_, 0), QLatin1Char('0'))));
    } else {
        setText(f->formatValue(v));
    }
}

bool TDBEdit::commitInput()
{
    // isModified is set only by user edits, so a value that was just drawn is never written back.
    if (!link_.isActive() || link_.isReadOnly() || !isModified()) return true;
    const QString typed = text();
    db::Value v;
    const Kind k = kind();
    // Text is stored exactly as typed, blanks included. A blank number becomes NULL.
    if (k == Kind::Text || typed.trimmed().isEmpty()) {
        v = k == Kind::Text ? db::Value(typed) : db::Value();
    } else if (k == Kind::Integer) {
        if (auto n = parseIntegerInput(typed)) v = db::Value(*n);
    } else if (auto d = parseDecimalInput(typed, decimals_)) {
        v = db::Value(*d);
    }
    if (k != Kind::Text && v.isNull() && !typed.trimmed().isEmpty()) {
        // committing_ stays set while the warning is open, so the focus events that the dialog
        // causes neither commit again nor redraw. Returning false tells fw::commitInput callers
        // that the value was not taken.
        committing_ = true;
        dialogs().warning(k == Kind::Integer ? QStringLiteral("'%1' nije ispravan cijeli broj.").arg(typed)
                                             : QStringLiteral("'%1' nije ispravan broj.").arg(typed),
                          this);
        committing_ = false;
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return false;
    }
    try {
        link_.write(v);
    } catch (...) {
        // refused by the row (its consequences could not be computed): the typing stays
        // in the control, to be corrected, as a text that is not a number does
        setText(typed);
        setModified(true);
        setFocus(Qt::OtherFocusReason);
        selectAll();
        throw;
    }
    // Clearing the flag stops the next focus-out from writing the same text again.
    setModified(false);
    return true;
}

void TDBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // The box is not redrawn when the user's edit is still pending, when the focus comes back from
    // the warning, or when nothing is bound.
    if (committing_ || isModified() || !link_.isActive()) return;
    guard([this] { show_(); });
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) selectAll();
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (committing_ || !leavesControl(e)) return;
    guard([this] {
        // A refusal sets the focus back here, so the display format is drawn only when the focus
        // really went away.
        if (commitInput() && !hasFocus()) show_();
    });
}

// ------------------------------------------------------------------ TDBMemo

TDBMemo::TDBMemo(QWidget* parent, db::Dataset* dataset, const QString& fieldName)
    : QPlainTextEdit(parent), link_(this, [this] { show_(); })
{
    if (!fieldName.isEmpty()) setObjectName(fieldName);
    setTabChangesFocus(true);   // Tab moves on; Enter starts a new line
    bind(dataset, fieldName);
}

void TDBMemo::bind(db::Dataset* dataset, const QString& fieldName) { link_.bind(dataset, fieldName); }

// The text is first brought to plain "\n" lines so that existing "\r\n" pairs do not turn into
// "\r\r\n". For example "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
QString TDBMemo::toStored(const QString& shown)
{
    QString s = fromStored(shown);
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

QString TDBMemo::fromStored(const QString& stored)
{
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone '\r' also counts as a line break.
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void TDBMemo::show_()
{
    db::Field* f = link_.field();
    setPlainText(f ? fromStored(f->value().toString()) : QString());
    // Without this, drawing from the field would look like a user edit and be written back.
    document()->setModified(false);
}

bool TDBMemo::commitInput()
{
    if (!link_.isActive() || link_.isReadOnly() || !document()->isModified()) return true;
    link_.write(db::Value(toStored(toPlainText())));
    document()->setModified(false);
    return true;
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (leavesControl(e)) guard([this] { commitInput(); });
}

// ------------------------------------------------------------------ TDBCheckBox

TDBCheckBox::TDBCheckBox(const QString& text, QWidget* parent, db::Dataset* dataset, const QString& fieldName)
    : QCheckBox(text, parent), link_(this, [this] { show_(); })
{
    if (!fieldName.isEmpty()) setObjectName(fieldName);
    // QCheckBox::clicked fires only for user actions, not for setChecked, so show_ never writes
    // back.
    connectGuarded(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (link_.isActive() && !link_.isReadOnly()) link_.write(db::Value(checked ? kDa : kNe));
    });
    bind(dataset, fieldName);
}

void TDBCheckBox::bind(db::Dataset* dataset, const QString& fieldName) { link_.bind(dataset, fieldName); }

void TDBCheckBox::show_() { setChecked(link_.value().toString() == kDa); }

// ------------------------------------------------------------------ TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent, db::Dataset* dataset, const QString& fieldName, const QStringList& items)
    : QComboBox(parent), link_(this, [this] { show_(); })
{
    if (!fieldName.isEmpty()) setObjectName(fieldName);
    setEditable(true);
    // Typed text is not added to the items; it is written to the field as free text.
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    connectGuarded(this, &QComboBox::activated, this, [this] { commitInput(); });
    bind(dataset, fieldName);
}

void TDBComboBox::bind(db::Dataset* dataset, const QString& fieldName) { link_.bind(dataset, fieldName); }

void TDBComboBox::show_()
{
    db::Field* f = link_.field();
    lineEdit()->setMaxLength(f && f->size() > 0 ? f->size() : 32767);
    // shownText_ is what commitInput compares against. A value that is not among the items gets no
    // current index but still shows as the edit text.
    shownText_ = f ? f->value().toString() : QString();
    setCurrentIndex(findText(shownText_));
    setEditText(shownText_);
}

bool TDBComboBox::commitInput()
{
    if (!link_.isActive() || link_.isReadOnly() || currentText() == shownText_) return true;
    link_.write(db::Value(currentText()));
    return true;
}

void TDBComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (leavesControl(e)) guard([this] { commitInput(); });
}

// ------------------------------------------------------------------ TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent, db::Dataset* dataset, const QString& fieldName,
                                     db::Dataset* list, const QString& listKey, const QString& listText)
    : QComboBox(parent), link_(this, [this] { show_(); })
{
    if (!fieldName.isEmpty()) setObjectName(fieldName);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->popup()->installEventFilter(this);   // ahead of the completer's own filter
    connectGuarded(this, &QComboBox::activated, this, [this](int index) { choose(index); });
    setList(list, listKey, listText);
    bind(dataset, fieldName);
}

void TDBLookupComboBox::bind(db::Dataset* dataset, const QString& fieldName) { link_.bind(dataset, fieldName); }

void TDBLookupComboBox::setList(db::Dataset* list, const QString& listKey, const QString& listText)
{
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    listKey_ = listKey;
    listText_ = listText;
    // stale_ forces a rebuild on the next reload even when the new list reads the same entries.
    stale_ = true;
    if (list_) {
        connect(list_, &db::Dataset::reset, this, guarded([this] { reload(); }));
        connect(list_, &db::Dataset::rowChanged, this, guarded([this] { reload(); }));
    }
    reload();
}

void TDBLookupComboBox::reload()
{
    db::Field* key = list_ && list_->isActive() ? list_->findField(listKey_) : nullptr;
    db::Field* text = list_ && list_->isActive() ? list_->findField(listText_) : nullptr;
    std::vector<std::pair<QString, db::Value>> entries;
    if (key && text) {
        entries.reserve(size_t(list_->recordCount()));
        for (int i = 0; i < list_->recordCount(); ++i)
            entries.emplace_back(list_->displayText(i, *text), list_->valueAt(i, *key));
    }
    // A list read again as it was (a window showing again over thousands of customers) keeps
    // its entries: sorting and filling them again is most of a showing's time.
    const bool filled = key && text;
    if (!stale_ && filled == filled_ && entries == read_) {
        show_();
        return;
    }
    read_ = entries;
    filled_ = filled;
    stale_ = false;
    // clear and setModel move the current index; while loading_ is set, show_ and choose return at
    // once.
    loading_ = true;
    clear();
    keyRows_.clear();
    if (filled) {
        if (sorted_) {
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            collator.setNumericMode(true);   // "2 ..." before "10 ...": numbers by their value
            // one sort key per entry: comparing keys is far cheaper than collating texts
            std::vector<std::pair<QCollatorSortKey, size_t>> order;
            order.reserve(entries.size());
            for (size_t i = 0; i < entries.size(); ++i) order.emplace_back(collator.sortKey(entries[i].first), i);
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
            std::vector<std::pair<QString, db::Value>> sorted;
            sorted.reserve(entries.size());
            for (const auto& o : order) sorted.push_back(std::move(entries[o.second]));
            entries = std::move(sorted);
        }
        // one model filled at once: thousands of entries one addItem at a time are slow
        auto* model = new QStandardItemModel(this);
        QList<QStandardItem*> items;
        items.reserve(qsizetype(entries.size()));
        for (const auto& [t, k] : entries) {
            auto* item = new QStandardItem(t);
            item->setData(k.toVariant(), Qt::UserRole);
            // Rows are looked up by the text of the key. Since the rows are numbered after
            // sorting, the map matches the model's order.
            keyRows_.insert(k.toString(), int(items.size()));
            items << item;
        }
        model->appendColumn(items);
        setModel(model);   // the previous model, also the combo box's own, goes with it
        // the completer has put its filter on the offer again, before ours: ours goes first again
        completer()->popup()->removeEventFilter(this);
        completer()->popup()->installEventFilter(this);
    }
    loading_ = false;
    show_();
}

int TDBLookupComboBox::indexOfKey(const db::Value& key) const
{
    // A NULL key has no row, so the box shows no choice.
    if (key.isNull()) return -1;
    return keyRows_.value(key.toString(), -1);
}

bool TDBLookupComboBox::readListIfOutOfDate()
{
    if (!listOutOfDate_ || !reader_) return true;
    // The flag is cleared before reading. The reader's reset calls show_, and show_ would
    // otherwise start another read.
    listOutOfDate_ = false;
    // a failed reading leaves the list out of date: the next turn to the drop-down tries again
    if (guard([this] { reader_(); })) return true;
    listOutOfDate_ = true;
    return false;
}

void TDBLookupComboBox::showPopup()
{
    // The list is read on demand just before the user can see or scroll it.
    readListIfOutOfDate();
    QComboBox::showPopup();
}

void TDBLookupComboBox::focusInEvent(QFocusEvent* e)
{
    readListIfOutOfDate();
    QComboBox::focusInEvent(e);
}

void TDBLookupComboBox::wheelEvent(QWheelEvent* e)
{
    readListIfOutOfDate();
    QComboBox::wheelEvent(e);
}

void TDBLookupComboBox::show_()
{
    if (loading_) return;
    const db::Value key = link_.value();
    // a choice the entries read last do not hold (assigned elsewhere): the list is read for it
    if (indexOfKey(key) < 0 && !key.isNull() && listOutOfDate_) {
        readListIfOutOfDate();   // its reset shows the choice
        // When the read fails, the flag is set again and the code falls through, showing no choice
        // and an empty text.
        if (!listOutOfDate_) return;
    }
    const int i = indexOfKey(link_.value());
    setCurrentIndex(i);
    setEditText(i >= 0 ? itemText(i) : QString());
}

void TDBLookupComboBox::choose(int index)
{
    if (loading_ || index < 0 || !link_.isActive() || link_.isReadOnly()) return;
    const db::Value key = db::Value::fromVariant(itemData(index));
    // Choosing the key the field already holds changes nothing but redraws, so a half-edited text
    // returns to the item's text.
    if (key == link_.value()) { show_(); return; }
    link_.write(key);
}

bool TDBLookupComboBox::commitInput()
{
    if (!link_.isActive() || link_.isReadOnly()) return true;
    const int shown = indexOfKey(link_.value());
    const QString typed = currentText().trimmed();
    // Text that still equals the shown item's text, or empty text over a NULL choice, is not a
    // change.
    if (typed == (shown >= 0 ? itemText(shown) : QString())) return true;
    if (typed.isEmpty()) {
        if (clearable_) link_.write(db::Value());
        else show_();
        return true;
    }
    const int found = findText(typed, Qt::MatchFixedString);   // whole text, any case
    if (found >= 0) choose(found);
    else show_();   // no such entry: the choice stays as it was
    // This always reports success; an unknown text is simply replaced by the previous choice.
    return true;
}

bool TDBLookupComboBox::takeFoundEntry()
{
    if (!link_.isActive() || link_.isReadOnly()) return false;
    const QString typed = currentText().trimmed();
    const int shown = indexOfKey(link_.value());
    if (typed.isEmpty() || typed == (shown >= 0 ? itemText(shown) : QString())) return false;
    int found = findText(typed, Qt::MatchFixedString);   // the whole text, any case
    // Example: typing "zag" over items "Zagreb" and "Zagorje" has no exact match, so it takes the
    // first row in model order that contains "zag".
    if (found < 0) found = findText(typed, Qt::MatchContains);   // the first offered
    if (found < 0) return false;
    choose(found);
    return true;
}

// Enter in the open offer with none of it highlighted takes the first entry offered, as Enter
// in the box does; a highlighted entry is taken by the completer itself.
bool TDBLookupComboBox::eventFilter(QObject* watched, QEvent* e)
{
    QAbstractItemView* offer = completer() ? completer()->popup() : nullptr;
    if (watched == offer && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !offer->currentIndex().isValid()) {
            // The offer is closed before the choice, so it does not stay open over the text that
            // the choice redraws.
            offer->hide();
            bool taken = false;
            guard([&] { taken = takeFoundEntry(); });
            if (taken) return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* e)
{
    // Enter passes on to the window only when no entry was taken, for example when the text is
    // unchanged.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        bool taken = false;
        guard([&] { taken = takeFoundEntry(); });
        if (taken) {   // the Enter chose; it does not go on to the window's default button
            e->accept();
            return;
        }
    }
    if (e->key() == Qt::Key_Delete && clearable_ && link_.isActive() && !link_.isReadOnly()) {
        // an empty choice stays as it is: no assignment, so no change callback
        guard([this] {
            if (link_.value().isNull()) show_();
            else link_.write(db::Value());
        });
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Focus moving into the box's own offer does not leave the control, so nothing is committed
    // while the offer is in use.
    if (leavesControl(e)) guard([this] { commitInput(); });
}

} // namespace fw
