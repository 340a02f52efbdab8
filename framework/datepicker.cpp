#include "framework/datepicker.h"
#include "db/value.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

namespace fw {

// ------------------------------------------------------------------ typed dates and times

namespace {

// The groups of digits of a typed text, split at the given separators; nothing when another
// character stands in it.
std::optional<QStringList> digitGroups(const QString& text, const QString& separators)
{
    QStringList groups;
    QString group;
    for (QChar c : text.trimmed()) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            group += c;
        } else if (separators.contains(c) || c.isSpace()) {
            if (!group.isEmpty()) groups << group;
            group.clear();
        } else {
            return std::nullopt;
        }
    }
    if (!group.isEmpty()) groups << group;
    return groups;
}

} // namespace

std::optional<QDate> parseDateInput(const QString& text, const QDate& today)
{
    const auto groups = digitGroups(text, QStringLiteral("./,-"));
    if (!groups || groups->isEmpty() || groups->size() > 3) return std::nullopt;
    const QStringList& g = *groups;
    int day = 0, month = today.month(), year = today.year();
    auto shortYear = [&](const QString& y) { return y.size() <= 2 ? 2000 + y.toInt() : y.size() == 4 ? y.toInt() : -1; };
    if (g.size() == 1) {
        const QString& d = g[0];
        switch (d.size()) {
        case 1: case 2: day = d.toInt(); break;
        case 4: day = d.left(2).toInt(); month = d.mid(2, 2).toInt(); break;
        case 6: day = d.left(2).toInt(); month = d.mid(2, 2).toInt(); year = 2000 + d.mid(4).toInt(); break;
        case 8: day = d.left(2).toInt(); month = d.mid(2, 2).toInt(); year = d.mid(4).toInt(); break;
        default: return std::nullopt;
        }
    } else if (g.size() == 3 && g[0].size() == 4 && g[1].size() <= 2 && g[2].size() <= 2) {
        year = g[0].toInt();   // yyyy-MM-dd
        month = g[1].toInt();
        day = g[2].toInt();
    } else {
        if (g[0].size() > 2 || g[1].size() > 2) return std::nullopt;
        day = g[0].toInt();
        month = g[1].toInt();
        if (g.size() == 3) year = shortYear(g[2]);
    }
    const QDate d(year, month, day);
    if (year < 1 || !d.isValid()) return std::nullopt;
    return d;
}

std::optional<QTime> parseTimeInput(const QString& text)
{
    const auto groups = digitGroups(text, QStringLiteral(":.,"));
    if (!groups || groups->isEmpty() || groups->size() > 2) return std::nullopt;
    const QStringList& g = *groups;
    int hour = 0, minute = 0;
    if (g.size() == 1) {
        const QString& t = g[0];
        switch (t.size()) {
        case 1: case 2: hour = t.toInt(); break;
        case 3: hour = t.left(1).toInt(); minute = t.mid(1).toInt(); break;
        case 4: hour = t.left(2).toInt(); minute = t.mid(2).toInt(); break;
        default: return std::nullopt;
        }
    } else {
        if (g[0].size() > 2 || g[1].size() > 2) return std::nullopt;
        hour = g[0].toInt();
        minute = g[1].toInt();
    }
    if (hour > 23 || minute > 59) return std::nullopt;
    return QTime(hour, minute);
}

// ------------------------------------------------------------------ TPickerBase

TPickerBase::TPickerBase(QWidget* parent) : QDateTimeEdit(parent)
{
    connect(this, &QDateTimeEdit::dateTimeChanged, this, guarded([this] {
                if (!settingFromCode_) userChanged();
            }));
    lineEdit()->installEventFilter(this);
}

void TPickerBase::userChanged()
{
    if (empty_) {
        empty_ = false;
        updateLook();
    }
    emit changed();
}

void TPickerBase::setEmpty(bool on)
{
    endTyping();
    if (empty_ == on) return;
    empty_ = on;
    updateLook();
}

void TPickerBase::clearByUser()
{
    if (empty_ || !emptyAllowed_) return;
    setEmpty(true);
    emit changed();
}

// Empty: the text is drawn in the colour of the box, so nothing shows while the picker
// keeps its value, its sections and its calendar for the next change. What is typed shows.
void TPickerBase::updateLook()
{
    QPalette p = palette();
    if (empty_ && !typing_) {
        p.setColor(QPalette::Text, p.color(QPalette::Base));
        p.setColor(QPalette::HighlightedText, p.color(QPalette::Base));
        p.setColor(QPalette::Highlight, p.color(QPalette::Base));
    } else {
        p = QPalette();
    }
    lineEdit()->setPalette(p);
    lineEdit()->update();
}

// ------------------------------------------------------------------ typing

// While the user types, the edit holds a free text that the sections do not judge; it is
// read as a whole when the typing ends.
QValidator::State TPickerBase::validate(QString& input, int& pos) const
{
    if (typing_) return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void TPickerBase::toEdit(QEvent* e)
{
    const QSignalBlocker quiet(lineEdit());   // the sections' cursor handling stays out
    static_cast<QObject*>(lineEdit())->event(e);
}

bool TPickerBase::startsTyping(const QKeyEvent* e) const
{
    if (e->key() == Qt::Key_Backspace || e->matches(QKeySequence::Paste)) return true;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

void TPickerBase::startTyping()
{
    QLineEdit* edit = lineEdit();
    const bool replace = empty_ || edit->text().isEmpty() || edit->selectedText() == edit->text();
    typing_ = true;
    if (replace) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    updateLook();
}

void TPickerBase::endTyping()
{
    if (!typing_) return;
    typing_ = false;
    // the held value's text again, also when the typing gave the value the picker held
    fromCode([this] { lineEdit()->setText(textFromDateTime(dateTime())); });
    updateLook();
}

bool TPickerBase::commitInput()
{
    if (!typing_) return true;
    const QString typed = lineEdit()->text();
    if (typed.trimmed().isEmpty()) {
        endTyping();
        clearByUser();   // where emptying is allowed
        return true;
    }
    const bool wasEmpty = empty_;
    const QDateTime before = dateTime();
    if (!takeTyped(typed)) {
        committing_ = true;
        dialogs().warning(refusal(typed), this);
        committing_ = false;
        setFocus(Qt::OtherFocusReason);
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
        return false;
    }
    endTyping();
    if (wasEmpty || dateTime() != before) userChanged();
    return true;
}

bool TPickerBase::commitGuarded()
{
    bool taken = false;
    guard([&] { taken = commitInput(); });
    return taken;
}

void TPickerBase::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (typing_) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // read, then on to the window (its default button)
            if (commitGuarded()) fromCode([&] { QDateTimeEdit::keyPressEvent(e); });
            else e->accept();
            return;
        case Qt::Key_Escape:
            endTyping();
            e->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (commitGuarded()) QDateTimeEdit::keyPressEvent(e);
            else e->accept();
            return;
        default:
            toEdit(e);
            return;
        }
    }
    if (key == Qt::Key_Delete) {
        guard([this] { clearByUser(); });
        e->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // nothing typed: Enter changes nothing (it would show an empty picker's date)
        fromCode([&] { QDateTimeEdit::keyPressEvent(e); });
        return;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        // a section at a time: the next or the previous one, selected
        const int to = currentSectionIndex() + (key == Qt::Key_Right ? 1 : -1);
        if (to >= 0 && to < sectionCount()) {
            setCurrentSectionIndex(to);
            setSelectedSection(sectionAt(to));
        }
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
        e->accept();
        return;
    }
    if (startsTyping(e)) {
        startTyping();
        toEdit(e);
        return;
    }
    QDateTimeEdit::keyPressEvent(e);
}

// Tab and Shift+Tab leave the picker (the sections are reached by the arrow keys).
bool TPickerBase::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void TPickerBase::focusInEvent(QFocusEvent* e)
{
    if (typing_) {
        // back to the typing (after a refusal, or from another window): it stays as it is
        const QSignalBlocker quiet(lineEdit());
        QAbstractSpinBox::focusInEvent(e);
        return;
    }
    QDateTimeEdit::focusInEvent(e);
    // entered by the keyboard, the whole text is selected: what is typed replaces it, while
    // Up and Down still change the first section
    const Qt::FocusReason r = e->reason();
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
    }
}

void TPickerBase::focusOutEvent(QFocusEvent* e)
{
    if (typing_) {
        if (committing_ || !leavesControl(e)) {
            // a message box or another window for a while: the typing stays
            toEdit(e);
            QWidget::focusOutEvent(e);
            return;
        }
        // refused: the focus is back in the picker with the text as typed
        if (!commitGuarded()) return;
    }
    QDateTimeEdit::focusOutEvent(e);
    if (leavesControl(e) && !committing_) emit left();
}

void TPickerBase::mousePressEvent(QMouseEvent* e)
{
    if (typing_ && !commitGuarded()) return;   // the arrow opens the calendar on a read value
    QDateTimeEdit::mousePressEvent(e);
}

void TPickerBase::wheelEvent(QWheelEvent* e)
{
    if (typing_ && !commitGuarded()) return;
    QDateTimeEdit::wheelEvent(e);
}

// A click into the typing places the cursor as in a plain edit.
bool TPickerBase::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lineEdit() && typing_) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            toEdit(e);
            return true;
        default:
            break;
        }
    }
    return QDateTimeEdit::eventFilter(watched, e);
}

// ------------------------------------------------------------------ TDatePicker

TDatePicker::TDatePicker(QWidget* parent) : TPickerBase(parent)
{
    fromCode([this] {
        setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        setCalendarPopup(true);
        setDate(QDate::currentDate());
    });
}

// The calendar (a QCalendarWidget with its icons read from images: most of a picker's making)
// is made when the user first presses the picker, the only way it opens, not with the picker:
// the fleet and contract windows hold dozens of pickers.
void TDatePicker::mousePressEvent(QMouseEvent* e)
{
    if (!calendarWatched_) {
        calendarWatched_ = true;
        // a day picked in the calendar shows, even the day the empty picker was holding
        connect(calendarWidget(), &QCalendarWidget::clicked, this, guarded([this] {
                    if (isEmpty()) { setEmpty(false); emit changed(); }
                }));
    }
    TPickerBase::mousePressEvent(e);
}

bool TDatePicker::takeTyped(const QString& text)
{
    const std::optional<QDate> d = parseDateInput(text, QDate::currentDate());
    if (!d || *d < minimumDate() || *d > maximumDate()) return false;
    fromCode([&] { setDate(*d); });
    return true;
}

QString TDatePicker::refusal(const QString& text) const { return QStringLiteral("'%1' nije ispravan datum.").arg(text); }

void TDatePicker::setValue(const QDate& d)
{
    if (d.isValid()) setValue(d, false);
    else setEmpty(true);
}

void TDatePicker::setValue(const QDate& d, bool empty)
{
    endTyping();
    fromCode([&] { if (d.isValid()) setDate(d); });
    setEmpty(empty);
}

// ------------------------------------------------------------------ TTimePicker

TTimePicker::TTimePicker(QWidget* parent) : TPickerBase(parent)
{
    fromCode([this] {
        setDisplayFormat(QStringLiteral("HH:mm"));
        setTime(QTime(8, 0));
    });
}

bool TTimePicker::takeTyped(const QString& text)
{
    const std::optional<QTime> t = parseTimeInput(text);
    if (!t) return false;
    fromCode([&] { setTime(*t); });
    return true;
}

QString TTimePicker::refusal(const QString& text) const { return QStringLiteral("'%1' nije ispravno vrijeme.").arg(text); }

void TTimePicker::setValue(const QTime& t)
{
    if (t.isValid()) setValue(t, false);
    else setEmpty(true);
}

void TTimePicker::setValue(const QTime& t, bool empty)
{
    endTyping();
    fromCode([&] { if (t.isValid()) setTime(t); });
    setEmpty(empty);
}

// ------------------------------------------------------------------ DateTimePair

DateTimePair::DateTimePair(TDatePicker* date, TTimePicker* time, QObject* parent)
    : QObject(parent), date_(date), time_(time)
{
    // a change of either by the user shows both; emptying either empties both
    auto follow = [this](TPickerBase* from, TPickerBase* to) {
        connect(from, &TPickerBase::changed, this, guarded([this, from, to] {
                    if (syncing_) return;
                    syncing_ = true;
                    to->setEmpty(from->isEmpty());
                    syncing_ = false;
                    emit changed();
                }));
    };
    follow(date_, time_);
    follow(time_, date_);
}

QDateTime DateTimePair::value() const
{
    if (date_->isEmpty() || time_->isEmpty()) return QDateTime();
    // a wall-clock reading, as the data layer carries TIMESTAMPs: also a moment in the spring gap
    return db::wallClock(date_->date(), QTime(time_->time().hour(), time_->time().minute()));
}

void DateTimePair::setValue(const QDateTime& v)
{
    if (!v.isValid()) {
        date_->setEmpty(true);
        time_->setEmpty(true);
        return;
    }
    date_->setValue(v.date(), false);
    time_->setValue(v.time(), false);
}

void DateTimePair::setEmptyWith(const QDate& d, const QTime& t)
{
    date_->setValue(d, true);
    time_->setValue(t, true);
}

void DateTimePair::clearByUser()
{
    if (isEmpty()) return;
    date_->setEmpty(true);
    time_->setEmpty(true);
    emit changed();
}

// ------------------------------------------------------------------ clear buttons

static QToolButton* clearButton(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("×"));
    b->setToolTip(QStringLiteral("Obriši"));
    b->setFixedSize(21, 21);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* makeClearButton(QWidget* parent, const QString& name, TPickerBase* picker)
{
    QToolButton* b = clearButton(parent, name);
    connectGuarded(b, &QToolButton::clicked, picker, [picker] { picker->clearByUser(); });
    return b;
}

QToolButton* makeClearButton(QWidget* parent, const QString& name, DateTimePair* pair)
{
    QToolButton* b = clearButton(parent, name);
    connectGuarded(b, &QToolButton::clicked, pair, [pair] { pair->clearByUser(); });
    return b;
}

} // namespace fw
