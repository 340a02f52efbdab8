// Two workstations on one database of the Firebird server, each saving contracts through the
// contract editor's save path (the charge rules and the contract store on its own
// connection): one vehicle is never booked twice, and a later save does not silently replace
// an earlier one.
#include "contracts/charges.h"
#include "contracts/contractstore.h"
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "testdb.h"
#include <QProcess>
#include <QTest>
#include <QUuid>
#include <memory>

using contracts::ContractStore;
using db::Decimal;
using db::Value;
using namespace testing_support;

namespace {

const QDate kDay = QDate::currentDate().addDays(30);

// One workstation: its own connection with the data module's transactions, the contract row.
struct Workstation {
    db::TDataModule1 dm;
    db::Dataset row{&dm.DB, &dm.IBTransaction2};
    std::unique_ptr<contracts::ContractCharges> charges;
    ContractStore store{row};

    explicit Workstation(const db::ConnectionFields& target)
    {
        db::applyTarget(dm.DB, db::connectionTarget(target));
        dm.DB.open();
        contracts::prepareContractRow(row);
        contracts::prepareContractWrites(row);
        charges = std::make_unique<contracts::ContractCharges>(row, dm);
        charges->attach();
    }
    ~Workstation() { charges.reset(); }
    void set(const char* c, const Value& v) { row.setValue(QLatin1String(c), v); }
    void newContract(const QString& number, const QDate& date, int days)
    {
        row.close();
        row.setParam(QStringLiteral("IDUGOVORA"), -1);
        row.open();
        row.append();
        charges->newContractDefaults(date);
        set("BROJ_UGOVORA", number);
        set("IDKORISNIKA", 1);
        set("IDVOZILA", 1);
        set("KOL_DANA", days);
    }
    void open(int id)
    {
        row.close();
        row.setParam(QStringLiteral("IDUGOVORA"), id);
        row.open();
        store.rememberRead();
        row.edit();
    }
    ContractStore::Result save()
    {
        return store.save([this] {
            charges->assignKey(db::queryValue(&dm.DB, &dm.Read, "select gen_id(GEN_UGOVORI_ID, 1) from RDB$DATABASE").toInt32());
        });
    }
    void commit() { dm.IBTransaction2.commit(); }
};

} // namespace

class TstContractWorkstations : public QObject {
    Q_OBJECT
    ServerInfo server;
    QString path;
    fw::ScriptedDialogs dialogs;
    db::ConnectionFields target() const { return {server.host, path, false, false, server.user, server.password}; }

    void exec(const QStringList& sql)
    {
        db::Connection c;
        db::applyTarget(c, db::connectionTarget(target()));
        c.open();
        db::Transaction t(&c);
        for (const QString& s : sql) {
            db::Statement st(&c, &t);
            st.setSql(s);
            st.execQuery();
        }
        t.commit();
        c.close();
    }
    QString one(const QString& sql)
    {
        db::Connection c;
        db::applyTarget(c, db::connectionTarget(target()));
        c.open();
        db::Transaction t(&c);
        const QString v = db::queryValue(&c, &t, sql).toString();
        t.commit();
        c.close();
        return v;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
        fw::installDialogs(&dialogs);
        server = testServer();
        if (!server.available()) QFAIL("KAVOR_TEST_PASSWORD is not set: no Firebird server for the server group");
        path = serverScratchDir() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".fdb";
        QProcess tool;
        tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), {"create", server.host + ":" + path, server.user, server.password});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana', 'NE', 'Split')",
              "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
              "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 1-A', 1, current_date - 10, current_date + 400, 0)",
              "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (100, current_date - 10, 1, 999, 40, 10)"});
    }
    void cleanupTestCase()
    {
        fw::installDialogs(nullptr);
        if (!path.isEmpty()) QFile::remove(path);
    }

    void oneVehicleIsNeverBookedTwice()
    {
        Workstation a(target()), b(target());
        a.newContract("A-1", kDay, 5);
        b.newContract("B-1", kDay.addDays(2), 3);
        QVERIFY(a.save());
        // A has not committed yet: B meets its lock at the vehicle and is told to try again
        ContractStore::Result r = b.save();
        QCOMPARE(r.outcome, ContractStore::Outcome::Busy);
        QCOMPARE(r.message, ContractStore::busyText());
        QCOMPARE(b.row.state(), db::Dataset::State::Insert);   // B keeps its input
        a.commit();
        // now B sees A's contract overlapping its days
        r = b.save();
        QCOMPARE(r.outcome, ContractStore::Outcome::DoubleBooking);
        QVERIFY2(r.message.contains("A-1"), qPrintable(r.message));
        QCOMPARE(b.row.value("BROJ_UGOVORA").toString(), QString("B-1"));
        // A holds the vehicle for its five days; days before it are free
        b.set("DATUM_UGOVORA", kDay.addDays(-10));
        r = b.save();
        QVERIFY2(r, qPrintable(r.message));
        b.commit();
        QCOMPARE(one("select list(BROJ_UGOVORA, ',') from (select BROJ_UGOVORA from UGOVORI order by DATUM_UGOVORA)"),
                 QString("B-1,A-1"));
        // the refusals gave back their locks: A can write again at once
        a.open(one("select IDUGOVORA from UGOVORI where BROJ_UGOVORA = 'A-1'").toInt());
        a.set("KM_POLAZAK", 1000);
        QVERIFY(a.save());
        a.commit();
        exec({"delete from UGOVORI"});
    }

    // Bookings ahead of one vehicle from two workstations: each may be written right behind or
    // in front of another (a car back on a day goes out that day); one that runs into another
    // is refused naming it, whichever of the two is saved later and whether it is new or moved.
    void bookingsInFrontAndBehind()
    {
        Workstation a(target()), b(target());
        a.newContract("A-1", kDay, 3);            // kDay .. kDay + 3
        b.newContract("B-1", kDay.addDays(3), 2); // behind it, from its return day
        QVERIFY(a.save());
        QCOMPARE(b.save().outcome, ContractStore::Outcome::Busy);   // they meet at the vehicle
        a.commit();
        ContractStore::Result r = b.save();
        QVERIFY2(r, qPrintable(r.message));
        b.commit();
        // in front of A, ending on its date; then one a day longer runs into it
        a.newContract("A-2", kDay.addDays(-2), 2);
        b.newContract("B-2", kDay.addDays(-3), 4);
        QVERIFY(a.save());
        a.commit();
        r = b.save();
        QCOMPARE(r.outcome, ContractStore::Outcome::DoubleBooking);
        QVERIFY2(r.message.contains("A-2"), qPrintable(r.message));
        b.row.cancel();
        // a stored contract moved into another is refused the same way (the rule is the same for
        // the contract being saved and for the others)
        a.open(one("select IDUGOVORA from UGOVORI where BROJ_UGOVORA = 'A-1'").toInt());
        a.set("KOL_DANA", 4);
        r = a.save();
        QCOMPARE(r.outcome, ContractStore::Outcome::DoubleBooking);
        QVERIFY2(r.message.contains("B-1"), qPrintable(r.message));
        a.commit();
        QCOMPARE(one("select list(BROJ_UGOVORA, ',') from (select BROJ_UGOVORA from UGOVORI order by DATUM_UGOVORA)"),
                 QString("A-2,A-1,B-1"));

        // `kavor-db free` runs the editor's own statement: the same answer for the same rental
        exec({"insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (2, 'Fiat', 'Punto', 0, 'M', 'S', 'DA')",
              "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ST 2-B', 2, current_date - 10, current_date + 400, 0)"});
        for (const auto& [from, days] : {std::pair{kDay.addDays(5), 2}, std::pair{kDay.addDays(2), 2}, std::pair{kDay.addDays(-5), 3}}) {
            a.newContract("X", from, days);
            db::Dataset& list = a.charges->vehicles();
            QStringList editor;
            for (int i = 0; i < list.recordCount(); ++i)
                editor << list.valueAt(i, list.field("IDVOZILA")).toString() + "	" +
                              list.valueAt(i, list.field("REGOZNAKA")).toString().mid(6, 10).trimmed() + "	" +
                              list.valueAt(i, list.field("MARKA")).toString() + "	" + list.valueAt(i, list.field("TIP")).toString();
            editor.sort();
            a.row.cancel();
            QProcess tool;
            tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), {"free", server.host + ":" + path, from.toString(Qt::ISODate),
                                                                    QString::number(days), server.user, server.password});
            QVERIFY(tool.waitForFinished(60000));
            QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
            const QStringList printed = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(printed, editor);
            QCOMPARE(printed.contains("1\tZG 1-A\tOpel\tCorsa"), from != kDay.addDays(2));
        }
        exec({"delete from UGOVORI", "delete from REGOZ where IDVOZILA = 2", "delete from VOZILA where IDVOZILA = 2"});
    }

    void aLaterSaveDoesNotReplaceAnEarlierOne()
    {
        exec({"insert into UGOVORI (IDUGOVORA, BROJ_UGOVORA, IDVOZILA, IDKORISNIKA, DATUM_UGOVORA, KOL_DANA, IDCJENIKA, CIJENA, "
              "CDW, SVEUKUPNO) values (500, 'X-1', 1, 1, current_date + 60, 2, 100, 40, 4, 107.36)"});
        Workstation a(target()), b(target());
        a.open(500);
        b.open(500);
        a.set("RELACIJA", QString("Zagreb - Rijeka"));
        b.set("RELACIJA", QString("Zagreb - Osijek"));
        const ContractStore::Result first = a.save();
        QVERIFY2(first, qPrintable(first.message));
        // A's change is not committed: B waits for nothing and is told so
        QCOMPARE(b.save().outcome, ContractStore::Outcome::Busy);
        a.commit();
        const ContractStore::Result r = b.save();
        QCOMPARE(r.outcome, ContractStore::Outcome::ChangedElsewhere);
        QCOMPARE(r.message, ContractStore::changedElsewhereText());
        QCOMPARE(b.row.value("RELACIJA").toString(), QString("Zagreb - Osijek"));   // B's input kept
        b.commit();
        QCOMPARE(one("select RELACIJA from UGOVORI where IDUGOVORA = 500"), QString("Zagreb - Rijeka"));
        // read again, B's change goes in
        b.open(500);
        b.set("RELACIJA", QString("Zagreb - Osijek"));
        QVERIFY(b.save());
        b.commit();
        QCOMPARE(one("select RELACIJA from UGOVORI where IDUGOVORA = 500"), QString("Zagreb - Osijek"));
    }
};

QTEST_GUILESS_MAIN(TstContractWorkstations)
#include "tst_contract_workstations.moc"
