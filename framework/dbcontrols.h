#pragma once
// Data-bound controls: each shows one field of a dataset and hands what the user typed to it.
//
// A control follows its dataset: it shows the current row's value, follows the row when it
// moves, when the dataset opens or closes and when code assigns the field, and is empty and
// disabled while the dataset is closed. Typing goes into the field when the control loses the
// focus, or when the window calls commitInput(window) (before saving), never on each
// keystroke, so a field's change callback runs once per edit. Writing puts the row into edit
// state when it is browsed (an empty dataset gets a new row).
//
//   auto* marka = new fw::TDBEdit(page, &IBQuery1, "MARKA");      // objectName "MARKA"
//   auto* km = new fw::TDBEdit(page, &IBQuery1, "KM_POLAZAK");     // a whole number: "###,###,##0"
//   auto* naziv = new fw::TDBLookupComboBox(page, &IBQueryPom, "BOJA", &IBQueryBoje, "BOJA", "NAZIV_BOJE");
//   ...
//   void BSnimiClick() { if (!fw::commitInput(this)) return; ... }
//
// A text that is not a number is refused when the control is left: a warning names the text,
// the focus stays and nothing is written.
#include "db/dataset.h"
#include "framework/inputcontrol.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <optional>

namespace fw {

// The link of one control to one field, found by name in the dataset's current fields.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget* control, std::function<void()> refresh);
    void bind(db::Dataset* dataset, const QString& fieldName);
    db::Dataset* dataset() const { return dataset_; }
    const QString& fieldName() const { return fieldName_; }
    db::Field* field() const;              // nullptr while closed or when there is no such field
    bool isActive() const { return field() != nullptr; }
    // The control's own read-only switch; a read-only field makes the control read-only as well.
    void setReadOnly(bool on);
    bool isReadOnly() const;
    db::Value value() const;               // the current row's value, NULL without a row
    // Assigns the field, first putting the row into edit state (a new row in an empty dataset).
    void write(const db::Value& v);
    // Refreshes the control now (also called by the dataset's signals).
    void refresh();
    // True when the field's value differs from what the control showed last.
    bool changedSinceShown() const { return !(value() == shown_); }
    void markShown() { shown_ = value(); }

private:
    void onRowChanged(int row);
    QWidget* control_;
    std::function<void()> refresh_;
    QPointer<db::Dataset> dataset_;
    QString fieldName_;
    db::Value shown_;
    bool readOnly_ = false;
    bool writing_ = false;
};

// What every bound control offers the window: its link, and the typing taken into the field
// (commitInput).
class BoundControl : public InputControl {
public:
    virtual FieldLink& link() = 0;
};

// Commits the typing of the window's focused control (a bound control or a date or time
// picker); false when it was refused.
bool commitInput(QWidget* window);
// The look of a control that takes no input: drawn in the background colour, skipped by Tab.
void setReadOnlyLook(QWidget* control, bool readOnly);

// Parsing of typed numbers. Both ',' and '.' are taken as the decimal separator; where both
// appear, the last one is the decimal separator and the others group thousands (groups of
// three digits). Decimals are read exactly and rounded half to even to `decimals` digits.
std::optional<db::Decimal> parseDecimalInput(const QString& text, int decimals);
// A whole number; separators only between groups of three digits ("2.500", "2,500"), so
// "2,5" is not a whole number, nor is a lone decimal point of the workstation ("12,345" in
// Croatian reads as twelve and a bit, not as 12345).
std::optional<int64_t> parseIntegerInput(const QString& text);

// A one-line edit for text, whole numbers or decimals with two digits, after the field's type.
// Not focused it shows the field's display format ("###,###,##0.00"), focused its edit format.
class TDBEdit : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    enum class Kind { Auto, Text, Integer, Decimal };
    explicit TDBEdit(QWidget* parent = nullptr, db::Dataset* dataset = nullptr, const QString& fieldName = {},
                     Kind kind = Kind::Auto);
    void bind(db::Dataset* dataset, const QString& fieldName);
    FieldLink& link() override { return link_; }
    bool commitInput() override;
    Kind kind() const;
    void setDecimals(int d) { decimals_ = d; }
    void setFieldReadOnly(bool on) { link_.setReadOnly(on); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void show_();
    QString editText(const db::Value& v) const;
    FieldLink link_;
    Kind kind_;
    int decimals_ = 2;
    bool committing_ = false;
};

// A multi-line text; line breaks are stored as CR LF and shown on their lines again.
class TDBMemo : public QPlainTextEdit, public BoundControl {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr, db::Dataset* dataset = nullptr, const QString& fieldName = {});
    void bind(db::Dataset* dataset, const QString& fieldName);
    FieldLink& link() override { return link_; }
    bool commitInput() override;

    static QString toStored(const QString& shown);     // lines joined with CR LF
    static QString fromStored(const QString& stored);  // CR LF, CR or LF start a new line

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void show_();
    FieldLink link_;
};

// A check box for a yes/no flag: ticked only for "DA"; a click writes "DA" or "NE" at once.
class TDBCheckBox : public QCheckBox, public BoundControl {
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString& text, QWidget* parent = nullptr, db::Dataset* dataset = nullptr,
                         const QString& fieldName = {});
    void bind(db::Dataset* dataset, const QString& fieldName);
    FieldLink& link() override { return link_; }
    bool commitInput() override { return true; }

private:
    void show_();
    FieldLink link_;
};

// An editable drop-down with fixed items; any text up to the column's length may be typed.
class TDBComboBox : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr, db::Dataset* dataset = nullptr, const QString& fieldName = {},
                         const QStringList& items = {});
    void bind(db::Dataset* dataset, const QString& fieldName);
    FieldLink& link() override { return link_; }
    bool commitInput() override;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void show_();
    FieldLink link_;
    QString shownText_;
};

// A look-up drop-down: the entries are the rows of a list dataset, shown by one field and
// keyed by another; choosing an entry stores its key into the bound field. A key that has no
// row in the list shows nothing. Typing part of an entry's text offers the entries holding it;
// Enter takes the entry offered first (the one whose text is the typed one, else the first
// holding it), also while the offer is open and none of it is highlighted.
// With setClearable(true) the Delete key empties the choice (the field becomes NULL; an
// empty choice is not assigned again). setSorted(true) orders the entries by their text,
// without regard to case and with numbers in it compared by value.
class TDBLookupComboBox : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr, db::Dataset* dataset = nullptr,
                               const QString& fieldName = {}, db::Dataset* list = nullptr,
                               const QString& listKey = {}, const QString& listText = {});
    void bind(db::Dataset* dataset, const QString& fieldName);
    void setList(db::Dataset* list, const QString& listKey, const QString& listText);
    FieldLink& link() override { return link_; }
    bool commitInput() override;
    void setClearable(bool on) { clearable_ = on; }
    void setSorted(bool on) { sorted_ = on; stale_ = true; reload(); }
    // Re-reads the entries from the list dataset (done by itself when the list re-opens).
    void reload();
    // A list read on demand (thousands of customers, not read at every showing of a window):
    // after markListOutOfDate() the list is read by `read` the first time the user turns to the
    // drop-down (it takes the focus, opens or is scrolled) or a choice is to be shown that the
    // entries do not hold. Until then the entries read last stay.
    void setListReader(std::function<void()> read) { reader_ = std::move(read); }
    void markListOutOfDate() { listOutOfDate_ = true; }
    bool listOutOfDate() const { return listOutOfDate_; }
    // Reads the list now when it is out of date; false when the reading failed (the error shown).
    bool readListIfOutOfDate();
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void show_();
    void choose(int index);
    // Enter: takes the entry that the typing found; false when the typing is the choice shown
    // or finds nothing.
    bool takeFoundEntry();
    int indexOfKey(const db::Value& key) const;
    FieldLink link_;
    QPointer<db::Dataset> list_;
    QString listKey_, listText_;
    bool clearable_ = false, sorted_ = false, loading_ = false;
    QHash<QString, int> keyRows_;   // the entry of each key, by its text
    // the entries as last read from the list (text, key; in the list's order)
    std::vector<std::pair<QString, db::Value>> read_;
    bool filled_ = false, stale_ = true;
    std::function<void()> reader_;
    bool listOutOfDate_ = false;
};

} // namespace fw
