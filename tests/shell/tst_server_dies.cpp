// The Firebird server dies while the program saves: a contract at its write (and once it is
// committed, while the print question is open: nothing is lost), a customer and a vehicle (the
// record-editor base) at their save. The save shows the
// standard error box with the server's text, the window stays open with its input, nothing
// half-written is found after the server is up again, and after a reconnect from the settings
// ("Snimi promjene") the same save goes through. The server is one of the test's own
// (a private instance on a port of its own), never the machine's shared one.
#include "app/startup.h"
#include "app/testmain.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "fixture.h"
#include "privateserver.h"
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

using namespace testing_support;

namespace {

// The scripted dialogs, with something to do when a confirmation is asked.
struct Dialogs : fw::ScriptedDialogs {
    std::function<void(const QString&)> onConfirm;
    bool confirm(const QString& text, QWidget* parent) override
    {
        if (onConfirm) onConfirm(text);
        return fw::ScriptedDialogs::confirm(text, parent);
    }
};

} // namespace

class TstServerDies : public QObject {
    Q_OBJECT
    PrivateServer server;
    TempStores stores;
    Dialogs dialogs;
    QString path, password;

    db::ConnectionFields fields() const { return {server.host(), path, false, false, QStringLiteral("SYSDBA"), password}; }
    db::Value committed(const QString& sql)
    {
        db::Connection c;
        db::applyTarget(c, db::connectionTarget(fields()));
        c.open();
        db::Transaction t(&c);
        const db::Value v = db::queryValue(&c, &t, sql);
        t.commit();
        c.close();
        return v;
    }
    // "Postavke sustava", "Snimi promjene" after the server's name was touched and put back.
    void reconnectFromTheSettings(kavor::Startup& s)
    {
        QTimer::singleShot(0, this, [this] {
            auto* opt = qobject_cast<settings::TOptionForm*>(QApplication::activeModalWidget());
            QVERIFY(opt);
            opt->Server->setText(server.host() + QLatin1Char(' '));
            opt->Server->setText(server.host());
            QTest::mouseClick(opt->Button1, Qt::LeftButton);
        });
        s.MainForm->Action4Execute();
    }
    // "Otkaži" brings the main window back: its counters meet the lost connection once (the
    // box with the server's text); it stays usable for the settings.
    void backToTheMainWindow(kavor::Startup& s)
    {
        QApplication::setActiveWindow(s.MainForm.get());
        QApplication::processEvents();
        QVERIFY2(dialogs.texts(QStringLiteral("error")).size() == 1, qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        dialogs.clear();
    }
    // What a save met while the server was gone: one error box with the server's text.
    void expectServerError(const char* what)
    {
        const QStringList errors = dialogs.texts(QStringLiteral("error"));
        QVERIFY2(errors.size() == 1, qPrintable(QString::fromLatin1(what) + ": " + dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY2(!errors.first().trimmed().isEmpty(), what);
        qInfo("%s: %s", what, qPrintable(errors.first().simplified()));
        dialogs.clear();
    }

private slots:
    void initTestCase()
    {
        password = testServer().password;
        if (password.isEmpty()) QFAIL("KAVOR_TEST_PASSWORD is not set: no Firebird server for the server group");
        const QString started = server.start();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        path = server.folder() + QStringLiteral("/kavor.fdb");
        QProcess tool;
        tool.start(QStringLiteral(KAVOR_BUILD_DIR "/kavor-db"), {"create", server.host() + ":" + path, "SYSDBA", password});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        db::Connection c;
        db::applyTarget(c, db::connectionTarget(fields()));
        c.open();
        db::Transaction t(&c);
        for (const char* sql : {"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (1, 'Ana', 'NE', 'Split')",
                                "insert into VOZILA (IDVOZILA, MARKA, TIP, BOJA, MOTOR, SASIJA, AKTIVNO) values (1, 'Opel', 'Corsa', 0, 'M', 'S', 'DA')",
                                "insert into REGOZ (REGOZNAKA, IDVOZILA, VRIJEDI_OD, VRIJEDI_DO, STANJEKM) values ('ZG 1-A', 1, current_date - 10, current_date + 400, 0)",
                                "insert into CJENIK (IDCJENIKA, DATUMCJENE, IDVOZILA, DO_DANA, CIJENA, CDW_POSTO) values (100, current_date - 10, 1, 999, 40, 10)",
                                "SET GENERATOR GEN_KORISNICI_ID TO 1", "SET GENERATOR GEN_VOZILA_ID TO 1"}) {
            db::Statement st(&c, &t);
            st.setSql(QString::fromLatin1(sql));
            st.execQuery();
        }
        t.commit();
        c.close();
        TempStores::setMain(QStringLiteral("DB"), path);
        TempStores::setMain(QStringLiteral("Server"), server.host());
        TempStores::setMain(QStringLiteral("Local"), 0);
        TempStores::setMain(QStringLiteral("USER"), QStringLiteral("SYSDBA"));
        TempStores::setMain(QStringLiteral("USER2"), settings::encodeStoredPassword(settings::ScramblePassword(password)));
        fw::installDialogs(&dialogs);
    }
    void cleanupTestCase()
    {
        fw::installDialogs(nullptr);
        server.kill();
    }
    void init()
    {
        dialogs.clear();
        dialogs.onConfirm = nullptr;
        if (!server.running()) QVERIFY(server.start().isEmpty());
    }

    void contractAtItsWrite()
    {
        kavor::Startup s;
        s.MainForm->show();
        QVERIFY(QTest::qWaitForWindowActive(s.MainForm.get()));   // where the user opens the editor
        QVERIFY(s.DataModule1->DB.isOpen());
        dialogs.clear();   // what the start-up showed is not this test's
        contracts::TFUgovorUnos& w = *s.FUgovorUnos;
        auto fill = [&w](const QString& number) {
            w.Tag = -1;
            w.show();
            QApplication::setActiveWindow(&w);
            w.BROJ_UGOVORA->setFocus();
            QTest::keyClicks(w.BROJ_UGOVORA, number);
            w.IBQuery1.setValue(QStringLiteral("IDKORISNIKA"), 1);
            w.IBQuery1.setValue(QStringLiteral("NAZIV_KORISNIKA"), QStringLiteral("Ana"));
            QVERIFY(w.IDVOZILA->count() == 1);
            w.IDVOZILA->setCurrentIndex(0);
            emit w.IDVOZILA->activated(0);
            w.KOL_DANA->setFocus();
            QTest::keyClicks(w.KOL_DANA, QStringLiteral("3"));
        };
        fill(QStringLiteral("K-1"));
        // the row is posted, its INSERT goes out next: the server dies then
        w.IBQuery1.afterPost = [this](db::Dataset&) { server.kill(); };
        QTest::mouseClick(w.BSnimi, Qt::LeftButton);
        w.IBQuery1.afterPost = nullptr;
        expectServerError("contract, write");
        QVERIFY(w.isVisible());
        QCOMPARE(w.BROJ_UGOVORA->text(), QStringLiteral("K-1"));
        QCOMPARE(w.KOL_DANA->text(), QStringLiteral("3"));
        QCOMPARE(w.IBQuery1.value(QStringLiteral("BROJ_UGOVORA")).toString(), QStringLiteral("K-1"));
        // "Snimi" once more while the server is still gone: the same contract meets the same
        // error; it is never replaced by an empty new one
        QTest::mouseClick(w.BSnimi, Qt::LeftButton);
        expectServerError("contract, saved again");
        QVERIFY(w.isVisible());
        QCOMPARE(w.IBQuery1.recordCount(), 1);
        QCOMPARE(w.IBQuery1.value(QStringLiteral("BROJ_UGOVORA")).toString(), QStringLiteral("K-1"));
        QCOMPARE(w.IBQuery1.value(QStringLiteral("KOL_DANA")).toInt(), 3);
        QCOMPARE(w.BROJ_UGOVORA->text(), QStringLiteral("K-1"));
        QVERIFY(w.IBQuery1.rowStatus() == db::Dataset::RowStatus::Inserted);
        // the server is up again: nothing of the save was kept
        QVERIFY(server.start().isEmpty());
        QCOMPARE(committed(QStringLiteral("select count(*) from UGOVORI")).toInt(), 0);
        // "Otkaži", a reconnect from the settings, and the contract again
        w.reject();
        backToTheMainWindow(s);
        reconnectFromTheSettings(s);
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        fill(QStringLiteral("K-1"));
        dialogs.confirmAnswers = {false};
        QTest::mouseClick(w.BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.texts(QStringLiteral("error")).isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY(!w.isVisible());
        QCOMPARE(committed(QStringLiteral("select list(BROJ_UGOVORA || '/' || KOL_DANA) from UGOVORI")).toString(), QStringLiteral("K-1/3"));
    }

    // "Želite li ispisati ugovor?" is asked after the commit: the server dying while it is
    // open loses nothing.
    void contractCommittedBeforeThePrintQuestion()
    {
        kavor::Startup s;
        s.MainForm->show();
        QVERIFY(QTest::qWaitForWindowActive(s.MainForm.get()));
        QVERIFY(s.DataModule1->DB.isOpen());
        dialogs.clear();
        contracts::TFUgovorUnos& w = *s.FUgovorUnos;
        w.Tag = -1;
        w.show();
        QApplication::setActiveWindow(&w);
        w.BROJ_UGOVORA->setFocus();
        QTest::keyClicks(w.BROJ_UGOVORA, QStringLiteral("K-2"));
        w.DATUM_UGOVORA->setValue(QDate::currentDate().addDays(30));   // after the contract of the test before
        emit w.DATUM_UGOVORA->changed();
        w.IBQuery1.setValue(QStringLiteral("IDKORISNIKA"), 1);
        QVERIFY(w.IDVOZILA->count() == 1);
        w.IDVOZILA->setCurrentIndex(0);
        emit w.IDVOZILA->activated(0);
        w.KOL_DANA->setFocus();
        QTest::keyClicks(w.KOL_DANA, QStringLiteral("2"));
        dialogs.confirmAnswers = {false};
        dialogs.onConfirm = [this](const QString&) { server.kill(); };
        QTest::mouseClick(w.BSnimi, Qt::LeftButton);
        dialogs.onConfirm = nullptr;
        QVERIFY(server.start().isEmpty());
        QCOMPARE(committed(QStringLiteral("select count(*) from UGOVORI where BROJ_UGOVORA = 'K-2'")).toInt(), 1);
        if (w.isVisible()) w.reject();
    }

    void recordEditors_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("customer") << QStringLiteral("KORISNICI");
        QTest::newRow("vehicle") << QStringLiteral("VOZILA");
    }
    void recordEditors()
    {
        QFETCH(QString, table);
        kavor::Startup s;
        s.MainForm->show();
        QVERIFY(s.DataModule1->DB.isOpen());
        dialogs.clear();
        const QString count = QStringLiteral("select count(*) from ") + table;
        const int before = committed(count).toInt();
        fw::TFRepUnos* editor = nullptr;
        QLineEdit* name = nullptr;
        auto open = [&] {
            if (table == QLatin1String("KORISNICI")) {
                customers::TFKorisnikUnos& e = *s.FKorisnikUnos;
                e.TableName = table;
                e.KeyFields = QStringLiteral("IDKORISNIKA");
                e.KeyValue = {-1};
                e.Tag = -1;
                e.show();
                e.NAZIV_KORISNIKA->setText(QStringLiteral("Marko Marić"));
                e.ADRESA->setPlainText(QStringLiteral("Ilica 1, Zagreb"));
                e.MBR->setText(QStringLiteral("0101990330001"));
                editor = &e;
                name = e.NAZIV_KORISNIKA;
            } else {
                vehicles::TFVoziloUnos& e = *s.FVoziloUnos;
                e.TableName = table;
                e.KeyFields = QStringLiteral("IDVOZILA");
                e.KeyValue = {-1};
                e.Tag = -1;
                e.show();
                e.MARKA->setText(QStringLiteral("Škoda"));
                e.TIP->setText(QStringLiteral("Fabia"));
                e.MOTOR->setText(QStringLiteral("M2"));
                e.SASIJA->setText(QStringLiteral("S2"));
                editor = &e;
                name = e.MARKA;
            }
            QApplication::setActiveWindow(editor);
        };
        open();
        const QString typed = name->text();
        server.kill();
        QTest::mouseClick(editor->BSnimi, Qt::LeftButton);
        expectServerError(qPrintable(table));
        QVERIFY(editor->isVisible());
        QCOMPARE(name->text(), typed);
        QCOMPARE(editor->Tag, -1);
        QVERIFY(server.start().isEmpty());
        QCOMPARE(committed(count).toInt(), before);
        editor->reject();
        backToTheMainWindow(s);
        reconnectFromTheSettings(s);
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        open();
        QTest::mouseClick(editor->BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.texts(QStringLiteral("error")).isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QCOMPARE(committed(count).toInt(), before + 1);
    }
};

KAVOR_APP_TEST_MAIN(TstServerDies)
#include "tst_server_dies.moc"
