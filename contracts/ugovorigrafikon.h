#pragma once
// TFUgovoriGrafikon "Grafikon ugovora", opened by the contract overview's button "Grafikon":
// for the overview's period, vehicle and customer, the revenue (SVEUKUPNO) and the number of
// contracts per day (periods of up to 62 days) or per month; and the fleet's utilisation per
// vehicle in the period (rented days / days of the period) as a sorted horizontal bar chart.
// The customer choice limits the revenue only: utilisation belongs to the vehicles.
//
// Each chart reads its figures with one statement; days or months without contracts show as
// zero.
#include "db/decimal.h"
#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QBarCategoryAxis;
class QChart;
class QScrollBar;

namespace db {
class Connection;
class Transaction;
}
namespace fw { class TChartView; }

namespace contracts {

inline constexpr int kDailyRevenueDays = 62;   // longer periods are shown by month
inline constexpr int kShownVehicles = 15;      // vehicles in sight in the utilisation chart

struct RevenuePoint {
    QDate day;              // the day, or the first of the month
    int contracts = 0;
    db::Decimal revenue;
};

struct RevenueFigures {
    bool byMonth = false;
    QList<RevenuePoint> points;   // every day (month) of the period, in order
};

struct VehicleUse {
    int vehicle = 0;
    QString label;          // plate, make and type
    int rentedDays = 0;     // at most the days of the period
    double utilisation = 0; // per cent
};

struct FleetUseFigures {
    QDate from, to;
    int periodDays = 0;
    QList<VehicleUse> vehicles;   // most used first
};

// Parameters :datum_od, :datum_do, :idvozila, :idkorisnika (0 = all), as the overview's list.
QStringList revenueSql(bool byMonth);
// Parameters :datum_od, :datum_do, :idvozila (0 = all): the active vehicles and every vehicle
// out in the period, with its rented days (readFleetUse puts the most used first).
QStringList fleetUseSql();

RevenueFigures readRevenue(db::Connection* c, db::Transaction* t, const QDate& from, const QDate& to, int vehicle,
                           int customer);
FleetUseFigures readFleetUse(db::Connection* c, db::Transaction* t, const QDate& from, const QDate& to, int vehicle);

// The charts themselves, titled with the list and the period: the revenue, and the fleet's
// use with every vehicle (the window then shows kShownVehicles at a time).
QChart* revenueChart(const RevenueFigures& f, const QDate& from, const QDate& to);
QChart* fleetUseChart(const FleetUseFigures& f);

class TFUgovoriGrafikon : public QDialog {
    Q_OBJECT
public:
    explicit TFUgovoriGrafikon(QWidget* parent = nullptr);

    fw::TChartView* ChartPrihod = nullptr;       // revenue and number of contracts
    fw::TChartView* ChartIskoristenost = nullptr; // utilisation per vehicle
    QScrollBar* ScrollIskoristenost = nullptr;   // moves through the fleet, most used first
    QPushButton* BZatvori = nullptr;

    // Reads both charts for the filter values and shows them.
    void showFor(db::Connection* c, db::Transaction* t, const QDate& from, const QDate& to, int vehicle, int customer);
    void showRevenue(const RevenueFigures& f, const QDate& from, const QDate& to);
    void showFleetUse(const FleetUseFigures& f);
    void showFleetRange();   // the vehicles at the scroll bar's position

    const RevenueFigures& revenue() const { return revenue_; }
    const FleetUseFigures& fleetUse() const { return fleetUse_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    RevenueFigures revenue_;
    QDate revenueFrom_, revenueTo_;
    FleetUseFigures fleetUse_;
    QStringList fleetLabels_;              // the categories, least used first
    QBarCategoryAxis* fleetAxis_ = nullptr;
};

} // namespace contracts
