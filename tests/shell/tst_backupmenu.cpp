// Backup and restore from the main window's menu: the proposed file name and the remembered
// folder, the verified backup's message with its counts, the restore's confirmation naming
// the backup's date and counts beside the database's own (with "Ne" as its default), the
// restored rows, the connection opened again and the open lists read again, a damaged backup
// refused before anything changes, and the database itself refused as the backup's file.
#include "app/sigurnosnakopija.h"
#include "app/startup.h"
#include "app/testmain.h"
#include "fixture.h"
#include "framework/frgrid.h"
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

using kavor::Startup;

class TestBackupMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::ProgramFixture> env;
    QTemporaryDir out;

    qint64 colours(Startup& s)
    {
        return db::queryValue(&s.DataModule1->DB, &s.DataModule1->Read, "select count(*) from BOJE").toInt();
    }

private slots:
    void init()
    {
        env = std::make_unique<testing_support::ProgramFixture>();
        env->db.exec({"insert into BOJE (BOJA, NAZIV_BOJE) values (1, 'Crna')",
                      "insert into BOJE (BOJA, NAZIV_BOJE) values (2, 'Bijela')"});
    }
    void cleanup() { env.reset(); }

    void fileNameAndFolder()
    {
        QCOMPARE(kavor::backupFileName(QDateTime(QDate(2026, 3, 7), QTime(9, 5))), QStringLiteral("KAVOR-2026-03-07-0905.fbk"));
        QCOMPARE(kavor::backupFolder(), QDir::homePath());   // nothing remembered yet
        kavor::rememberBackupFolder(out.path());
        QCOMPARE(kavor::backupFolder(), out.path());
    }

    void progressWindow()
    {
        kavor::TFSigurnosnaKopija w;
        w.show();
        w.progress("Ugovori", 42);
        QCOMPARE(w.Korak->text(), QStringLiteral("Ugovori"));
        QCOMPARE(w.ProgressBar1->value(), 42);
        w.progress(QString(), 50);   // a step without a name keeps the last one
        QCOMPARE(w.Korak->text(), QStringLiteral("Ugovori"));
        // its picture, for a look, where KAVOR_SCREENS names a folder
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty())
            QVERIFY(w.grab().save(folder + "/sigurnosna_kopija.png"));
    }

    void backupThenRestoreFromTheMenu()
    {
        Startup s;
        s.MainForm->show();
        QVERIFY(s.DataModule1->DB.isOpen());
        const QString file = out.filePath("kopija");   // the suffix is added
        env->dialogs.clear();
        env->dialogs.fileAnswers.push_back(file);
        s.MainForm->ActionBackup->trigger();
        QCOMPARE(env->dialogs.texts("save"), QStringList{"Sigurnosna kopija baze"});
        QVERIFY2(env->dialogs.texts("error").isEmpty(), qPrintable(env->dialogs.texts("error").join('|')));
        const QStringList info = env->dialogs.texts("information");
        QCOMPARE(info.size(), 1);
        QVERIFY(info[0].startsWith("Sigurnosna kopija je provjerena.\n\n"));
        QVERIFY(info[0].contains("Boje: 2"));
        QVERIFY(QFile::exists(file + ".fbk"));
        QCOMPARE(kavor::backupFolder(), out.path());   // remembered for the next time

        // later work, then the restore brings the backup's rows back
        env->db.exec({"insert into BOJE (BOJA, NAZIV_BOJE) values (3, 'Plava')",
                      "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (7, 'Ana', 'NE', 'Split')"});
        s.MainForm->RefreshStatus();
        QTest::mouseClick(s.MainForm->BitBtn3, Qt::LeftButton);   // the customer list, open meanwhile
        auto* customers = s.FKorisniciPregled->findChild<fw::TFrGrid*>();
        QVERIFY(customers && customers->dataSet()->isActive());
        QCOMPARE(customers->dataSet()->recordCount(), 1);
        env->dialogs.clear();
        env->dialogs.fileAnswers.push_back(file + ".fbk");
        env->dialogs.confirmAnswers.push_back(true);
        s.MainForm->ActionRestore->trigger();
        QVERIFY2(env->dialogs.texts("error").isEmpty(), qPrintable(env->dialogs.texts("error").join('|')));
        const QStringList asked = env->dialogs.texts("confirm-no");   // "Ne" is the default answer
        QCOMPARE(asked.size(), 1);
        const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        QVERIFY2(asked[0].startsWith("Vratiti bazu iz sigurnosne kopije od " + today), qPrintable(asked[0]));
        QVERIFY2(asked[0].contains("Boje: 2 (sada 3)") && asked[0].contains("Korisnici: 0 (sada 1)"), qPrintable(asked[0]));
        QVERIFY(env->dialogs.texts("information").value(0).startsWith("Baza je vraćena iz sigurnosne kopije od " + today));
        QVERIFY(s.DataModule1->DB.isOpen());   // connected again
        QVERIFY(customers->dataSet()->isActive());   // the open list shows the restored rows, without F5
        QCOMPARE(customers->dataSet()->recordCount(), 0);
        QCOMPARE(colours(s), 2);
        QVERIFY(!QFile::exists(env->db.path() + db::kBeforeRestoreSuffix));
    }

    void theDatabaseItselfIsNoBackupFile()
    {
        Startup s;
        s.MainForm->show();
        env->dialogs.clear();
        env->dialogs.fileAnswers.push_back(env->db.path());
        s.MainForm->ActionBackup->trigger();
        const QStringList errors = env->dialogs.texts("error");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains("to je sama baza podataka"), qPrintable(errors[0]));
        QVERIFY(env->dialogs.texts("information").isEmpty());
        QVERIFY(s.DataModule1->DB.isOpen());
        QCOMPARE(colours(s), 2);
        s.MainForm->RefreshStatus();
        QVERIFY(env->dialogs.texts("error").size() == 1);   // the program goes on working on it
    }

    void declinedOrDamagedBackupChangesNothing()
    {
        Startup s;
        s.MainForm->show();
        const QString file = out.filePath("dobra.fbk");
        env->dialogs.fileAnswers.push_back(file);
        s.MainForm->ActionBackup->trigger();
        QVERIFY(QFile::exists(file));
        env->db.exec({"insert into BOJE (BOJA, NAZIV_BOJE) values (3, 'Plava')"});

        // the user says no
        env->dialogs.clear();
        env->dialogs.fileAnswers.push_back(file);
        env->dialogs.confirmAnswers.push_back(false);
        s.MainForm->ActionRestore->trigger();
        QCOMPARE(env->dialogs.texts("confirm-no").size(), 1);
        QVERIFY(s.DataModule1->DB.isOpen());
        QCOMPARE(colours(s), 3);

        // a damaged backup: refused before the question, the database as it was
        QFile good(file);
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = good.readAll();
        QFile cut(out.filePath("odrezana.fbk"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
        cut.close();
        env->dialogs.clear();
        env->dialogs.fileAnswers.push_back(cut.fileName());
        s.MainForm->ActionRestore->trigger();
        QVERIFY(env->dialogs.texts("confirm-no").isEmpty());
        const QStringList errors = env->dialogs.texts("error");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains("nije ispravna ili nije potpuna") && errors[0].endsWith("Baza nije promijenjena."), qPrintable(errors[0]));
        QVERIFY(s.DataModule1->DB.isOpen());
        QCOMPARE(colours(s), 3);
    }
};

KAVOR_APP_TEST_MAIN(TestBackupMenu)
#include "tst_backupmenu.moc"
