// Timestamps are wall-clock readings without a zone: on a workstation in Europe/Zagreb the
// half hour the clocks skip in spring and the one they repeat in autumn are read, shown,
// counted in hours and written back as they were written, never lost.
#include "contracts/charges.h"
#include "db/datamodule.h"
#include "testdb.h"
#include <QCoreApplication>
#include <QTest>
#include <ctime>

using namespace db;
using testing_support::TempDatabase;

Q_DECLARE_METATYPE(db::Value)

class TstTimestamps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
        // the zone of the workstations is in force: 02:30 on 31 March 2024 does not exist there
        QVERIFY(!QDateTime(QDate(2024, 3, 31), QTime(2, 30)).isValid());
    }

    void readShownCountedWrittenBack_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spring, clocks skip 02:00-03:00") << QDate(2024, 3, 31) << QTime(2, 30) << "31. 03. 2024. 02:30";
        QTest::newRow("autumn, 02:00-03:00 twice") << QDate(2024, 10, 27) << QTime(2, 30) << "27. 10. 2024. 02:30";
    }
    void readShownCountedWrittenBack()
    {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, shown);
        const QString stored = day.toString(Qt::ISODate) + QStringLiteral(" 02:30:00.0000");   // as the server casts it
        const QDateTime reading = wallClock(day, time);
        TempDatabase d;
        d.exec({"create table RAZDOBLJA (ID integer not null primary key, SATI_OD timestamp, SATI_DO timestamp)"});
        TDataModule1 dm;
        d.connect(dm);
        auto serverText = [&](const char* column) {
            Statement s(&dm.DB, &dm.Read);
            s.setSql(QStringLiteral("select cast(%1 as varchar(30)) from RAZDOBLJA where ID = 1").arg(QLatin1String(column)));
            s.execQuery();
            const QString text = s.column(0).toString();
            s.close();
            dm.Read.commit();
            return text;
        };

        // written by a statement: the start as a literal, the end as a parameter given the way
        // the date and time pickers give it (a local date-time, invalid in the gap)
        dm.IBSQL1.setSql(QStringLiteral("insert into RAZDOBLJA values (1, '%1 01:30', :DO)").arg(day.toString(Qt::ISODate)));
        dm.IBSQL1.setParam("DO", QDateTime(day, time));
        dm.IBSQL1.execQuery();
        dm.IBTransaction1.commit();
        QCOMPARE(serverText("SATI_DO"), stored);

        // read by a statement
        Statement s(&dm.DB, &dm.Read);
        s.setSql("select SATI_OD, SATI_DO from RAZDOBLJA");
        s.execQuery();
        QVERIFY(!s.column(1).isNull());
        QCOMPARE(s.column(1).toDateTime(), reading);
        QCOMPARE(s.column(1).toDateTime().time(), time);
        QVERIFY(s.column(0).toDateTime() < s.column(1).toDateTime());
        s.close();

        // read by a dataset, shown, counted in hours
        Dataset q(&dm.DB, &dm.IBTransaction2);
        q.setSql("select * from RAZDOBLJA");
        q.setModifySql({"update RAZDOBLJA set SATI_OD = :SATI_OD, SATI_DO = :SATI_DO where ID = :OLD_ID"});
        q.open();
        Field& to = q.field("SATI_DO");
        QVERIFY(!to.isNull());
        QCOMPARE(to.asDateTime(), reading);
        QCOMPARE(to.displayText(), shown);
        QCOMPARE(contracts::wholeHours(q.field("SATI_OD").asDateTime(), to.asDateTime()), int64_t(1));   // 01:30 -> 02:30

        // written back by editing another column, then by assigning it as a picker gives it
        q.edit();
        q.field("SATI_OD").setValue(QDateTime(day, QTime(0, 15)));
        q.post();
        dm.IBTransaction2.commit();
        QCOMPARE(serverText("SATI_DO"), stored);
        q.open();
        QCOMPARE(q.field("SATI_DO").asDateTime(), reading);
        q.edit();
        q.field("SATI_OD").setValue(QDateTime(day, time));
        q.field("SATI_DO").setValue(q.field("SATI_DO").value());
        q.post();
        dm.IBTransaction2.commit();
        QCOMPARE(serverText("SATI_OD"), stored);
        QCOMPARE(serverText("SATI_DO"), stored);
    }

    void textAndDateReadings_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QDateTime>("reading");
        QTest::newRow("text as written by toString") << Value("2024-03-31 02:30:00") << wallClock(QDate(2024, 3, 31), QTime(2, 30));
        QTest::newRow("ISO text") << Value("2024-03-31T02:30") << wallClock(QDate(2024, 3, 31), QTime(2, 30));
        QTest::newRow("date") << Value(QDate(2024, 3, 31)) << wallClock(QDate(2024, 3, 31), QTime(0, 0));
        QTest::newRow("local date-time in the gap") << Value(QDateTime(QDate(2024, 3, 31), QTime(2, 30)))
                                                    << wallClock(QDate(2024, 3, 31), QTime(2, 30));
        QTest::newRow("not a date") << Value("31.3.2024") << QDateTime();
    }
    void textAndDateReadings()
    {
        QFETCH(Value, value);
        QFETCH(QDateTime, reading);
        QCOMPARE(value.toDateTime(), reading);
        if (reading.isValid()) QCOMPARE(Value(value.toDateTime()).toString(), reading.toString("yyyy-MM-dd HH:mm:ss"));
    }
};

int main(int argc, char** argv)
{
    // the zone of the workstations, whatever the zone of the machine running the tests
    qputenv("TZ", "Europe/Zagreb");
    tzset();
    QCoreApplication app(argc, argv);
    TstTimestamps tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_timestamps.moc"
