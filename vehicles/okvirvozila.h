#pragma once
// What the registration, service and insurance editors share: each works on one vehicle,
// which it shows in a disabled group "Vozilo" at the top of its page and does not let the
// user change, and each keeps a scratch record of that vehicle (QueryVozila, on Read, never
// written) that carries the vehicle for the box and the numbers its bound edits show.
//
//   QueryVozila.sql() = {...};                              // the editor's own scratch select
//   fw::TFrGrid* grid = nullptr;
//   GroupBox1 = makeVehicleBox(page, &QueryVozila, 280, &grid);
//   grid->Grid->OnDrawColumnCell = [this](const fw::TThemeDBGrid::DrawCell& c) { TFrGrid1GridDrawColumnCell(c); };
//   ...
//   openScratch(QueryVozila, KeyValue.at(0));              // edit state (insert when no vehicle)
#include "db/dataset.h"
#include "framework/themegrid.h"
#include <QDate>
#include <optional>

class QGroupBox;
class QWidget;

namespace fw {
class TFrGrid;
}

namespace vehicles {

// The group "Vozilo" (disabled, bold Arial 9 pt) holding a one-row read-only grid of the
// scratch record without a border and without the pressed title look: "##" (IDVOZILA, 32,
// centred), "Vozilo" (VOZILO, `vehicleWidth`), "Aktivno" (AKTIVNO, centred title).
QGroupBox* makeVehicleBox(QWidget* parent, db::Dataset* scratch, int vehicleWidth, fw::TFrGrid** grid);

// The vehicle box's cell drawing: a cell of AKTIVNO is filled with the grid's brush and shows,
// shrunk by 1 pixel on every side, the flat check-box glyph, checked for exactly "DA".
void drawActiveCell(const fw::TThemeDBGrid::DrawCell& cell, const QWidget* grid);

// Closes and re-opens the scratch record for the vehicle, then puts it into edit state
// (insert state when there is no such vehicle).
void openScratch(db::Dataset& scratch, const db::Value& vehicle);
// Puts an open scratch record into edit state (insert state when it is empty).
void editScratch(db::Dataset& scratch);

// "Zadnje": the first row of `select` followed by the vehicle's number and the order clause,
// run through the data module's IBSQL2 on IBTransaction2 (started when not active, committed
// afterwards): its first column as text and its second as a date. Nothing when there is no row.
struct LastPeriod {
    QString text;
    QDate end;
};
std::optional<LastPeriod> lastPeriod(const QString& select, const db::Value& vehicle, const QString& order);

// Leading and trailing blanks and control characters removed.
QString trimmedInput(const QString& s);

} // namespace vehicles
