/*
 * Reads contract revenue and fleet utilisation for a date range and draws them as two charts in
 * one window. readRevenue and readFleetUse each run one statement and return plain figures.
 * showFor reads both; showRevenue and showFleetUse then keep the figures, so the file export can
 * rebuild each whole chart, and swap a fresh chart into each view. Revenue comes per day or, for
 * long periods, per month, with every slot present even when it has no contracts. The utilisation
 * chart shows kShownVehicles names at a time, and the scroll bar and the wheel over the chart move
 * that window through showFleetRange.
 */
#include "contracts/ugovorigrafikon.h"
#include "db/schema.h"
#include "db/statement.h"
#include "framework/charts.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace contracts {

namespace {

// Both revenue statements share this filter. A vehicle or customer of 0 or less drops that
// condition, so the figures cover everyone.
const QStringList kFilter = {
    QStringLiteral("where ugovori.datum_ugovora between :datum_od and :datum_do"),
    QStringLiteral("  and (ugovori.idvozila=:idvozila or :idvozila <=0)"),
    QStringLiteral("  and (ugovori.idkorisnika=:idkorisnika or :idkorisnika <=0)")};

// Counts the days from `from` to `to`, both ends included, so 1.3.–31.3. gives 31. It is 0 when a
// date is invalid or the range is reversed.
int periodDays(const QDate& from, const QDate& to)
{
    return from.isValid() && to.isValid() && from <= to ? int(from.daysTo(to)) + 1 : 0;
}

} // namespace

QStringList revenueSql(bool byMonth)
{
    // By day the columns are date, count and sum; by month they are year, month, count and sum.
    // readRevenue picks count and sum from column 1 or 2 to match. The monthly form groups an
    // inner select of the extracted year and month.
    if (!byMonth)
        return QStringList{QStringLiteral("select ugovori.datum_ugovora as dan, count(*) as broj,"),
                           QStringLiteral("  coalesce(sum(ugovori.sveukupno), 0) as iznos"),
                           QStringLiteral("from ugovori")}
               << kFilter
               << QStringList{QStringLiteral("group by ugovori.datum_ugovora"), QStringLiteral("order by ugovori.datum_ugovora")};
    return QStringList{QStringLiteral("select godina, mjesec, count(*) as broj, coalesce(sum(iznos), 0) as iznos"),
                       QStringLiteral("from (select extract(year from ugovori.datum_ugovora) as godina,"),
                       QStringLiteral("  extract(month from ugovori.datum_ugovora) as mjesec, ugovori.sveukupno as iznos"),
                       QStringLiteral("  from ugovori")}
           << kFilter
           << QStringList{QStringLiteral(") as mjeseci"), QStringLiteral("group by godina, mjesec"),
                          QStringLiteral("order by godina, mjesec")};
}

QStringList fleetUseSql()
{
    // The alias is appended to rentedDaysSql's last line, so that line must end its expression.
    // readFleetUse reads the result as the third column.
    QStringList days = db::rentedDaysSql();
    days.last().append(QStringLiteral(" as dani"));
    // A vehicle is listed while active, or when one of its contracts started by the period's end
    // and had not ended before its start. Its name uses the plate with the latest validity,
    // whatever the period.
    return QStringList{QStringLiteral("select vozila.idvozila,"),
                       QStringLiteral("  trim(coalesce((select first 1 regoz.regoznaka from regoz where regoz.idvozila=vozila.idvozila"),
                       QStringLiteral("    order by regoz.vrijedi_do desc), '')) || ' ' || vozila.marka || ' ' || vozila.tip as vozilo,")}
           << days
           << QStringList{
                  QStringLiteral("from vozila"),
                  QStringLiteral("where (vozila.idvozila=:idvozila or :idvozila <=0)"),
                  QStringLiteral("  and (vozila.aktivno='DA' or exists (select 1 from ugovori u where u.idvozila=vozila.idvozila"),
                  QStringLiteral("    and u.datum_ugovora <= :datum_do and (u.datum_zavrsetka >= :datum_od or u.datum_zavrsetka is null)))"),
                  QStringLiteral("order by vozila.idvozila")};
}

RevenueFigures readRevenue(db::Connection* c, db::Transaction* t, const QDate& from, const QDate& to, int vehicle,
                           int customer)
{
    RevenueFigures f;
    const int days = periodDays(from, to);
    // A period longer than kDailyRevenueDays days switches to one point per month.
    f.byMonth = days > kDailyRevenueDays;
    if (days > 0) {
        if (f.byMonth) {
            // Makes a point for every month the period touches, keyed by the first of the month.
            // So 15.1.–20.4. gives 1.1., 1.2., 1.3. and 1.4. Days or months without contracts stay
            // at zero.
            for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1)) f.points << RevenuePoint{m, 0, {}};
        } else {
            for (QDate d = from; d <= to; d = d.addDays(1)) f.points << RevenuePoint{d, 0, {}};
        }
    }
    // The transaction is started on demand and left open for the caller.
    if (!t->isActive()) t->start();
    db::Statement s(c, t);
    s.sql() = revenueSql(f.byMonth);
    s.setParam(QStringLiteral("DATUM_OD"), from);
    s.setParam(QStringLiteral("DATUM_DO"), to);
    s.setParam(QStringLiteral("IDVOZILA"), vehicle);
    s.setParam(QStringLiteral("IDKORISNIKA"), customer);
    s.execQuery();
    for (; !s.eof(); s.next()) {
        // The count follows the key columns (column 1 by day, column 2 by month), and the sum
        // comes right after it.
        const int last = f.byMonth ? 2 : 1;
        const QDate key = f.byMonth ? QDate(s.column(0).toInt32(), s.column(1).toInt32(), 1) : s.column(0).toDate();
        auto p = std::find_if(f.points.begin(), f.points.end(), [&](const RevenuePoint& x) { return x.day == key; });
        // A row whose day or month has no prepared point is skipped.
        if (p == f.points.end()) continue;
        p->contracts = s.column(last).toInt32();
        p->revenue = s.column(last + 1).toDecimal();
    }
    s.close();
    return f;
}

FleetUseFigures readFleetUse(db::Connection* c, db::Transaction* t, const QDate& from, const QDate& to, int vehicle)
{
    FleetUseFigures f;
    f.from = from;
    f.to = to;
    f.periodDays = periodDays(from, to);
    if (!t->isActive()) t->start();
    db::Statement s(c, t);
    s.sql() = fleetUseSql();
    s.setParam(QStringLiteral("DATUM_OD"), from);
    s.setParam(QStringLiteral("DATUM_DO"), to);
    s.setParam(QStringLiteral("IDVOZILA"), vehicle);
    s.execQuery();
    for (; !s.eof(); s.next()) {
        VehicleUse u;
        u.vehicle = s.column(0).toInt32();
        u.label = s.column(1).toString().trimmed();
        u.rentedDays = std::min(s.column(2).toInt32(), f.periodDays);   // overlapping rentals count once at most
        // E.g. 15 rented days in a 30-day period give 50.0; an empty period gives 0.
        u.utilisation = f.periodDays > 0 ? 100.0 * u.rentedDays / f.periodDays : 0;
        f.vehicles << u;
    }
    s.close();
    // most used first (sorted here: an ORDER BY on the days would work the subquery out twice)
    std::stable_sort(f.vehicles.begin(), f.vehicles.end(),
                     [](const VehicleUse& a, const VehicleUse& b) { return a.rentedDays > b.rentedDays; });
    return f;
}

// ------------------------------------------------------------------ the window

TFUgovoriGrafikon::TFUgovoriGrafikon(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FUgovoriGrafikon"));
    setWindowTitle(QStringLiteral("Grafikon ugovora"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(900, 720);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    ChartPrihod = new fw::TChartView(this);
    ChartPrihod->setObjectName(QStringLiteral("ChartPrihod"));
    ChartPrihod->fileName = QStringLiteral("Prihod po razdoblju");
    ChartPrihod->setMinimumHeight(300);
    ChartIskoristenost = new fw::TChartView(this);
    ChartIskoristenost->setObjectName(QStringLiteral("ChartIskoristenost"));
    ChartIskoristenost->fileName = QStringLiteral("Iskorištenost voznog parka");
    // saved whole: every vehicle, not the ones in sight
    ChartPrihod->chartForFile = [this] { return revenueChart(revenue_, revenueFrom_, revenueTo_); };
    ChartIskoristenost->chartForFile = [this] { return fleetUseChart(fleetUse_); };
    ScrollIskoristenost = new QScrollBar(Qt::Vertical, this);
    ScrollIskoristenost->setObjectName(QStringLiteral("ScrollIskoristenost"));
    ChartIskoristenost->viewport()->installEventFilter(this);   // the wheel scrolls the list
    // Moving the bar shifts the window of vehicle names the utilisation chart shows.
    fw::connectGuarded(ScrollIskoristenost, &QScrollBar::valueChanged, this, &TFUgovoriGrafikon::showFleetRange);
    auto* use = new QHBoxLayout;
    use->setSpacing(0);
    use->addWidget(ChartIskoristenost, 1);
    use->addWidget(ScrollIskoristenost);
    outer->addWidget(ChartPrihod, 1);
    outer->addLayout(use, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BZatvori = fw::button(QStringLiteral("Zatvori"), QStringLiteral("BZatvori"), 91, this);
    buttons->addWidget(BZatvori);
    outer->addLayout(buttons);
    fw::connectGuarded(BZatvori, &QPushButton::clicked, this, [this] { hide(); });
    // Empty figures give each view its empty axes before the first showFor. The period is invalid,
    // so the titles carry no dates.
    showRevenue({}, {}, {});
    showFleetUse({});
}

void TFUgovoriGrafikon::showFor(db::Connection* c, db::Transaction* t, const QDate& from, const QDate& to, int vehicle,
                                int customer)
{
    // Both figures are read before either chart changes, with the same period and vehicle. The
    // customer filters the revenue only.
    const RevenueFigures revenue = readRevenue(c, t, from, to, vehicle, customer);
    const FleetUseFigures use = readFleetUse(c, t, from, to, vehicle);
    showRevenue(revenue, from, to);
    showFleetUse(use);
}

// The new chart is set before the old one is deleted, so the view is never left holding a deleted
// chart.
static void replaceChart(fw::TChartView* view, QChart* chart)
{
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

namespace {

// Empty unless both dates are valid, so the title then gets no period suffix.
QString periodTitle(const QDate& from, const QDate& to)
{
    const QLocale loc;
    return from.isValid() && to.isValid()
               ? QStringLiteral("%1 - %2").arg(loc.toString(from, QLocale::ShortFormat), loc.toString(to, QLocale::ShortFormat))
               : QString();
}

} // namespace

QChart* revenueChart(const RevenueFigures& f, const QDate& from, const QDate& to)
{
    const QLocale loc;
    auto* chart = new QChart;
    QString title = f.byMonth ? QStringLiteral("Prihod i broj ugovora po mjesecima") : QStringLiteral("Prihod i broj ugovora po danima");
    if (const QString period = periodTitle(from, to); !period.isEmpty()) title += QStringLiteral(": ") + period;
    fw::prepareChart(chart, title);
    auto* revenue = new QBarSet(QStringLiteral("Prihod (ugovori)"));
    revenue->setColor(QColor(0x2e, 0x7d, 0x32));
    auto* count = new QLineSeries;
    count->setName(QStringLiteral("Broj ugovora"));
    count->setColor(QColor(0x1f, 0x4f, 0x7a));
    count->setPointsVisible(true);
    QStringList labels;
    double high = 0, most = 0;
    for (const RevenuePoint& p : f.points) {
        const double v = fw::chartValue(p.revenue);
        *revenue << v;
        // Each point's x is its category index, taken before its label is appended, so the line
        // lies over the matching bar.
        count->append(labels.size(), p.contracts);
        labels << (f.byMonth ? fw::monthLabel(p.day.year(), p.day.month()) : loc.toString(p.day, QStringLiteral("d.M.")));
        high = std::max(high, v);
        most = std::max(most, double(p.contracts));
    }
    auto* bars = new QBarSeries;
    bars->append(revenue);
    chart->addSeries(bars);
    chart->addSeries(count);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    // More than 16 labels, such as the days of a month, are turned upright to fit.
    if (labels.size() > 16) x->setLabelsAngle(-90);
    QValueAxis* amounts = fw::valueAxis(QStringLiteral("Iznos"), 0, high);
    // The count axis runs to at least 4, so a period with few or no contracts still has a usable
    // scale.
    QValueAxis* contracts = fw::valueAxis(QStringLiteral("Broj ugovora"), 0, std::max(most, 4.0));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(amounts, Qt::AlignLeft);
    chart->addAxis(contracts, Qt::AlignRight);
    bars->attachAxis(x);
    bars->attachAxis(amounts);
    count->attachAxis(x);
    count->attachAxis(contracts);
    return chart;
}

QChart* fleetUseChart(const FleetUseFigures& f)
{
    auto* chart = new QChart;
    QString title = QStringLiteral("Iskorištenost voznog parka u razdoblju");
    if (const QString period = periodTitle(f.from, f.to); !period.isEmpty()) title += QLatin1Char(' ') + period;
    fw::prepareChart(chart, title + QStringLiteral(" (%1 dana)").arg(QLocale().toString(f.periodDays)));
    chart->legend()->hide();
    auto* use = new QBarSet(QStringLiteral("Iskorištenost"));
    use->setColor(QColor(0x1f, 0x4f, 0x7a));
    QStringList labels;
    // a horizontal chart draws its first category at the bottom: the most used go in last
    for (auto v = f.vehicles.crbegin(); v != f.vehicles.crend(); ++v) {
        *use << v->utilisation;
        // a category shows once: two vehicles of one name (no plate yet) keep theirs apart
        QString label = v->label.isEmpty() ? QStringLiteral("#%1").arg(v->vehicle) : v->label;
        // showFleetRange also chooses the visible window by label, so each label must be unique.
        // Of two vehicles with one name, the second met gets its id appended.
        if (labels.contains(label)) label += QStringLiteral(" (#%1)").arg(v->vehicle);
        labels << label;
    }
    auto* bars = new QHorizontalBarSeries;
    bars->append(use);
    bars->setBarWidth(0.7);
    chart->addSeries(bars);
    auto* y = new QBarCategoryAxis;
    y->append(labels);
    y->setTruncateLabels(false);   // the vehicle's name whole, however narrow the window
    y->setGridLineVisible(false);
    auto* x = new QValueAxis;
    x->setRange(0, 100);
    x->setTickCount(11);
    x->setLabelFormat(QStringLiteral("%.0f"));
    x->setTitleText(QStringLiteral("Iskorištenost (%)"));
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignTop);   // the scale stays in sight above a long list
    bars->attachAxis(y);
    bars->attachAxis(x);
    return chart;
}

void TFUgovoriGrafikon::showRevenue(const RevenueFigures& f, const QDate& from, const QDate& to)
{
    revenue_ = f;
    revenueFrom_ = from;
    revenueTo_ = to;
    replaceChart(ChartPrihod, revenueChart(f, from, to));
}

void TFUgovoriGrafikon::showFleetUse(const FleetUseFigures& f)
{
    fleetUse_ = f;
    QChart* chart = fleetUseChart(f);
    // This is the category axis fleetUseChart added. Its categories are the labels, least used
    // first.
    auto* y = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    fleetLabels_ = y ? y->categories() : QStringList();
    // a window of kShownVehicles at a time, moved by the scroll bar: the chart lays out and
    // draws only the names in sight, however large the fleet (so the range is set before the
    // chart is shown)
    fleetAxis_ = y;
    // E.g. 25 vehicles with kShownVehicles at 10 give a range of 0 to 15. With that many vehicles
    // or fewer, nothing is hidden and the bar is not shown.
    const int hidden = std::max(0, int(fleetLabels_.size()) - kShownVehicles);
    // The signals are blocked so that setValue does not trigger showFleetRange. It is called once
    // below instead, before replaceChart shows the chart.
    const QSignalBlocker quiet(ScrollIskoristenost);
    ScrollIskoristenost->setRange(0, hidden);
    ScrollIskoristenost->setPageStep(kShownVehicles);
    ScrollIskoristenost->setValue(0);
    ScrollIskoristenost->setVisible(hidden > 0);
    showFleetRange();
    replaceChart(ChartIskoristenost, chart);
}

void TFUgovoriGrafikon::showFleetRange()
{
    const int n = int(fleetLabels_.size());
    // When every vehicle fits, the axis keeps its full range.
    if (!fleetAxis_ || n <= kShownVehicles) return;
    // the most used are the last categories (drawn at the top); scrolling down goes towards the first
    const int top = n - 1 - ScrollIskoristenost->value();
    // With 25 labels, a value of 0 gives top 24 and shows labels 15 to 24, the ten most used; a
    // value of 15 shows labels 0 to 9.
    fleetAxis_->setRange(fleetLabels_[top - kShownVehicles + 1], fleetLabels_[top]);
}

bool TFUgovoriGrafikon::eventFilter(QObject* watched, QEvent* e)
{
    // The wheel over the chart goes to the scroll bar only while the bar is shown. The event is
    // then consumed, so the chart view does not handle it as well.
    if (e->type() == QEvent::Wheel && watched == ChartIskoristenost->viewport() && ScrollIskoristenost->isVisible()) {
        QCoreApplication::sendEvent(ScrollIskoristenost, e);
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace contracts
