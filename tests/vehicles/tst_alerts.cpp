// The fleet's alerts in the running program: one case of each kind and cases not yet due, in
// the order of urgency with their colours; the editor each row opens; shown at start only with
// the start-up check ticked and something due; from the menu "Vozila"; and a picture.
#include "app/startup.h"
#include "app/testmain.h"
#include "framework/dialogs.h"
#include "framework/frgrid.h"
#include "framework/repunos.h"
#include "settings/optionform.h"
#include "fixture.h"
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <memory>

using kavor::Startup;
using vehicles::TFUpozorenja;

namespace {

const QDate kToday = QDate::currentDate();
QString day(int offset) { return "'" + kToday.addDays(offset).toString(Qt::ISODate) + "'"; }

QString vehicle(int id, const QString& make, const char* active = "DA")
{
    return QStringLiteral("insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (%1, '%2', 'T', 0, 'M', 'S', '%3')")
        .arg(id).arg(make, QLatin1String(active));
}
QString registration(int id, const QString& plate, int from, int to)
{
    return "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('" + plate + "', " +
           QString::number(id) + ", " + day(from) + ", " + day(to) + ", 0)";
}
QString insurance(int key, int id, int from, int to)
{
    return QStringLiteral("insert into OSIGURANJA (IDOSIGURANJA, IDVOZILA, DATUM_OSIGURANJA, VRIJEDI_DO, OSIGURAVATELJ) values (%1, %2, ")
               .arg(key).arg(id) + day(from) + ", " + day(to) + ", 'Osiguranje d.d.')";
}
QString service(int id, int date, const QString& next, const QString& by)
{
    return "insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK, DATUM_SLJEDECEG) values (" + QString::number(id) + ", " +
           day(date) + ", '" + by + "', 100, " + next + ")";
}
QString contract(int key, int id, int date, int days, const QString& returned)
{
    return QStringLiteral("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, DATUM_ZAVRSETKA) "
                          "values (%1, '%1/26', %2, 1, ")
               .arg(key).arg(id) + day(date) + ", " + QString::number(days) + ", " + returned + ")";
}

// One case of each kind, and beside them what is not (yet) an alert.
QStringList fleet()
{
    return {
        "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana Horvat', 'NE', 'Split')",
        // 1: the latest registration ran out 5 days ago (an older one before it)
        vehicle(1, "Opel"), registration(1, "ZG 1-A", -735, -371), registration(1, "ZG 1-A", -370, -5),
        // 2: insurance runs out in 3 days; an earlier one ran out long ago
        vehicle(2, "Fiat"), registration(2, "ZG 2-B", -100, 200), insurance(1, 2, -800, -435), insurance(2, 2, -362, 3),
        // 3: the latest service sets the next one in 10 days; an older one set a day long past
        vehicle(3, "Kia"), registration(3, "ZG 3-C", -100, 200), service(3, -300, day(-100), "Stari servis"),
        service(3, -60, day(10), "Novi servis"),
        // 4: an open rental of 3 days from 10 days ago is 7 days overdue; its next one is not
        vehicle(4, "Ford"), registration(4, "ZG 4-D", -100, 200), contract(1, 4, -10, 3, "null"),
        contract(2, 4, -40, 3, day(-37)),
        // 5: nothing due yet: registration in 100 days, insurance in 40, service in 20, a rental
        //    planned to come back in 3 days, a service without a next date
        vehicle(5, "Seat"), registration(5, "ZG 5-E", -100, 100), insurance(3, 5, -325, 40),
        service(5, -200, day(20), "Servis"), contract(3, 5, -2, 5, "null"), vehicle(6, "Audi"),
        registration(6, "ZG 6-F", -100, 200), service(6, -5, "null", "Bez roka"),
        // 6: an open rental without days is due back the day after its date
        "insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA) values (4, '4/26', 6, 1, " + day(-3) + ")",
        // 7: an inactive vehicle is not the fleet's concern
        vehicle(7, "Lada", "NE"), registration(7, "ZG 7-G", -400, -30),
        // insured for long (a vehicle without any insurance is an alert of its own)
        insurance(11, 1, -10, 300), insurance(13, 3, -10, 300), insurance(14, 4, -10, 300), insurance(16, 6, -10, 300),
    };
}

// A contract with odometer readings: departure and (when returned) return kilometres.
QString rental(int key, int id, int date, int days, const QString& returned, int kmOut, int kmBack)
{
    return QStringLiteral("insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, "
                          "DATUM_ZAVRSETKA, KM_POLAZAK, KM_DOLAZAK) values (%1, '%1/26', %2, 1, ")
               .arg(key).arg(id) + day(date) + ", " + QString::number(days) + ", " + returned + ", " +
           QString::number(kmOut) + ", " + (kmBack > 0 ? QString::number(kmBack) : QStringLiteral("null")) + ")";
}

// The new kinds: never registered or insured, due back today or tomorrow, a service due by
// kilometres (counted from the odometer on its day, or the first reading after it).
QStringList moreKinds()
{
    auto kmService = [](int id, int date, int km) {
        return "insert into SERVISI (IDVOZILA, DATUM, SERVISER, TROSAK, DATUM_SLJEDECEG, SLJEDECIH_X_KM) values (" +
               QString::number(id) + ", " + day(date) + ", 'Servis', 100, null, " + QString::number(km) + ")";
    };
    auto registered = [](int id, const QString& plate, int km) {
        return "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('" + plate + "', " +
               QString::number(id) + ", " + day(-300) + ", " + day(200) + ", " + QString::number(km) + ")";
    };
    return {
        "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana Horvat', 'NE', 'Split')",
        // 1: neither registered nor insured
        vehicle(1, "Opel"),
        // 2, 3, 4: rentals due back today, tomorrow and in two days
        vehicle(2, "Fiat"), registration(2, "ZG 2-B", -100, 200), insurance(2, 2, -10, 300), contract(1, 2, -3, 3, "null"),
        vehicle(3, "Kia"), registration(3, "ZG 3-C", -100, 200), insurance(3, 3, -10, 300), contract(2, 3, -3, 4, "null"),
        vehicle(4, "Ford"), registration(4, "ZG 4-D", -100, 200), insurance(4, 4, -10, 300), contract(3, 4, -3, 5, "null"),
        // 5: service at 53,000 km (the last reading by its day) for 15,000 km; now at 66,000: 2,000 left
        vehicle(5, "Seat"), registered(5, "ZG 5-E", 50000), insurance(5, 5, -10, 300),
        rental(4, 5, -150, 10, day(-140), 52000, 53000), kmService(5, -100, 15000), rental(5, 5, -20, 10, day(-10), 60000, 66000),
        // 6: no reading before its service: counted from the first (20,000 at -30); now 31,000 of 30,000
        vehicle(6, "Audi"), registration(6, "ZG 6-F", -400, 200), insurance(6, 6, -10, 300), kmService(6, -50, 10000),
        rental(6, 6, -30, 5, day(-25), 20000, 31000),
    };
}

} // namespace

class TstAlerts : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;

private slots:
    void init() { env = std::make_unique<testing_support::ProgramFixture>(); }
    void cleanup() { env.reset(); }

    void eachKindInOrderOfUrgency()
    {
        env->db.exec(fleet());
        Startup s;
        s.MainForm->show();
        TFUpozorenja* w = s.FUpozorenja.get();
        QVERIFY(!w->isVisible());   // the start-up check is not ticked
        s.MainForm->ActionUpozorenja->trigger();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Upozorenja"));
        db::Dataset& list = w->IBQueryUpozorenja;
        QStringList rows;
        for (int i = 0; i < list.recordCount(); ++i) {
            list.setRecNo(i);
            rows << list.value("REGOZNAKA").toString().trimmed() + " | " + list.value("UPOZORENJE").toString() + " | " +
                        list.value("DATUM").toDate().toString(Qt::ISODate) + " | " + list.value("ROK").toString() + " | " +
                        w->TFrGridUpozorenja->Grid->RowColor(i).name();
        }
        const QString red = TFUpozorenja::rowColour(-1).name(), orange = TFUpozorenja::rowColour(7).name();
        QCOMPARE(rows, (QStringList{
                           "ZG 4-D | Vozilo nije vraćeno (ugovor 1/26) | " + kToday.addDays(-7).toString(Qt::ISODate) + " | prije 7 dana | " + red,
                           "ZG 1-A | Registracija je istekla | " + kToday.addDays(-5).toString(Qt::ISODate) + " | prije 5 dana | " + red,
                           "ZG 6-F | Vozilo nije vraćeno (ugovor 4/26) | " + kToday.addDays(-2).toString(Qt::ISODate) + " | prije 2 dana | " + red,
                           "ZG 2-B | Osiguranje ističe | " + kToday.addDays(3).toString(Qt::ISODate) + " | za 3 dana | " + orange,
                           "ZG 3-C | Servis je na redu | " + kToday.addDays(10).toString(Qt::ISODate) + " | za 10 dana | #000000",
                       }));
        QCOMPARE(w->LStanje->text(), "Stanje na dan " + QLocale().toString(kToday, QLocale::ShortFormat) + ": 5 upozorenja");
        QVERIFY(env->dialogs.shown.empty());
    }

    // Two contracts that hold one car at once (a late return into the next rental, a car still
    // out when a booking begins) are listed until one of them is changed.
    void clashesUntilResolved()
    {
        env->db.exec({
            "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana Horvat', 'NE', 'Split')",
            vehicle(1, "Opel"), registration(1, "ZG 1-A", -100, 200), insurance(1, 1, -10, 300),
            vehicle(2, "Kia"), registration(2, "ZG 2-B", -100, 200), insurance(2, 2, -10, 300),
            // 1: back 2 days late, into the rental that began 3 days ago; then a booking ahead
            contract(1, 1, -10, 5, day(-2)), contract(2, 1, -3, 2, day(-1)), contract(3, 1, 5, 2, "null"),
            // 2: still out (overdue) when the booking in 4 days begins
            contract(4, 2, -6, 3, "null"), contract(5, 2, 4, 3, "null"),
        });
        Startup s;
        s.MainForm->show();
        TFUpozorenja* w = s.FUpozorenja.get();
        auto rows = [&] {
            w->RefreshAlerts();
            QStringList out;
            db::Dataset& list = w->IBQueryUpozorenja;
            for (int i = 0; i < list.recordCount(); ++i) {
                list.setRecNo(i);
                out << list.value("REGOZNAKA").toString().trimmed() + " | " + list.value("UPOZORENJE").toString() + " | " +
                           QString::number(kToday.daysTo(list.value("DATUM").toDate())) + " | " + list.value("IDUGOVORA").toString();
            }
            return out;
        };
        QCOMPARE(rows(), (QStringList{"ZG 2-B | Vozilo nije vraćeno (ugovor 4/26) | -3 | 4",
                                      "ZG 1-A | Preklapanje: ugovori 1/26 i 2/26 drže isto vozilo | -3 | 2",
                                      "ZG 2-B | Preklapanje: ugovori 4/26 i 5/26 drže isto vozilo | 4 | 5"}));
        // the later rental's date set to the day the car came back, the overdue one returned
        env->db.exec({"update UGOVORI set DATUM_UGOVORA = " + day(-2) + " where IDUGOVORA = 2",
                      "update UGOVORI set DATUM_ZAVRSETKA = " + day(0) + " where IDUGOVORA = 4"});
        QCOMPARE(rows(), QStringList{});
    }

    // Never registered or insured first, then by the day: due back today, tomorrow (not the day
    // after), a service passed by kilometres (as today); the lead times of the settings dialog
    // bring in the service 2,000 km ahead.
    void completeAlertsWithTheSettingsLeadTimes()
    {
        env->db.exec(moreKinds());
        Startup s;
        s.MainForm->show();
        TFUpozorenja* w = s.FUpozorenja.get();
        auto rows = [w] {
            QStringList out;
            db::Dataset& list = w->IBQueryUpozorenja;
            for (int i = 0; i < list.recordCount(); ++i) {
                list.setRecNo(i);
                out << list.value("REGOZNAKA").toString().trimmed() + " | " + list.value("UPOZORENJE").toString() + " | " +
                           list.value("ROK").toString() + " | " + w->TFrGridUpozorenja->Grid->RowColor(i).name();
            }
            return out;
        };
        const QString red = TFUpozorenja::rowColour(-1).name(), orange = TFUpozorenja::rowColour(7).name();
        s.MainForm->ActionUpozorenja->trigger();
        const QStringList expected = {" | Vozilo nema evidentiranu registraciju | odmah | " + red,
                                      " | Vozilo nema evidentirano osiguranje | odmah | " + red,
                                      "ZG 2-B | Povrat vozila (ugovor 1/26) | danas | " + orange,
                                      "ZG 6-F | Servis po kilometraži je prošao | prekoračen 1.000 km | " + red,
                                      "ZG 3-C | Povrat vozila (ugovor 2/26) | za 1 dan | " + orange};
        QCOMPARE(rows(), expected);

        // "Postavke sustava", page "Upozorenja": 2,500 km ahead for services, saved
        settings::TOptionForm* o = s.OptionForm.get();
        o->show();
        QApplication::setActiveWindow(o);
        QTabBar* tabs = o->PageControl1->tabBar();
        int page = 0;
        while (page < tabs->count() && tabs->tabText(page) != "Upozorenja") ++page;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QVERIFY(o->RokServisaKm->isVisible());
        o->RokServisaKm->setFocus(Qt::TabFocusReason);
        QTest::keyClick(o->RokServisaKm, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(o->RokServisaKm, "2500");
        QTest::mouseClick(o->Button1, Qt::LeftButton);
        QVERIFY(!o->isVisible());
        QCOMPARE(testing_support::TempStores::main("UpozorenjeServisKm").toInt(), 2500);
        QCOMPARE(settings::storedAlertLeadTimes().serviceKm, 2500);
        s.MainForm->ActionUpozorenja->trigger();
        QStringList more = expected;
        more.insert(3, "ZG 5-E | Servis po kilometraži je na redu | za 2.000 km | " + orange);
        QCOMPARE(rows(), more);
        // a double-click on the kilometres row opens a new service of that vehicle
        w->IBQueryUpozorenja.setRecNo(3);
        int vehicle = 0;
        QTimer::singleShot(0, qApp, [&] {
            auto* editor = qobject_cast<fw::TFRepUnos*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            QCOMPARE(editor->TableName, QString("SERVISI"));
            vehicle = editor->KeyValue.at(0).toInt32();
            editor->reject();
        });
        emit w->TFrGridUpozorenja->Grid->DblClick();
        QCOMPARE(vehicle, 5);
        QVERIFY2(env->dialogs.texts("error").isEmpty(), qPrintable(env->dialogs.texts("error").join("; ")));
    }

    // `kavor-db alerts` prints the window's rows, one line each with the plate, on the demo
    // database with one car made uninsured.
    void commandPrintsTheWindowsRows()
    {
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        const int car = demo.value("select min(IDVOZILA) from VOZILA where AKTIVNO = 'DA'").toInt32();
        const QString plate = demo.value("select first 1 trim(REGOZNAKA) from REGOZ where IDVOZILA = " + QString::number(car) +
                                         " order by VRIJEDI_DO desc").toString();
        {
            db::Statement del(&demo.dm.DB, &demo.dm.IBTransaction1);
            if (!demo.dm.IBTransaction1.isActive()) demo.dm.IBTransaction1.start();
            del.setSql("delete from OSIGURANJA where IDVOZILA = " + QString::number(car));
            del.execQuery();
            demo.dm.IBTransaction1.commit();
        }
        const QString path = demo.dm.DB.databaseName();
        demo.dm.DB.close();   // the tool opens the file itself

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QTemporaryDir noSettings;   // the machine's settings: none, so the default lead times
        env.insert("XDG_CONFIG_DIRS", noSettings.path());
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(KAVOR_BUILD_DIR) + "/kavor-db", {"alerts", path});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.filter(QRegularExpression("^" + QRegularExpression::escape(plate) + " .*Vozilo nema evidentirano osiguranje .*odmah$")).size() == 1,
                 qPrintable(lines.join('\n')));

        // the window reads the same rows, in the same order
        demo.dm.DB.open();
        TFUpozorenja w;
        w.showAlerts();
        db::Dataset& list = w.IBQueryUpozorenja;
        QCOMPARE(lines.size(), list.recordCount());
        for (int i = 0; i < list.recordCount(); ++i) {
            list.setRecNo(i);
            const QString what = list.value("UPOZORENJE").toString(), when = list.value("ROK").toString();
            const QString rowPlate = list.value("REGOZNAKA").toString().trimmed();
            QVERIFY2(lines[i].startsWith((rowPlate.isEmpty() ? QString("-") : rowPlate) + ' ') && lines[i].contains(what) &&
                         lines[i].endsWith(when),
                     qPrintable(lines[i] + " / " + what));
        }
        QVERIFY2(demo.dialogs.texts("error").isEmpty(), qPrintable(demo.dialogs.texts("error").join("; ")));
    }

    void textsOfDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << 0 << "danas";
        QTest::newRow("one") << 1 << "za 1 dan";
        QTest::newRow("two") << 2 << "za 2 dana";
        QTest::newRow("eleven") << 11 << "za 11 dana";
        QTest::newRow("twenty-one") << 21 << "za 21 dan";
        QTest::newRow("a day ago") << -1 << "prije 1 dan";
        QTest::newRow("five days ago") << -5 << "prije 5 dana";
    }
    void textsOfDays()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        QCOMPARE(TFUpozorenja::daysText(days), text);
    }

    // A double-click opens the editor that settles the row, and the list is read again.
    void doubleClickOpensTheRightEditor()
    {
        env->db.exec(fleet());
        Startup s;
        s.MainForm->show();
        TFUpozorenja* w = s.FUpozorenja.get();
        w->showAlerts();
        struct Expect { QString table; int tag; int vehicle; };
        const std::vector<Expect> expected = {{"UGOVORI", 1, 4}, {"REGOZ", -1, 1}, {"UGOVORI", 4, 6}, {"OSIGURANJA", -1, 2}, {"SERVISI", -1, 3}};
        for (size_t i = 0; i < expected.size(); ++i) {
            w->IBQueryUpozorenja.setRecNo(int(i));
            QString table;
            int tag = 0, vehicle = 0;
            QTimer::singleShot(0, qApp, [&] {
                auto* editor = qobject_cast<fw::TFRepUnos*>(QApplication::activeModalWidget());
                QVERIFY(editor);
                tag = editor->Tag;
                if (editor == s.FUgovorUnos.get()) {
                    table = "UGOVORI";
                    vehicle = s.FUgovorUnos->IBQuery1.value("IDVOZILA").toInt32();
                } else {
                    table = editor->TableName;
                    vehicle = editor->KeyValue.at(0).toInt32();
                }
                editor->reject();
            });
            emit w->TFrGridUpozorenja->Grid->DblClick();
            QCOMPARE(table, expected[i].table);
            QCOMPARE(tag, expected[i].tag);
            QCOMPARE(vehicle, expected[i].vehicle);
            QCOMPARE(w->IBQueryUpozorenja.recordCount(), 5);
        }
        // the rental returned from elsewhere leaves the list at its next reading
        env->db.exec({"update UGOVORI set DATUM_ZAVRSETKA = " + day(0) + " where IDUGOVORA = 1"});
        s.MainForm->ActionUpozorenja->trigger();
        QCOMPARE(w->IBQueryUpozorenja.recordCount(), 4);
        QVERIFY2(env->dialogs.texts("error").isEmpty(), qPrintable(env->dialogs.texts("error").join("; ")));
    }

    // Shown after the counters at start only when the check is ticked and something is due.
    void startUpCheck_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("shown");
        QTest::newRow("ticked, something due") << 1 << true << true;
        QTest::newRow("ticked, nothing due") << 1 << false << false;
        QTest::newRow("not ticked, something due") << 0 << true << false;
    }
    void startUpCheck()
    {
        QFETCH(int, flag);
        QFETCH(bool, due);
        QFETCH(bool, shown);
        testing_support::TempStores::setMain("StartCheck", flag);
        env->db.exec({vehicle(1, "Opel"), registration(1, "ZG 1-A", -100, due ? 20 : 200), insurance(1, 1, -10, 300)});
        Startup s;
        s.MainForm->show();
        QCOMPARE(s.MainForm->StatUkVozila->text(), QStringLiteral("1"));
        QCOMPARE(s.FUpozorenja->isVisible(), shown);
        if (shown) QCOMPARE(s.FUpozorenja->IBQueryUpozorenja.recordCount(), 1);
        QVERIFY(env->dialogs.shown.empty());
    }

    void picture()
    {
        testing_support::DemoFixture demo(QStringLiteral(KAVOR_BUILD_DIR));
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        TFUpozorenja w;
        w.showAlerts();
        QVERIFY(w.IBQueryUpozorenja.recordCount() > 0);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(demo.picture(QStringLiteral("upozorenja.png"))));
        QVERIFY2(demo.dialogs.texts("error").isEmpty(), qPrintable(demo.dialogs.texts("error").join("; ")));
    }
};

KAVOR_APP_TEST_MAIN(TstAlerts)
#include "tst_alerts.moc"
