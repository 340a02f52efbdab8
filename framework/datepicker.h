#pragma once
// Date and time pickers with an empty state (the empty state stands for NULL).
//
// An empty picker shows nothing but keeps a date (or time) of its own. Code may fill it
// shown or empty; a change by the user while it is empty makes it show its date and keeps the
// focus; the Delete key and a clear button beside it empty it. `changed` tells of every change
// the user makes (also emptying); changes from code are silent. A picker for a date that must
// be given (a NOT NULL column) is set with setEmptyAllowed(false): the user cannot empty it.
//
//   DATUM_ZAVRSETKA = new fw::TDatePicker(this);
//   DATUM_ZAVRSETKA->setValue(QDate());                 // empty
//   BitBtn2 = fw::makeClearButton(this, "BitBtn2", DATUM_ZAVRSETKA);
//
//   SatiOd = new fw::DateTimePair(SATI_OD_DATUM, SATI_OD_SATI, this);   // one TIMESTAMP
//   SatiOd->setValue(row.SATI_OD);   // NULL: both empty
#include <QDateTimeEdit>
#include <QToolButton>

namespace fw {

class TPickerBase : public QDateTimeEdit {
    Q_OBJECT
public:
    bool isEmpty() const { return empty_; }
    // From code: empty or shown, keeping the held date and time; no `changed`.
    void setEmpty(bool on);
    // As the user's Delete key: empties and tells `changed` when it was shown (and emptying
    // is allowed).
    void clearByUser();
    // Whether the user may empty the picker (Delete, a clear button); code always may.
    bool emptyAllowed() const { return emptyAllowed_; }
    void setEmptyAllowed(bool on) { emptyAllowed_ = on; }

signals:
    void changed();

protected:
    TPickerBase(QWidget* parent);
    void keyPressEvent(QKeyEvent* e) override;
    // Sets the held value from code without telling `changed`.
    template <class F> void fromCode(F f)
    {
        const bool was = settingFromCode_;
        settingFromCode_ = true;
        f();
        settingFromCode_ = was;
    }

private:
    void userChanged();
    void updateLook();
    bool empty_ = false;
    bool emptyAllowed_ = true;
    bool settingFromCode_ = false;
};

class TDatePicker : public TPickerBase {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);
    // The shown date; invalid when empty.
    QDate value() const { return isEmpty() ? QDate() : date(); }
    // Shows d; an invalid d empties the picker (it keeps its date).
    void setValue(const QDate& d);
    // Holds d and shows it, or holds d and stays empty.
    void setValue(const QDate& d, bool empty);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool calendarWatched_ = false;
};

class TTimePicker : public TPickerBase {
    Q_OBJECT
public:
    explicit TTimePicker(QWidget* parent = nullptr);
    QTime value() const { return isEmpty() ? QTime() : time(); }   // hours and minutes
    void setValue(const QTime& t);
    void setValue(const QTime& t, bool empty);
};

// A date and a time picker standing for one TIMESTAMP; they are empty together.
class DateTimePair : public QObject {
    Q_OBJECT
public:
    DateTimePair(TDatePicker* date, TTimePicker* time, QObject* parent = nullptr);
    TDatePicker* datePicker() const { return date_; }
    TTimePicker* timePicker() const { return time_; }
    bool isEmpty() const { return date_->isEmpty(); }
    // The date of the first and the time of day of the second as a wall-clock reading
    // (db::wallClock); invalid when empty.
    QDateTime value() const;
    // Shows v; an invalid v empties both (they keep what they hold).
    void setValue(const QDateTime& v);
    // Holds d and t, both empty.
    void setEmptyWith(const QDate& d, const QTime& t);
    void clearByUser();

signals:
    void changed();

private:
    TDatePicker* date_;
    TTimePicker* time_;
    bool syncing_ = false;
};

// The small button beside a picker (or a pair) that empties it.
QToolButton* makeClearButton(QWidget* parent, const QString& name, TPickerBase* picker);
QToolButton* makeClearButton(QWidget* parent, const QString& name, DateTimePair* pair);

} // namespace fw
