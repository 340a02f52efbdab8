// The Firebird server dies while the program saves: a contract at its write (and once it is
// committed, while the print question is open: nothing is lost), a customer and a vehicle (the
// record-editor base) at their save. The save shows the standard error box, saying that the
// connection was lost and nothing was written, with the server's text below; the window stays open
// with its input, nothing half-written is found after the server is up again, and the same "Snimi"
// then goes through: the program reconnects by itself. A server restarted between two actions of a
// window costs nothing: the next read and the next save reconnect. A server that stops answering
// (stopped with SIGSTOP) is given up after the limit, and the input stays; one that answers late is
// waited for. The server is one of the test's own (a private instance on a port of its own), never
// the machine's shared one.
#include "app/startup.h"
#include "app/testmain.h"
#include "db/refusal.h"
#include "framework/datepicker.h"
#include "framework/dbcontrols.h"
#include "fixture.h"
#include "privateserver.h"
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <atomic>
#include <thread>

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
    // What a save met while the server was gone: one error box saying so (nothing was
    // written), with the server's text below.
    void expectServerError(const char* what, db::Refusal refusal = db::Refusal::ConnectionLost)
    {
        const QStringList errors = dialogs.texts(QStringLiteral("error"));
        QVERIFY2(errors.size() == 1, qPrintable(QString::fromLatin1(what) + ": " + dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY2(errors.first().startsWith(db::refusalText(refusal)), qPrintable(errors.first()));
        QVERIFY2(errors.first().size() > db::refusalText(refusal).size() + 10, what);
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
        for (const char* sql : {"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, MBR) values (1, 'Ana', 'NE', 'Split', '0101990330001')",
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
        // the same "Snimi", with the contract as typed: the program reconnects and saves it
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
        // the same "Snimi" once the server is back: reconnected and saved, nothing retyped
        QTest::mouseClick(editor->BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.texts(QStringLiteral("error")).isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY(!editor->isVisible());
        QCOMPARE(committed(count).toInt(), before + 1);
        QCOMPARE(committed(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") +
                           (table == QLatin1String("VOZILA") ? QStringLiteral("MARKA = 'Škoda'") : QStringLiteral("NAZIV_KORISNIKA = 'Marko Marić'")))
                     .toInt(),
                 1);
    }

    // The server restarted between two actions of a window: the counters of the main window
    // are read again, and an open customer's change is saved, with no message at all.
    void restartedBetweenTwoActions()
    {
        kavor::Startup s;
        s.MainForm->show();
        QVERIFY(s.DataModule1->DB.isOpen());
        customers::TFKorisnikUnos& e = *s.FKorisnikUnos;
        e.TableName = QStringLiteral("KORISNICI");
        e.KeyFields = QStringLiteral("IDKORISNIKA");
        e.KeyValue = {1};
        e.Tag = 1;
        e.show();
        QCOMPARE(e.NAZIV_KORISNIKA->text(), QStringLiteral("Ana"));
        dialogs.clear();
        server.kill();
        QVERIFY(server.start().isEmpty());
        s.MainForm->FormActivate();   // the counters' read, repeated on a new connection
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY(!s.DataModule1->DB.isLost());
        QVERIFY(s.MainForm->StatKupci->text().toInt() >= 1);
        server.kill();
        QVERIFY(server.start().isEmpty());
        e.ADRESA->setFocus();
        QTest::keyClick(e.ADRESA, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e.ADRESA, QStringLiteral("Zadar"));
        QTest::mouseClick(e.BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY(!e.isVisible());
        QCOMPARE(committed(QStringLiteral("select ADRESA from KORISNICI where IDKORISNIKA = 1")).toString(), QStringLiteral("Zadar"));
    }

    // "Snimi promjene" in "Postavke sustava" with nothing edited: a connection the server
    // dropped is opened anew; a working one is kept.
    void settingsReconnectWithoutAnEdit()
    {
        kavor::Startup s;
        s.MainForm->show();
        QVERIFY(s.DataModule1->DB.isOpen());
        dialogs.clear();
        server.kill();
        QVERIFY(server.start().isEmpty());
        QTimer::singleShot(0, this, [] {
            auto* opt = qobject_cast<settings::TOptionForm*>(QApplication::activeModalWidget());
            QVERIFY(opt);
            QTest::mouseClick(opt->Button1, Qt::LeftButton);
        });
        s.MainForm->Action4Execute();
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY(s.DataModule1->DB.isOpen());
        QVERIFY(!s.DataModule1->DB.isLost());
        QVERIFY(s.DataModule1->DB.ping());
    }

    // A server that answers late is waited for; one that answers nothing is given up after
    // the limit: the user is told, the input stays, and once the server answers again the
    // same "Snimi" saves.
    void stalledServer()
    {
        kavor::Startup s;
        s.MainForm->show();
        QVERIFY(s.DataModule1->DB.isOpen());
        dialogs.clear();
        // a late answer (3 s)
        server.stop();
        std::thread late([this] { std::this_thread::sleep_for(std::chrono::seconds(3)); server.resume(); });
        QElapsedTimer clock;
        clock.start();
        s.MainForm->FormActivate();
        late.join();
        QVERIFY(clock.elapsed() >= 2500);
        QVERIFY2(dialogs.shown.empty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));

        customers::TFKorisnikUnos& e = *s.FKorisnikUnos;
        e.TableName = QStringLiteral("KORISNICI");
        e.KeyFields = QStringLiteral("IDKORISNIKA");
        e.KeyValue = {-1};
        e.Tag = -1;
        e.show();
        QTest::keyClicks(e.NAZIV_KORISNIKA, QStringLiteral("Iva Ivic"));
        QTest::keyClicks(e.ADRESA, QStringLiteral("Pula"));
        QTest::keyClicks(e.MBR, QStringLiteral("0202990330002"));
        server.stop();
        // a safety net: the test ends even when the cancel does not work
        std::atomic<bool> given_up{false};
        std::thread net([this, &given_up] {
            for (int i = 0; i < 900 && !given_up; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            server.resume();
        });
        clock.restart();
        QTest::mouseClick(e.BSnimi, Qt::LeftButton);
        const qint64 waited = clock.elapsed();
        given_up = true;
        net.join();   // the server answers again from here on
        qInfo("no answer: given up after %lld ms", waited);
        QVERIFY2(waited >= db::AnswerWatch::kDefaultLimitMs - 500 &&
                     waited <= db::AnswerWatch::kDefaultLimitMs + db::AnswerWatch::kAbortAfterMs + 5000,
                 qPrintable(QString::number(waited)));
        expectServerError("stalled", db::Refusal::NoAnswer);
        QVERIFY(e.isVisible());
        QCOMPARE(e.NAZIV_KORISNIKA->text(), QStringLiteral("Iva Ivic"));
        QTest::mouseClick(e.BSnimi, Qt::LeftButton);
        QVERIFY2(dialogs.texts(QStringLiteral("error")).isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY(!e.isVisible());
        QCOMPARE(committed(QStringLiteral("select count(*) from KORISNICI where NAZIV_KORISNIKA = 'Iva Ivic'")).toInt(), 1);
    }
};

KAVOR_APP_TEST_MAIN(TstServerDies)
#include "tst_server_dies.moc"
