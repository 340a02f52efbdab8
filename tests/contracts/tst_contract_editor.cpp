// The contract editor through its real window on a fresh database: a new contract's defaults,
// the save checks in their order, the road of one contract from writing to closing, the date
// inputs with their empty states, and what "Otkaži" and the print question leave behind.
#include "app/testmain.h"
#include "contracts/ugovorunos.h"
#include "contracts/contractstore.h"
#include "customers/korisnicipregled.h"
#include "customers/korisnikunos.h"
#include "framework/choicebox.h"
#include "db/datamodule.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/locate.h"
#include "framework/frgrid.h"
#include "fixture.h"
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using contracts::TFUgovorUnos;
using db::Decimal;
using db::Value;

namespace {

const QDate kToday = QDate::currentDate();

QString sqlDate(const QDate& d) { return "'" + d.toString(Qt::ISODate) + "'"; }

struct Env : testing_support::DataFixture {
    customers::TFKorisnikUnos customerEditor;
    TFUgovorUnos w;
    QList<int> printed;
    Env()
    {
        d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR, RABAT) "
                "values (1, 'Ana Horvat', 'NE', 'Split', '0101', 0)",
                "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR, RABAT) "
                "values (2, 'Marko Marić', 'NE', 'Zadar', '0202', 10)",
                "SET GENERATOR GEN_KORISNICI_ID TO 2",
                "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
                "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (2, 'Fiat', 'Punto', 0, 'M', 'S', 'DA')",
                "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 100-A', 1, " +
                    sqlDate(kToday.addDays(-100)) + ", " + sqlDate(kToday.addDays(265)) + ", 0)",
                "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ST 200-B', 2, " +
                    sqlDate(kToday.addDays(-100)) + ", " + sqlDate(kToday.addDays(265)) + ", 0)",
                "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (100, " +
                    sqlDate(kToday.addDays(-100)) + ", 1, 999, 50, 10)",
                "SET GENERATOR GEN_VOZILA_ID TO 100"});
        w.setCustomerEditor(&customerEditor);
        w.setPrintOut([this](int id) { printed << id; });
    }
    Value stored(const QString& column, int id)
    {
        return d.committed("select " + column + " from UGOVORI where IDUGOVORA = " + QString::number(id));
    }
    void show(int tag)
    {
        w.Tag = tag;
        w.show();
        QApplication::setActiveWindow(&w);
    }
    void type(QWidget* field, const QString& text)
    {
        QApplication::setActiveWindow(&w);   // back from a chooser, as the user is
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        w.BSnimi->setFocus(Qt::TabFocusReason);
    }
    void chooseVehicle(int id)
    {
        const int i = w.IDVOZILA->findData(QVariant(qlonglong(id)));
        QVERIFY(i >= 0);
        w.IDVOZILA->setCurrentIndex(i);
        emit w.IDVOZILA->activated(i);
    }
    // "Izbor": picks the customer named `name` in the chooser that opens.
    void chooseCustomer(const QString& name)
    {
        QTimer::singleShot(0, qApp, [name] {
            auto* chooser = qobject_cast<customers::TFKorisniciPregled*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            db::Dataset& list = chooser->IBQueryKorisnici;
            for (list.first(); !list.eof(); list.next())
                if (list.value("NAZIV_KORISNIKA").toString() == name) break;
            QTest::mouseClick(chooser->BOK, Qt::LeftButton);
        });
        QTest::mouseClick(w.BKorisnici, Qt::LeftButton);
    }
    // A priced new contract ready to save.
    void fill(const QString& number, int vehicle, int days)
    {
        type(w.BROJ_UGOVORA, number);
        chooseCustomer("Ana Horvat");
        chooseVehicle(vehicle);
        type(w.KOL_DANA, QString::number(days));
    }
};

int countOf(Env& e, const QString& sql) { return e.d.committed(sql).toInt32(); }

} // namespace

class TstContractEditor : public QObject {
    Q_OBJECT
private slots:
    void newContractDefaults()
    {
        Env e;
        e.show(-1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.w.BROJ_UGOVORA));
        QCOMPARE(e.w.PageControl2->currentWidget(), e.w.TabSheet2);
        QVERIFY(e.w.KontUnos->isVisible() && !e.w.BBrisanje->isVisible());
        QCOMPARE(e.w.DATUM_UGOVORA->value(), kToday);
        QCOMPARE(e.w.IBQuery1.value("DATUM_UGOVORA").toDate(), kToday);
        QCOMPARE(e.w.VALUTA->value(), kToday.addDays(14));
        QVERIFY(e.w.DATUM_ZAVRSETKA->isEmpty() && e.w.VALUTA_OSTECENJA->isEmpty());
        QVERIFY(e.w.SatiOd->isEmpty() && e.w.SatiDo->isEmpty());
        QCOMPARE(e.w.SATI_OD_SATI->time(), QTime(8, 0));
        for (const char* f : {"PRVA_POMOC_DN", "TROKUT_DN", "REZ_GUMA_DN", "ZARULJE_DN", "SLEP_UZE"})
            QCOMPARE(e.w.IBQuery1.value(QLatin1String(f)).toString(), QString("NE"));
        for (const char* f : {"CIJENA", "CDW", "SVEUKUPNO", "PDV", "RABAT_POSTO"})
            QCOMPARE(e.w.IBQuery1.value(QLatin1String(f)).toDecimal(), Decimal(0));
        QCOMPARE(e.w.IDVOZILA->count(), 2);   // both vehicles free today
        QCOMPARE(e.w.CIJENA->focusPolicy(), Qt::NoFocus);   // computed amounts take no input
        QVERIFY(e.dialogs.shown.empty());
        e.w.reject();
    }

    // The free vehicles are read once for one user action (the showing with its defaults and
    // the activation that follows it; a number of days typed), and again when the window becomes
    // active after the user was elsewhere: a vehicle booked meanwhile at another workstation is
    // gone from the list.
    void freeVehiclesReadOncePerAction()
    {
        Env e;
        QWidget elsewhere;
        elsewhere.show();
        int reads = 0;
        e.w.charges->vehicles().afterOpen = [&](db::Dataset&) { ++reads; };
        e.show(-1);
        QVERIFY(e.w.isActiveWindow());
        QCOMPARE(reads, 1);
        QCOMPARE(e.w.IDVOZILA->count(), 2);
        e.type(e.w.KOL_DANA, "3");
        QCOMPARE(reads, 2);
        e.d.exec({"insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA) "
                  "values (50, '50/24', 2, 2, " + sqlDate(kToday) + ", 5)"});
        QApplication::setActiveWindow(&elsewhere);
        QCOMPARE(reads, 2);
        QApplication::setActiveWindow(&e.w);
        QCOMPARE(reads, 3);
        QCOMPARE(e.w.IDVOZILA->count(), 1);
        // shown again: its own reading, none more for the activation
        e.w.reject();
        e.show(-1);
        QCOMPARE(reads, 4);
        e.w.reject();
    }

    void saveChecksInTheirOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("customer");
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number, nothing else") << "" << 0 << 0 << 0 << "Obavezan je unos polja \"Broj ugovora\"!" << "BROJ_UGOVORA";
        QTest::newRow("blanks only") << "   " << 1 << 1 << 3 << "Obavezan je unos polja \"Broj ugovora\"!" << "BROJ_UGOVORA";
        QTest::newRow("no customer") << "1/24" << 0 << 1 << 3 << "Niste odabrali korisnika!" << "";
        QTest::newRow("no vehicle") << "1/24" << 1 << 0 << 3 << "Niste odabrali vozilo!" << "IDVOZILA";
        QTest::newRow("no days") << "1/24" << 1 << 1 << 0 << "Unesite broj dana!" << "KOL_DANA";
        QTest::newRow("no price") << "1/24" << 1 << 2 << 3
                                  << "Vozilo: 2     ST 200-B   Fiat Punto, za broj dana: 3 i datum: " +
                                         QLocale().toString(kToday, QLocale::ShortFormat) + " nema cijenu u cjeniku!"
                                  << "";
    }
    void saveChecksInTheirOrder()
    {
        QFETCH(QString, number);
        QFETCH(int, customer);
        QFETCH(int, vehicle);
        QFETCH(int, days);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        Env e;
        e.show(-1);
        if (!number.isEmpty()) e.w.IBQuery1.setValue("BROJ_UGOVORA", number);
        if (customer) e.w.IBQuery1.setValue("IDKORISNIKA", customer);
        if (vehicle) e.w.IBQuery1.setValue("IDVOZILA", vehicle);
        e.w.IBQuery1.setValue("KOL_DANA", days);
        bool chooserOpened = false;
        if (customer == 0 && !number.trimmed().isEmpty())
            QTimer::singleShot(0, qApp, [&] {
                auto* chooser = qobject_cast<customers::TFKorisniciPregled*>(QApplication::activeModalWidget());
                chooserOpened = chooser != nullptr;
                if (chooser) chooser->reject();
            });
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{warning});
        if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        if (customer == 0 && !number.trimmed().isEmpty()) QVERIFY(chooserOpened);
        QVERIFY(e.w.isVisible());
        QCOMPARE(countOf(e, "select count(*) from UGOVORI"), 0);
        QCOMPARE(countOf(e, "select gen_id(GEN_UGOVORI_ID, 0) from RDB$DATABASE"), 0);
        e.w.reject();
    }

    void roadOfOneContract()
    {
        Env e;
        e.show(-1);
        e.type(e.w.BROJ_UGOVORA, "17/24");
        e.chooseCustomer("Marko Marić");
        QCOMPARE(e.w.DBEdit1->text(), QString("Marko Marić"));
        QCOMPARE(e.w.JMBG->text(), QString("0202"));
        QCOMPARE(e.w.IBQuery1.value("RABAT_POSTO").toDecimal(), Decimal(10));   // the standing discount
        e.chooseCustomer("Ana Horvat");                                         // a customer without one keeps it
        QCOMPARE(e.w.IBQuery1.value("RABAT_POSTO").toDecimal(), Decimal(10));
        e.chooseVehicle(1);
        e.type(e.w.KOL_DANA, "3");
        QCOMPARE(e.w.CIJENA->text(), QString("50,00"));
        QCOMPARE(e.w.CDW->text(), QString("5,00"));
        e.type(e.w.DOSTAVA_IZNOS, "20");
        QCOMPARE(e.w.OSTALE_USLUGE1->text(), QString("20,00"));
        // (50 + 5) × 3 = 165, less 10 % = 148,50, + 20 = 168,50, + 22 % = 205,57
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("205,57"));
        e.dialogs.confirmAnswers = {false};   // no print-out
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY(!e.w.isVisible());
        QCOMPARE(e.dialogs.texts("confirm"), QStringList{"Želite li ispisati ugovor?"});
        QVERIFY(e.printed.isEmpty());
        const int id = 1;
        QCOMPARE(e.stored("BROJ_UGOVORA || '|' || IDKORISNIKA || '|' || IDVOZILA || '|' || KOL_DANA || '|' || SVEUKUPNO || '|' || "
                          "NAJAM_IZNOS || '|' || UKUPNO_CDW || '|' || PDV || '|' || VALUTA",
                          id).toString(),
                 QString("17/24|1|1|3|205.57|170.57|15.00|37.07|%1").arg(kToday.addDays(14).toString(Qt::ISODate)));
        QVERIFY(e.stored("DATUM_ZAVRSETKA", id).isNull());
        // the vehicle is gone from the free list for later days
        e.show(-1);
        QCOMPARE(e.w.IDVOZILA->count(), 1);
        e.w.reject();

        // the vehicle comes back: "Datum povratka" and the print-out this time
        e.show(id);
        QVERIFY(!e.w.KontUnos->isVisible() && e.w.BBrisanje->isVisible());
        QCOMPARE(e.w.IDVOZILA->currentText(), QString("1     ZG 100-A   Opel Corsa"));
        QCOMPARE(e.w.SVEUKUPNO->text(), QString("205,57"));
        e.w.DATUM_ZAVRSETKA->setFocus();
        QTest::keyClick(e.w.DATUM_ZAVRSETKA, Qt::Key_Up);   // shows its date and goes up a day
        e.w.DATUM_ZAVRSETKA->setValue(kToday);               // back the day it went out
        e.dialogs.confirmAnswers = {true};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY(!e.w.isVisible());
        QCOMPARE(e.printed, QList<int>{id});
        QCOMPARE(e.stored("DATUM_ZAVRSETKA", id).toDate(), kToday);
        QCOMPARE(e.stored("SVEUKUPNO", id).toDecimal(), *Decimal::parse("205.57"));   // the price stays
        // a rental returned the day it began holds that day; the car is free from the next
        e.show(-1);
        QCOMPARE(e.w.IDVOZILA->count(), 1);
        e.w.DATUM_UGOVORA->setValue(kToday.addDays(1));
        emit e.w.DATUM_UGOVORA->changed();
        QCOMPARE(e.w.IDVOZILA->count(), 2);
        e.w.reject();
    }

    void emptyingDatesAndCancelling()
    {
        Env e;
        e.d.exec({"insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, IDCJENIKA, "
                  "CIJENA, CDW, SVEUKUPNO, DATUM_ZAVRSETKA, VALUTA, VALUTA_OSTECENJA, SATI_OD, SATI_DO) values (9, '9/24', 1, 1, " +
                  sqlDate(kToday.addDays(-5)) + ", 2, 100, 50, 5, 134.20, " + sqlDate(kToday.addDays(-3)) + ", " +
                  sqlDate(kToday.addDays(9)) + ", " + sqlDate(kToday.addDays(20)) + ", '2024-05-01 10:00', '2024-05-01 13:30')"});
        e.show(9);
        QCOMPARE(e.w.VALUTA_OSTECENJA->value(), kToday.addDays(20));
        QCOMPARE(e.w.RAZLIKA_SATI->text(), QString("3"));
        // "Otkaži" after changes asks first; Yes leaves the stored contract as it was
        e.type(e.w.RELACIJA, "Split - Dubrovnik");
        QTest::mouseClick(e.w.BIzlaz, Qt::LeftButton);
        QCOMPARE(e.dialogs.texts("confirm-no"), QStringList{"Odbaciti unesene promjene?"});
        QVERIFY(!e.w.isVisible());
        QVERIFY(e.stored("RELACIJA", 9).isNull());
        // Delete in "Datum povratka" and in "Sati od"
        e.show(9);
        e.w.DATUM_ZAVRSETKA->setFocus();
        QTest::keyClick(e.w.DATUM_ZAVRSETKA, Qt::Key_Delete);
        QVERIFY(e.w.DATUM_ZAVRSETKA->isEmpty());
        e.w.SATI_OD_SATI->setFocus();
        QTest::keyClick(e.w.SATI_OD_SATI, Qt::Key_Delete);
        QVERIFY(e.w.SatiOd->isEmpty() && e.w.SATI_OD_DATUM->isEmpty());
        QVERIFY(e.w.IBQuery1.value("SATI_OD").isNull());
        QCOMPARE(e.w.RAZLIKA_SATI->text(), QString("0"));
        e.dialogs.confirmAnswers = {false};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY(!e.w.isVisible());
        QVERIFY(e.stored("DATUM_ZAVRSETKA", 9).isNull());
        QVERIFY(e.stored("SATI_OD", 9).isNull());
        QCOMPARE(e.stored("VALUTA_OSTECENJA", 9).toDate(), kToday.addDays(20));   // kept untouched
        QCOMPARE(e.stored("SATI_DO", 9).toDateTime().time(), QTime(13, 30));
    }

    // A late return is recorded even when the next rental of the vehicle has begun; opening the
    // rental again then meets that rental.
    void aLateReturnIsRecorded()
    {
        Env e;
        const QString columns = "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, "
                                "IDCJENIKA, CIJENA, CDW) values ";
        e.d.exec({columns + "(11, '11/24', 1, 1, " + sqlDate(kToday.addDays(-10)) + ", 3, 100, 50, 5)",
                  columns + "(12, '12/24', 1, 2, " + sqlDate(kToday.addDays(-3)) + ", 5, 100, 50, 5)"});
        e.show(11);
        e.w.DATUM_ZAVRSETKA->setValue(kToday.addDays(-2));   // came back after the next rental began
        e.dialogs.confirmAnswers = {false};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY2(!e.w.isVisible(), qPrintable(e.dialogs.texts().join("; ")));
        QCOMPARE(e.stored("DATUM_ZAVRSETKA", 11).toDate(), kToday.addDays(-2));
        // saved, and the user is told which contract it now clashes with, before the print question
        QCOMPARE(e.dialogs.texts(), (QStringList{contracts::ContractStore::lateReturnText({"12/24"}), "Želite li ispisati ugovor?"}));
        // moving it to other days is checked: the other rental holds the vehicle
        e.show(11);
        e.type(e.w.KOL_DANA, "12");
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY(e.w.isVisible());
        QVERIFY(e.dialogs.texts("warning").last().contains("12/24"));
        e.w.reject();
    }

    void continuousEntryAndDeleting()
    {
        Env e;
        e.show(-1);
        e.w.KontUnos->setChecked(true);
        e.fill("1/24", 1, 2);
        e.dialogs.confirmAnswers = {false, false};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY(e.w.isVisible());
        QCOMPARE(e.w.Tag, -1);
        QCOMPARE(e.w.IBQuery1.state(), db::Dataset::State::Insert);
        QVERIFY(e.w.BROJ_UGOVORA->text().isEmpty());
        QCOMPARE(e.w.IDVOZILA->count(), 1);   // the first vehicle is taken now
        e.fill("2/24", 2, 2);
        e.d.exec({"insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (101, " +
                  sqlDate(kToday.addDays(-1)) + ", 2, 999, 30, 0)"});
        e.chooseVehicle(2);
        e.type(e.w.KOL_DANA, "4");
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        e.w.KontUnos->setChecked(false);
        e.w.reject();
        QCOMPARE(countOf(e, "select count(*) from UGOVORI"), 2);
        // deleting: No keeps it, Yes removes it
        e.show(1);
        e.dialogs.confirmAnswers = {false, true};
        QTest::mouseClick(e.w.BBrisanje, Qt::LeftButton);
        QVERIFY(e.w.isVisible());
        QTest::mouseClick(e.w.BBrisanje, Qt::LeftButton);
        QVERIFY(!e.w.isVisible());
        QCOMPARE(countOf(e, "select count(*) from UGOVORI"), 1);
        QCOMPARE(countOf(e, "select count(*) from UGOVORI where IDUGOVORA = 2"), 1);
    }

    void newCustomerFromTheEditor()
    {
        Env e;
        e.show(-1);
        QTimer::singleShot(0, qApp, [&e] {
            customers::TFKorisnikUnos* c = &e.customerEditor;
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(c));
            c->NAZIV_KORISNIKA->setText("Iva Novak");
            c->ADRESA->setPlainText("Pula");
            c->MBR->setText("0303");
            QTest::mouseClick(c->BSnimi, Qt::LeftButton);
        });
        QTest::mouseClick(e.w.BitBtn1, Qt::LeftButton);
        QCOMPARE(e.w.IBQuery1.value("IDKORISNIKA").toInt(), 3);
        QCOMPARE(e.w.DBEdit1->text(), QString("Iva Novak"));   // not yet in the editor's customer list
        QCOMPARE(e.w.JMBG->text(), QString("0303"));
        e.w.reject();
        // a contract of a customer added elsewhere after the list was read names its customer
        e.d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR) values (7, 'Vid Kos', 'NE', 'Hvar', '07')",
                  "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA) values (40, '40/24', 2, 7, " +
                      sqlDate(kToday.addDays(-40)) + ", 1)"});
        e.show(40);
        QCOMPARE(e.w.DBEdit1->text(), QString("Vid Kos"));
        QCOMPARE(e.w.JMBG->text(), QString("07"));
        e.w.reject();
    }

    // The language of the print-out comes with the customer: the one typed in the customer
    // editor ("Novi") or stored with a customer chosen by "Izbor"; the desk changes it for one
    // contract, and the contract keeps what was saved while the customer keeps their own.
    void contractLanguageFromTheCustomer()
    {
        Env e;
        e.d.exec({"update KORISNICI set JEZIK_UGOVORA = 'it' where IDKORISNIKA = 2"});
        e.show(-1);
        QCOMPARE(e.w.JEZIK_UGOVORA->currentText(), QString("Hrvatski"));
        QCOMPARE(e.w.IBQuery1.value("JEZIK_UGOVORA").toString(), QString("hr"));
        QTimer::singleShot(0, qApp, [&e] {
            customers::TFKorisnikUnos* c = &e.customerEditor;
            QCOMPARE(c->JEZIK_UGOVORA->currentText(), QString("Hrvatski"));   // a new customer's
            QTest::keyClicks(c->NAZIV_KORISNIKA, "Hans Weber");
            QTest::keyClicks(c->ADRESA, "Muenchen");
            QTest::keyClicks(c->MBR, "0404");
            c->JEZIK_UGOVORA->setFocus(Qt::TabFocusReason);
            QTest::keyClick(c->JEZIK_UGOVORA, Qt::Key_Down);
            QTest::keyClick(c->JEZIK_UGOVORA, Qt::Key_Down);
            if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty())
                c->grab().save(folder + "/korisnik_jezik.png");
            QTest::mouseClick(c->BSnimi, Qt::LeftButton);
        });
        QTest::mouseClick(e.w.BitBtn1, Qt::LeftButton);
        QCOMPARE(e.d.committed("select JEZIK_UGOVORA from KORISNICI where IDKORISNIKA = 3").toString(), QString("de"));
        QCOMPARE(e.w.JEZIK_UGOVORA->currentText(), QString("Deutsch"));
        e.chooseCustomer("Marko Marić");
        QCOMPARE(e.w.JEZIK_UGOVORA->currentText(), QString("Italiano"));
        e.chooseCustomer("Ana Horvat");   // stored before there were languages: Croatian
        QCOMPARE(e.w.JEZIK_UGOVORA->currentText(), QString("Hrvatski"));
        e.chooseCustomer("Marko Marić");
        // this contract in English
        QApplication::setActiveWindow(&e.w);
        e.w.JEZIK_UGOVORA->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e.w.JEZIK_UGOVORA, Qt::Key_Up);
        QTest::keyClick(e.w.JEZIK_UGOVORA, Qt::Key_Up);
        QCOMPARE(e.w.JEZIK_UGOVORA->currentText(), QString("English"));
        e.type(e.w.BROJ_UGOVORA, "21/24");
        e.chooseVehicle(1);
        e.type(e.w.KOL_DANA, "2");
        e.dialogs.confirmAnswers = {false};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY(!e.w.isVisible());
        QCOMPARE(e.stored("JEZIK_UGOVORA", 1).toString(), QString("en"));
        QCOMPARE(e.d.committed("select JEZIK_UGOVORA from KORISNICI where IDKORISNIKA = 2").toString(), QString("it"));
        // opened again it shows its own language; a contract stored without one is Croatian
        e.show(1);
        QCOMPARE(e.w.JEZIK_UGOVORA->currentText(), QString("English"));
        e.w.reject();
        e.d.exec({"update UGOVORI set JEZIK_UGOVORA = null where IDUGOVORA = 1"});
        e.show(1);
        QCOMPARE(e.w.JEZIK_UGOVORA->currentText(), QString("Hrvatski"));
        e.w.reject();
        // the customer editor shows the stored language of an existing customer
        customers::TFKorisnikUnos& c = e.customerEditor;
        c.TableName = "KORISNICI";
        c.KeyFields = "IDKORISNIKA";
        c.KeyValue = {3};
        c.Tag = 3;
        c.show();
        QCOMPARE(c.JEZIK_UGOVORA->currentText(), QString("Deutsch"));
        c.reject();
    }

    // The warning for a vehicle whose registration or insurance does not cover every day of the
    // rental, from its date to the day the car comes back (date + days): insurances (days from
    // today; a second one renews the first), the registration's end, the contract date and
    // days, and the warning ("" for none).
    void coverWarning_data()
    {
        QTest::addColumn<QList<int>>("insurances");
        QTest::addColumn<int>("registeredTo");
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("warning");
        auto d = [](int offset) { return QLocale().toString(kToday.addDays(offset), QLocale::ShortFormat); };
        QTest::newRow("ran out before the date") << QList<int>{-400, -10} << 265 << 0 << 1
            << "Pozor! Osiguranje vozila ZG 100-A isteklo je " + d(-10) + " - vozilo na datum ugovora " + d(0) + " nije osigurano!";
        QTest::newRow("holds on every day") << QList<int>{-100, 265} << 265 << 0 << 3 << "";
        QTest::newRow("ends on the day the car comes back") << QList<int>{-100, 3} << 265 << 0 << 3 << "";
        QTest::newRow("ends the day before it comes back") << QList<int>{-100, 2} << 265 << 0 << 3
            << "Pozor! Osiguranje vozila ZG 100-A ističe " + d(2) + ", a najam traje do " + d(3) + "!";
        QTest::newRow("renewed without a gap") << QList<int>{-300, 2, 3, 368} << 265 << 0 << 10 << "";
        QTest::newRow("renewed after a gap") << QList<int>{-300, 2, 5, 368} << 265 << 0 << 10
            << "Pozor! Osiguranje vozila ZG 100-A ističe " + d(2) + ", a najam traje do " + d(10) + "!";
        QTest::newRow("none recorded: the fleet alerts' concern") << QList<int>{} << 265 << 0 << 1 << "";
        QTest::newRow("contract dated while it held") << QList<int>{-400, -10} << 265 << -20 << 1 << "";
        QTest::newRow("only one taken after the date") << QList<int>{5, 370} << 265 << 0 << 1
            << "Pozor! Vozilo ZG 100-A na datum ugovora " + d(0) + " nije osigurano!";
        QTest::newRow("registration ends during the rental") << QList<int>{-100, 265} << 2 << 0 << 5
            << "Pozor! Registracija vozila ZG 100-A ističe " + d(2) + ", a najam traje do " + d(5) + "!";
        QTest::newRow("both end during the rental") << QList<int>{-100, 1} << 2 << 0 << 5
            << "Pozor! Registracija vozila ZG 100-A ističe " + d(2) + ", a najam traje do " + d(5) + "!\n"
               "Pozor! Osiguranje vozila ZG 100-A ističe " + d(1) + ", a najam traje do " + d(5) + "!";
    }
    void coverWarning()
    {
        QFETCH(QList<int>, insurances);
        QFETCH(int, registeredTo);
        QFETCH(int, date);
        QFETCH(int, days);
        QFETCH(QString, warning);
        Env e;
        for (int i = 0; i + 1 < insurances.size(); i += 2)
            e.d.exec({QString("insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ) values (%1, 1, ").arg(i + 1) +
                      sqlDate(kToday.addDays(insurances[i])) + ", " + sqlDate(kToday.addDays(insurances[i + 1])) + ", 'Osiguranje d.d.')"});
        e.d.exec({"update REGOZ set VRIJEDI_DO = " + sqlDate(kToday.addDays(registeredTo)) + " where IDVOZILA = 1"});
        e.show(-1);
        e.w.EnsureEditing();
        e.w.IBQuery1.setValue("DATUM_UGOVORA", kToday.addDays(date));
        e.type(e.w.KOL_DANA, QString::number(days));
        e.chooseVehicle(1);
        QCOMPARE(e.dialogs.texts("warning"), warning.isEmpty() ? QStringList{} : QStringList{warning});
        e.w.reject();
    }

    // Warned once for a vehicle and a date, not refused, and not again for the saved contract.
    void insuranceWarningOnceAndNoRefusal()
    {
        Env e;
        e.d.exec({"insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ) values (1, 1, " +
                  sqlDate(kToday.addDays(-400)) + ", " + sqlDate(kToday.addDays(-10)) + ", 'Osiguranje d.d.')"});
        e.show(-1);
        e.dialogs.confirmAnswers = {false};   // no print-out
        e.fill("9/24", 1, 3);
        QCOMPARE(e.dialogs.texts("warning").size(), 1);
        e.chooseVehicle(2);
        e.chooseVehicle(1);   // another vehicle in between: the same pair warns again
        QCOMPARE(e.dialogs.texts("warning").size(), 2);
        QApplication::setActiveWindow(&e.w);
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY2(!e.w.isVisible(), qPrintable(e.dialogs.texts().join("; ")));
        const int id = e.d.committed("select max(IDUGOVORA) from UGOVORI").toInt32();
        QCOMPARE(e.stored("IDVOZILA", id).toInt(), 1);
        e.dialogs.clear();
        e.show(id);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{});
        e.w.reject();
    }

    // "Datum povratka" before the contract's date or after today is refused, naming the field;
    // nothing is written and the date box has the focus.
    void returnDatesAreChecked_data()
    {
        QTest::addColumn<int>("returned");
        QTest::addColumn<QString>("warning");
        QTest::newRow("before the contract date") << -6 << contracts::ContractStore::returnBeforeDateText();
        QTest::newRow("tomorrow") << 1 << contracts::ContractStore::returnInFutureText();
        QTest::newRow("the contract date itself") << -5 << QString();
        QTest::newRow("today") << 0 << QString();
    }
    void returnDatesAreChecked()
    {
        QFETCH(int, returned);
        QFETCH(QString, warning);
        Env e;
        e.d.exec({"insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, IDCJENIKA, "
                  "CIJENA, CDW) values (9, '9/24', 1, 1, " + sqlDate(kToday.addDays(-5)) + ", 2, 100, 50, 5)"});
        e.show(9);
        e.w.DATUM_ZAVRSETKA->setFocus();
        QTest::keyClick(e.w.DATUM_ZAVRSETKA, Qt::Key_Up);   // shows its date
        e.w.DATUM_ZAVRSETKA->setValue(kToday.addDays(returned));
        e.dialogs.confirmAnswers = {false};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        if (warning.isEmpty()) {
            QVERIFY2(!e.w.isVisible(), qPrintable(e.dialogs.texts().join("; ")));
            QCOMPARE(e.stored("DATUM_ZAVRSETKA", 9).toDate(), kToday.addDays(returned));
            return;
        }
        QVERIFY(warning.contains("\"Datum povratka\""));
        QCOMPARE(e.dialogs.texts("warning"), QStringList{warning});
        QVERIFY(e.w.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.w.DATUM_ZAVRSETKA));
        QVERIFY(e.stored("DATUM_ZAVRSETKA", 9).isNull());
        e.w.reject();
    }

    // The contract is committed before "Želite li ispisati ugovor?" is asked: while the question
    // is open, another workstation saves a contract for the same vehicle, and a program killed
    // then has lost nothing.
    void noLockWhileThePrintQuestionIsOpen()
    {
        Env e;
        struct DuringQuestion : fw::ScriptedDialogs {
            std::function<void()> then;
            bool confirm(const QString& text, QWidget* w) override
            {
                if (then) std::exchange(then, nullptr)();
                return ScriptedDialogs::confirm(text, w);
            }
        } dialogs;
        fw::installDialogs(&dialogs);
        int savedBefore = -1;
        QString otherOutcome;
        dialogs.then = [&] {
            savedBefore = e.d.committed("select count(*) from UGOVORI where BROJ_UGOVORA = '1/24'").toInt32();
            // a second workstation: its own connection, the same checked save
            db::TDataModule1 other;
            e.d.connect(other);
            db::Dataset row(&other.DB, &other.IBTransaction2);
            contracts::prepareContractRow(row);
            contracts::prepareContractWrites(row);
            contracts::ContractStore store(row);
            row.setParam("IDUGOVORA", -1);
            row.open();
            row.append();
            for (auto [c, v] : {std::pair<const char*, Value>{"IDUGOVORA", 77}, {"BROJ_UGOVORA", QString("77/24")},
                                {"IDKORISNIKA", 2}, {"IDVOZILA", 1}, {"DATUM_UGOVORA", kToday.addDays(10)}, {"KOL_DANA", 2}})
                row.setValue(QLatin1String(c), v);
            const contracts::ContractStore::Result r = store.save();
            otherOutcome = r ? QString("saved") : r.message;
            other.IBTransaction2.commit();
            other.DB.close();
        };
        e.show(-1);
        e.fill("1/24", 1, 3);
        dialogs.confirmAnswers = {false};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        fw::installDialogs(&e.dialogs);
        QCOMPARE(savedBefore, 1);   // committed before the question
        QCOMPARE(otherOutcome, QString("saved"));
        QVERIFY(!e.w.isVisible());
        QCOMPARE(countOf(e, "select count(*) from UGOVORI where IDVOZILA = 1"), 2);
    }

    // A contract deleted at another workstation: said plainly, and the editor closes without
    // starting a new row; also when it is deleted while open.
    void deletedElsewhere()
    {
        Env e;
        const QString insert = "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, "
                               "IDCJENIKA, CIJENA, CDW) values (9, '9/24', 1, 1, " + sqlDate(kToday.addDays(10)) + ", 2, 100, 50, 5)";
        // gone before it opens
        e.show(9);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{TFUgovorUnos::deletedText()});
        QTRY_VERIFY(!e.w.isVisible());
        QVERIFY(e.dialogs.texts("confirm-no").isEmpty());
        QCOMPARE(countOf(e, "select count(*) from UGOVORI"), 0);
        // gone while open
        e.dialogs.clear();
        e.d.exec({insert});
        e.show(9);
        e.d.exec({"delete from UGOVORI"});
        e.type(e.w.RELACIJA, "Split - Dubrovnik");
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{contracts::ContractStore::deletedElsewhereText()});
        QVERIFY(!e.w.isVisible());
        QCOMPARE(countOf(e, "select count(*) from UGOVORI"), 0);
    }

    // "Otkaži", Esc and the close box ask "Odbaciti unesene promjene?" (No by default) when the
    // contract holds unsaved input, and close at once when it does not.
    void discardQuestion_data()
    {
        QTest::addColumn<int>("how");   // 0 "Otkaži", 1 Esc, 2 the close box
        QTest::newRow("Otkaži") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void discardQuestion()
    {
        QFETCH(int, how);
        Env e;
        auto leave = [&] {
            if (how == 0) QTest::mouseClick(e.w.BIzlaz, Qt::LeftButton);
            else if (how == 1) QTest::keyClick(e.w.BROJ_UGOVORA, Qt::Key_Escape);
            else e.w.close();
        };
        e.show(-1);
        leave();   // nothing typed: no question
        QVERIFY(!e.w.isVisible());
        QVERIFY(e.dialogs.shown.empty());
        e.show(-1);
        e.type(e.w.BROJ_UGOVORA, "5/24");
        e.chooseVehicle(1);
        e.w.BROJ_UGOVORA->setFocus();
        e.dialogs.confirmAnswers = {false, true};
        leave();   // No: the input stays
        QCOMPARE(e.dialogs.texts("confirm-no"), QStringList{"Odbaciti unesene promjene?"});
        QVERIFY(e.w.isVisible());
        QCOMPARE(e.w.IBQuery1.value("BROJ_UGOVORA").toString(), QString("5/24"));
        leave();   // Yes: dropped
        QVERIFY(!e.w.isVisible());
        QCOMPARE(countOf(e, "select count(*) from UGOVORI"), 0);
        // a text still being typed counts as input
        e.dialogs.clear();
        e.show(-1);
        e.w.RELACIJA->setFocus();
        QTest::keyClicks(e.w.RELACIJA, "Pula");
        e.dialogs.confirmAnswers = {false};
        leave();
        QCOMPARE(e.dialogs.texts("confirm-no").size(), 1);
        QVERIFY(e.w.isVisible());
        e.dialogs.confirmAnswers = {true};
        e.w.reject();
    }

    // "Valuta" is 14 days after the later of today and the contract date, following the date
    // of a new contract while the user has not changed it.
    void dueDateFollowsABookingAhead()
    {
        Env e;
        e.show(-1);
        QCOMPARE(e.w.VALUTA->value(), kToday.addDays(14));
        e.w.DATUM_UGOVORA->setValue(kToday.addDays(60));
        emit e.w.DATUM_UGOVORA->changed();
        QCOMPARE(e.w.VALUTA->value(), kToday.addDays(74));
        e.w.DATUM_UGOVORA->setValue(kToday.addDays(-3));
        emit e.w.DATUM_UGOVORA->changed();
        QCOMPARE(e.w.VALUTA->value(), kToday.addDays(14));
        // a date the user chose stays
        e.w.VALUTA->setValue(kToday.addDays(5));
        e.w.DATUM_UGOVORA->setValue(kToday.addDays(30));
        emit e.w.DATUM_UGOVORA->changed();
        QCOMPARE(e.w.VALUTA->value(), kToday.addDays(5));
        e.w.reject();
    }

    // The no-free-vehicle warning says whether none is free that day or none for the whole
    // rental, once per user action; a chosen vehicle that drops out is named with the contract
    // that holds it; a new contract on a day with no free vehicle warns when the window shows.
    void noFreeVehicleMessages()
    {
        Env e;
        const QString columns = "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA) values ";
        e.d.exec({columns + "(60, '60/24', 1, 1, " + sqlDate(kToday.addDays(3)) + ", 2)",
                  columns + "(61, '61/24', 2, 1, " + sqlDate(kToday.addDays(3)) + ", 4)"});
        e.show(-1);
        e.chooseVehicle(1);
        e.type(e.w.KOL_DANA, "3");
        QCOMPARE(e.w.IDVOZILA->count(), 2);
        QVERIFY(e.dialogs.shown.empty());
        e.type(e.w.KOL_DANA, "5");   // runs into both bookings
        const QString date = QLocale().toString(kToday, QLocale::ShortFormat);
        QCOMPARE(e.dialogs.texts("warning"),
                 QStringList{"Pozor! Na datum dokumenta " + date + " ima slobodnih vozila, ali nijedno nije slobodno za cijeli najam "
                             "do povratka " + QLocale().toString(kToday.addDays(5), QLocale::ShortFormat) +
                             "\nVozilo ZG 100-A nije slobodno u tom razdoblju: drži ga ugovor broj 60/24."});
        e.type(e.w.KOL_DANA, "6");   // the same date: not again
        QCOMPARE(e.dialogs.texts("warning").size(), 1);
        for (const QString& t : e.dialogs.texts()) QVERIFY2(!t.contains(".!"), qPrintable(t));
        e.dialogs.confirmAnswers = {true};
        e.w.reject();
        // both vehicles out today
        e.d.exec({columns + "(62, '62/24', 1, 1, " + sqlDate(kToday.addDays(-1)) + ", 3)",
                  columns + "(63, '63/24', 2, 1, " + sqlDate(kToday) + ", 1)"});
        e.dialogs.clear();
        e.show(-1);
        QCOMPARE(e.dialogs.texts("warning"), QStringList{"Pozor! Nema slobodnih vozila za datum dokumenta: " + date});
        e.w.reject();
    }

    // Choosing a customer who has a car out overdue warns, naming the car and the contract;
    // the contract can still be written.
    void customerWithAnOverdueCar()
    {
        Env e;
        e.d.exec({"insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA) values (70, '70/24', 2, 1, " +
                  sqlDate(kToday.addDays(-10)) + ", 3)"});
        e.show(-1);
        e.chooseCustomer("Marko Marić");
        QVERIFY(e.dialogs.shown.empty());
        e.chooseCustomer("Ana Horvat");
        QCOMPARE(e.dialogs.texts("warning"),
                 QStringList{"Pozor! Korisnik Ana Horvat nije vratio vozilo ST 200-B (ugovor broj 70/24), čiji je povratak bio planiran " +
                             QLocale().toString(kToday.addDays(-7), QLocale::ShortFormat)});
        e.type(e.w.BROJ_UGOVORA, "71/24");
        e.chooseVehicle(1);
        e.type(e.w.KOL_DANA, "2");
        e.dialogs.confirmAnswers = {false};
        QTest::mouseClick(e.w.BSnimi, Qt::LeftButton);
        QVERIFY(!e.w.isVisible());
        QCOMPARE(countOf(e, "select count(*) from UGOVORI where BROJ_UGOVORA = '71/24'"), 1);
    }

    void screenshots()
    {
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        db::TDataModule1& dm = demo.dm;
        fw::ScriptedDialogs& dialogs = demo.dialogs;
        const QString& folder = demo.folder;
        {
            TFUgovorUnos w;
            w.Tag = db::queryValue(&dm.DB, &dm.Read, "select max(IDUGOVORA) from UGOVORI where NOVA_OSTECENJA is not null").toInt32();
            if (w.Tag <= 0) w.Tag = 1;
            w.show();
            for (int i = 0; i < 3; ++i) {
                w.PageControl2->setCurrentIndex(i);
                QCoreApplication::processEvents();
                QVERIFY(w.grab().save(folder + QStringLiteral("/ugovor_%1.png").arg(i + 1)));
            }
            w.reject();
        }
        QVERIFY2(dialogs.texts("error").isEmpty(), qPrintable(dialogs.texts("error").join("; ")));
    }
};

KAVOR_APP_TEST_MAIN(TstContractEditor)
#include "tst_contract_editor.moc"
