// The contract overview and its vehicle and customer pickers on a fresh database, through the
// real windows: the pickers' lists, choices and change events; the periods the main window
// opens; when the list is read again; the contract editor's and the print-out's round trips;
// and that the list and the totals always speak of the same contracts.
#include "app/mainform.h"
#include "app/testmain.h"
#include "contracts/pickers.h"
#include "contracts/ugovoripregled.h"
#include "db/datamodule.h"
#include "db/schema.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include "framework/frgrid.h"
#include "framework/repunos.h"
#include "fixture.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using contracts::TFUgovoriPregled;

namespace {

// Types a text key by key; letters beyond ASCII go as text keys.
void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) QTest::keyClicks(w, QString(c));
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A contract row: amounts as SQL literals ("null" for an empty one).
struct Contract {
    int id;
    int vehicle;
    int customer;
    QString date;
    QString total = "100";
    QString rent = "70";
    QString cdw = "10";
    // REZERVACIJA, DOSTAVA, PRANJE, GORIVO, OSTECENJA, KASNJENJE
    QStringList services = {"1", "2", "3", "4", "5", "5"};
};

// What the contract editor does to the overview: it is shown modally with the mode tag and
// writes the contract through its own transaction; here the writing is given by the test.
class StandInEditor : public fw::TFRepUnos {
public:
    std::function<void(int tag)> onShow;
    QList<int> tags;
    void FormShow() override
    {
        tags << Tag;
        QTimer::singleShot(0, this, [this] {
            if (onShow) onShow(Tag);
            accept();
        });
    }
};

struct Env : testing_support::DataFixture {
    TFUgovoriPregled w;
    int vehicleChanges = 0, customerChanges = 0;

    Env()
    {
        QObject::connect(w.FrVozila, &contracts::TTFrVozila::changed, [this] { ++vehicleChanges; });
        QObject::connect(w.FrKorisnici1, &contracts::TTFrKorisnici::changed, [this] { ++customerChanges; });
    }
    void customer(int id, const QString& name)
    {
        d.exec({QString("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (%1, '%2', 'NE', 'A')")
                    .arg(id).arg(name)});
    }
    void vehicle(int id, const QString& make, const QString& type, const QString& aktivno = "DA")
    {
        d.exec({QString("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) "
                        "values (%1, '%2', '%3', 255, 'M', 'S', '%4')").arg(id).arg(make, type, aktivno)});
    }
    void registration(int vehicle, const QString& plate, const QString& from, const QString& to)
    {
        d.exec({QString("insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('%1', %2, '%3', '%4', 0)")
                    .arg(plate).arg(vehicle).arg(from, to)});
    }
    void contract(const Contract& c)
    {
        d.exec({QString("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, SVEUKUPNO, "
                        "NAJAM_IZNOS, UKUPNO_CDW, REZERVACIJA_IZNOS, DOSTAVA_IZNOS, PRANJE_IZNOS, GORIVO_IZNOS, "
                        "OSTECENJA_IZNOS, KASNJENJE) values (%1, '%1/24', %2, %3, '%4', %5, %6, %7, %8)")
                    .arg(c.id).arg(c.vehicle).arg(c.customer)
                    .arg(c.date, c.total, c.rent, c.cdw, c.services.join(", "))});
    }
    // The usual fleet: three vehicles with a plate each for all of 2024, two customers.
    void fleet()
    {
        customer(1, "Ana Horvat");
        customer(2, "Marko Babić");
        vehicle(1, "Opel", "Corsa");
        vehicle(2, "Renault", "Clio");
        vehicle(3, "VW", "Golf");
        registration(1, "ZG-100-A", "2024-01-01", "2024-12-31");
        registration(2, "ST-200-B", "2024-01-01", "2024-12-31");
        registration(3, "RI-300-C", "2024-01-01", "2024-12-31");
    }
    void show()
    {
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QStringList column(const QString& field)
    {
        QStringList out;
        db::Dataset& q = w.IBQuery1;
        for (int i = 0; i < q.recordCount(); ++i) out << q.valueAt(i, q.field(field)).toString().simplified();
        return out;
    }
    // The totals as the window shows them, in the order of the payment summary.
    QString totals()
    {
        QStringList out;
        for (fw::TDBEdit* e : {w.REZERVACIJA_IZNOS, w.DOSTAVA_IZNOS, w.PRANJE_IZNOS, w.GORIVO_IZNOS, w.OSTECENJA_IZNOS,
                               w.KASNJENJE, w.OSTALE_USLUGE, w.NAJAM_IZNOS, w.UKUPNO_CDW, w.SVEUKUPNO})
            out << e->text();
        return out.join(" | ");
    }
    // The sum of a column over the rows listed.
    db::Decimal listed(const QString& field)
    {
        db::Decimal s;
        db::Dataset& q = w.IBQuery1;
        for (int i = 0; i < q.recordCount(); ++i) s = s + q.valueAt(i, q.field(field)).toDecimal();
        return s;
    }
    // Chooses the entry whose text starts with `text`, as a click in the opened drop-down does.
    static void choose(fw::TDBLookupComboBox* box, const QString& text)
    {
        box->showPopup();   // its list is read when it opens
        box->hidePopup();
        int i = 0;
        while (i < box->count() && !box->itemText(i).startsWith(text)) ++i;
        QVERIFY2(i < box->count(), qPrintable(text));
        box->setFocus(Qt::MouseFocusReason);
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The entries of the opened drop-down.
    static QStringList entries(fw::TDBLookupComboBox* box)
    {
        box->showPopup();
        box->hidePopup();
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i).simplified();
        return out;
    }
};

} // namespace

class TstContractOverview : public QObject {
    Q_OBJECT
private slots:
    void pickersStartEmptyAndChooseAndEmpty()
    {
        Env e;
        e.fleet();
        e.vehicle(10, "Škoda", "Fabia", "NE");   // inactive: may be chosen all the same
        e.registration(10, "OS-010-D", "2024-01-01", "2024-12-31");
        e.customer(3, "Čedo Zorić");
        e.customer(4, "Cvita Anić");
        e.contract({1, 1, 1, "2024-03-10"});
        e.contract({2, 2, 2, "2024-03-10", "200"});
        e.contract({3, 10, 3, "2024-03-10", "300"});
        e.w.showPeriod(QDate(2024, 3, 10), QDate(2024, 3, 10));
        fw::TDBLookupComboBox* vozilo = e.w.FrVozila->DBLookupComboBoxVozilo;
        fw::TDBLookupComboBox* korisnik = e.w.FrKorisnici1->DBLookupComboBoxKorisnik;
        // first showing: both empty, every contract listed, no change event
        QCOMPARE(vozilo->currentText(), QString());
        QCOMPARE(korisnik->currentText(), QString());
        QCOMPARE(e.w.FrVozila->choice(), 0);
        QCOMPARE(e.w.FrVozila->IBQuerypom.state(), db::Dataset::State::Insert);
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2", "3"}));
        QCOMPARE(e.vehicleChanges + e.customerChanges, 0);
        // the entries by their text: numbers by value, letters in the Croatian order
        // each with the plate of its current registration (here the latest: the year 2024 is over)
        QCOMPARE(Env::entries(vozilo), (QStringList{"1 ZG-100-A Opel Corsa", "2 ST-200-B Renault Clio", "3 RI-300-C VW Golf",
                                                    "10 OS-010-D Škoda Fabia"}));
        QCOMPARE(Env::entries(korisnik), (QStringList{"Ana Horvat", "Cvita Anić", "Čedo Zorić", "Marko Babić"}));

        // choosing a vehicle lists only its contracts and changes the totals
        e.show();
        Env::choose(vozilo, "10");
        QCOMPARE(e.vehicleChanges, 1);
        QCOMPARE(e.w.FrVozila->choice(), 10);
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"3"});
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("300,00"));
        // Delete empties the choice: all vehicles again, the second change event
        vozilo->setFocus();
        QTest::keyClick(vozilo, Qt::Key_Delete);
        QCOMPARE(e.vehicleChanges, 2);
        QCOMPARE(e.w.FrVozila->choice(), 0);
        QCOMPARE(vozilo->currentText(), QString());
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2", "3"}));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("600,00"));
        // Delete on an empty choice changes nothing
        QTest::keyClick(vozilo, Qt::Key_Delete);
        QCOMPARE(e.vehicleChanges, 2);

        // the customer picker the same way, both filters together
        Env::choose(korisnik, "Čedo");
        QCOMPARE(e.customerChanges, 1);
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"3"});
        Env::choose(vozilo, "1 ");
        QCOMPARE(e.w.IBQuery1.recordCount(), 0);
        QCOMPARE(e.w.SVEUKUPNO->text(), QString());   // nothing to sum
        korisnik->setFocus();
        QTest::keyClick(korisnik, Qt::Key_Delete);
        QCOMPARE(e.customerChanges, 2);
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});

        // the choice stays over hiding and showing; a vehicle added meanwhile is offered
        e.vehicle(4, "Fiat", "Punto");
        e.w.hide();
        e.w.showPeriod(QDate(2024, 3, 10), QDate(2024, 3, 10));
        QCOMPARE(vozilo->currentText().simplified(), QString("1 ZG-100-A Opel Corsa"));
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});
        QVERIFY(Env::entries(vozilo).contains("4 Fiat Punto"));
        QVERIFY(e.dialogs.shown.empty());
    }

    // A showing reads no picker's list; the user's first turn to a picker after a showing reads
    // it (the focus, typing), so that a customer added elsewhere meanwhile is found.
    void pickerListsReadWhenTurnedTo()
    {
        Env e;
        e.fleet();
        int reads = 0;
        e.w.FrKorisnici1->IBQueryKorisnisnici.afterOpen = [&](db::Dataset&) { ++reads; };
        e.w.showPeriod(QDate(2024, 3, 10), QDate(2024, 3, 10));
        e.show();
        QCOMPARE(reads, 0);
        fw::TDBLookupComboBox* korisnik = e.w.FrKorisnici1->DBLookupComboBoxKorisnik;
        korisnik->setFocus(Qt::TabFocusReason);
        QCOMPARE(reads, 1);
        typeText(korisnik, "marko");
        QCOMPARE(korisnik->completer()->completionCount(), 1);
        e.w.DATUM_OD->setFocus(Qt::TabFocusReason);
        korisnik->setFocus(Qt::TabFocusReason);   // back to it within the same showing
        QCOMPARE(reads, 1);
        // shown again after a customer was added elsewhere
        e.customer(7, "Marko Novak");
        e.w.DATUM_OD->setFocus(Qt::TabFocusReason);
        e.w.hide();
        e.w.showPeriod(QDate(2024, 3, 10), QDate(2024, 3, 10));
        e.show();
        QCOMPARE(reads, 1);
        korisnik->setFocus(Qt::TabFocusReason);
        QCOMPARE(reads, 2);
        korisnik->lineEdit()->clear();
        typeText(korisnik, "marko");
        QCOMPARE(korisnik->completer()->completionCount(), 2);
        QVERIFY(e.dialogs.shown.empty());
    }

    void typingFindsACustomerInALongList()
    {
        Env e;
        e.fleet();
        // thousands of customers, one of them with a name the user remembers only a piece of
        e.d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) "
                  "with d as (select 0 x from rdb$database union all select 1 from rdb$database union all "
                  "select 2 from rdb$database union all select 3 from rdb$database union all select 4 from rdb$database union all "
                  "select 5 from rdb$database union all select 6 from rdb$database union all select 7 from rdb$database union all "
                  "select 8 from rdb$database union all select 9 from rdb$database) "
                  "select 100 + a.x * 1000 + b.x * 100 + c.x * 10 + f.x, 'Kupac ' || (a.x * 1000 + b.x * 100 + c.x * 10 + f.x), 'NE', 'A' "
                  "from d a cross join d b cross join d c cross join d f"});
        e.customer(50, "Ivana Šimić");
        const QString company = "Turistička agencija i prijevoznik Jadranska obala d.o.o.";
        e.customer(51, company);
        e.contract({1, 1, 50, "2024-03-10"});
        e.contract({2, 1, 1, "2024-03-10"});
        e.w.showPeriod(QDate(2024, 3, 10), QDate(2024, 3, 10));
        e.show();
        fw::TDBLookupComboBox* korisnik = e.w.FrKorisnici1->DBLookupComboBoxKorisnik;
        korisnik->setFocus(Qt::TabFocusReason);
        typeText(korisnik, "šimi");
        QCOMPARE(korisnik->completer()->completionCount(), 1);
        QAbstractItemView* popup = korisnik->completer()->popup();
        QVERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        e.w.DATUM_OD->setFocus(Qt::TabFocusReason);
        QCOMPARE(e.w.FrKorisnici1->choice(), 50);
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});
        QCOMPARE(e.customerChanges, 1);
        // the opened drop-down shows a long name whole
        korisnik->showPopup();
        QAbstractItemView* list = korisnik->view();
        QVERIFY(list->isVisible());
        QVERIFY(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(company));
        korisnik->hidePopup();
    }

    void periods_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("listed");
        // contracts 1..6 on 28 Feb, 29 Feb, 1 Mar, 31 Mar (twice: 5 written before 4) and 1 Apr 2024
        const auto monthly = TMainForm::monthlyRange(QDate(2024, 3, 31));
        QTest::newRow("sliding month on 31 March") << monthly.first << monthly.second << QStringList{"2", "3", "4", "5"};
        const auto daily = TMainForm::dailyRange(QDate(2024, 3, 31));
        QTest::newRow("one day") << daily.first << daily.second << QStringList{"4", "5"};
        QTest::newRow("up to the last day") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringList{"3", "4", "5"};
        QTest::newRow("first after last") << QDate(2024, 4, 1) << QDate(2024, 3, 1) << QStringList{};
    }

    void periods()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, listed);
        Env e;
        e.fleet();
        e.contract({1, 1, 1, "2024-02-28"});
        e.contract({2, 2, 1, "2024-02-29"});
        e.contract({3, 3, 2, "2024-03-01"});
        e.contract({5, 1, 2, "2024-03-31"});
        e.contract({4, 2, 2, "2024-03-31"});
        e.contract({6, 3, 1, "2024-04-01"});
        e.w.showPeriod(from, to);
        QCOMPARE(e.w.DATUM_OD->value(), from);
        QCOMPARE(e.w.DATUM_DO->value(), to);
        QCOMPARE(e.column("IDUGOVORA"), listed);
        // every contract is 100 with 70 rent, 10 CDW and 20 of services
        const int n = int(listed.size());
        const QString sum = [](int v) { return v ? QLocale().toString(v) + ",00" : QString(); }(100 * n);
        QCOMPARE(e.w.SVEUKUPNO->text(), sum);
        QCOMPARE(e.listed("SVEUKUPNO"), db::Decimal(100 * n));
        QCOMPARE(e.w.OSTALE_USLUGE->text(), n ? QLocale().toString(20 * n) + ",00" : QString());
    }

    void todayAndTheWindow()
    {
        Env e;
        e.fleet();
        const QDate today = QDate::currentDate();
        e.registration(1, "ZG-900-X", today.addDays(-400).toString(Qt::ISODate), today.addDays(400).toString(Qt::ISODate));
        e.contract({1, 1, 1, today.addDays(-1).toString(Qt::ISODate)});
        e.contract({2, 1, 2, today.toString(Qt::ISODate), "150"});
        // created for today, at its size, centred
        QCOMPARE(e.w.DATUM_OD->value(), today);
        QCOMPARE(e.w.DATUM_DO->value(), today);
        e.w.show();
        QCOMPARE(e.w.size(), QSize(892, 550));
        QVERIFY((e.w.frameGeometry().center() - e.w.screen()->availableGeometry().center()).manhattanLength() <= 2);
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"2"});
        QCOMPARE(e.column("VOZILO"), QStringList{"ZG-900-X Opel Corsa"});
        QCOMPARE(e.totals(), QString("1,00 | 2,00 | 3,00 | 4,00 | 5,00 | 5,00 | 20,00 | 70,00 | 10,00 | 150,00"));
        // the window's texts
        QCOMPARE(e.w.windowTitle(), QString("Ugovori"));
        QCOMPARE(e.w.GroupBox1->title(), QString("Ukupno:"));
        QVERIFY(e.w.GroupBox1->font().bold() && e.w.BIspis->font().bold() && e.w.BitBtn1->font().bold());
        QCOMPARE(e.w.FrVozila->Label1->text(), QString("Vozilo:"));
        QCOMPARE(e.w.FrKorisnici1->Label1->text(), QString("Korisnik:"));
        QCOMPARE(e.w.TFrGridUgovor->PopupMenu->actions().last()->text(), QString("Unos novog ugovora"));
        // "Povratak" and Esc hide the window
        QTest::mouseClick(e.w.BitBtn1, Qt::LeftButton);
        QVERIFY(!e.w.isVisible());
        e.show();
        QTest::keyClick(&e.w, Qt::Key_Escape);
        QVERIFY(!e.w.isVisible());
    }

    void leavingADateReadsTheListOnlyWhenItChanged()
    {
        Env e;
        e.fleet();
        e.contract({1, 1, 1, "2024-03-15"});
        e.w.showPeriod(QDate(2024, 3, 15), QDate(2024, 3, 20));
        e.show();
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});
        // written elsewhere meanwhile: leaving a date box unchanged does not read again
        e.contract({2, 2, 1, "2024-03-16"});
        e.contract({3, 3, 2, "2024-03-14"});
        e.w.DATUM_OD->setFocus(Qt::TabFocusReason);
        e.w.TFrGridUgovor->Grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});
        // changing the date takes effect when the box is left, not while it changes
        e.w.DATUM_OD->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e.w.DATUM_OD, Qt::Key_Down);
        QCOMPARE(e.w.DATUM_OD->value(), QDate(2024, 3, 14));
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});
        e.w.DATUM_DO->setFocus(Qt::TabFocusReason);
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"3", "1", "2"}));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("300,00"));
        // and the same for the last date
        for (int i = 0; i < 5; ++i) QTest::keyClick(e.w.DATUM_DO, Qt::Key_Down);
        QCOMPARE(e.w.DATUM_DO->value(), QDate(2024, 3, 15));
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"3", "1", "2"}));
        e.w.TFrGridUgovor->Grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"3", "1"}));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("200,00"));
        QVERIFY(e.dialogs.shown.empty());
    }

    void theEditorRoundTrip()
    {
        Env e;
        e.fleet();
        e.contract({1, 1, 1, "2024-03-10", "100"});
        e.contract({2, 2, 2, "2024-03-10", "200"});
        e.contract({3, 3, 1, "2024-03-11", "300"});
        StandInEditor editor;
        QList<int> printed;
        e.w.showPeriod(QDate(2024, 3, 10), QDate(2024, 3, 11));
        // without an editor and a print-out the actions do nothing
        emit e.w.TFrGridUgovor->Grid->DblClick();
        e.w.Unosnovogugovora1->trigger();
        QTest::mouseClick(e.w.BIspis, Qt::LeftButton);
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2", "3"}));

        e.w.setEditor(&editor);
        e.w.setPrinter([&](int id) { printed << id; });
        // a double click opens the current contract; saved, it shows at the same position and
        // the totals follow
        e.w.IBQuery1.setRecNo(1);
        editor.onShow = [&](int tag) {
            e.d.exec({QString("update UGOVORI set BROJ_UGOVORA = '2b/24', SVEUKUPNO = 250, DOSTAVA_IZNOS = 12 where IDUGOVORA = %1").arg(tag)});
        };
        emit e.w.TFrGridUgovor->Grid->DblClick();
        QCOMPARE(editor.tags, QList<int>{2});
        QCOMPARE(e.w.IBQuery1.recNo(), 1);
        QCOMPARE(e.w.TFrGridUgovor->Grid->currentIndex().row(), 1);
        QCOMPARE(e.column("BROJ_UGOVORA"), (QStringList{"1/24", "2b/24", "3/24"}));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("650,00"));
        QCOMPARE(e.w.DOSTAVA_IZNOS->text(), QString("16,00"));
        // "Ispis ugovora" previews the current contract
        QTest::mouseClick(e.w.BIspis, Qt::LeftButton);
        QCOMPARE(printed, QList<int>{2});
        // a new contract from the popup: the mode tag -1, the contract listed after saving
        editor.onShow = [&](int) { e.contract({4, 3, 2, "2024-03-11", "400"}); };
        e.w.Unosnovogugovora1->trigger();
        QCOMPARE(editor.tags, (QList<int>{2, -1}));
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("1.050,00"));
        // an empty list: nothing is opened or printed
        e.w.showPeriod(QDate(2023, 1, 1), QDate(2023, 1, 1));
        QVERIFY(e.w.IBQuery1.isEmpty());
        emit e.w.TFrGridUgovor->Grid->DblClick();
        QTest::mouseClick(e.w.BIspis, Qt::LeftButton);
        QCOMPARE(editor.tags.size(), 2);
        QCOMPARE(printed.size(), 1);
        QVERIFY(e.dialogs.shown.empty());
    }

    void sortingByTheTitles()
    {
        Env e;
        e.fleet();
        e.contract({1, 1, 2, "2024-03-10"});   // ZG-100-A, Marko Babić
        e.contract({2, 2, 1, "2024-03-11"});   // ST-200-B, Ana Horvat
        e.contract({3, 3, 2, "2024-03-12"});   // RI-300-C, Marko Babić
        e.w.showPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
        auto titleOf = [&](const QString& field) {
            const auto& cols = e.w.TFrGridUgovor->columns();
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i].fieldName == field) return int(i);
            return -1;
        };
        e.w.TFrGridUgovor->GridTitleClick(titleOf("VOZILO"));
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"3", "2", "1"}));
        e.w.TFrGridUgovor->GridTitleClick(titleOf("NAZIV_KORISNIKA"));
        QCOMPARE(e.column("NAZIV_KORISNIKA").first(), QString("Ana Horvat"));
        e.w.TFrGridUgovor->GridTitleClick(titleOf("SVEUKUPNO"));
        QVERIFY(e.w.IBQuery1.text().contains("ORDER BY \"UGOVORI\".\"SVEUKUPNO\""));
        // the sorted list follows a filter change and the totals stay with it
        e.w.IBQuery1.setRecNo(0);
        e.w.showPeriod(QDate(2024, 3, 11), QDate(2024, 3, 31));
        QCOMPARE(e.w.IBQuery1.recordCount(), 2);
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("200,00"));
        QVERIFY(e.dialogs.shown.empty());
    }

    // A chosen vehicle is asked for plainly, so that (with the indexes measured, as the main
    // window does daily) its contracts are read through its own index, not a year of them by
    // date; the sort chosen in the grid stays through the change, and no choice reads by date.
    void aChosenVehicleIsReadThroughItsIndex()
    {
        Env e;
        e.fleet();
        QStringList rows;
        for (int i = 1; i <= 300; ++i)
            rows << QString("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, SVEUKUPNO) "
                            "values (%1, '%1/24', %2, %3, '%4', %5)")
                        .arg(i).arg(i % 3 + 1).arg(i % 2 + 1).arg(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate)).arg(i);
        e.d.exec(rows);
        QCOMPARE(db::refreshIndexStatistics(e.dm.DB), int(e.d.committed("select count(*) from rdb$indices where coalesce(rdb$system_flag, 0) = 0").toInt()));
        auto plan = [&] {
            db::Statement s(&e.dm.DB, &e.dm.Read);
            s.setSql(e.w.IBQuery1.text());
            return s.plan();
        };
        e.w.showPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
        const auto& columns = e.w.TFrGridUgovor->columns();
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].fieldName == "SVEUKUPNO") e.w.TFrGridUgovor->GridTitleClick(int(i));
        const QString order = e.w.IBQuery1.text().mid(e.w.IBQuery1.text().lastIndexOf("ORDER BY"));
        QVERIFY(plan().contains("IX_UGOVORI_DATUM"));
        e.show();
        Env::choose(e.w.FrVozila->DBLookupComboBoxVozilo, "2 ");
        QCOMPARE(e.w.IBQuery1.recordCount(), 100);
        QVERIFY2(plan().contains("IX_UGOVORI_VOZILO_DATUM") && !plan().contains("IX_UGOVORI_DATUM"), qPrintable(plan()));
        QVERIFY(e.w.IBQuery1.text().endsWith(order));
        Env::choose(e.w.FrKorisnici1->DBLookupComboBoxKorisnik, "Ana");
        QCOMPARE(e.w.IBQuery1.recordCount(), 50);
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("7.550,00"));   // 4 + 10 + ... + 298
        e.w.FrVozila->DBLookupComboBoxVozilo->setFocus();
        QTest::keyClick(e.w.FrVozila->DBLookupComboBoxVozilo, Qt::Key_Delete);
        e.w.IBQuery1.last();   // the list reads its rows as they are reached
        QCOMPARE(e.w.IBQuery1.recordCount(), 150);
        QVERIFY(e.w.IBQuery1.text().endsWith(order));
        QVERIFY(e.dialogs.shown.empty());
    }

    // A list longer than one fetch shows its first rows only, while the totals come from the
    // engine over every row, and the export writes every row with those totals below.
    void totalsAndExportCoverRowsNotRead()
    {
        Env e;
        e.fleet();
        QStringList rows;
        for (int i = 1; i <= 300; ++i)
            rows << QString("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, SVEUKUPNO) "
                            "values (%1, '%1/24', %2, %3, '%4', %5)")
                        .arg(i).arg(i % 3 + 1).arg(i % 2 + 1).arg(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate)).arg(i);
        e.d.exec(rows);
        e.w.showPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
        e.show();
        QVERIFY(!e.w.IBQuery1.allFetched());
        QVERIFY(e.w.IBQuery1.recordCount() < 300);
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("45.150,00"));   // 1 + 2 + ... + 300

        QTemporaryDir out;
        const QString path = out.filePath("ugovori.csv");
        e.dialogs.fileAnswers.push_back(path);
        e.w.TFrGridUgovor->IzvozCsv->trigger();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split("\r\n");
        // the title, the column titles, the rows, the totals under their columns, a blank line, the other totals
        const int total = lines.indexOf(QString());
        QCOMPARE(total, 303);
        QVERIFY2(lines[302].startsWith("Ukupno:") && lines[302].split(';').contains("45150,00"), qPrintable(lines[302]));
        QCOMPARE(e.w.IBQuery1.recordCount(), 300);
    }

    // A contract is listed once whatever its vehicle's registrations on its date; the plate is
    // that of the registration running longest (then the later start, then the plate).
    void everyCountedContractListedOnce_data()
    {
        QTest::addColumn<QStringList>("registrations");   // plate, from, to
        QTest::addColumn<QString>("plate");
        QTest::newRow("none valid") << QStringList{"ZG-1-A", "2023-01-01", "2023-12-31"} << QString();
        QTest::newRow("none at all") << QStringList{} << QString();
        QTest::newRow("one") << QStringList{"ZG-1-A", "2024-01-01", "2024-12-31"} << QString("ZG-1-A");
        QTest::newRow("two, the longer")
            << QStringList{"ZG-1-A", "2024-01-01", "2024-06-30", "ZG-2-B", "2024-03-01", "2025-02-28"} << QString("ZG-2-B");
        QTest::newRow("same end, later start")
            << QStringList{"ZG-2-B", "2024-01-01", "2024-12-31", "ZG-1-A", "2024-02-01", "2024-12-31"} << QString("ZG-1-A");
        QTest::newRow("same end and start")
            << QStringList{"ZG-2-B", "2024-01-01", "2024-12-31", "ZG-1-A", "2024-01-01", "2024-12-31"} << QString("ZG-1-A");
        QTest::newRow("one valid, one ending later but not yet valid")
            << QStringList{"ZG-1-A", "2024-01-01", "2024-04-30", "ZG-2-B", "2024-04-01", "2025-03-31"} << QString("ZG-1-A");
    }

    void everyCountedContractListedOnce()
    {
        QFETCH(QStringList, registrations);
        QFETCH(QString, plate);
        Env e;
        e.customer(1, "Ana Horvat");
        e.vehicle(1, "Opel", "Corsa");
        e.vehicle(2, "Fiat", "Punto");
        e.registration(2, "PU-2-F", "2024-01-01", "2024-12-31");
        for (qsizetype i = 0; i + 2 < registrations.size(); i += 3)
            e.registration(1, registrations[i], registrations[i + 1], registrations[i + 2]);
        e.contract({1, 1, 1, "2024-03-15", "123.45"});
        e.contract({2, 2, 1, "2024-03-15", "100"});
        e.w.showPeriod(QDate(2024, 3, 15), QDate(2024, 3, 15));
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2"}));
        QCOMPARE(e.column("VOZILO").first(), (plate + " Opel Corsa").simplified());
        // without a valid plate the cell starts with the make, no blanks before it
        const QString cell = e.w.IBQuery1.valueAt(0, e.w.IBQuery1.field("VOZILO")).toString();
        QVERIFY2(!cell.startsWith(' '), qPrintable(cell));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("223,45"));
        for (const char* f : {"SVEUKUPNO", "NAJAM_IZNOS", "UKUPNO_CDW", "REZERVACIJA_IZNOS", "KASNJENJE"})
            QCOMPARE(e.listed(f), e.w.IBQuerySum.value(f).toDecimal());
        // its vehicle chosen, it is the one contract listed and summed
        Env::choose(e.w.FrVozila->DBLookupComboBoxVozilo, "1 ");
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("123,45"));
    }

    void anEmptyServiceAmountCountsAsNothing()
    {
        Env e;
        e.fleet();
        e.contract({1, 1, 1, "2024-03-15", "100", "70", "10", {"1", "2", "3", "4", "5", "6"}});
        e.contract({2, 2, 1, "2024-03-15", "100", "70", "10", {"10", "null", "30", "40", "null", "60"}});
        e.contract({3, 3, 1, "2024-03-15", "null", "null", "null", {"null", "null", "null", "null", "null", "null"}});
        e.w.showPeriod(QDate(2024, 3, 15), QDate(2024, 3, 15));
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2", "3"}));
        QCOMPARE(e.totals(), QString("11,00 | 2,00 | 33,00 | 44,00 | 5,00 | 66,00 | 161,00 | 140,00 | 20,00 | 200,00"));
    }

    void readAgainAtEveryShowing()
    {
        Env e;
        e.fleet();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        e.registration(1, "ZG-900-X", "2000-01-01", "2099-12-31");
        e.contract({1, 1, 1, today});
        const auto daily = TMainForm::dailyRange(QDate::currentDate());
        e.w.showPeriod(daily.first, daily.second);
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"1"});
        // written elsewhere while the window was hidden: shown at the next showing
        e.w.hide();
        e.contract({2, 1, 2, today, "50"});
        e.w.showPeriod(daily.first, daily.second);
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2"}));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("150,00"));
        // and when the main window shows it again while it is open
        e.contract({3, 1, 1, today, "25"});
        e.w.showPeriod(daily.first, daily.second);
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2", "3"}));
        // a reconnection closes the lists and the choices; the next showing reads them again
        Env::choose(e.w.FrKorisnici1->DBLookupComboBoxKorisnik, "Marko");
        QCOMPARE(e.column("IDUGOVORA"), QStringList{"2"});
        e.w.hide();
        e.dm.DB.close();
        QVERIFY(!e.w.IBQuery1.isActive() && !e.w.IBQuerySum.isActive());
        e.d.connect(e.dm);
        e.w.showPeriod(daily.first, daily.second);
        QCOMPARE(e.column("IDUGOVORA"), (QStringList{"1", "2", "3"}));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("175,00"));
        QCOMPARE(e.w.FrKorisnici1->DBLookupComboBoxKorisnik->currentText(), QString());
        QVERIFY(e.w.FrKorisnici1->DBLookupComboBoxKorisnik->isEnabled());
        QVERIFY(e.dialogs.shown.empty());
    }

    void screenshots()
    {
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        {
            TFUgovoriPregled w;
            const auto month = TMainForm::monthlyRange(QDate::currentDate());
            w.showPeriod(month.first, month.second);
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QVERIFY(!w.IBQuery1.isEmpty());
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(demo.picture("ugovori_1.png")));
            // one vehicle of the month, its drop-down open
            fw::TDBLookupComboBox* vozilo = w.FrVozila->DBLookupComboBoxVozilo;
            Env::choose(vozilo, "2 ");
            vozilo->showPopup();
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(demo.picture("ugovori_2.png")));
            QVERIFY(vozilo->view()->window()->grab().save(demo.picture("ugovori_3.png")));
            vozilo->hidePopup();
            fw::TDBLookupComboBox* korisnik = w.FrKorisnici1->DBLookupComboBoxKorisnik;
            korisnik->showPopup();
            QCoreApplication::processEvents();
            QVERIFY(korisnik->view()->window()->grab().save(demo.picture("ugovori_4.png")));
            korisnik->hidePopup();
        }
        QVERIFY(demo.dialogs.texts("error").isEmpty());
    }
};

KAVOR_APP_TEST_MAIN(TstContractOverview)
#include "tst_contract_overview.moc"
