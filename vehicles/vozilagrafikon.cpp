/*
 * Reads and draws one vehicle's monthly income and costs over a period. monthsOf lays out every
 * month the period touches with zero amounts, and readVehicleChart fills them from the one
 * statement of vehicleChartSql. That statement's single row without a year carries the rented days
 * instead. vehicleChart turns the figures into two bar sets and a difference line on shared axes.
 * TFrVoziloGrafikon keeps the figures and the vehicle name it last showed, so the chart view can
 * build the same chart again for a file, and it prints the utilisation below the chart.
 */
#include "vehicles/vozilagrafikon.h"
#include "db/schema.h"
#include "db/statement.h"
#include "framework/charts.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace vehicles {

double VehicleChartFigures::utilisation() const
{
    // An invalid or reversed period has zero days: the utilisation is then 0 rather than a
    // division by zero.
    if (periodDays <= 0) return 0;
    // Capped at the period's days, 40 rented days in a 31-day period give 100 %, not 129 %.
    return 100.0 * std::min(rentedDays, periodDays) / periodDays;   // overlapping rentals count once at most
}

QList<MonthFigures> monthsOf(const QDate& from, const QDate& to)
{
    QList<MonthFigures> months;
    // Invalid dates or a start after the end give no months, and so an empty chart.
    if (!from.isValid() || !to.isValid() || from > to) return months;
    // Stepping from the first of from's month keeps to's month in the loop. For 15 Jan to 3 Mar it
    // gives Jan, Feb and Mar, whereas stepping from 15 Jan would stop at 15 Mar > 3 Mar and lose
    // March.
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1)) {
        MonthFigures f;
        f.year = m.year();
        f.month = m.month();
        months << f;
    }
    return months;
}

// The contracts' date is compared as "+ 0" so that the engine reads the vehicle's own contracts
// by its index, not every contract of the period by date (it takes the date index where the
// indexes have no statistics).
QStringList vehicleChartSql()
{
    // Four branches share the columns year, month, income, costs and days. Contracts give income,
    // services and insurances give costs. The last branch, read from the vehicle's own row, has a
    // null year and month and carries the rented days.
    QStringList sql = {
        QStringLiteral("select godina, mjesec, sum(prihod) as prihod, sum(troskovi) as troskovi, sum(dani) as dani"),
        QStringLiteral("from ("),
        QStringLiteral("  select extract(year from ugovori.datum_ugovora) as godina, extract(month from ugovori.datum_ugovora) as mjesec,"),
        QStringLiteral("    ugovori.sveukupno as prihod, cast(0 as numeric(18,2)) as troskovi, cast(0 as bigint) as dani"),
        QStringLiteral("  from ugovori"),
        QStringLiteral("  where ugovori.idvozila=:idvozila and ugovori.datum_ugovora + 0 between :datum_od and :datum_do"),
        QStringLiteral("  union all"),
        QStringLiteral("  select extract(year from servisi.datum), extract(month from servisi.datum), 0, servisi.trosak, 0"),
        QStringLiteral("  from servisi"),
        QStringLiteral("  where servisi.idvozila=:idvozila and servisi.datum between :datum_od and :datum_do"),
        QStringLiteral("  union all"),
        QStringLiteral("  select extract(year from osiguranja.datum_osiguranja), extract(month from osiguranja.datum_osiguranja), 0,"),
        QStringLiteral("    osiguranja.iznos, 0"),
        QStringLiteral("  from osiguranja"),
        QStringLiteral("  where osiguranja.idvozila=:idvozila and osiguranja.datum_osiguranja between :datum_od and :datum_do"),
        QStringLiteral("  union all"),
        QStringLiteral("  select null, null, 0, 0,")};
    // The rented-days expression becomes the fifth column of the last branch, after its 0, 0. The
    // prepended indent only shapes the text.
    QStringList days = db::rentedDaysSql();
    for (QString& line : days) line.prepend(QStringLiteral("    "));
    sql << days;
    // Grouping by year and month puts the null-year branch in a group of its own, so the rented
    // days come back as one separate row and never mix with a month's amounts.
    sql << QStringLiteral("  from vozila")
        << QStringLiteral("  where vozila.idvozila=:idvozila")
        << QStringLiteral(") as stavke")
        << QStringLiteral("group by godina, mjesec")
        << QStringLiteral("order by godina, mjesec");
    return sql;
}

VehicleChartFigures readVehicleChart(db::Connection* c, db::Transaction* t, int vehicle, const QDate& from,
                                     const QDate& to)
{
    VehicleChartFigures f;
    f.from = from;
    f.to = to;
    f.months = monthsOf(from, to);
    // Both ends count: 1 Jan to 31 Jan are 30 days apart, which makes 31 days.
    f.periodDays = from.isValid() && to.isValid() && from <= to ? int(from.daysTo(to)) + 1 : 0;
    if (!t->isActive()) t->start();
    db::Statement s(c, t);
    s.sql() = vehicleChartSql();
    s.setParam(QStringLiteral("IDVOZILA"), vehicle);
    s.setParam(QStringLiteral("DATUM_OD"), from);
    s.setParam(QStringLiteral("DATUM_DO"), to);
    s.execQuery();
    for (; !s.eof(); s.next()) {
        const db::Value year = s.column(0);
        // The row with a null year is the rented-days row; its amount columns are not read.
        if (year.isNull()) {
            f.rentedDays = s.column(4).toInt32();
            continue;
        }
        const int y = year.toInt32(), m = s.column(1).toInt32();
        auto month = std::find_if(f.months.begin(), f.months.end(),
                                  [&](const MonthFigures& x) { return x.year == y && x.month == m; });
        // A month the statement returns that monthsOf did not lay out is skipped; months with no
        // row keep their zero amounts.
        if (month == f.months.end()) continue;
        month->income = s.column(2).toDecimal();
        month->costs = s.column(3).toDecimal();
    }
    s.close();
    // the plate for the chart's title
    s.setSql(QStringLiteral("select first 1 regoznaka from regoz where idvozila=:idvozila order by vrijedi_do desc"));
    s.setParam(QStringLiteral("IDVOZILA"), vehicle);
    s.execQuery();
    if (!s.eof()) f.plate = s.column(0).toString().trimmed();
    s.close();
    return f;
}

// ------------------------------------------------------------------ the page

TFrVoziloGrafikon::TFrVoziloGrafikon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrVoziloGrafikon"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    Chart = new fw::TChartView(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->fileName = QStringLiteral("Vozilo - prihodi i troškovi");
    // The chart for a file is built anew from the figures last shown, not taken from the view.
    Chart->chartForFile = [this] { return vehicleChart(figures_, vehicle_); };
    LIskoristenost = new QLabel(this);
    LIskoristenost->setObjectName(QStringLiteral("LIskoristenost"));
    QFont bold = LIskoristenost->font();
    bold.setBold(true);
    LIskoristenost->setFont(bold);
    l->addWidget(Chart, 1);
    l->addWidget(LIskoristenost);
    // Until figures are read, the page shows an empty chart and a utilisation of 0 % of 0 days.
    showFigures({}, QString());
}

// Returns a new chart that the caller takes over; showFigures hands it to the view.
QChart* vehicleChart(const VehicleChartFigures& f, const QString& vehicle)
{
    const QLocale loc;
    auto* chart = new QChart;
    QStringList about;
    // The plate and the vehicle are joined and trimmed, so either may be empty. The period is
    // named only when both dates are valid.
    if (const QString car = QStringList{f.plate, vehicle.simplified()}.join(QLatin1Char(' ')).trimmed(); !car.isEmpty()) about << car;
    if (f.from.isValid() && f.to.isValid())
        about << QStringLiteral("%1 - %2").arg(loc.toString(f.from, QLocale::ShortFormat), loc.toString(f.to, QLocale::ShortFormat));
    QString title = QStringLiteral("Prihodi i troškovi po mjesecima");
    if (!about.isEmpty()) title += QStringLiteral(": ") + about.join(QStringLiteral(", "));
    fw::prepareChart(chart, title);
    auto* income = new QBarSet(QStringLiteral("Prihod (ugovori)"));
    auto* costs = new QBarSet(QStringLiteral("Troškovi (servisi i osiguranja)"));
    income->setColor(QColor(0x2e, 0x7d, 0x32));
    costs->setColor(QColor(0xc6, 0x28, 0x28));
    auto* difference = new QLineSeries;
    difference->setName(QStringLiteral("Razlika"));
    difference->setColor(QColor(0x1f, 0x4f, 0x7a));
    difference->setPointsVisible(true);
    QStringList months;
    // low takes only the differences and high takes incomes, costs and differences, and both start
    // at 0, so the axis always includes zero. A month with income 500 and difference -200 gives an
    // axis from -200 to 500.
    double low = 0, high = 0;
    for (const MonthFigures& m : f.months) {
        const double in = fw::chartValue(m.income), out = fw::chartValue(m.costs), diff = fw::chartValue(m.difference());
        *income << in;
        *costs << out;
        // The line's x is the month's index, which puts each point on the bar category of the same
        // index.
        difference->append(months.size(), diff);
        months << fw::monthLabel(m.year, m.month);
        low = std::min({low, diff});
        high = std::max({high, in, out, diff});
    }
    auto* bars = new QBarSeries;
    bars->append(income);
    bars->append(costs);
    chart->addSeries(bars);
    chart->addSeries(difference);
    auto* x = new QBarCategoryAxis;
    x->append(months);
    QValueAxis* y = fw::valueAxis(QStringLiteral("Iznos"), low, high);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Both series attach to both axes, so the difference line shares the bars' scale.
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{bars, difference}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return chart;
}

void TFrVoziloGrafikon::showFigures(const VehicleChartFigures& f, const QString& vehicle)
{
    figures_ = f;
    vehicle_ = vehicle;
    // The old chart is deleted only after the view holds the new one.
    QChart* old = Chart->chart();
    Chart->setChart(vehicleChart(f, vehicle));
    delete old;

    const QLocale loc;
    // The shown rented days are capped like the percentage, so the percentage and the two counts
    // always agree.
    LIskoristenost->setText(QStringLiteral("Iskorištenost vozila u razdoblju: %1 % (%2 od %3 dana)")
                                .arg(loc.toString(f.utilisation(), 'f', 1))
                                .arg(loc.toString(std::min(f.rentedDays, f.periodDays)))
                                .arg(loc.toString(f.periodDays)));
}

} // namespace vehicles
