// No lost update: two workstations (two connections to one database) open the same stored
// row in the same window, change different fields and save one after the other. The second
// save is refused with its input kept; asked to, the window shows the stored values, and the
// change typed again is saved beside the first. A row that one workstation deletes while the
// other has it open is not saved again by the other, and the other is told.
#include "customers/korisnikunos.h"
#include "db/refusal.h"
#include "framework/dbcontrols.h"
#include "framework/dialogs.h"
#include "framework/storedrow.h"
#include "testdb.h"
#include "vehicles/boje.h"
#include "vehicles/cjenikunos.h"
#include "vehicles/registracijeunos.h"
#include "vehicles/vozilounos.h"
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

using fw::StoredRow;
using testing_support::TempDatabase;

namespace {

// One workstation: its own connection (the data module) and the windows bound to it.
struct Station {
    db::TDataModule1 dm;
    explicit Station(const TempDatabase& d) { d.connect(dm); }
};

// A window opened on the row, and the two fields the workstations type into.
struct Opened {
    std::unique_ptr<fw::TFRepUnos> editor;
    QWidget* first = nullptr;    // workstation A changes this one
    QWidget* second = nullptr;   // workstation B this one
};

struct Case {
    std::function<Opened()> open;   // made while the station's data module is the current one
    QString stored;                 // both fields as stored, "first|second"
};

QString textOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return QString();
}

// As the user types: into the field, over what it holds.
void type(QWidget* w, const QString& text)
{
    QApplication::setActiveWindow(w->window());   // the workstation's window is the one in front
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
}

const QStringList kRows = {
    "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, TEL_FAX_MOB, MBR) "
    "values (1, 'Ana', 'NE', 'Split', '021 111', '0101990330001')",
    "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
    "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (2, 'Fiat', 'Punto', 0, 'M2', 'S2', 'DA')",
    "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM, DETALJNO) "
    "values ('ZG 1-A', 1, '2024-01-01', '2025-01-01', 1000, 'prva')",
    "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO, NAPOMENA) "
    "values (100, '2024-01-01', 1, 999, 40, 10, 'ljeto')",
    "insert into BOJE (BOJA, NAZIV_BOJE) values (65280, 'Zelena')"};

Case customerCase()
{
    return {[] {
                auto* e = new customers::TFKorisnikUnos;
                e->TableName = "KORISNICI";
                e->KeyFields = "IDKORISNIKA";
                e->KeyValue = {1};
                e->Tag = 1;
                return Opened{std::unique_ptr<fw::TFRepUnos>(e), e->ADRESA, e->TEL_FAX_MOB};
            },
            "select ADRESA || '|' || TEL_FAX_MOB from KORISNICI"};
}

Case vehicleCase()
{
    return {[] {
                auto* e = new vehicles::TFVoziloUnos;
                e->Tag = 2;
                return Opened{std::unique_ptr<fw::TFRepUnos>(e), e->MARKA, e->TIP};
            },
            "select MARKA || '|' || TIP from VOZILA where IDVOZILA = 2"};
}

Case registrationCase()
{
    return {[] {
                auto* e = new vehicles::TFRegistracijeUnos(nullptr, "REGOZ", "IDVOZILA;REGOZNAKA;VRIJEDI_OD",
                                                           {1, QStringLiteral("ZG 1-A"), QDate(2024, 1, 1)});
                e->Tag = 0;
                return Opened{std::unique_ptr<fw::TFRepUnos>(e), e->Detaljno, e->REGOZNAKA};
            },
            "select DETALJNO || '|' || trim(REGOZNAKA) from REGOZ"};
}

Case priceCase()
{
    return {[] {
                auto* e = new vehicles::TFCjenikUnos;
                e->TableName = "CJENIK";
                e->KeyFields = "IDVOZILA;IDCJENIKA";
                e->KeyValue = {1, 100};
                e->Tag = 100;
                return Opened{std::unique_ptr<fw::TFRepUnos>(e), e->NAPOMENA, e->DO_DANA};
            },
            "select NAPOMENA || '|' || DO_DANA from CJENIK"};
}

Case caseNamed(const QString& name)
{
    if (name == "customer") return customerCase();
    if (name == "vehicle") return vehicleCase();
    if (name == "registration") return registrationCase();
    return priceCase();
}

} // namespace

class TstLostUpdate : public QObject {
    Q_OBJECT
    fw::ScriptedDialogs dialogs;

    struct Two {
        TempDatabase d;
        std::unique_ptr<Station> a, b;
        Opened ea, eb;
    };
    // Both workstations open the row of `c` (A's window made while A's module is current).
    std::unique_ptr<Two> openTwice(const Case& c)
    {
        auto t = std::make_unique<Two>();
        t->d.exec(kRows);
        t->a = std::make_unique<Station>(t->d);
        t->ea = c.open();
        t->b = std::make_unique<Station>(t->d);
        t->eb = c.open();
        t->ea.editor->show();
        t->eb.editor->show();
        dialogs.clear();
        return t;
    }

private slots:
    void init() { fw::installDialogs(&dialogs); dialogs.clear(); dialogs.confirmAnswers.clear(); }
    void cleanup() { fw::installDialogs(nullptr); }

    void editors_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("customer") << "customer" << "Ilica 1, Zagreb" << "098 222 333";
        QTest::newRow("vehicle") << "vehicle" << "Skoda" << "Fabia";
        QTest::newRow("registration") << "registration" << "nova napomena" << "ST 2-B";
        QTest::newRow("price row") << "price" << "zima" << "30";
    }
    void editors()
    {
        QFETCH(QString, window);
        QFETCH(QString, a);
        QFETCH(QString, b);
        const Case c = caseNamed(window);
        auto t = openTwice(c);
        const QString secondAsRead = textOf(t->eb.second);

        // A saves first
        type(t->ea.first, a);
        QTest::mouseClick(t->ea.editor->BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('|')));
        QVERIFY(!t->ea.editor->isVisible());

        // B saves a change of another field: refused, its input kept, A's change stays
        type(t->eb.second, b);
        dialogs.confirmAnswers = {false};
        QTest::mouseClick(t->eb.editor->BSnimi, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{StoredRow::changedText()});
        QVERIFY(t->eb.editor->isVisible());
        QCOMPARE(textOf(t->eb.second), b);
        QCOMPARE(t->d.committed(c.stored).toString(), a + '|' + secondAsRead.trimmed());

        // asked again, B looks at the stored values: A's change shows, B's input is gone
        dialogs.clear();
        dialogs.confirmAnswers = {true};
        QTest::mouseClick(t->eb.editor->BSnimi, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{StoredRow::changedText()});
        QCOMPARE(textOf(t->eb.first), a);
        QCOMPARE(textOf(t->eb.second), secondAsRead);
        QCOMPARE(t->d.committed(c.stored).toString(), a + '|' + secondAsRead.trimmed());

        // typed again over what is stored now: saved beside A's change
        dialogs.clear();
        type(t->eb.second, b);
        QTest::mouseClick(t->eb.editor->BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('|')));
        QVERIFY(!t->eb.editor->isVisible());
        QCOMPARE(t->d.committed(c.stored).toString(), a + '|' + b);
    }

    // One workstation deletes the row the other has open: the other's save writes nothing
    // and says so; its input stays.
    void deletedMeanwhile_data() { editors_data(); }
    void deletedMeanwhile()
    {
        QFETCH(QString, window);
        QFETCH(QString, b);
        const Case c = caseNamed(window);
        auto t = openTwice(c);
        QTest::mouseClick(t->ea.editor->BBrisanje, Qt::LeftButton);   // "Želite li obrisati zapis?" Yes
        QVERIFY2(dialogs.texts("warning").isEmpty() && dialogs.texts("error").isEmpty(), qPrintable(dialogs.texts().join('|')));
        QVERIFY(!t->ea.editor->isVisible());
        QVERIFY(t->d.committed(c.stored).isNull());
        dialogs.clear();

        type(t->eb.second, b);
        QTest::mouseClick(t->eb.editor->BSnimi, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{StoredRow::goneText()});
        QVERIFY(t->eb.editor->isVisible());
        QCOMPARE(textOf(t->eb.second), b);
        QVERIFY(t->d.committed(c.stored).isNull());

        // and its own "Briši zapis" finds nothing to delete
        dialogs.clear();
        QTest::mouseClick(t->eb.editor->BBrisanje, Qt::LeftButton);
        QCOMPARE(dialogs.texts("warning"), QStringList{fw::TFRepUnos::rowMissingOnDeleteText()});
        QVERIFY(t->eb.editor->isVisible());
    }

    // A deletion of a row the other workstation changed since it was read deletes nothing.
    void deleteOfAChangedRow()
    {
        auto t = openTwice(vehicleCase());
        type(t->ea.first, "Skoda");
        QTest::mouseClick(t->ea.editor->BSnimi, Qt::LeftButton);
        QVERIFY(!t->ea.editor->isVisible());
        dialogs.confirmAnswers = {true, false};   // delete: yes; show the stored values: no
        QTest::mouseClick(t->eb.editor->BBrisanje, Qt::LeftButton);
        QCOMPARE(dialogs.texts("confirm"), (QStringList{"Želite li obrisati zapis?", StoredRow::changedBeforeDeleteText()}));
        QVERIFY(t->eb.editor->isVisible());
        QCOMPARE(t->d.committed("select MARKA from VOZILA where IDVOZILA = 2").toString(), QStringLiteral("Skoda"));
    }

    // The vehicle editor opened on a vehicle deleted meanwhile shows empty fields and says
    // so, not the fields of the vehicle shown before; its save writes nothing.
    void vehicleEditorOnADeletedVehicle()
    {
        TempDatabase d;
        d.exec(kRows);
        Station s(d);
        vehicles::TFVoziloUnos e;
        e.Tag = 1;
        e.show();
        QCOMPARE(e.MARKA->text(), QStringLiteral("Opel"));
        e.reject();
        d.exec({"delete from VOZILA where IDVOZILA = 2"});
        e.Tag = 2;
        e.show();
        QCOMPARE(dialogs.texts("warning"), QStringList{vehicles::TFVoziloUnos::goneText()});
        QCOMPARE(e.MARKA->text(), QString());
        QCOMPARE(e.TIP->text(), QString());
        dialogs.clear();
        QTest::keyClicks(e.MARKA, "Lada");
        QTest::keyClicks(e.TIP, "Niva");
        QTest::keyClicks(e.MOTOR, "M");
        QTest::keyClicks(e.SASIJA, "S");
        QTest::mouseClick(e.BSnimi, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{StoredRow::goneText()});
        QVERIFY(e.isVisible());
        QCOMPARE(e.MARKA->text(), QStringLiteral("Lada"));
        QCOMPARE(d.committed("select count(*) from VOZILA").toInt(), 1);
    }

    // The colour list: two workstations naming one colour, and one deleting a colour the
    // other deleted meanwhile.
    void colourList()
    {
        TempDatabase d;
        d.exec(kRows);
        Station sa(d);
        vehicles::TFBoje a;
        Station sb(d);
        vehicles::TFBoje b;
        a.show();
        b.show();
        dialogs.clear();

        // A deletes "Zelena" and closes (its changes are committed then); B, whose list still
        // shows it, deletes nothing and is told; its list shows what is stored
        QCOMPARE(a.IBQuery1.recordCount(), 1);
        QTest::mouseClick(a.BBrisanje, Qt::LeftButton);
        a.reject();
        QCOMPARE(d.committed("select count(*) from BOJE").toInt(), 0);
        QCOMPARE(b.IBQuery1.recordCount(), 1);
        QTest::mouseClick(b.BBrisanje, Qt::LeftButton);
        QCOMPARE(dialogs.texts("warning"), QStringList{fw::TFRepUnos::rowMissingOnDeleteText()});
        QCOMPARE(b.IBQuery1.recordCount(), 0);
        dialogs.clear();

        // both name red: A first (not committed while its window is open), then B: refused
        // while A's name is pending, and again once it is stored; B's input stays
        a.show();
        a.setColour(255);
        QTest::keyClicks(a.NAZIV_BOJE, "Crvena");
        QTest::mouseClick(a.BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join('|')));
        b.setColour(255);
        QTest::keyClicks(b.NAZIV_BOJE, "Rot");
        QTest::mouseClick(b.BSnimi, Qt::LeftButton);
        QCOMPARE(dialogs.texts("error").size(), 1);
        QVERIFY2(dialogs.texts("error").first().startsWith(db::refusalText(db::Refusal::LockConflict)) ||
                     dialogs.texts("error").first().startsWith(db::refusalText(db::Refusal::DuplicateKey)),
                 qPrintable(dialogs.texts("error").first()));
        QCOMPARE(b.NAZIV_BOJE->text(), QStringLiteral("Rot"));
        a.reject();
        dialogs.clear();
        QTest::mouseClick(b.BSnimi, Qt::LeftButton);
        QCOMPARE(dialogs.texts("error").size(), 1);
        QVERIFY2(dialogs.texts("error").first().startsWith(db::refusalText(db::Refusal::DuplicateKey)),
                 qPrintable(dialogs.texts("error").first()));
        QCOMPARE(b.NAZIV_BOJE->text(), QStringLiteral("Rot"));
        b.reject();
        QCOMPARE(d.committed("select list(NAZIV_BOJE) from BOJE").toString(), QStringLiteral("Crvena"));
    }
};

QTEST_MAIN(TstLostUpdate)
#include "tst_lost_update.moc"
