// The charts of the business on a small fixture: the figures behind the vehicle overview's
// page "Grafikon" and the contract overview's "Grafikon" (months or days without contracts,
// a contract across a month boundary counted by its date, utilisation of a vehicle out every
// day = 100 %), the pages following the vehicle, the period and the filters, saving a chart
// as PNG through the dialog service, and pictures of both on the demo database.
#include "app/testmain.h"
#include "contracts/pickers.h"
#include "contracts/ugovorigrafikon.h"
#include "contracts/ugovoripregled.h"
#include "db/datamodule.h"
#include "framework/charts.h"
#include "framework/datepicker.h"
#include "framework/dialogs.h"
#include "vehicles/vozilagrafikon.h"
#include "vehicles/vozilapregled.h"
#include "fixture.h"
#include <QAction>
#include <QBarCategoryAxis>
#include <QChart>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using db::Decimal;

namespace {

// Turns a literal such as "40.00" into an amount, for comparing with a figure's revenue.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
// Turns ISO text such as "2025-03-01" into a date; any other text gives an invalid QDate.
QDate d(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Two customers, three vehicles (the third inactive), the contracts, services and insurances
// of the first months of 2025.
struct Env : testing_support::DataFixture {
    Env()
    {
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana Horvat', 'NE', 'A')",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (2, 'Ivo Kovač', 'NE', 'B')"});
        // Vehicles 3 and 4 are inactive. Vehicle 3 has one contract in March and vehicle 4 has
        // none, which is how fleetUse shows that an inactive vehicle appears only when it was out.
        vehicle(1, "DA");
        vehicle(2, "DA");
        vehicle(3, "NE");
        vehicle(4, "NE");
        // Vehicle 1 has two registrations. Its labels and titles show the later plate, ZG-112-AA,
        // even for periods inside the earlier plate's validity.
        d.exec({"insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG-111-AA', 1, '2024-06-01', '2025-05-31', 0)",
                "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG-112-AA', 1, '2025-06-01', '2026-05-31', 0)"});
        // vehicle 1: out 30 Dec - 2 Jan (dated before the period), 31 Jan - 2 Feb (across the
        // month boundary, counted in January), 10 - 11 March; nothing dated in February or April
        contract(1, 1, 1, "2024-12-30", "'2025-01-02'", 4, "80.00");
        // Out on 31 January, 1 and 2 February: all three count as days out, but the 100.50 goes to
        // January only.
        contract(2, 1, 1, "2025-01-31", "'2025-02-02'", 3, "100.50");
        contract(3, 1, 2, "2025-03-10", "'2025-03-11'", 2, "200.25");
        // vehicle 2: out every day of January and still out (not returned)
        contract(4, 2, 2, "2025-01-01", "'2025-01-10'", 10, "500.00");
        contract(5, 2, 1, "2025-01-11", "'2025-01-20'", 10, "500.00");
        // The return date is passed unquoted as null, so vehicle 2 counts as out to the end of
        // every period after 21 January: 31 days in March, 120 in January to April, 90 in the
        // first quarter.
        contract(6, 2, 1, "2025-01-21", "null", 3, "150.00");
        // vehicle 3, inactive: one day in March
        contract(7, 3, 2, "2025-03-05", "'2025-03-05'", 1, "40.00");
        // February's 50.10 service and March's 300.00 insurance are vehicle 1's only costs.
        // Vehicle 2's 999.00 service never shows in vehicle 1's months.
        d.exec({"insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK) values (1, '2025-02-15', 'Servis d.o.o.', 50.10)",
                "insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK) values (2, '2025-02-15', 'Servis d.o.o.', 999.00)",
                "insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ, IZNOS) "
                "values (1, 1, '2025-03-01', '2026-02-28', 'Osiguranje d.d.', 300.00)"});
    }
    // The id also names the make and type, so vehicle 2's label reads Marka2 Tip2.
    void vehicle(int id, const char* active)
    {
        d.exec({QString("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                        "values (%1, 'Marka%1', 'Tip%1', 255, 'M', 'S', '%2')").arg(id).arg(active)});
    }
    // returned goes into the statement as it stands, so callers pass either a quoted date or null.
    // The contract number is the id followed by /25.
    void contract(int id, int vehicle, int customer, const char* date, const char* returned, int days, const char* total)
    {
        d.exec({QString("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, DATUM_ZAVRSETKA, "
                        "KOL_DANA, SVEUKUPNO) values (%1, '%1/25', %2, %3, '%4', %5, %6, %7)")
                    .arg(id).arg(vehicle).arg(customer).arg(date).arg(returned).arg(days).arg(total)});
    }
};

// One entry per month: year-month, then income, costs and difference with two decimals. The month
// has no leading zero, as in 2025-1.
QString monthsText(const vehicles::VehicleChartFigures& f)
{
    QStringList out;
    for (const vehicles::MonthFigures& m : f.months)
        out << QStringLiteral("%1-%2 %3 %4 %5").arg(m.year).arg(m.month).arg(m.income.toString(2), m.costs.toString(2),
                                                                               m.difference().toString(2));
    return out.join(QStringLiteral(" | "));
}

// Each point is its ISO day, contract count and revenue; monthly points carry the first day of
// their month.
QString revenueText(const contracts::RevenueFigures& f)
{
    QStringList out;
    for (const contracts::RevenuePoint& p : f.points)
        out << QStringLiteral("%1 %2 %3").arg(p.day.toString(Qt::ISODate)).arg(p.contracts).arg(p.revenue.toString(2));
    return out.join(QStringLiteral(" | "));
}

// Lists vehicle:days in the figures' own order, so a comparison also checks the most-used-first
// sort.
QString useText(const contracts::FleetUseFigures& f)
{
    QStringList out;
    for (const contracts::VehicleUse& u : f.vehicles) out << QStringLiteral("%1:%2").arg(u.vehicle).arg(u.rentedDays);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TstCharts : public QObject {
    Q_OBJECT
private slots:
    // In the first row the days out are 2 in early January, 3 around the month boundary and 2 in
    // March: 7 of 31 + 28 + 31 + 30 = 120. March's difference is 200.25 - 300.00 = -99.75.
    void vehicleFigures_data()
    {
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("months");
        QTest::addColumn<int>("rentedDays");
        QTest::addColumn<int>("periodDays");
        // January: the contract of 31 January (3 days, into February) by its date; the one of
        // 30 December adds its two January days to the days out but not its amount to January
        QTest::newRow("months with and without contracts")
            << 1 << d("2025-01-01") << d("2025-04-30")
            << "2025-1 100.50 0.00 100.50 | 2025-2 0.00 50.10 -50.10 | 2025-3 200.25 300.00 -99.75 | 2025-4 0.00 0.00 0.00"
            << 2 + 3 + 2 << 120;
        // 1 to 10 February catches only the last two days of contract 2 and no dated amount; the
        // 15 February service falls outside the period.
        QTest::newRow("period inside a month") << 1 << d("2025-02-01") << d("2025-02-10") << "2025-2 0.00 0.00 0.00" << 2 << 10;
        // Vehicle 2 in January earns 500.00 + 500.00 + 150.00 = 1150.00. The unreturned contract
        // fills 21 to 31 January, giving 31 of 31 days.
        QTest::newRow("out every day, the last rental not returned")
            << 2 << d("2025-01-01") << d("2025-01-31") << "2025-1 1150.00 0.00 1150.00" << 31 << 31;
        // Contract 1 puts its 80.00 in December and all four of its days inside the period;
        // contract 2 adds only 31 January, hence 4 + 1 of 62 days.
        QTest::newRow("a year across the turn")
            << 1 << d("2024-12-01") << d("2025-01-31") << "2024-12 80.00 0.00 80.00 | 2025-1 100.50 0.00 100.50" << 4 + 1 << 62;
        // Vehicle 0 matches no vehicle; the month is still listed, with zeros.
        QTest::newRow("no vehicle") << 0 << d("2025-01-01") << d("2025-01-31") << "2025-1 0.00 0.00 0.00" << 0 << 31;
    }
    void vehicleFigures()
    {
        QFETCH(int, vehicle);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, months);
        QFETCH(int, rentedDays);
        QFETCH(int, periodDays);
        Env e;
        const vehicles::VehicleChartFigures f = vehicles::readVehicleChart(&e.dm.DB, &e.dm.Read, vehicle, from, to);
        QCOMPARE(monthsText(f), months);
        QCOMPARE(f.rentedDays, rentedDays);
        QCOMPARE(f.periodDays, periodDays);
        if (rentedDays == periodDays) QCOMPARE(f.utilisation(), 100.0);
    }

    // The 62-day and 63-day rows show the split: 62 days still go by day, 63 go by month. An empty
    // points text means only the number of points is checked.
    void revenueFigures_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<int>("customer");
        QTest::addColumn<bool>("byMonth");
        QTest::addColumn<QString>("points");
        QTest::newRow("by day, days without contracts")
            << d("2025-01-09") << d("2025-01-12") << 0 << 0 << false
            << "2025-01-09 0 0.00 | 2025-01-10 0 0.00 | 2025-01-11 1 500.00 | 2025-01-12 0 0.00";
        // January's four contracts are 2, 4, 5 and 6: 100.50 + 500.00 + 500.00 + 150.00 = 1250.50;
        // contract 1, dated 30 December, is left out. March is 200.25 + 40.00.
        QTest::newRow("by month, a contract across the boundary in its own month")
            << d("2025-01-01") << d("2025-04-30") << 0 << 0 << true
            << "2025-01-01 4 1250.50 | 2025-02-01 0 0.00 | 2025-03-01 2 240.25 | 2025-04-01 0 0.00";
        QTest::newRow("62 days still by day") << d("2024-12-01") << d("2025-01-31") << 0 << 0 << false << "";
        QTest::newRow("63 days by month") << d("2024-12-01") << d("2025-02-01") << 0 << 0 << true
                                          << "2024-12-01 1 80.00 | 2025-01-01 4 1250.50 | 2025-02-01 0 0.00";
        QTest::newRow("one vehicle") << d("2025-01-01") << d("2025-04-30") << 1 << 0 << true
                                     << "2025-01-01 1 100.50 | 2025-02-01 0 0.00 | 2025-03-01 1 200.25 | 2025-04-01 0 0.00";
        // Customer 2 holds contracts 3, 4 and 7: 500.00 in January and 240.25 in March.
        QTest::newRow("one customer") << d("2025-01-01") << d("2025-04-30") << 0 << 2 << true
                                      << "2025-01-01 1 500.00 | 2025-02-01 0 0.00 | 2025-03-01 2 240.25 | 2025-04-01 0 0.00";
    }
    void revenueFigures()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, vehicle);
        QFETCH(int, customer);
        QFETCH(bool, byMonth);
        QFETCH(QString, points);
        Env e;
        const contracts::RevenueFigures f = contracts::readRevenue(&e.dm.DB, &e.dm.Read, from, to, vehicle, customer);
        QCOMPARE(f.byMonth, byMonth);
        // By month, the expected count is the separators in the text plus one. By day, it is every
        // day of the period, such as 62 for 1 December to 31 January.
        QCOMPARE(int(f.points.size()), byMonth ? int(points.count('|')) + 1 : int(from.daysTo(to)) + 1);
        if (!points.isEmpty()) QCOMPARE(revenueText(f), points);
    }

    // Most used first; an inactive vehicle only when it was out in the period (vehicle 3 in
    // March; vehicle 4 never).
    void fleetUse_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<QString>("use");
        // In January vehicle 1 is out on the 1st, 2nd and 31st; vehicle 3 has nothing then and is
        // left out.
        QTest::newRow("January") << d("2025-01-01") << d("2025-01-31") << 0 << "2:31 1:3";
        // In March vehicle 2 is still out on all 31 days, vehicle 1 on the 10th and 11th, and
        // inactive vehicle 3 on the 5th.
        QTest::newRow("March") << d("2025-03-01") << d("2025-03-31") << 0 << "2:31 1:2 3:1";
        QTest::newRow("one vehicle") << d("2025-03-01") << d("2025-03-31") << 1 << "1:2";
    }
    void fleetUse()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, vehicle);
        QFETCH(QString, use);
        Env e;
        const contracts::FleetUseFigures f = contracts::readFleetUse(&e.dm.DB, &e.dm.Read, from, to, vehicle);
        QCOMPARE(useText(f), use);
        QCOMPARE(f.periodDays, int(from.daysTo(to)) + 1);
        // The first entry is vehicle 2 at 31/31 = 100 % for the whole fleet. When vehicle 1 is the
        // only one, it is vehicle 1 at 2/31, about 6.45 %.
        QCOMPARE(f.vehicles.first().utilisation, vehicle == 0 ? 100.0 : 100.0 * 2 / 31);
        if (vehicle == 0) QCOMPARE(f.vehicles.first().label, QStringLiteral("Marka2 Tip2"));
        // Vehicle 1's label carries the later plate even though March lies within ZG-111-AA's
        // validity. Vehicle 2 has no plate, so it shows only make and type.
        if (vehicle == 1) QCOMPARE(f.vehicles.first().label, QStringLiteral("ZG-112-AA Marka1 Tip1"));
    }

    // The fifth page follows the current vehicle and the period; it is read when it is shown.
    void vehiclePage()
    {
        Env e;
        vehicles::TFVozilaPregled w;
        w.show();
        QCOMPARE(w.PageControl1->count(), 5);
        QCOMPARE(w.PageControl1->tabText(4), QStringLiteral("&Grafikon"));
        w.DATUM_OD->setValue(d("2025-01-01"));
        w.DATUM_DO->setValue(d("2025-04-30"));
        w.RefreshDetails();
        QVERIFY(w.FrGrafikon->figures().months.isEmpty());   // not read while another page shows
        // Showing the page reads the first vehicle's figures for the period set above.
        w.PageControl1->setCurrentWidget(w.TabGrafikon);
        QCOMPARE(monthsText(w.FrGrafikon->figures()),
                 QStringLiteral("2025-1 100.50 0.00 100.50 | 2025-2 0.00 50.10 -50.10 | 2025-3 200.25 300.00 -99.75 | 2025-4 0.00 0.00 0.00"));
        // 7 of 120 days is 5.83 %, shown to one decimal.
        QCOMPARE(w.FrGrafikon->LIskoristenost->text(), QStringLiteral("Iskorištenost vozila u razdoblju: 5,8 % (7 od 120 dana)"));
        // the workstation's month names on the axis
        auto* x = qobject_cast<QBarCategoryAxis*>(w.FrGrafikon->Chart->chart()->axes(Qt::Horizontal).first());
        QVERIFY(x);
        QCOMPARE(x->categories().first(), QLocale().standaloneMonthName(1, QLocale::ShortFormat) + QStringLiteral(" 2025"));

        // Moving the query to vehicle 2 reads its figures at once while the page shows, with no
        // RefreshDetails call.
        w.QueryVozila.next();   // vehicle 2
        // Vehicle 2 is out all 120 days because contract 6 is never returned.
        QCOMPARE(w.FrGrafikon->figures().rentedDays, 31 + 28 + 31 + 30);
        QCOMPARE(w.FrGrafikon->LIskoristenost->text(), QStringLiteral("Iskorištenost vozila u razdoblju: 100,0 % (120 od 120 dana)"));
        w.DATUM_OD->setValue(d("2025-02-01"));
        w.RefreshDetails();
        QCOMPARE(int(w.FrGrafikon->figures().months.size()), 3);
        QVERIFY(e.dialogs.shown.empty());
    }

    // "Grafikon" beside "Ispis ugovora": both charts for the overview's period and filters.
    void contractOverviewWindow()
    {
        Env e;
        contracts::TFUgovoriPregled w;
        // 1 January to 31 March is 90 days, more than 62, so the revenue chart goes by month.
        w.showPeriod(d("2025-01-01"), d("2025-03-31"));
        QCOMPARE(w.BGrafikon->text(), QStringLiteral("Grafikon"));
        QCOMPARE(w.BGrafikon->parentWidget(), w.BIspis->parentWidget());
        QTest::mouseClick(w.BGrafikon, Qt::LeftButton);
        contracts::TFUgovoriGrafikon* g = w.FGrafikon;
        QVERIFY(g && g->isVisible());
        QVERIFY(g->revenue().byMonth);
        QCOMPARE(revenueText(g->revenue()), QStringLiteral("2025-01-01 4 1250.50 | 2025-02-01 0 0.00 | 2025-03-01 2 240.25"));
        // Vehicle 2 is out all 90 days, vehicle 1 on 2 + 3 + 2 = 7, and vehicle 3 on one.
        QCOMPARE(useText(g->fleetUse()), QStringLiteral("2:90 1:7 3:1"));

        w.DATUM_OD->setValue(d("2025-03-01"));
        w.RefreshContracts();
        QTest::mouseClick(w.BGrafikon, Qt::LeftButton);
        // A second click reuses the open window and reads the new period into it.
        QCOMPARE(w.FGrafikon, g);   // one window, read anew
        QVERIFY(!g->revenue().byMonth);
        QCOMPARE(int(g->revenue().points.size()), 31);
        // A March-only period of 31 days goes by day; point 4 is 5 March, vehicle 3's 40.00
        // contract.
        QCOMPARE(g->revenue().points[4].revenue, dec("40.00"));
        QVERIFY(e.dialogs.shown.empty());
    }

    // A large fleet: kShownVehicles in sight, the most used at the top; the scroll bar moves
    // through the rest. Two vehicles of one name stay apart.
    void fleetChartScrolls()
    {
        // No fixture is used here. The figures are built in place: 40 vehicles with 99 down to 60
        // days, plus a 41st with none that is named V40 like vehicle 40.
        contracts::TFUgovoriGrafikon g;
        contracts::FleetUseFigures f;
        f.periodDays = 100;
        for (int i = 1; i <= 40; ++i) f.vehicles << contracts::VehicleUse{i, QStringLiteral("V%1").arg(i), 100 - i, 100.0 - i};
        f.vehicles << contracts::VehicleUse{41, QStringLiteral("V40"), 0, 0};
        g.showFleetUse(f);
        auto* y = qobject_cast<QBarCategoryAxis*>(g.ChartIskoristenost->chart()->axes(Qt::Vertical).first());
        QVERIFY(y);
        // Two vehicles named V40 still make 41 categories: one appears as V40 (#40), and the last
        // one stays plain V40.
        QCOMPARE(y->count(), 41);
        QVERIFY(y->categories().contains(QStringLiteral("V40 (#40)")));
        // The axis max is the top row and its min the bottom row: V1, the most used, is on top at
        // first.
        QCOMPARE(y->max(), QStringLiteral("V1"));
        QCOMPARE(y->min(), QStringLiteral("V%1").arg(contracts::kShownVehicles));
        QVERIFY(g.ScrollIskoristenost->isVisibleTo(&g));
        g.ScrollIskoristenost->setValue(g.ScrollIskoristenost->maximum());
        // At the scroll bar's end, the view holds the last kShownVehicles of the 41, ending with
        // the plain V40.
        QCOMPARE(y->max(), QStringLiteral("V%1").arg(41 - contracts::kShownVehicles + 1));
        QCOMPARE(y->min(), QStringLiteral("V40"));
        // a small fleet: all in sight, no scroll bar
        f.vehicles.resize(3);
        g.showFleetUse(f);
        QVERIFY(!g.ScrollIskoristenost->isVisibleTo(&g));
    }

    // "Spremi kao PNG..." asks for a file through the dialog service and writes the chart.
    void savesPng()
    {
        Env e;
        contracts::TFUgovoriGrafikon g;
        g.showFor(&e.dm.DB, &e.dm.Read, d("2025-01-01"), d("2025-01-31"), 0, 0);
        g.show();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prihod"));
        e.dialogs.fileAnswers = {file};
        QVERIFY(g.ChartPrihod->actions().contains(g.ChartPrihod->SpremiPng));
        QCOMPARE(g.ChartPrihod->SpremiPng->text(), QStringLiteral("Spremi kao PNG..."));
        g.ChartPrihod->SpremiPng->trigger();
        QCOMPARE(e.dialogs.texts(), QStringList{QStringLiteral("Spremi grafikon")});
        const QImage saved(file + QStringLiteral(".png"));
        // print resolution: the A4 page's width at 300 dpi, whatever the window's size
        QCOMPARE(saved.width(), 2480);
        QVERIFY(saved.height() > 1000);
        QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), 300);
        QVERIFY(saved.size() != g.ChartPrihod->size());

        // cancelled: nothing written; a folder that cannot take the file: a warning
        e.dialogs.clear();
        // With no answer left, the question is cancelled, and the folder still holds only the
        // first PNG.
        g.ChartPrihod->SpremiPng->trigger();
        QCOMPARE(int(QDir(dir.path()).entryList(QDir::Files).size()), 1);
        e.dialogs.fileAnswers = {dir.filePath(QStringLiteral("nema/mape.png"))};
        g.ChartPrihod->SpremiPng->trigger();
        // The cancelled question, the second question and the warning about the missing folder
        // nema make three.
        QCOMPARE(e.dialogs.shown.size(), size_t(3));
        QVERIFY(e.dialogs.shown.back().text.startsWith(QStringLiteral("Grafikon nije spremljen")));
    }

    // A saved chart is whole and says what it shows: every vehicle of the fleet (not the ones
    // in sight), the period, the vehicle's plate; one row of the picture per vehicle.
    void savedChartsAreWholeAndTitled()
    {
        Env e;
        contracts::TFUgovoriGrafikon g;
        contracts::FleetUseFigures f = contracts::readFleetUse(&e.dm.DB, &e.dm.Read, d("2025-01-01"), d("2025-03-31"), 0);
        // Three vehicles read for January to March plus 40 empty ones with ids 10 to 49 make 43
        // rows.
        for (int i = 10; i < 50; ++i) f.vehicles << contracts::VehicleUse{i, QStringLiteral("V%1").arg(i), 0, 0};
        g.showFleetUse(f);
        g.resize(900, 700);
        g.show();
        // chartForFile hands over a new chart, owned here by the unique_ptr.
        std::unique_ptr<QChart> whole(g.ChartIskoristenost->chartForFile());
        auto* y = qobject_cast<QBarCategoryAxis*>(whole->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        QCOMPARE(y->count(), int(f.vehicles.size()));
        QCOMPARE(y->min(), y->categories().first());   // no window of kShownVehicles
        QCOMPARE(y->max(), y->categories().last());
        QVERIFY2(whole->title().contains(QLocale().toString(d("2025-01-01"), QLocale::ShortFormat)) &&
                     whole->title().contains(QLocale().toString(d("2025-03-31"), QLocale::ShortFormat)),
                 qPrintable(whole->title()));
        const QImage fleet = g.ChartIskoristenost->printImage();
        QCOMPARE(fleet.width(), 2480);
        // The height is at least 140 plus 22 per vehicle, scaled by 2480 / 992 = 2.5. With 43
        // vehicles that is (140 + 946) × 2.5 = 2715, less one for rounding.
        QVERIFY2(fleet.height() >= qRound((140 + 22 * f.vehicles.size()) * 2480.0 / 992) - 1, qPrintable(QString::number(fleet.height())));

        vehicles::TFrVoziloGrafikon v;
        // Only a name is passed; the title adds vehicle 1's later plate and the period in the
        // short date format.
        v.showFigures(vehicles::readVehicleChart(&e.dm.DB, &e.dm.Read, 1, d("2025-01-01"), d("2025-04-30")),
                      QStringLiteral("Škoda Fabia"));
        std::unique_ptr<QChart> car(v.Chart->chartForFile());
        QCOMPARE(car->title(), QStringLiteral("Prihodi i troškovi po mjesecima: ZG-112-AA Škoda Fabia, %1 - %2")
                                   .arg(QLocale().toString(d("2025-01-01"), QLocale::ShortFormat),
                                        QLocale().toString(d("2025-04-30"), QLocale::ShortFormat)));
        QCOMPARE(v.Chart->chart()->title(), car->title());
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty()) {
            QVERIFY(fleet.save(folder + "/saved-fleet-chart.png"));
            QVERIFY(v.Chart->printImage().save(folder + "/saved-vehicle-chart.png"));
        }
    }

    // Pictures of both on the demo database (KAVOR_SCREENS keeps them).
    void pictures()
    {
        // Builds a demo database in the build folder; its error text fails the test before any
        // window opens.
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        if (!demo.error.isEmpty()) QFAIL(qPrintable(demo.error));
        vehicles::TFVozilaPregled v;
        v.show();
        v.PageControl1->setCurrentWidget(v.TabGrafikon);
        v.DATUM_OD->setValue(QDate::currentDate().addMonths(-5));
        v.RefreshDetails();
        QVERIFY(!v.FrGrafikon->figures().months.isEmpty());
        QVERIFY(v.grab().save(demo.picture(QStringLiteral("vehicle-chart.png"))));
        contracts::TFUgovoriPregled w;
        // A one-month period is at most 62 days, so this picture shows the daily chart; the
        // five-month period below goes by month.
        w.showPeriod(QDate::currentDate().addMonths(-1), QDate::currentDate());
        QTest::mouseClick(w.BGrafikon, Qt::LeftButton);
        QVERIFY(!w.FGrafikon->fleetUse().vehicles.isEmpty());
        QVERIFY(w.FGrafikon->grab().save(demo.picture(QStringLiteral("contract-charts-month.png"))));
        w.DATUM_OD->setValue(QDate::currentDate().addMonths(-5));
        w.RefreshContracts();
        QTest::mouseClick(w.BGrafikon, Qt::LeftButton);
        QVERIFY(w.FGrafikon->grab().save(demo.picture(QStringLiteral("contract-charts-months.png"))));
        QVERIFY(demo.dialogs.shown.empty());
    }
};

KAVOR_APP_TEST_MAIN(TstCharts)
#include "tst_charts.moc"
