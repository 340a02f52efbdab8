// The vehicle overview on a fresh database: which vehicles are free today, the filters,
// deleting and switching active, the row kept by re-reading, the empty list, and the lower
// half: each vehicle's lists of a period with totals that agree with them.
#include "app/testmain.h"
#include "db/datamodule.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include "framework/frgrid.h"
#include "framework/repunos.h"
#include "vehicles/cjenikpregled.h"
#include "vehicles/cjenikunos.h"
#include "vehicles/vozilapregled.h"
#include "vehicles/vozilounos.h"
#include "fixture.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using vehicles::TFVozilaPregled;
using db::Decimal;
using db::Value;

namespace {

QString day(int offset) { return QDate::currentDate().addDays(offset).toString(Qt::ISODate); }

struct Env : testing_support::DataFixture {
    TFVozilaPregled w;
    Env() { d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana Horvat', 'NE', 'A')"}); }
    void vehicle(int id, const QString& aktivno = "'DA'")
    {
        d.exec({QString("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO, DETALJNO) "
                        "values (%1, 'Marka%1', 'Tip%1', 255, 'M', 'S', %2, 'Opis %1')").arg(id).arg(aktivno)});
    }
    void contract(int id, int vehicle, const QString& date, const QString& end, const QString& total = "100")
    {
        d.exec({QString("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, DATUM_ZAVRSETKA, SVEUKUPNO) "
                        "values (%1, '%1/24', %2, 1, '%3', %4, %5)").arg(id).arg(vehicle).arg(date)
                    .arg(end.isEmpty() ? "null" : "'" + end + "'").arg(total)});
    }
    void registration(int vehicle, const QString& plate, const QString& from, const QString& to)
    {
        d.exec({QString("insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('%1', %2, '%3', '%4', 1000)")
                    .arg(plate).arg(vehicle).arg(from).arg(to)});
    }
    QStringList column(db::Dataset& q, const QString& field)
    {
        QStringList out;
        for (int i = 0; i < q.recordCount(); ++i) out << q.valueAt(i, q.field(field)).toString();
        return out;
    }
    QString totals()
    {
        db::Dataset& s = w.IBQuerysuma;
        QStringList out;
        for (const char* f : {"UKUPNO_UGOVORI", "SERVISI_TROSKOVI", "OSIGURANJA_TROSKOVI", "UKUPNI_TROSKOVI", "RAZLIKA"})
            out << s.field(QLatin1String(f)).displayText();
        return out.join(" | ");
    }
    void period(const QDate& from, const QDate& to)
    {
        w.DATUM_OD->setValue(from);
        w.DATUM_DO->setValue(to);
        w.RefreshDetails();
    }
};

} // namespace

class TstVehicleOverview : public QObject {
    Q_OBJECT
private slots:
    void freeTodayAndActive()
    {
        Env e;
        for (int id = 1; id <= 6; ++id) e.vehicle(id, id == 6 ? "null" : "'DA'");
        e.contract(1, 1, day(-5), "");            // still open, overdue
        e.contract(2, 2, day(-5), day(-1));       // ended yesterday
        e.contract(3, 3, day(-5), day(0));        // back today: free today
        e.contract(4, 4, day(7), day(14));        // only a booking ahead: free today
        e.contract(5, 5, day(-1), day(1));        // out until tomorrow
        e.w.show();
        QCOMPARE(e.column(e.w.QueryVozila, "SLOBODNO"), (QStringList{"NE", "DA", "DA", "DA", "NE", "DA"}));
        // AKTIVNO NULL becomes "DA" on switching; the row stays current
        e.w.QueryVozila.setRecNo(5);
        e.w.PromijeniAktivno->trigger();
        QCOMPARE(e.w.QueryVozila.recNo(), 5);
        QCOMPARE(e.w.QueryVozila.value("AKTIVNO").toString(), QString("DA"));
        e.w.PromijeniAktivno->trigger();
        QCOMPARE(e.w.QueryVozila.value("AKTIVNO").toString(), QString("NE"));
    }

    void filters()
    {
        Env e;
        e.vehicle(1, "'DA'");
        e.vehicle(2, "'NE'");
        e.vehicle(3, "null");
        e.w.show();
        QCOMPARE(e.column(e.w.QueryVozila, "IDVOZILA"), (QStringList{"1", "2", "3"}));
        e.w.SamoAktivna->trigger();
        QVERIFY(e.w.SamoAktivna->isChecked() && !e.w.Sve->isChecked());
        QCOMPARE(e.column(e.w.QueryVozila, "IDVOZILA"), (QStringList{"1"}));
        QCOMPARE(e.w.QueryVozila.sql().at(e.w.QueryVozila.sql().size() - 2), QString("WHERE AKTIVNO='DA'"));   // before the order
        e.w.SamoNeaktivna->trigger();
        QCOMPARE(e.column(e.w.QueryVozila, "IDVOZILA"), (QStringList{"2"}));
        // a switched vehicle leaves the limited list
        e.w.PromijeniAktivno->trigger();
        QVERIFY(e.w.QueryVozila.isEmpty());
        e.w.Sve->trigger();
        QCOMPARE(e.column(e.w.QueryVozila, "IDVOZILA"), (QStringList{"1", "2", "3"}));
        // sorting by a title, then re-reading: back to the order by IDVOZILA
        e.w.TFrGridVozila->GridTitleClick(2);   // "Marka", descending at the second click
        e.w.TFrGridVozila->GridTitleClick(2);
        QCOMPARE(e.column(e.w.QueryVozila, "IDVOZILA").first(), QString("3"));
        e.w.RefreshAll(e.w.QueryVozila);
        QCOMPARE(e.column(e.w.QueryVozila, "IDVOZILA"), (QStringList{"1", "2", "3"}));
    }

    void deleting()
    {
        Env e;
        for (int id = 1; id <= 3; ++id) e.vehicle(id);
        e.contract(1, 2, day(-3), day(-1));
        e.w.show();
        e.w.QueryVozila.last();
        e.dialogs.confirmAnswers = {false, true, true};
        e.w.ObrisiOznaceno->trigger();   // No
        QCOMPARE(e.w.QueryVozila.recordCount(), 3);
        e.w.ObrisiOznaceno->trigger();   // the last row: the new last row is current
        QCOMPARE(e.w.QueryVozila.recordCount(), 2);
        QCOMPARE(e.w.QueryVozila.value("IDVOZILA").toInt(), 2);
        QCOMPARE(e.dialogs.texts("confirm").last(), QString("Jeste li sigurni da želite obrisati označeno vozilo?"));
        // vehicle 2 has a contract: refused with the plain message, the window stays usable
        e.w.ObrisiOznaceno->trigger();
        QCOMPARE(e.dialogs.texts("plain"), QStringList{"Podatke nije moguće obrisati!"});
        QVERIFY(e.dialogs.texts("error").isEmpty());
        QCOMPARE(e.w.QueryVozila.recordCount(), 2);
        QVERIFY(!e.dm.IBTransaction1.isActive());
        e.w.PromijeniAktivno->trigger();
        QCOMPARE(e.w.QueryVozila.value("AKTIVNO").toString(), QString("NE"));
    }

    void emptyListDoesNothingButNewVehicle()
    {
        Env e;
        vehicles::TFVoziloUnos editor;
        vehicles::TFCjenikUnos priceEditor;
        vehicles::TFCjenikPregled prices;
        prices.setEditor(&priceEditor);
        e.w.setVehicleEditor(&editor);
        e.w.setPriceList(&prices);
        fw::TFRepUnos service;
        e.w.setServiceEditor(&service);
        e.w.show();
        QVERIFY(e.w.QueryVozila.isEmpty());
        QVERIFY(e.w.QueryServisi.isActive() && e.w.QueryServisi.isEmpty());   // read for vehicle 0
        QVERIFY(e.w.IBQuerysuma.isEmpty());
        e.w.ObrisiOznaceno->trigger();
        e.w.PromijeniAktivno->trigger();
        QTest::mouseClick(e.w.BCjenik, Qt::LeftButton);
        QTest::mouseClick(e.w.BServis, Qt::LeftButton);
        emit e.w.TFrGridVozila->Grid->DblClick();
        QVERIFY(e.dialogs.shown.empty());
        QVERIFY(!prices.isVisible() && !service.isVisible());
        // "Vozilo" still opens the editor; the new vehicle shows at once
        QTimer::singleShot(0, qApp, [&] {
            editor.MARKA->setText("Opel");
            editor.TIP->setText("Corsa");
            editor.MOTOR->setText("1.2");
            editor.SASIJA->setText("W0L");
            QTest::mouseClick(editor.BSnimi, Qt::LeftButton);
        });
        QTest::mouseClick(e.w.BVozilo, Qt::LeftButton);
        QCOMPARE(e.w.QueryVozila.recordCount(), 1);
        QTest::mouseClick(e.w.BCjenik, Qt::LeftButton);
        QVERIFY(prices.isVisible());
    }

    void historyOfAPeriod()
    {
        Env e;
        e.vehicle(1);
        e.vehicle(2);
        const QDate from(2024, 3, 1), to(2024, 3, 31);
        e.registration(1, "ZG-100-A", "2023-06-01", "2024-03-10");
        e.registration(1, "ZG-200-B", "2024-03-05", "2024-12-31");   // overlaps the first from 5 to 10 March
        e.contract(1, 1, "2024-02-29", "2024-03-02", "10");          // before the period
        e.contract(2, 1, "2024-03-01", "2024-03-03", "100");         // on the first day
        e.contract(3, 1, "2024-03-07", "2024-03-09", "200.50");      // two registrations valid
        e.contract(4, 1, "2024-03-31", "", "300");                   // on the last day
        e.contract(5, 2, "2024-03-15", "", "999");                   // another vehicle
        e.d.exec({"insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK) values (1, '2024-03-31', 'Auto Kuća', 450.25)",
                  "insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK) values (1, '2024-04-01', 'Auto Kuća', 1000)",
                  "insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ, IZNOS) "
                  "values (1, 1, '2024-03-01', '2025-02-28', 'Croatia', 700)"});
        e.w.show();
        QCOMPARE(e.w.DATUM_DO->value(), QDate::currentDate());
        QCOMPARE(e.w.DATUM_OD->value(), QDate(QDate::currentDate().year(), 1, 1));
        QCOMPARE(e.w.QueryREGOZ.recordCount(), 2);   // registrations are not limited by the period
        QCOMPARE(e.w.MemoDETALJNO->toPlainText(), QString("Opis 1"));
        QVERIFY(e.w.MemoDETALJNO->isReadOnly());
        e.period(from, to);
        QCOMPARE(e.column(e.w.IBQueryUgovori, "IDUGOVORA"), (QStringList{"2", "3", "4"}));
        QCOMPARE(e.column(e.w.IBQueryUgovori, "VOZILO"),
                 (QStringList{"ZG-100-A   Marka1 Tip1", "ZG-200-B   Marka1 Tip1", "ZG-200-B   Marka1 Tip1"}));
        QCOMPARE(e.column(e.w.QueryServisi, "TROSAK"), QStringList{"450.25"});
        QCOMPARE(e.w.QueryOsiguranja.recordCount(), 1);
        QCOMPARE(e.totals(), QString("600,50 | 450,25 | 700,00 | 1.150,25 | -549,75"));
        // a contract on a day without a valid registration: listed once with an empty plate
        e.contract(6, 1, "2024-01-10", "2024-01-11", "50");
        e.d.exec({"delete from REGOZ where REGOZNAKA = 'ZG-100-A'"});
        e.period(QDate(2024, 1, 1), QDate(2024, 1, 31));
        QCOMPARE(e.column(e.w.IBQueryUgovori, "IDUGOVORA"), QStringList{"6"});
        QCOMPARE(e.column(e.w.IBQueryUgovori, "VOZILO"), QStringList{QString(10, QChar(' ')) + " Marka1 Tip1"});   // the plate column is CHAR(10)
        QCOMPARE(e.totals(), QString("50,00 | 0,00 | 0,00 | 0,00 | 50,00"));
        // moving to the other vehicle and back re-reads
        e.period(from, to);
        e.w.QueryVozila.setRecNo(1);
        QCOMPARE(e.column(e.w.IBQueryUgovori, "IDUGOVORA"), QStringList{"5"});
        QCOMPARE(e.w.QueryREGOZ.recordCount(), 0);
        QCOMPARE(e.totals(), QString("999,00 | 0,00 | 0,00 | 0,00 | 999,00"));
        e.w.QueryVozila.setRecNo(0);
        QCOMPARE(e.column(e.w.IBQueryUgovori, "IDUGOVORA"), (QStringList{"2", "3", "4"}));
    }

    void totalsFollowTheListsAfterAnEditorAndAtShowing()
    {
        Env e;
        e.vehicle(1);
        fw::TFRepUnos service;   // stands for the service editor: the row is added as it is shown
        e.w.setServiceEditor(&service);
        e.w.show();
        QCOMPARE(e.totals(), QString("0,00 | 0,00 | 0,00 | 0,00 | 0,00"));
        const QString today = day(0);
        QTimer::singleShot(0, qApp, [&] {
            e.d.exec({"insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK) values (1, '" + today + "', 'Servis', 80)"});
            service.reject();
        });
        QTest::mouseClick(e.w.BServis, Qt::LeftButton);
        QCOMPARE(e.w.PageControl1->currentWidget(), e.w.TabServisi);
        QCOMPARE(service.TableName, QString("SERVISI"));
        QCOMPARE(service.KeyValue.at(1).toDate(), QDate::currentDate());
        QCOMPARE(e.w.QueryServisi.recordCount(), 1);
        QCOMPARE(e.totals(), QString("0,00 | 80,00 | 0,00 | 80,00 | -80,00"));
        // a contract written elsewhere shows at the next showing
        e.contract(1, 1, today, "", "500");
        e.w.hide();
        e.w.show();
        QCOMPARE(e.w.IBQueryUgovori.recordCount(), 1);
        QCOMPARE(e.totals(), QString("500,00 | 80,00 | 0,00 | 80,00 | 420,00"));
    }

    // "Obnova prikaza" from a period list's popup menu re-reads the totals it feeds, not the
    // list alone; the period's dates cannot be emptied (Delete leaves them as they were).
    void refreshOfALowerListAndThePeriodDates()
    {
        Env e;
        e.vehicle(1);
        e.w.show();
        QApplication::setActiveWindow(&e.w);
        QCOMPARE(e.totals(), QString("0,00 | 0,00 | 0,00 | 0,00 | 0,00"));
        e.d.exec({"insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK) values (1, '" + day(0) + "', 'Servis', 80)",
                  "insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ, IZNOS) "
                  "values (1, 1, '" + day(0) + "', '" + day(364) + "', 'Osiguranje', 300)"});
        e.w.PageControl1->setCurrentWidget(e.w.TabServisi);
        QWidget* grid = e.w.FrGridServisi->Grid->viewport();
        QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(20, 10));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 10), grid->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(grid, &menuEvent);
        QMenu* menu = e.w.FrGridServisi->PopupMenu;
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), e.w.FrGridServisi->OBnovaprikaza1);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(e.w.QueryServisi.recordCount(), 1);
        QCOMPARE(e.totals(), QString("0,00 | 80,00 | 300,00 | 380,00 | -380,00"));

        const QDate from = e.w.DATUM_OD->value(), to = e.w.DATUM_DO->value();
        for (fw::TDatePicker* d : {e.w.DATUM_OD, e.w.DATUM_DO}) {
            d->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d, Qt::Key_Delete);
            QVERIFY(!d->isEmpty());
            QTest::keyClick(d, Qt::Key_Tab);
        }
        QCOMPARE(e.w.DATUM_OD->value(), from);
        QCOMPARE(e.w.DATUM_DO->value(), to);
        QCOMPARE(e.w.QueryServisi.recordCount(), 1);
        QVERIFY(e.dialogs.shown.empty());
    }

    // The current registration's plate is a column of the vehicle list; a clicked title shows
    // the arrow of its order, kept by "Obnova prikaza" and dropped with the order when the
    // window reads the list anew (a filter).
    void plateColumnAndSortIndicator()
    {
        Env e;
        for (int id = 1; id <= 3; ++id) e.vehicle(id);
        e.registration(1, "ZG 111-A", day(-800), day(-400));   // an old one
        e.registration(1, "ZG 999-Z", day(-399), day(-35));    // ran out: still its latest plate
        e.registration(2, "ST 222-B", day(-100), day(265));
        e.registration(2, "ST 333-C", day(266), day(630));     // renewed ahead: not yet current
        e.w.show();
        QApplication::setActiveWindow(&e.w);
        QCOMPARE(e.column(e.w.QueryVozila, "REGOZNAKA"), (QStringList{"ZG 999-Z", "ST 222-B", ""}));
        fw::TThemeDBGrid* grid = e.w.TFrGridVozila->Grid;
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Registracija"));

        fw::TThemeHeaderView* h = grid->titleHeader();
        auto title = [h](int column) {
            return h->grab().toImage().copy(h->sectionViewportPosition(column), 0, h->sectionSize(column), h->height());
        };
        const QImage plain = title(1);
        QVERIFY(!h->isSortIndicatorShown());
        auto clickTitle = [h](int column) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
            QCoreApplication::processEvents();   // the click reaches the list after the header's own handling
        };
        clickTitle(1);   // by plate, ascending
        QCOMPARE(e.column(e.w.QueryVozila, "REGOZNAKA"), (QStringList{"", "ST 222-B", "ZG 999-Z"}));
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), 1);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        const QImage ascending = title(1);
        QVERIFY(ascending != plain);
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty())
            QVERIFY(e.w.TFrGridVozila->grab().save(folder + "/vozila_sortirano.png"));
        clickTitle(1);   // again: descending, the other arrow
        QCOMPARE(e.column(e.w.QueryVozila, "REGOZNAKA"), (QStringList{"ZG 999-Z", "ST 222-B", ""}));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(title(1) != ascending && title(1) != plain);
        // F5 keeps the order and its arrow
        grid->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(e.column(e.w.QueryVozila, "REGOZNAKA"), (QStringList{"ZG 999-Z", "ST 222-B", ""}));
        QVERIFY(h->isSortIndicatorShown());
        // a filter reads the list in its own order: no arrow
        e.w.SamoAktivna->trigger();
        QCOMPARE(e.column(e.w.QueryVozila, "IDVOZILA"), (QStringList{"1", "2", "3"}));
        QVERIFY(!h->isSortIndicatorShown());
        QCOMPARE(title(1), plain);
        QVERIFY(e.dialogs.shown.empty());
    }

    void screenshots()
    {
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        fw::ScriptedDialogs& dialogs = demo.dialogs;
        const QString& folder = demo.folder;
        TFVozilaPregled w;
        w.show();
        w.QueryVozila.setRecNo(2);
        w.DATUM_OD->setValue(QDate::currentDate().addMonths(-6));
        w.RefreshDetails();
        for (int i = 0; i < 4; ++i) {
            w.PageControl1->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(folder + QStringLiteral("/vozila_%1.png").arg(i + 1)));
        }
        QVERIFY(dialogs.texts("error").isEmpty());
    }
};

KAVOR_APP_TEST_MAIN(TstVehicleOverview)
#include "tst_vehicle_overview.moc"
