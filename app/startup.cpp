/*
 * Builds the application's windows and the data module and wires them to the main window. The main
 * window, about box, data module and settings dialog are made at once in numbered order, and their
 * pointers are set on the main window. Every other window is an `OnFirstUse` whose maker calls
 * `get()` on the windows it works with. Opening one window can therefore make a chain of others,
 * and a maker that reached back to its own window would throw. Each main-window action is attached
 * here to a lambda that makes the window on demand. `startAutoBackup` and `finishAutoBackup`
 * bracket the session's automatic backup and share one `AutoBackup` instance.
 */
#include "app/startup.h"
#include "vehicles/registracijeunos.h"
#include "app/sigurnosnakopija.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include <QCoreApplication>
#include <QLabel>
#include <QThread>
#include <QStatusBar>

namespace kavor {

Startup::Startup()
{
    // Made first, because every later window takes it as parent.
    MainForm = std::make_unique<TMainForm>();                                 //  1
    AboutForm = std::make_unique<TAboutForm>(MainForm.get());                 //  2
    MainForm->AboutForm = AboutForm.get();
    DataModule1 = std::make_unique<db::TDataModule1>();                       //  3
    MainForm->DataModule1 = DataModule1.get();
    // Loading the stored settings here means any later maker or lambda that reads `OptionForm`
    // sees them.
    OptionForm = std::make_unique<settings::TOptionForm>(MainForm.get());     //  4 loads the stored settings
    MainForm->OptionForm = OptionForm.get();

    // 5..17 and the windows beyond them: each gets its maker, which also hands it the windows
    // it works with (a setter or a constructor argument, never a global), and the main
    // window's action that opens it is attached now, so the menu is complete from the start.
    // Example:
    //   FKorisnikUnos.setMaker([this] { return std::make_unique<TFKorisnikUnos>(MainForm.get()); });   // 10
    //   MainForm->attach(TMainForm::Opens::NewCustomer, [this] {
    //       FKorisnikUnos->TableName = "KORISNICI"; ... FKorisnikUnos->Tag = -1; FKorisnikUnos->exec();
    //   });
    QWidget* const owner = MainForm.get();
    // Returns a fresh editor on each call instead of one shared instance, so each window given
    // this maker gets its own.
    auto registrationEditor = [](QWidget* parent) -> std::unique_ptr<fw::TFRepUnos> {
        return std::make_unique<vehicles::TFRegistracijeUnos>(parent);
    };

    // Opening the vehicle overview also makes the vehicle editor, and through it the colour list,
    // the price list with its editor, and the service and insurance editors.
    FVozilaPregled.setMaker([this, owner, registrationEditor] {                                   //  5
        auto w = std::make_unique<vehicles::TFVozilaPregled>(owner);
        w->setVehicleEditor(FVoziloUnos.get());
        w->setPriceList(FCjenikPregled.get());
        w->setServiceEditor(FServisUnos.get());
        w->setInsuranceEditor(FOsiguranjeUnos.get());
        w->setRegistrationEditorMaker(registrationEditor);
        return w;
    });
    MainForm->attach(TMainForm::Opens::Vehicles, [this] { showNonModal(FVozilaPregled.get()); });
    FVoziloUnos.setMaker([this, owner] {                                                          //  6
        auto w = std::make_unique<vehicles::TFVoziloUnos>(owner);
        w->setColourList(FBoje.get());
        return w;
    });
    // `Tag` is set on every opening because the same editor instance is reused between openings.
    MainForm->attach(TMainForm::Opens::NewVehicle, [this] {
        FVoziloUnos->Tag = -1;
        FVoziloUnos->exec();
    });
    FServisUnos.setMaker([owner] { return std::make_unique<vehicles::TFServisUnos>(owner); });     //  7
    FCjenikPregled.setMaker([this, owner] {                                                       //  8
        auto w = std::make_unique<vehicles::TFCjenikPregled>(owner);
        w->setEditor(FCjenikUnos.get());
        return w;
    });
    MainForm->attach(TMainForm::Opens::PriceList, [this] { showNonModal(FCjenikPregled.get()); });
    FCjenikUnos.setMaker([owner] { return std::make_unique<vehicles::TFCjenikUnos>(owner); });     //  9

    FKorisnikUnos.setMaker([owner] { return std::make_unique<customers::TFKorisnikUnos>(owner); }); // 10
    MainForm->attach(TMainForm::Opens::NewCustomer, [this] {
        // All four key values are set on each opening, so the reused editor does not keep the
        // previous record.
        customers::TFKorisnikUnos* e = FKorisnikUnos.get();
        e->TableName = QStringLiteral("KORISNICI");
        e->KeyFields = QStringLiteral("IDKORISNIKA");
        e->KeyValue = {-1};
        e->Tag = -1;
        e->exec();   // the counters follow when the main window is active again
    });
    FKorisniciPregled.setMaker([this, owner] {                                                    // 11
        auto w = std::make_unique<customers::TFKorisniciPregled>(owner);
        w->setEditor(FKorisnikUnos.get());
        return w;
    });
    MainForm->attach(TMainForm::Opens::Customers, [this] { showNonModal(FKorisniciPregled.get()); });
    FOsiguranjeUnos.setMaker([owner] { return std::make_unique<vehicles::TFOsiguranjeUnos>(owner); }); // 12

    // Reaches the print window only when a contract is printed, so making the overview or the
    // contract editor does not make it.
    auto printContract = [this](int id) { FUgovoriIsis->printContract(id); };
    FUgovoriPregled.setMaker([this, owner, printContract] {                                       // 13
        auto w = std::make_unique<contracts::TFUgovoriPregled>(owner);
        w->setEditor(FUgovorUnos.get());
        w->setPrinter(printContract);
        return w;
    });
    // The overview is made at the first call; both date ranges of the main window arrive here.
    MainForm->attachContracts([this](const QDate& from, const QDate& to) { FUgovoriPregled->showPeriod(from, to); });
    FUgovorUnos.setMaker([this, owner, printContract] {                                           // 14
        auto w = std::make_unique<contracts::TFUgovorUnos>(owner);
        w->setCustomerEditor(FKorisnikUnos.get());
        w->setPrintOut(printContract);
        return w;
    });
    MainForm->attach(TMainForm::Opens::NewContract, [this] {
        FUgovorUnos->Tag = -1;
        FUgovorUnos->exec();   // the counters follow when the main window is active again
    });

    FBoje.setMaker([owner] { return std::make_unique<vehicles::TFBoje>(owner); });                 // 15
    MainForm->attach(TMainForm::Opens::Colours, [this] { FBoje->exec(); });
    FUgovoriIsis.setMaker([this, owner] {                                                         // 16
        auto w = std::make_unique<contracts::TFUgovoriIsis>(owner);
        // The company data is read from the settings dialog, which outlives every window made
        // here.
        w->OptionForm = OptionForm.get();   // the company data as the settings dialog holds them
        return w;
    });
    FVozilaPromet.setMaker([owner] { return std::make_unique<vehicles::TFVozilaPromet>(owner); }); // 17

    // the windows beyond the described ones
    FUpozorenja.setMaker([this, owner, registrationEditor] {
        auto w = std::make_unique<vehicles::TFUpozorenja>(owner);
        w->setRegistrationEditorMaker(registrationEditor);
        w->setServiceEditor(FServisUnos.get());
        w->setInsuranceEditor(FOsiguranjeUnos.get());
        w->setContractEditor(FUgovorUnos.get());
        // Read at each call, so changed lead times apply without remaking the window.
        w->setLeadTimes([this] { return OptionForm->alertLeadTimes(); });   // as the settings dialog holds them
        // Gives no date when backups are not watched or the database is closed; otherwise the last
        // verified backup for this database and the configured folder.
        w->setLastBackup([this]() -> std::optional<QDateTime> {
            if (!watchBackups_ || !DataModule1->DB.isOpen()) return std::nullopt;
            const db::ServiceLogin login = db::serviceLogin(DataModule1->DB);
            return lastVerifiedBackup(login.databaseName(), settingsBackupFolder(login));
        });
        return w;
    });
    MainForm->attach(TMainForm::Opens::Alerts, [this] { FUpozorenja->showAlerts(); });
    // The start check also makes the alerts window, and the chain it pulls in, on first run.
    MainForm->attachStartCheck([this] { FUpozorenja->showIfAny(); });
    FRaspored.setMaker([this, owner] {
        auto w = std::make_unique<contracts::TFRaspored>(owner);
        w->setEditor(FUgovorUnos.get());
        return w;
    });
    // Takes today's date at each opening, not the date the program started.
    MainForm->attach(TMainForm::Opens::Timeline, [this] { FRaspored->showMonth(QDate::currentDate()); });
}

// Raising and activating bring an already open window forward from behind others, not just keep it
// visible.
void Startup::showNonModal(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

// Does nothing without an open database. The `AutoBackup` instance is made once and reused by
// `finishAutoBackup`.
void Startup::startAutoBackup()
{
    if (!DataModule1->DB.isOpen()) return;
    if (!AutoBackup1) AutoBackup1 = std::make_unique<AutoBackup>();
    const db::ServiceLogin login = db::serviceLogin(DataModule1->DB);
    // The label is the context of both connections, so deleting it also ends them.
    auto* shown = new QLabel(MainForm->StatusBar1);
    shown->setObjectName(QStringLiteral("LAutoKopija"));
    QObject::connect(AutoBackup1.get(), &AutoBackup::progress, shown, [shown](const QString& step, int percent) {
        shown->setText(QStringLiteral("Automatska sigurnosna kopija: %1 %")
                           .arg(percent) + (step.isEmpty() ? QString() : QStringLiteral(" (") + step + QLatin1Char(')')));
    });
    QObject::connect(AutoBackup1.get(), &AutoBackup::finished, shown, [this, shown](bool verified, const QString& text) {
        shown->setText(verified ? QStringLiteral("Automatska sigurnosna kopija je provjerena.")
                                : QStringLiteral("Automatska sigurnosna kopija nije uspjela."));
        // Only a failure interrupts with a dialog; the guard keeps a failing dialog from escaping
        // the signal handler.
        if (!verified) fw::guard([&] { fw::dialogs().warning(text, MainForm.get()); });
    });
    // The label joins the status bar only when a backup actually started; otherwise it is deleted
    // unused.
    if (AutoBackup1->startIfDue(login, settingsBackupFolder(login), settingsBackupKeep()))
        MainForm->StatusBar1->addPermanentWidget(shown);
    else
        delete shown;
}

void Startup::finishAutoBackup()
{
    if (!DataModule1->DB.isOpen()) {
        // Without a connection no closing backup can run; a backup started earlier is only waited
        // for.
        if (AutoBackup1) AutoBackup1->wait();
        return;
    }
    if (!AutoBackup1) AutoBackup1 = std::make_unique<AutoBackup>();
    const db::ServiceLogin login = db::serviceLogin(DataModule1->DB);
    const QString folder = settingsBackupFolder(login);
    // Returns quietly when no backup is running and none is due, so closing then shows no window.
    if (!AutoBackup1->running() && !AutoBackup1->due(login, folder)) return;
    // Drops the start's status handlers so a backup that finishes now reports only through
    // `lastProblem` below.
    QObject::disconnect(AutoBackup1.get(), &AutoBackup::finished, nullptr, nullptr);   // said below, once
    TFSigurnosnaKopija window(MainForm.get());
    window.setWindowTitle(QStringLiteral("Automatska sigurnosna kopija"));
    window.show();
    // With the stack window as context, this connection ends when the window is destroyed at the
    // end of the function.
    QObject::connect(AutoBackup1.get(), &AutoBackup::progress, &window, [&window](const QString& step, int percent) {
        window.progress(step, percent);
    });
    // Polls every 50 ms, processing events so progress from the running backup reaches the window.
    while (AutoBackup1->running()) {   // the start's backup, still running: its progress shows here
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    // Called only after any earlier backup has finished, with the same login, folder and keep
    // count.
    AutoBackup1->atClose(login, folder, settingsBackupKeep());
    window.hide();
    if (!AutoBackup1->lastProblem().isEmpty())
        fw::dialogs().warning(QStringLiteral("Automatska sigurnosna kopija baze nije uspjela:\n%1").arg(AutoBackup1->lastProblem()),
                              MainForm.get());
}

// Members go in reverse order: the later windows first, then the settings dialog, the data
// module (closing the connection ends its transactions by their default action), the about
// box and the main window.
Startup::~Startup() = default;

} // namespace kavor
