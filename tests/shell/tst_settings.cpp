// The settings store and the settings dialog "Postavke sustava".
#include "app/testmain.h"
#include "framework/dialogs.h"
#include "settings/optionform.h"
#include "settings/settingsstore.h"
#include "fixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <unistd.h>
#include <QtTest>
#include <memory>

using settings::TOptionForm;
using testing_support::TempStores;

// A click on the box of a check box (its middle may lie beyond its text).
static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Each test builds its own TOptionForm on fresh temporary stores, and the form asks for the
// printer list through the source set in initTestCase, so a test can change which printers are
// installed before it makes a form.
class TestSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<testing_support::SettingsFixture> env;
    // The printer names the form offers; init resets them to three entries, so EVPrinter holds 3
    // items and index 1 is the second name.
    QStringList printers;

private slots:
    // The source is installed once for the whole case, but the lambda reads printers at every
    // call, so a list set in init or in a test applies at the form's next fill.
    void initTestCase() { TOptionForm::setPrinterSource([this] { return printers; }); }
    void init()
    {
        // A new fixture for each test function, so stored values and recorded dialogs of one test
        // never reach the next; cleanup resets it before the next init replaces it.
        env = std::make_unique<testing_support::SettingsFixture>();
        printers = {QStringLiteral("HP LaserJet"), QStringLiteral("Canon iR"), QStringLiteral("PDF")};
    }
    void cleanup() { env.reset(); }

    void firstStartDefaults()
    {
        TOptionForm f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Postavke sustava"));
        // With no stored DB key the path comes from defaultDatabasePath for the test binary's
        // folder, which is a build folder and so keeps the database beside it (see
        // defaultDatabaseFolder).
        QCOMPARE(f.Edit1->text(), QCoreApplication::applicationDirPath() + QStringLiteral("/Baza/KAVOR.FDB"));
        QCOMPARE(f.Edit2->text(), QStringLiteral("SYSDBA"));
        QCOMPARE(f.MaskEdit1->text(), QStringLiteral("tribolen4"));
        QCOMPARE(f.MaskEdit1->echoMode(), QLineEdit::Password);
        QVERIFY(f.Lokal->isChecked());
        QVERIFY(!f.Server->isEnabled());
        QVERIFY(f.Server->text().isEmpty());
        QVERIFY(!f.CheckBox1->isChecked());
        QVERIFY(f.Edit2->isEnabled() && f.MaskEdit1->isEnabled());
        QCOMPARE(f.Logo->text(), QCoreApplication::applicationDirPath() + QStringLiteral("/kavor_logo.bmp"));
        QCOMPARE(f.TvNaziv->text(), settings::kDefaultCompany);
        QCOMPARE(f.MainNaslov->text(), settings::kDefaultCompany);
        QVERIFY(!f.TvAdresa->text().isEmpty() && !f.Sjediste->text().isEmpty() && !f.TVKontakt->text().isEmpty());
        QVERIFY(f.TvZiro->text().isEmpty());
        QVERIFY(f.TvMBR->text().isEmpty());
        QCOMPARE(f.TvMBR->maxLength(), 13);
        QVERIFY(!f.StartCheck->isChecked());
        // Nothing selected because no print key exists at all; in loading, a print key without a
        // printer name selects the first printer instead.
        QCOMPARE(f.EVPrinter->currentIndex(), -1);   // no print setup yet
        QCOMPARE(f.EVPrinter->count(), 3);
        // the pages a user sees, in order; the other two are never shown
        QCOMPARE(f.PageControl1->count(), 8);   // the last: "Sigurnosne kopije" (backuppage.h)
        QCOMPARE(f.PageControl1->tabText(0), QStringLiteral("Podaci o tvrtki"));
        QCOMPARE(f.PageControl1->tabText(1), QStringLiteral("Ispis na pisač"));
        QCOMPARE(f.PageControl1->tabText(2), QStringLiteral("Pristup bazi"));
        QVERIFY(!f.PageControl1->isTabVisible(3) && !f.PageControl1->isTabVisible(4));
        QCOMPARE(f.PageControl1->tabText(5), QStringLiteral("Upozorenja"));
        QVERIFY(f.PageControl1->isTabVisible(5));
        // the alerts' lead times: 30 days for registrations and insurances, 14 for services,
        // 1,000 km, returns today and tomorrow
        const settings::AlertLeadTimes leads = f.alertLeadTimes();
        // Comparing two lists gives one failure message that shows all five lead times at once.
        QCOMPARE((QList<int>{leads.registrationDays, leads.insuranceDays, leads.serviceDays, leads.serviceKm, leads.returnDays}),
                 (QList<int>{30, 30, 14, 1000, 1}));
        QCOMPARE(f.PageControl1->tabText(6), QStringLiteral("Uvjeti najma"));   // the agency's rental conditions
        QCOMPARE(f.PageControl1->tabText(7), QStringLiteral("Sigurnosne kopije"));
        // ListBox1 lists the tables only after a successful "Provjeri" (Button2); it stays hidden
        // until then.
        QVERIFY(!f.ListBox1->isVisible());
        // dialogs.shown records every scripted dialog, so empty means building the form raised no
        // message.
        QVERIFY(env->dialogs.shown.empty());
    }

    // Where the default database lives: beside a program started from its build folder,
    // in the user's data folder for an installed one (<prefix>/bin beside <prefix>/share/kavor)
    // and for one whose folder cannot be written.
    void defaultDatabaseFolder_data()
    {
        // Each row gives the program folder inside a temporary tree, an extra folder to create,
        // whether the program folder is made read-only, and whether the database is expected
        // beside the program.
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("makeFolders");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("beside");
        QTest::newRow("build folder") << "build" << "" << false << true;
        QTest::newRow("a bin folder of a build tree") << "bin" << "" << false << true;
        // A usr/bin with a sibling usr/share/kavor counts as installed, so the database goes to
        // the user's data folder even though usr/bin is writable here.
        QTest::newRow("installed") << "usr/bin" << "usr/share/kavor" << false << false;
        QTest::newRow("folder not writable") << "opt/kavor" << "" << true << false;
    }
    void defaultDatabaseFolder()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, makeFolders);
        QFETCH(bool, readOnly);
        QFETCH(bool, beside);
        // Permission bits do not stop root, so the read-only row would get the folder beside the
        // program and fail.
        if (readOnly && ::geteuid() == 0) QSKIP("root writes every folder");
        QTemporaryDir tree;
        const QString folder = tree.filePath(programFolder);
        QVERIFY(QDir().mkpath(folder));
        if (!makeFolders.isEmpty()) QVERIFY(QDir().mkpath(tree.filePath(makeFolders)));
        // Owner read and execute only: the folder can be entered and listed but not written.
        if (readOnly) QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const QString expected = beside ? folder + QStringLiteral("/Baza/KAVOR.FDB")
                                        : settings::userDataFolder() + QStringLiteral("/Baza/KAVOR.FDB");
        // defaultDatabasePath takes the program folder as its argument, so any folder can be tried
        // without moving the test binary.
        QCOMPARE(settings::defaultDatabasePath(folder), expected);
        QVERIFY(settings::userDataFolder().endsWith(QStringLiteral("/Brelmor/Kavor")));
        // Write permission is given back so that QTemporaryDir can remove the tree at the end of
        // the scope.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Stored values and what the dialog shows after loading them.
    void loading_data()
    {
        QTest::addColumn<QVariantMap>("main");
        QTest::addColumn<QVariantMap>("print");
        QTest::addColumn<bool>("lokal");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("startCheck");
        QTest::addColumn<QString>("printer");    // empty: nothing selected
        QTest::addColumn<bool>("showBefore");

        // An empty map writes nothing to that store, so the form sees the key as missing.
        const QVariantMap none;
        QTest::newRow("Local 0 with a server") << QVariantMap{{"Local", 0}, {"Server", "poslovnica.lan"}} << none
                                               << false << "poslovnica.lan" << false << false << "" << false;
        // Only 1 ticks Lokal: 0 and 2 leave it unticked, and a missing key ticks it.
        QTest::newRow("Local 2 is unticked") << QVariantMap{{"Local", 2}} << none << false << "" << false << false << "" << false;
        QTest::newRow("Prompt 1") << QVariantMap{{"Prompt", 1}} << none << true << "" << true << false << "" << false;
        QTest::newRow("Prompt 2 is unticked") << QVariantMap{{"Prompt", 2}} << none << true << "" << false << false << "" << false;
        // StartCheck ticks on 2 as well, while Prompt 2 stays unticked; closingStoresEverything
        // shows the form writes StartCheck as 1.
        QTest::newRow("StartCheck 2 is ticked") << QVariantMap{{"StartCheck", 2}} << none << true << "" << false << true << "" << false;
        QTest::newRow("StartCheck 0") << QVariantMap{{"StartCheck", 0}} << none << true << "" << false << false << "" << false;
        QTest::newRow("print key missing") << none << none << true << "" << false << false << "" << false;
        QTest::newRow("stored printer installed") << none << QVariantMap{{"EVPisac", "Canon iR"}, {"EVShowBefore", 1}}
                                                  << true << "" << false << false << "Canon iR" << true;
        // A stored printer that is not in the list selects nothing, and EVShowBefore 0 leaves the
        // box unticked.
        QTest::newRow("stored printer gone") << none << QVariantMap{{"EVPisac", "Epson LX-300"}, {"EVShowBefore", 0}}
                                             << true << "" << false << false << "" << false;
        // Printer names match by case: "canon ir" does not select the installed entry.
        QTest::newRow("printer name differs in case") << none << QVariantMap{{"EVPisac", "canon ir"}}
                                                      << true << "" << false << false << "" << false;
        // A print key with no printer name selects the first printer, and EVShowBefore 5 ticks the
        // box just as 1 does.
        QTest::newRow("key without printer: the first") << none << QVariantMap{{"EVShowBefore", 5}}
                                                        << true << "" << false << false << "HP LaserJet" << true;
    }
    void loading()
    {
        QFETCH(QVariantMap, main);
        QFETCH(QVariantMap, print);
        // The values are written before the form is built, because the form loads them when it is
        // constructed, as the checks right after construction show.
        for (auto it = main.begin(); it != main.end(); ++it) TempStores::setMain(it.key(), it.value());
        for (auto it = print.begin(); it != print.end(); ++it) TempStores::setPrint(it.key(), it.value());
        TOptionForm f;
        QFETCH(bool, lokal);
        QFETCH(QString, server);
        QFETCH(bool, prompt);
        QFETCH(bool, startCheck);
        QFETCH(QString, printer);
        QFETCH(bool, showBefore);
        QCOMPARE(f.Lokal->isChecked(), lokal);
        // Server is enabled exactly when Lokal is unticked.
        QCOMPARE(f.Server->isEnabled(), !lokal);
        QCOMPARE(f.Server->text(), server);
        QCOMPARE(f.CheckBox1->isChecked(), prompt);
        // Prompting for the login disables the user and password edits together with their labels.
        QCOMPARE(f.Edit2->isEnabled(), !prompt);
        QCOMPARE(f.MaskEdit1->isEnabled(), !prompt);
        QCOMPARE(f.LKorisnik->isEnabled(), !prompt);
        QCOMPARE(f.LLozinka->isEnabled(), !prompt);
        QCOMPARE(f.StartCheck->isChecked(), startCheck);
        // An index of -1 is mapped to an empty string, so "nothing selected" compares equal to the
        // rows' empty printer.
        QCOMPARE(f.EVPrinter->currentIndex() >= 0 ? f.EVPrinter->currentText() : QString(), printer);
        QCOMPARE(f.ShowBeforeEvIspis->isChecked(), showBefore);
        // showing reloads the print setup on a fresh printer list: the same outcome
        f.show();
        QCOMPARE(f.EVPrinter->currentIndex() >= 0 ? f.EVPrinter->currentText() : QString(), printer);
    }

    void closingStoresEverything()
    {
        {
            TOptionForm f;
            f.show();
            f.TvNaziv->setText(QStringLiteral("Rent-a-car Šišmiš d.o.o."));
            f.TvZiro->setText(QStringLiteral("HR1210010051863000160"));
            f.TvMBR->setText(QStringLiteral("01234567890123456"));   // cut at 13
            f.MainNaslov->setText(QStringLiteral("Čćđ najam"));
            // tick goes through a real mouse click so the box's click handlers run; setChecked
            // alone would not run them.
            tick(f.StartCheck);
            // The "Pristup bazi" page is made current before its controls are clicked and typed
            // into.
            f.PageControl1->setCurrentIndex(2);
            // Lokal starts ticked, so this click unticks it: Local is stored as 0 and Server
            // becomes enabled for the text below.
            tick(f.Lokal);
            f.Server->setText(QStringLiteral("10.0.0.5"));
            // Index 1 is the second name set in init, which is what EVPisac must hold afterwards.
            f.EVPrinter->setCurrentIndex(1);
            // "Otkaži": no OK, but everything is stored
            QTest::mouseClick(f.Button7, Qt::LeftButton);
            QCOMPARE(f.result(), int(QDialog::Rejected));
        }
        QCOMPARE(TempStores::main("Tvrtka").toString(), QStringLiteral("Rent-a-car Šišmiš d.o.o."));
        // The 17 characters passed to setText are cut at the edit's maxLength of 13, so only the
        // first 13 reach the store.
        QCOMPARE(TempStores::main("TMBR").toString(), QStringLiteral("0123456789012"));
        QCOMPARE(TempStores::main("StartCheck").toInt(), 1);
        QCOMPARE(TempStores::main("Local").toInt(), 0);
        // Prompt stays 0 because CheckBox1 was never touched; EVShowBefore 0 follows the same way.
        QCOMPARE(TempStores::main("Prompt").toInt(), 0);
        QCOMPARE(TempStores::print("EVPisac").toString(), QStringLiteral("Canon iR"));
        QCOMPARE(TempStores::print("EVShowBefore").toInt(), 0);
        TOptionForm g;   // a restart
        QCOMPARE(g.TvNaziv->text(), QStringLiteral("Rent-a-car Šišmiš d.o.o."));
        QCOMPARE(g.MainNaslov->text(), QStringLiteral("Čćđ najam"));
        QCOMPARE(g.TvZiro->text(), QStringLiteral("HR1210010051863000160"));
        QVERIFY(g.StartCheck->isChecked());
        QVERIFY(!g.Lokal->isChecked() && g.Server->isEnabled());
        QCOMPARE(g.Server->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(g.EVPrinter->currentText(), QStringLiteral("Canon iR"));
        QVERIFY(env->dialogs.shown.empty());
    }

    // A stored value longer than its edit takes when typed is shown whole and written back
    // whole at the next close; typing stays limited.
    void storedValueKeptWhole_data()
    {
        // Stored values longer than, equal to, and shorter than the edit's limit of 13, and an
        // empty one.
        QTest::addColumn<QString>("stored");
        QTest::newRow("MBR of 20 characters") << QStringLiteral("HR123456789012345678");
        QTest::newRow("MBR of 14 characters") << QStringLiteral("01234567890123");
        QTest::newRow("MBR of 13 characters") << QStringLiteral("0123456789012");
        QTest::newRow("MBR empty") << QString();
    }
    void storedValueKeptWhole()
    {
        QFETCH(QString, stored);
        // Stored before the form is built, since the form loads when it is constructed.
        TempStores::setMain(QStringLiteral("TMBR"), stored);
        {
            TOptionForm f;
            // For the 20- and 14-character rows this holds although maxLength is 13: loading does
            // not cut what was stored.
            QCOMPARE(f.TvMBR->text(), stored);
            f.show();
            f.TvAdresa->setText(QStringLiteral("Ilica 3"));
            // Closing writes every field back, so TMBR is written again with the untouched loaded
            // text; the address shows that the write took place.
            f.reject();
        }
        QCOMPARE(TempStores::main("TMBR").toString(), stored);
        QCOMPARE(TempStores::main("TAdresa").toString(), QStringLiteral("Ilica 3"));
        TOptionForm g;
        QCOMPARE(g.TvMBR->text(), stored);
        // a new value typed in is cut at 13 again
        g.show();
        g.TvMBR->clear();
        g.TvMBR->setFocus();
        QTest::keyClicks(g.TvMBR, QStringLiteral("98765432109876543"));
        // Seventeen characters are typed and only the first 13 are accepted.
        QCOMPARE(g.TvMBR->text(), QStringLiteral("9876543210987"));
        g.reject();
    }

    void snimiPromjeneReturnsOk()
    {
        TOptionForm f;
        f.show();
        f.TvAdresa->setText(QStringLiteral("Ilica 1"));
        // Button1 is "Snimi promjene": it stores the fields and accepts the dialog.
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(!f.isVisible());
        QCOMPARE(TempStores::main("TAdresa").toString(), QStringLiteral("Ilica 1"));
        // closing through the frame stores too, with the result "Cancel"
        f.show();
        f.TvAdresa->setText(QStringLiteral("Ilica 2"));
        // Closing through the frame gives Rejected, and the store still gets the new address.
        f.close();
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(TempStores::main("TAdresa").toString(), QStringLiteral("Ilica 2"));
    }

    void printSetupMissingStoresEmptyName()
    {
        {
            TOptionForm f;
            f.show();
            QCOMPARE(f.EVPrinter->currentIndex(), -1);
            f.reject();
        }
        // isValid shows that the EVPisac key now exists, even though its value is an empty name.
        QVERIFY(TempStores::print("EVPisac").isValid());
        QCOMPARE(TempStores::print("EVPisac").toString(), QString());
        TOptionForm g;   // the key exists now, with an empty name: still nothing selected
        QCOMPARE(g.EVPrinter->currentIndex(), -1);
    }

    void changeMark_data()
    {
        // Each row names a widget by its object name and whether a change to it marks the
        // connection settings as changed.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("marks");
        // Only the four connection edits mark; the check boxes and the company fields do not.
        QTest::newRow("Server") << "Server" << true;
        QTest::newRow("Edit1") << "Edit1" << true;
        QTest::newRow("Edit2") << "Edit2" << true;
        QTest::newRow("MaskEdit1") << "MaskEdit1" << true;
        QTest::newRow("Lokal") << "Lokal" << false;
        QTest::newRow("CheckBox1") << "CheckBox1" << false;
        QTest::newRow("TvNaziv") << "TvNaziv" << false;
        QTest::newRow("MainNaslov") << "MainNaslov" << false;
    }
    void changeMark()
    {
        QFETCH(QString, control);
        QFETCH(bool, marks);
        TOptionForm f;
        QCOMPARE(f.DBPromjenaStatus->text(), QStringLiteral("*"));   // loading set the texts
        f.show();
        QVERIFY(f.DBPromjenaStatus->text().isEmpty());              // showing clears it
        // findChild looks the widget up by object name, so the row strings must match the widgets'
        // object names exactly.
        QWidget* w = f.findChild<QWidget*>(control);
        QVERIFY(w);
        // The company fields (Tv… and MainNaslov) are on page 0; the rest are on page 2.
        f.PageControl1->setCurrentIndex(control.startsWith(QLatin1String("Tv")) || control == QLatin1String("MainNaslov") ? 0 : 2);
        // Server is disabled while Lokal is ticked, so Lokal is unticked and LokalClick is called
        // directly to enable it; setChecked does not run the handler. The comma makes both
        // statements depend on the if.
        if (control == QLatin1String("Server")) f.Lokal->setChecked(false), f.LokalClick();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("x"));
        } else {
            tick(qobject_cast<QCheckBox*>(w));
        }
        // changed() and the "*" in DBPromjenaStatus must agree for every row.
        QCOMPARE(f.changed(), marks);
        QCOMPARE(f.DBPromjenaStatus->text(), marks ? QStringLiteral("*") : QString());
        f.reject();
        f.show();
        // After a reject, showing the form again clears the changed state.
        QVERIFY(!f.changed());
    }

    void enablingRules()
    {
        TOptionForm f;
        f.show();
        f.PageControl1->setCurrentIndex(2);
        QVERIFY(!f.Server->isEnabled());
        tick(f.Lokal);
        QVERIFY(f.Server->isEnabled());
        tick(f.CheckBox1);
        // Ticking CheckBox1 disables the user and password edits and their labels; unticking
        // enables all four again.
        QVERIFY(!f.Edit2->isEnabled() && !f.MaskEdit1->isEnabled() && !f.LKorisnik->isEnabled() && !f.LLozinka->isEnabled());
        tick(f.CheckBox1);
        QVERIFY(f.Edit2->isEnabled() && f.MaskEdit1->isEnabled() && f.LKorisnik->isEnabled() && f.LLozinka->isEnabled());
    }

    void focusColours()
    {
        TOptionForm f;
        f.show();
        f.PageControl1->setCurrentIndex(2);
        // The form is made the active window so that setFocus really moves the focus and the
        // colour change follows.
        QApplication::setActiveWindow(&f);
        const QColor normal = QApplication::palette().color(QPalette::Base);
        f.Edit1->setFocus();
        // The focused edit's Base colour is the form's Midlight; when the edit loses focus it goes
        // back to the application's normal Base.
        QCOMPARE(f.Edit1->palette().color(QPalette::Base), f.palette().color(QPalette::Midlight));
        f.Edit2->setFocus();
        QCOMPARE(f.Edit1->palette().color(QPalette::Base), normal);
        QCOMPARE(f.Edit2->palette().color(QPalette::Base), f.palette().color(QPalette::Midlight));
    }

    void passwordRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        // Prefixes of this string, lengths 0 to 20, cover the empty password and non-Latin
        // letters.
        const QString chars = QStringLiteral("aB3#xQ7r-Kd9šČ!zž%ĐYw");
        for (int n = 0; n <= 20; ++n) QTest::addRow("length %d", n) << chars.left(n);
        // Rows that put key characters at the positions where they meet the key, or beyond the
        // eighth position.
        QTest::newRow("the key itself") << QStringLiteral("#Q7r-Kd9");
        QTest::newRow("key characters in place") << QStringLiteral("#abr-xd9");
        QTest::newRow("key characters past 8") << QStringLiteral("abcdefgh#Q7r");
        QTest::newRow("escape mark in front") << QString(QChar(0x22)) + QStringLiteral("hello");
        QTest::newRow("the default") << QStringLiteral("tribolen4");
    }
    void passwordRoundTrip()
    {
        QFETCH(QString, password);
        // Scrambling is its own inverse and keeps the length, for every row.
        QCOMPARE(settings::ScramblePassword(settings::ScramblePassword(password)), password);
        QCOMPARE(settings::ScramblePassword(password).size(), password.size());
        {
            TOptionForm f;
            f.MaskEdit1->setText(password);
            f.SaveSettings();
        }
        const QString stored = TempStores::main("USER2").toString();
        // An empty password is stored as an empty string.
        if (password.isEmpty()) QCOMPARE(stored, QString());
        // A character XORed with the equal key character gives zero, as the "the key itself" row
        // does at every position; the stored form must still hold no NUL.
        QVERIFY(!stored.contains(QChar(0)));
        TOptionForm g;
        QCOMPARE(g.MaskEdit1->text(), password);
    }

    void passwordPlainForm()
    {
        // Up to 8 characters without a key character in place: stored as the XOR itself,
        // and a value written in that form by an older installation reads back.
        const QString pw = QStringLiteral("auto2024");
        QString expected;
        const QString key = QStringLiteral("#Q7r-Kd9");
        // Each of the eight characters is XORed with the key character at the same index, so the
        // key's eight characters are enough.
        for (int i = 0; i < pw.size(); ++i) expected += QChar(pw[i].unicode() ^ key[i].unicode());
        QCOMPARE(settings::ScramblePassword(pw), expected);
        {
            TOptionForm f;
            f.MaskEdit1->setText(pw);
            f.SaveSettings();
        }
        // The store holds exactly that raw XOR form for this password.
        QCOMPARE(TempStores::main("USER2").toString(), expected);
        // Writes the raw scrambled form directly, as an older installation would, and the form
        // must read it back.
        TempStores::setMain("USER2", settings::ScramblePassword(QStringLiteral("tajna")));
        TOptionForm g;
        QCOMPARE(g.MaskEdit1->text(), QStringLiteral("tajna"));
    }

    // The machine-wide file holds the scrambled password: owner and group only, whether the
    // dialog makes it or finds it world-readable from before.
    void machineFileNotWorldReadable_data()
    {
        QTest::addColumn<bool>("existedOpen");
        QTest::newRow("new file") << false;
        QTest::newRow("world-readable before") << true;
    }
    void machineFileNotWorldReadable()
    {
        QFETCH(bool, existedOpen);
        const QString file = settings::machineStore()->fileName();
        if (existedOpen) {
            TempStores::setMain(QStringLiteral("Tvrtka"), QStringLiteral("Stara tvrtka"));
            // Owner read-write plus group and other read: world-readable before the form saves.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        TOptionForm f;
        f.show();
        f.MaskEdit1->setText(QStringLiteral("tajna"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        QVERIFY(env->dialogs.shown.empty());
        const QFile::Permissions p = QFileInfo(file).permissions();
        // After the save, owner and group must both read and write the file.
        QCOMPARE(p & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        // Others get no permission bit at all.
        QCOMPARE(p & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), QFile::Permissions());
        // USER2 holds the scrambled password in encoded form, and decoding it gives the scramble
        // back.
        QCOMPARE(settings::decodeStoredPassword(TempStores::main("USER2").toString()), settings::ScramblePassword("tajna"));
    }

    void unwritableStoreWarnsOnce()
    {
        // The store cannot be written, so each save warns once; the dialog still accepts and the
        // typed value stays for this run.
        env->stores.makeSystemUnwritable();
        TOptionForm f;
        f.show();
        f.TvNaziv->setText(QStringLiteral("Nova tvrtka"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        QCOMPARE(env->dialogs.texts(QStringLiteral("warning")).size(), 1);
        QVERIFY(env->dialogs.texts(QStringLiteral("warning")).first().startsWith(QStringLiteral("Postavke nisu spremljene")));
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.TvNaziv->text(), QStringLiteral("Nova tvrtka"));   // stays in use for the run
        env->dialogs.clear();
        f.show();
        f.PageControl1->setCurrentIndex(2);
        // Button3 ("Zapamti") saves too and so warns once more, after the earlier warning was
        // cleared.
        QTest::mouseClick(f.Button3, Qt::LeftButton);
        QCOMPARE(env->dialogs.texts(QStringLiteral("warning")).size(), 1);
    }

    void zapamtiStoresConnectionOnly()
    {
        testing_support::TempDatabase db;
        TOptionForm f;
        f.show();
        f.PageControl1->setCurrentIndex(2);
        f.Edit1->setText(db.path());
        f.TvNaziv->setText(QStringLiteral("Ne sprema se"));
        // Button2 ("Provjeri") connects to the temporary database and shows the table list;
        // Button3 then hides it and stores the connection fields.
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QVERIFY(f.ListBox1->isVisible());
        QTest::mouseClick(f.Button3, Qt::LeftButton);
        QVERIFY(!f.ListBox1->isVisible());
        QCOMPARE(TempStores::main("DB").toString(), db.path());
        QCOMPARE(TempStores::main("USER").toString(), QStringLiteral("SYSDBA"));
        QCOMPARE(TempStores::main("Local").toInt(), 1);
        QCOMPARE(TempStores::main("Prompt").toInt(), 0);
        // The company name typed on another page is not stored by "Zapamti".
        QVERIFY(!TempStores::main("Tvrtka").isValid());
        // texts() of every kind holds only the success message from "Provjeri": "Zapamti" shows
        // nothing of its own.
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Postavke su u redu - spajanje je uspjelo!")});
    }

    void provjeriSuccess()
    {
        testing_support::TempDatabase db;
        // A data module made alongside stays closed with no database name, so the check opens a
        // connection of its own.
        db::TDataModule1 dm;
        TOptionForm f;
        f.show();
        f.PageControl1->setCurrentIndex(2);
        f.Edit1->setText(db.path());
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QCOMPARE(env->dialogs.texts(QStringLiteral("information")), QStringList{QStringLiteral("Postavke su u redu - spajanje je uspjelo!")});
        QVERIFY(f.ListBox1->isVisible());
        QStringList items;
        for (int i = 0; i < f.ListBox1->count(); ++i) items << f.ListBox1->item(i)->text();
        // The tables come back in alphabetical order.
        QCOMPARE(items, (QStringList{"BOJE", "CJENIK", "KORISNICI", "OSIGURANJA", "REGOZ", "SERVISI", "UGOVORI", "VOZILA"}));
        QVERIFY(!dm.DB.isOpen());   // the shared connection is never touched
        QVERIFY(dm.DB.databaseName().isEmpty());
    }

    void provjeriFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("prompt");
        // A path that does not exist fails without any login dialog.
        QTest::newRow("missing file") << "/nonexistent/folder/KAVOR.FDB" << false;
        // An empty path here means the real temporary database; with prompting on and no scripted
        // login answer, the login is taken as cancelled and the check fails.
        QTest::newRow("login cancelled") << "" << true;
    }
    void provjeriFailure()
    {
        QFETCH(QString, path);
        QFETCH(bool, prompt);
        testing_support::TempDatabase db;
        TOptionForm f;
        f.show();
        f.PageControl1->setCurrentIndex(2);
        f.Edit1->setText(path.isEmpty() ? db.path() : path);
        if (prompt) tick(f.CheckBox1);
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QCOMPARE(env->dialogs.texts(QStringLiteral("error")), QStringList{QStringLiteral("Pogreška prilikom spajanja na poslužitelj i bazu podataka!")});
        QVERIFY(!f.ListBox1->isVisible());
        // The login dialog is asked with the database path as its text.
        if (prompt) QCOMPARE(env->dialogs.texts(QStringLiteral("login")), QStringList{db.path()});
    }

    void provjeriWithLogin()
    {
        testing_support::TempDatabase db;
        TOptionForm f;
        f.show();
        f.PageControl1->setCurrentIndex(2);
        f.Edit1->setText(db.path());
        tick(f.CheckBox1);
        // A scripted login answer that accepts, so the prompted login succeeds against the
        // temporary database.
        env->dialogs.loginAnswers.push_back({true, QStringLiteral("SYSDBA"), QStringLiteral("x")});
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QCOMPARE(env->dialogs.texts(QStringLiteral("information")), QStringList{QStringLiteral("Postavke su u redu - spajanje je uspjelo!")});
        QVERIFY(f.ListBox1->isVisible());
    }

    void fileChoosers()
    {
        TOptionForm f;
        f.show();
        f.PageControl1->setCurrentIndex(2);
        env->dialogs.fileAnswers = {QStringLiteral("/srv/baze/NOVA.FDB")};
        // Button27 opens the database chooser titled "Odredite bazu"; the scripted answer fills
        // Edit1 and marks the form as changed.
        QTest::mouseClick(f.Button27, Qt::LeftButton);
        QCOMPARE(f.Edit1->text(), QStringLiteral("/srv/baze/NOVA.FDB"));
        QVERIFY(f.changed());
        // No scripted answers are left, so the chooser counts as cancelled and Edit1 keeps its
        // text.
        QTest::mouseClick(f.Button27, Qt::LeftButton);   // cancelled: unchanged
        QCOMPARE(f.Edit1->text(), QStringLiteral("/srv/baze/NOVA.FDB"));
        QCOMPARE(env->dialogs.texts(QStringLiteral("file")), (QStringList{"Odredite bazu", "Odredite bazu"}));
        f.PageControl1->setCurrentIndex(0);
        env->dialogs.fileAnswers = {QStringLiteral("/srv/slike/logo.jpg")};
        // BitBtn1 opens the picture chooser, and its answer becomes the logo path.
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        QCOMPARE(f.Logo->text(), QStringLiteral("/srv/slike/logo.jpg"));
        QCOMPARE(env->dialogs.texts(QStringLiteral("picture")).size(), 1);
    }
};

KAVOR_APP_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
