#pragma once
// The windows of the program: the main window, the about box, the data module and the
// settings dialog are created at start; every other window once, when it is first reached
// (a menu action, a window that opens it). All are destroyed together when the program
// ends, the later ones first.
#include "app/aboutform.h"
#include "app/autobackup.h"
#include "app/mainform.h"
#include "app/onfirstuse.h"
#include "customers/korisnicipregled.h"
#include "contracts/ugovoriisis.h"
#include "contracts/raspored.h"
#include "contracts/ugovoripregled.h"
#include "contracts/ugovorunos.h"
#include "customers/korisnikunos.h"
#include "db/datamodule.h"
#include "settings/optionform.h"
#include "vehicles/boje.h"
#include "vehicles/cjenikpregled.h"
#include "vehicles/cjenikunos.h"
#include "vehicles/osiguranjeunos.h"
#include "vehicles/servisunos.h"
#include "vehicles/upozorenja.h"
#include "vehicles/vozilapregled.h"
#include "vehicles/vozilapromet.h"
#include "vehicles/vozilounos.h"
#include <memory>

namespace kavor {

class Startup {
public:
    Startup();           // creates the first four, hidden, and tells how to make the others
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    static void showNonModal(QWidget* w);   // shown beside the others, brought to the front

    // The start-up order. The data module comes before every window whose datasets use its
    // connection, and the settings dialog reads the stored settings while it is created,
    // before the main window is first shown. A window that lands later is added as a member
    // at its numbered place below and given its maker at the same place in Startup::Startup().
    std::unique_ptr<TMainForm> MainForm;                     //  1 "Evidencija ugovora o najmu vozila"
    std::unique_ptr<TAboutForm> AboutForm;                   //  2 "O programu"
    std::unique_ptr<db::TDataModule1> DataModule1;           //  3 connection and transactions
    std::unique_ptr<settings::TOptionForm> OptionForm;       //  4 "Postavke sustava"
    OnFirstUse<vehicles::TFVozilaPregled> FVozilaPregled;         //  5 "Pregled vozila"  (Opens::Vehicles)
    OnFirstUse<vehicles::TFVoziloUnos> FVoziloUnos;               //  6 "Vozilo"          (Opens::NewVehicle)
    OnFirstUse<vehicles::TFServisUnos> FServisUnos;               //  7 "Servis"
    OnFirstUse<vehicles::TFCjenikPregled> FCjenikPregled;         //  8 "Cjenik"          (Opens::PriceList)
    OnFirstUse<vehicles::TFCjenikUnos> FCjenikUnos;               //  9 "Cjenik"
    OnFirstUse<customers::TFKorisnikUnos> FKorisnikUnos;          // 10 "Korisnik"  (Opens::NewCustomer)
    OnFirstUse<customers::TFKorisniciPregled> FKorisniciPregled;  // 11 "Korisnici" (Opens::Customers)
    OnFirstUse<vehicles::TFOsiguranjeUnos> FOsiguranjeUnos;       // 12 "Osiguranje"
    OnFirstUse<contracts::TFUgovoriPregled> FUgovoriPregled;      // 13 "Ugovori" (attachContracts)
    OnFirstUse<contracts::TFUgovorUnos> FUgovorUnos;              // 14 "Ugovor" (Opens::NewContract)
    OnFirstUse<vehicles::TFBoje> FBoje;                           // 15 "Boje" (Opens::Colours)
    OnFirstUse<contracts::TFUgovoriIsis> FUgovoriIsis;            // 16 "Ispis ugovora" (never shown itself)
    OnFirstUse<vehicles::TFVozilaPromet> FVozilaPromet;           // 17 "Pregled prometa po vozilu" (never shown)
    // Beyond the described windows, made after them:
    OnFirstUse<vehicles::TFUpozorenja> FUpozorenja;               // "Upozorenja" (Opens::Alerts, the start-up check)
    OnFirstUse<contracts::TFRaspored> FRaspored;                  // "Raspored vozila" (Opens::Timeline)

    // The automatic daily backup: begun once the main window is shown and connected (its
    // progress in the status bar), finished or made at the close. Last: its thread ends first.
    std::unique_ptr<AutoBackup> AutoBackup1;
    void watchBackups() { watchBackups_ = true; }   // "Upozorenja" warns of an old or missing backup
    void startAutoBackup();
    void finishAutoBackup();

private:
    bool watchBackups_ = false;
};

} // namespace kavor
