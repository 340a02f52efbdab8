#pragma once
// Charts of the business (Qt Charts): a chart view whose popup menu saves the chart as a PNG
// picture through the dialog service, and the helpers that give every chart the workstation's
// number format and Croatian month names. Amounts stay exact decimals until they are drawn.
#include "db/decimal.h"
#include <QChartView>
#include <QImage>
#include <QString>
#include <functional>

class QAction;
class QChart;
class QValueAxis;

namespace fw {

class TChartView : public QChartView {
    Q_OBJECT
public:
    explicit TChartView(QWidget* parent = nullptr);

    QAction* SpremiPng = nullptr;   // "Spremi kao PNG..." in the popup menu
    // The file name offered when saving (without folder and suffix).
    QString fileName = QStringLiteral("Grafikon");

    // The chart as a file shows it, made anew from the window's figures: whole (every vehicle,
    // not only those in sight). Without one, the chart in view is drawn.
    std::function<QChart*()> chartForFile;

    // Asks for a file (the dialog service) and writes the chart into it.
    void SpremiPngClick();
    // Writes printImage() into a PNG file; false when the file cannot be written.
    bool savePng(const QString& path);
    // The chart at print resolution: as wide as an A4 page at 300 dpi (kPrintWidthPx), its
    // height by the chart's proportions, or by its rows when it lists one bar per row.
    QImage printImage();
    static constexpr int kPrintWidthPx = 2480;   // 210 mm at 300 dpi
};

// An amount as a chart draws it: for drawing only, never for arithmetic.
inline double chartValue(const db::Decimal& amount) { return amount.toDouble(); }

// The workstation's number format (grouping and decimal separators) on every number the chart
// draws; a light theme and no animation (a chart shows at once).
void prepareChart(QChart* chart, const QString& title);

// A value axis for amounts or counts: whole numbers in the workstation's format, starting at
// zero (or below when a value is negative), with round tick values.
QValueAxis* valueAxis(const QString& title, double low, double high);

// "sij 2026": the month's short name in the workstation's language and the year.
QString monthLabel(int year, int month);

} // namespace fw
