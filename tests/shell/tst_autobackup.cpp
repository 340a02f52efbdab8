// The automatic daily backup with a clock of the test's own: due at the first start of a day
// and not again that day, into the settings' folder (by default "Sigurnosne kopije" beside
// the database), verified and owner-only, the newest N kept and only the program's own
// backups deleted; made at the close when the day has none; a failure keeping the previous
// backups. "Upozorenja" shows a row when the last verified backup is older than two days or
// when there is none.
#include "app/autobackup.h"
#include "app/startup.h"
#include "app/testmain.h"
#include "fixture.h"
#include "framework/frgrid.h"
#include "settings/backuppage.h"
#include <QFileInfo>
#include <QSpinBox>
#include <QLineEdit>
#include <sys/stat.h>

using testing_support::ProgramFixture;
using testing_support::TempStores;

class TstAutoBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> env;
    QDateTime now;

    db::ServiceLogin login() const { return db::ServiceLogin{QString(), env->db.path(), QStringLiteral("SYSDBA"), QString()}; }
    QStringList alertTexts(vehicles::TFUpozorenja* w)
    {
        QStringList texts;
        db::Dataset& d = w->IBQueryUpozorenja;
        for (d.first(); !d.eof(); d.next()) texts << d.value(QStringLiteral("UPOZORENJE")).toString();
        return texts;
    }

private slots:
    void init() { env = std::make_unique<ProgramFixture>(); }
    void cleanup() { env.reset(); }

    void dailyScheduleAndRotation()
    {
        env->db.exec({"insert into BOJE (BOJA, NAZIV_BOJE) values (1, 'Crna')"});
        const QString folder = kavor::defaultBackupFolder(login());
        QCOMPARE(folder, QFileInfo(env->db.path()).absolutePath() + QStringLiteral("/Sigurnosne kopije"));
        QCOMPARE(kavor::settingsBackupFolder(login()), folder);   // nothing set: the default
        QCOMPARE(kavor::settingsBackupKeep(), 14);
        QDir().mkpath(folder);
        for (const char* other : {"biljeske.txt", "KAVOR-moja.fbk"}) {   // not the program's: never deleted
            QFile f(QDir(folder).filePath(QLatin1String(other)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        now = QDateTime(QDate(2026, 3, 1), QTime(7, 55));
        kavor::AutoBackup backup([this] { return now; });
        const mode_t mask = ::umask(022);
        const int keep = 3;
        for (int day = 0; day < 5; ++day) {
            QVERIFY(backup.due(login(), folder));
            QVERIFY(backup.startIfDue(login(), folder, keep));   // the first start of the day
            backup.wait();
            QVERIFY2(backup.lastProblem().isEmpty(), qPrintable(backup.lastProblem()));
            now = now.addSecs(3 * 3600);                          // a later start the same day
            QVERIFY(!backup.due(login(), folder));
            QVERIFY(!backup.startIfDue(login(), folder, keep));
            backup.atClose(login(), folder, keep);                // and its close: nothing more
            now = now.addDays(1).addSecs(-3 * 3600);
        }
        ::umask(mask);
        QCOMPARE(kavor::namedBackups(folder),
                 (QStringList{"KAVOR-2026-03-05-0755.fbk", "KAVOR-2026-03-04-0755.fbk", "KAVOR-2026-03-03-0755.fbk"}));
        QVERIFY(QFile::exists(QDir(folder).filePath("biljeske.txt")));
        QVERIFY(QFile::exists(QDir(folder).filePath("KAVOR-moja.fbk")));
        struct stat st {};
        QCOMPARE(::stat(qPrintable(QDir(folder).filePath("KAVOR-2026-03-05-0755.fbk")), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(db::inspectBackup(QDir(folder).filePath("KAVOR-2026-03-05-0755.fbk")).census.rows("BOJE"), 1);

        // a day without a start's backup: made at the close
        now = QDateTime(QDate(2026, 3, 9), QTime(18, 0));
        QVERIFY(backup.due(login(), folder));
        backup.atClose(login(), folder, keep);
        QVERIFY(QFile::exists(QDir(folder).filePath("KAVOR-2026-03-09-1800.fbk")));
        QVERIFY(!backup.due(login(), folder));

        // a backup that fails (its folder cannot be made) leaves the others as they were
        const QString blocked = QDir(folder).filePath("biljeske.txt/nova");
        now = now.addDays(1);
        QVERIFY(backup.startIfDue(login(), blocked, keep));
        backup.wait();
        QVERIFY(backup.lastProblem().contains(QStringLiteral("ne može se stvoriti")));
        QCOMPARE(kavor::namedBackups(folder).size(), 3);
    }

    void settingsDialogPage()
    {
        kavor::Startup s;
        settings::TOptionForm* opt = s.OptionForm.get();
        QVERIFY(opt->KopijePage);
        QCOMPARE(opt->KopijePage->KopijeBroj->value(), 14);
        QVERIFY(opt->KopijePage->KopijeMapa->text().isEmpty());
        opt->show();
        opt->PageControl1->setCurrentWidget(opt->KopijePage);
        QTest::keyClicks(opt->KopijePage->KopijeMapa, "/srv/kopije");
        opt->KopijePage->KopijeBroj->selectAll();
        QTest::keyClicks(opt->KopijePage->KopijeBroj, "30");
        QTest::mouseClick(opt->Button1, Qt::LeftButton);
        QCOMPARE(TempStores::main(settings::kBackupFolderValue).toString(), QStringLiteral("/srv/kopije"));
        QCOMPARE(kavor::settingsBackupFolder(login()), QStringLiteral("/srv/kopije"));
        QCOMPARE(kavor::settingsBackupKeep(), 30);
        if (const QString folder = qEnvironmentVariable("KAVOR_SCREENS"); !folder.isEmpty())
            QVERIFY(opt->grab().save(folder + "/postavke_kopije.png"));
    }

    void alertForAnOldOrMissingBackup()
    {
        kavor::Startup s;
        s.watchBackups();   // as the program does
        s.MainForm->show();
        QVERIFY(s.DataModule1->DB.isOpen());
        const QString name = db::serviceLogin(s.DataModule1->DB).databaseName();
        const QString none = QStringLiteral("Nema provjerene sigurnosne kopije baze");
        const QString old = QStringLiteral("Zadnja provjerena sigurnosna kopija baze je stara");

        s.MainForm->ActionUpozorenja->trigger();   // no backup at all
        vehicles::TFUpozorenja* w = s.FUpozorenja.get();
        QCOMPARE(alertTexts(w), QStringList{none});

        kavor::noteVerifiedBackup(name, QDateTime::currentDateTime().addDays(-3));
        w->RefreshAlerts();
        QCOMPARE(alertTexts(w), QStringList{old});
        QCOMPARE(w->IBQueryUpozorenja.value(QStringLiteral("ROK")).toString(), QStringLiteral("prije 3 dana"));

        kavor::noteVerifiedBackup(name, QDateTime::currentDateTime().addDays(-1));
        w->RefreshAlerts();
        QCOMPARE(alertTexts(w), QStringList());

        // a backup of another database does not count
        kavor::noteVerifiedBackup(QStringLiteral("/negdje/drugdje.fdb"), QDateTime::currentDateTime());
        w->RefreshAlerts();
        QCOMPARE(alertTexts(w), QStringList{none});

        // a verified backup from the menu does
        env->dialogs.fileAnswers.push_back(QDir(env->db.dir()).filePath("izbornik.fbk"));
        s.MainForm->ActionBackup->trigger();
        w->RefreshAlerts();
        QCOMPARE(alertTexts(w), QStringList());
    }
};

KAVOR_APP_TEST_MAIN(TstAutoBackup)
#include "tst_autobackup.moc"
