#include "framework/datepicker.h"
#include "db/value.h"
#include "framework/guard.h"
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace fw {

// ------------------------------------------------------------------ TPickerBase

TPickerBase::TPickerBase(QWidget* parent) : QDateTimeEdit(parent)
{
    connect(this, &QDateTimeEdit::dateTimeChanged, this, guarded([this] {
                if (!settingFromCode_) userChanged();
            }));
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
// keeps its value, its sections and its calendar for the next change.
void TPickerBase::updateLook()
{
    QPalette p = palette();
    if (empty_) {
        p.setColor(QPalette::Text, p.color(QPalette::Base));
        p.setColor(QPalette::HighlightedText, p.color(QPalette::Base));
        p.setColor(QPalette::Highlight, p.color(QPalette::Base));
    } else {
        p = QPalette();
    }
    lineEdit()->setPalette(p);
    lineEdit()->update();
}

void TPickerBase::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete) {
        guard([this] { clearByUser(); });
        e->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(e);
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

void TDatePicker::setValue(const QDate& d)
{
    if (d.isValid()) setValue(d, false);
    else setEmpty(true);
}

void TDatePicker::setValue(const QDate& d, bool empty)
{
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

void TTimePicker::setValue(const QTime& t)
{
    if (t.isValid()) setValue(t, false);
    else setEmpty(true);
}

void TTimePicker::setValue(const QTime& t, bool empty)
{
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
