#include "app/startup.h"
#include "vehicles/registracijeunos.h"

namespace kavor {

Startup::Startup()
{
    MainForm = std::make_unique<TMainForm>();                                 //  1
    AboutForm = std::make_unique<TAboutForm>(MainForm.get());                 //  2
    MainForm->AboutForm = AboutForm.get();
    DataModule1 = std::make_unique<db::TDataModule1>();                       //  3
    MainForm->DataModule1 = DataModule1.get();
    OptionForm = std::make_unique<settings::TOptionForm>(MainForm.get());     //  4 loads the stored settings
    MainForm->OptionForm = OptionForm.get();

    // 5..17: the windows of vehicles, customers and contracts, in the order listed in
    // startup.h, each followed by the attach call that enables its menu action; a window that
    // works with another one gets it here (a setter or a constructor argument), never through
    // a global. Example:
    //   FKorisnikUnos = std::make_unique<TFKorisnikUnos>(MainForm.get());   // 10
    //   MainForm->attach(TMainForm::Opens::NewCustomer, [this] {
    //       FKorisnikUnos->TableName = "KORISNICI"; ... FKorisnikUnos->Tag = -1; FKorisnikUnos->exec();
    //   });

    FVozilaPregled = std::make_unique<vehicles::TFVozilaPregled>(MainForm.get());            //  5
    MainForm->attach(TMainForm::Opens::Vehicles, [this] { showNonModal(FVozilaPregled.get()); });
    FVoziloUnos = std::make_unique<vehicles::TFVoziloUnos>(MainForm.get());                  //  6
    MainForm->attach(TMainForm::Opens::NewVehicle, [this] {
        FVoziloUnos->Tag = -1;
        FVoziloUnos->exec();
    });
    FServisUnos = std::make_unique<vehicles::TFServisUnos>(MainForm.get());                  //  7
    FCjenikPregled = std::make_unique<vehicles::TFCjenikPregled>(MainForm.get());            //  8
    MainForm->attach(TMainForm::Opens::PriceList, [this] { showNonModal(FCjenikPregled.get()); });
    FCjenikUnos = std::make_unique<vehicles::TFCjenikUnos>(MainForm.get());                  //  9
    FCjenikPregled->setEditor(FCjenikUnos.get());

    FKorisnikUnos = std::make_unique<customers::TFKorisnikUnos>(MainForm.get());            // 10
    MainForm->attach(TMainForm::Opens::NewCustomer, [this] {
        customers::TFKorisnikUnos* e = FKorisnikUnos.get();
        e->TableName = QStringLiteral("KORISNICI");
        e->KeyFields = QStringLiteral("IDKORISNIKA");
        e->KeyValue = {-1};
        e->Tag = -1;
        e->exec();   // the counters follow when the main window is active again
    });
    FKorisniciPregled = std::make_unique<customers::TFKorisniciPregled>(MainForm.get());    // 11
    FKorisniciPregled->setEditor(FKorisnikUnos.get());
    MainForm->attach(TMainForm::Opens::Customers, [this] { showNonModal(FKorisniciPregled.get()); });
    FOsiguranjeUnos = std::make_unique<vehicles::TFOsiguranjeUnos>(MainForm.get());          // 12

    FUgovoriPregled = std::make_unique<contracts::TFUgovoriPregled>(MainForm.get());         // 13
    MainForm->attachContracts([this](const QDate& from, const QDate& to) { FUgovoriPregled->showPeriod(from, to); });
    FUgovorUnos = std::make_unique<contracts::TFUgovorUnos>(MainForm.get());                 // 14
    FUgovorUnos->setCustomerEditor(FKorisnikUnos.get());
    MainForm->attach(TMainForm::Opens::NewContract, [this] {
        FUgovorUnos->Tag = -1;
        FUgovorUnos->exec();   // the counters follow when the main window is active again
    });

    FBoje = std::make_unique<vehicles::TFBoje>(MainForm.get());                              // 15
    MainForm->attach(TMainForm::Opens::Colours, [this] { FBoje->exec(); });
    FUgovoriIsis = std::make_unique<contracts::TFUgovoriIsis>(MainForm.get());               // 16
    FUgovoriIsis->OptionForm = OptionForm.get();   // the company data as the settings dialog holds them
    FUgovorUnos->setPrintOut([this](int id) { FUgovoriIsis->printContract(id); });
    FUgovoriPregled->setEditor(FUgovorUnos.get());
    FUgovoriPregled->setPrinter([this](int id) { FUgovoriIsis->printContract(id); });
    FVozilaPromet = std::make_unique<vehicles::TFVozilaPromet>(MainForm.get());              // 17

    // the fleet windows that open one another
    FVoziloUnos->setColourList(FBoje.get());
    FVozilaPregled->setVehicleEditor(FVoziloUnos.get());
    FVozilaPregled->setPriceList(FCjenikPregled.get());
    FVozilaPregled->setServiceEditor(FServisUnos.get());
    FVozilaPregled->setInsuranceEditor(FOsiguranjeUnos.get());
    auto registrationEditor = [](QWidget* owner) -> std::unique_ptr<fw::TFRepUnos> {
        return std::make_unique<vehicles::TFRegistracijeUnos>(owner);
    };
    FVozilaPregled->setRegistrationEditorMaker(registrationEditor);

    // the windows beyond the described ones
    FUpozorenja = std::make_unique<vehicles::TFUpozorenja>(MainForm.get());
    FUpozorenja->setRegistrationEditorMaker(registrationEditor);
    FUpozorenja->setServiceEditor(FServisUnos.get());
    FUpozorenja->setInsuranceEditor(FOsiguranjeUnos.get());
    FUpozorenja->setContractEditor(FUgovorUnos.get());
    MainForm->attach(TMainForm::Opens::Alerts, [this] { FUpozorenja->showAlerts(); });
    MainForm->attachStartCheck([this] { FUpozorenja->showIfAny(); });
    FRaspored = std::make_unique<contracts::TFRaspored>(MainForm.get());
    FRaspored->setEditor(FUgovorUnos.get());
    MainForm->attach(TMainForm::Opens::Timeline, [this] { FRaspored->showMonth(QDate::currentDate()); });
}

void Startup::showNonModal(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

// Members go in reverse order: the later windows first, then the settings dialog, the data
// module (closing the connection ends its transactions by their default action), the about
// box and the main window.
Startup::~Startup() = default;

} // namespace kavor
