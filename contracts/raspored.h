#pragma once
// TFRaspored "Raspored vozila": the availability timeline of one month. The active fleet as
// rows (the vehicle overview's filter "Samo aktivna"), the days of the month as columns with
// today marked, each contract a bar from its date to its return date, or, while it is open, to
// its planned end (date + days − 1); an overdue one (still out after its planned return) runs
// on to the month's end. The days after today are hatched. Bars are coloured by state (open,
// closed, overdue) and carry the customer's name where it fits; two contracts that hold one
// car at once are cross-hatched. The tooltip gives number, customer, dates, total and the
// clash. Days without a valid registration are greyed.
//
// A double-click on a bar opens the contract; on an empty day a new contract for that vehicle
// and date (the vehicle chosen when it is free by the free-vehicle rule). The month is read
// again when the editor returns. Three statements read a month: the vehicles, the registrations
// that touch the month and, in one statement, the month's contracts.
//
//   timeline->setEditor(contractEditor);
//   timeline->showMonth(QDate::currentDate());
#include "db/decimal.h"
#include "db/occupancy.h"
#include "db/statement.h"
#include <QAbstractScrollArea>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

namespace fw {
class TDatePicker;
}

namespace contracts {

class TFUgovorUnos;

// How a contract lies on the days.
enum class RentalState { Open, Closed, Overdue };
struct RentalSpan {
    QDate from, to;
    RentalState state = RentalState::Open;
};
// The days the occupancy rule gives a contract, last day included: from its date to the day
// before its return (at least its date), or while open to the day before its planned return;
// an overdue one (open, planned return passed) without end (db::noEnd()).
RentalSpan rentalSpan(const QDate& date, int64_t days, const QDate& returned, const QDate& today);

// One month of the timeline, as read.
struct TimelineBar {
    int contract = 0;
    QString number, customer;
    int row = 0;                // the vehicle's row
    QDate date, returned;       // as stored (returned invalid while open)
    int64_t days = 0;
    db::Decimal total;
    RentalSpan span;
    db::Occupancy occupancy;
    QStringList clashesWith;         // numbers of the contracts that hold the car on a day of this one
    int firstDay = 0, lastDay = 0;   // within the month, from 0
};
struct TimelineRow {
    int vehicle = 0;
    QString plate, make, type;
    std::vector<bool> registered;    // per day of the month: a registration is valid
    std::vector<int> bars;           // indexes into TimelineMonth::bars, by date
};
struct TimelineMonth {
    QDate first, today;
    int dayCount = 0;
    std::vector<TimelineRow> rows;
    std::vector<TimelineBar> bars;
    // The bar of `row` on `day` (from 0), -1 when the day is empty.
    int barAt(int row, int day) const;
};

// The drawing: a header of days, the vehicles down the left, the bars; scrolls vertically.
class TRasporedView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TRasporedView(QWidget* parent = nullptr);
    void setMonth(const TimelineMonth* month);

    static constexpr int kLabelWidth = 230, kHeaderHeight = 34, kRowHeight = 20, kMinDayWidth = 22;
    static QColor stateColour(RentalState s);
    static QColor unregisteredColour() { return QColor(200, 200, 200); }
    static QColor todayColour() { return QColor(255, 244, 190); }
    static QColor clashColour() { return QColor(20, 20, 20); }

    int dayWidth() const;
    // The rectangle of a day of a row in viewport coordinates (scrolled), and what is under a point.
    QRect cellRect(int row, int day) const;
    struct Hit { int row = -1, day = -1, bar = -1; };
    Hit hitAt(const QPoint& viewportPos) const;
    QString toolTipFor(int bar) const;

signals:
    void barDoubleClicked(int bar);
    void dayDoubleClicked(int row, int day);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void updateScrollBar();
    void paintHeader(QPainter& p, int dw);
    void paintRow(QPainter& p, int row, int y, int dw);
    const TimelineMonth* month_ = nullptr;
};

class TFRaspored : public QDialog {
    Q_OBJECT
public:
    explicit TFRaspored(QWidget* parent = nullptr);
    ~TFRaspored() override;

    void setEditor(TFUgovorUnos* editor) { editor_ = editor; }
    // Shows the window (or brings it to the front) on the month of `day`, read anew.
    void showMonth(const QDate& day);
    // Reads the month of `day` (the first of the month is kept).
    void ReadMonth(const QDate& day);

    // The statements, line by line.
    static QStringList vehiclesSql();
    static QStringList registrationsSql();
    static QStringList contractsSql();
    static QString monthTitle(const QDate& first);   // "prosinac 2026."

    const TimelineMonth& month() const { return month_; }

    QFrame* PanelTop = nullptr;
    QPushButton* BPrethodni = nullptr;
    QLabel* LMjesec = nullptr;
    QPushButton* BSljedeci = nullptr;
    fw::TDatePicker* DATUM = nullptr;     // "Idi na datum:"
    QPushButton* BDanas = nullptr;
    TRasporedView* Raspored = nullptr;
    QPushButton* BPovratak = nullptr;

    void BPrethodniClick();
    void BSljedeciClick();
    void DATUMChange();
    void BDanasClick();
    void RasporedBarDblClick(int bar);
    void RasporedDayDblClick(int row, int day);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildLegend(QWidget* parent);
    db::Statement vehicles_, registrations_, contracts_;
    TimelineMonth month_;
    TFUgovorUnos* editor_ = nullptr;
    bool freshlyRead_ = false;
    bool placed_ = false;
};

} // namespace contracts
