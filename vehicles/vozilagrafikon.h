#pragma once
// The vehicle overview's page "Grafikon": for the current vehicle and the period, per month the
// income (SVEUKUPNO of its contracts by contract date) and the costs (services and insurances)
// as bars and their difference as a line; below, the vehicle's utilisation in the period
// (rented days of the period / days of the period).
//
// One statement reads it all (vehicleChartSql); the months without any row show as zero.
#include "db/decimal.h"
#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>

class QChart;
class QLabel;

namespace db {
class Connection;
class Transaction;
}
namespace fw { class TChartView; }

namespace vehicles {

struct MonthFigures {
    int year = 0, month = 0;
    db::Decimal income;   // contracts
    db::Decimal costs;    // services and insurances
    db::Decimal difference() const { return income - costs; }
};

struct VehicleChartFigures {
    QDate from, to;               // the period
    QString plate;                // the vehicle's latest registration plate, empty when none
    QList<MonthFigures> months;   // every month the period touches, in order
    int rentedDays = 0;           // days of the period on which the vehicle was out
    int periodDays = 0;
    double utilisation() const;   // per cent, at most 100
};

// The months from `from` to `to` (both touched), each with zero amounts.
QList<MonthFigures> monthsOf(const QDate& from, const QDate& to);

// Parameters :idvozila, :datum_od, :datum_do. One row per month with rows (GODINA, MJESEC,
// PRIHOD, TROSKOVI, DANI 0) and one row with GODINA NULL holding the rented days in DANI.
QStringList vehicleChartSql();

// Reads the figures through `t` (started when it is not active; left active).
VehicleChartFigures readVehicleChart(db::Connection* c, db::Transaction* t, int vehicle, const QDate& from,
                                     const QDate& to);

// The chart, titled with the plate, the vehicle ("Volkswagen Polo") and the period.
QChart* vehicleChart(const VehicleChartFigures& f, const QString& vehicle);

class TFrVoziloGrafikon : public QWidget {
    Q_OBJECT
public:
    explicit TFrVoziloGrafikon(QWidget* parent = nullptr);

    fw::TChartView* Chart = nullptr;
    QLabel* LIskoristenost = nullptr;   // "Iskorištenost vozila u razdoblju: ..."

    void showFigures(const VehicleChartFigures& f, const QString& vehicle);
    const VehicleChartFigures& figures() const { return figures_; }

private:
    VehicleChartFigures figures_;
    QString vehicle_;
};

} // namespace vehicles
