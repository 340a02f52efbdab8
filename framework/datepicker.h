#pragma once
// Date and time pickers with an empty state (the empty state stands for NULL).
//
// An empty picker shows nothing but keeps a date (or time) of its own. Code may fill it
// shown or empty; a change by the user while it is empty makes it show its date and keeps the
// focus; the Delete key and a clear button beside it empty it. `changed` tells of every change
// the user makes (also emptying); changes from code are silent. A picker for a date that must
// be given (a NOT NULL column) is set with setEmptyAllowed(false): the user cannot empty it.
//
// Typing: what the user types goes into the box as text, as into a plain edit (letters too),
// and is read when the box is left (Tab, Shift+Tab, a click elsewhere), on Enter, and when the
// window takes over the typing before saving (fw::commitInput). The first key typed into an
// empty box, or over its whole text (selected when the box is entered by Tab, or by Ctrl+A),
// starts a new text. Read as a date: "13.12.2026", "13. 12. 2026.", "13122026", "131226",
// "13.12." and "1312" (this year), "13" (this month), "2026-12-13"; as a time: "14:30", "14.30",
// "1430", "930", "14". A date typed into an empty box shows, also when it is the date the box
// was holding. An emptied text empties the box (where allowed); a text that is no date or time
// is refused with a warning naming it, and the focus stays. Up and Down change the section at
// the cursor, Left and Right move between the sections, Esc drops the typing.
//
//   DATUM_ZAVRSETKA = new fw::TDatePicker(this);
//   DATUM_ZAVRSETKA->setValue(QDate());                 // empty
//   BitBtn2 = fw::makeClearButton(this, "BitBtn2", DATUM_ZAVRSETKA);
//
//   SatiOd = new fw::DateTimePair(SATI_OD_DATUM, SATI_OD_SATI, this);   // one TIMESTAMP
//   SatiOd->setValue(row.SATI_OD);   // NULL: both empty
#include "framework/inputcontrol.h"
#include <QDateTimeEdit>
#include <QToolButton>
#include <optional>

namespace fw {

// A typed date: day, month and year with any of ". , / -" or blanks between them, or the
// digits alone (ddMMyyyy, ddMMyy, ddMM, d or dd); a part left out comes from `today`, a year
// of two digits is in this century; also yyyy-MM-dd. Nothing for a text that is no date.
std::optional<QDate> parseDateInput(const QString& text, const QDate& today);
// A typed time of day: hours and minutes with ":" "." "," or a blank between them, or the
// digits alone (HHmm, Hmm, H or HH). Nothing for a text that is no time.
std::optional<QTime> parseTimeInput(const QString& text);

class TPickerBase : public QDateTimeEdit, public InputControl {
    Q_OBJECT
public:
    // Reads what the user is typing (nothing to do when nothing is typed). False when the text
    // is no date or time: the warning was shown and the focus went back to the picker.
    bool commitInput() override;
    // Whether the box holds the user's typing, not yet read.
    bool isTyping() const { return typing_; }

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
    // The user left the picker for another control of the window, its typing read (not when
    // a message box or another window takes the focus for a while, nor after a refusal).
    void left();

protected:
    TPickerBase(QWidget* parent);
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    QValidator::State validate(QString& input, int& pos) const override;
    // Takes a typed text as the held value (from code); false when it is no value.
    virtual bool takeTyped(const QString& text) = 0;
    // The warning for a typed text that is no value.
    virtual QString refusal(const QString& text) const = 0;
    // Shows the held value again in place of the user's typing (a value set from code wins).
    void endTyping();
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
    bool startsTyping(const QKeyEvent* e) const;
    void startTyping();
    // The key or mouse event handled by the edit alone, as in a plain edit (the sections'
    // own handling of the cursor kept out).
    void toEdit(QEvent* e);
    bool commitGuarded();
    bool empty_ = false;
    bool emptyAllowed_ = true;
    bool settingFromCode_ = false;
    bool typing_ = false;
    bool committing_ = false;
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
    bool takeTyped(const QString& text) override;
    QString refusal(const QString& text) const override;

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

protected:
    bool takeTyped(const QString& text) override;
    QString refusal(const QString& text) const override;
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
