#pragma once
// The settings store: the machine-wide part holds the settings of the agency and of the
// database connection, the per-user part the main window's position.
#include <QSettings>
#include <QString>
#include <memory>

namespace settings {

// Keys (groups) inside the stores.
inline const QString kMainKey = QStringLiteral("SOFTWARE/Brelmor/Kavor");
inline const QString kPrintSetupKey = QStringLiteral("SOFTWARE/Brelmor/Kavor/PrintSetup");
inline const QString kPositionKey = QStringLiteral("Software/Brelmor/Kavor/poz");

// The machine-wide store (system scope) and the current user's store (user scope only).
std::unique_ptr<QSettings> machineStore();
std::unique_ptr<QSettings> userStore();

// Writes what is pending and tells whether the store took it.
bool flush(QSettings& store);

// The password's stored form and back: one routine for both directions, its own inverse
// for passwords of any length (the 8-character key repeats).
QString ScramblePassword(const QString& text);

// A scrambled password as it goes into the store. A scrambled form that holds a zero
// character (or would be taken for the escaped form) is written escaped: kEscapeMark
// followed by four hexadecimal digits per character. Every other form is written as it is,
// so values stored in the plain form read back as before.
inline constexpr QChar kEscapeMark = QChar(0x0001);
QString encodeStoredPassword(const QString& scrambled);
QString decodeStoredPassword(const QString& stored);

// Defaults.
QString programFolder();              // the folder that holds the program file
// An installed program (<prefix>/bin with its files in <prefix>/share/kavor) or one whose
// folder cannot be written keeps its data in the user's data folder; a program started from
// its build folder keeps it beside itself.
bool dataBesideProgram(const QString& folder = programFolder());
QString userDataFolder();             // ~/.local/share/Brelmor/Kavor (XDG_DATA_HOME when set)
// <program folder or user data folder>/Baza/KAVOR.FDB
QString defaultDatabasePath(const QString& folder = programFolder());
// True when `path` is the default database kept in the user's data folder: the program
// creates that one itself when it is missing (nobody else can put it there).
bool isUserDefaultDatabase(const QString& path);
QString defaultLogoPath();            // <program folder>/kavor_logo.bmp, installed: <prefix>/share/kavor/
inline const QString kDefaultUser = QStringLiteral("SYSDBA");
inline const QString kDefaultPassword = QStringLiteral("tribolen4");
inline const QString kDefaultCompany = QStringLiteral("Auto Jadran d.o.o.");
inline const QString kDefaultAddress = QStringLiteral("Obala kneza Branimira 12");
inline const QString kDefaultTown = QStringLiteral("21000 Split");
inline const QString kDefaultContact = QStringLiteral("tel. 021 345 678, najam@autojadran.hr");
inline const QString kLogoFileName = QStringLiteral("kavor_logo.bmp");

// How far ahead the fleet's alerts look: the settings dialog's page "Upozorenja", stored in the
// machine-wide store (keys Upozorenje…); the defaults when nothing is stored.
struct AlertLeadTimes {
    int registrationDays = 30;   // registrations running out
    int insuranceDays = 30;      // insurances running out
    int serviceDays = 14;        // services due by date
    int serviceKm = 1000;        // services due by kilometres
    int returnDays = 1;          // rentals due back: today and the next days
};
AlertLeadTimes storedAlertLeadTimes();

} // namespace settings
