#pragma once
// TFUpozorenja "Upozorenja": what of the fleet falls due, one row each, the most urgent first:
// an active vehicle with no registration or no insurance at all; the latest registration and
// the latest insurance of each active vehicle that has run out or runs out within the lead
// time; the next service of its latest service that is due by date or by kilometres (counted
// from the odometer on the service's day to the latest reading of the vehicle) or was missed;
// the open rentals whose planned return (contract date + days) has passed, and those due back
// today or within the lead time. The lead times are the settings dialog's (page "Upozorenja").
// Rows already past their date (and vehicles that must not be rented) are red, rows due within
// 7 days orange. `kavor-db alerts` prints the same rows from the same statement.
//
// Shown from the menu "Vozila" and, when the settings' start-up check is ticked, after the
// main window's counters when anything is due. A double-click opens the editor that settles
// the row: a new registration, insurance or service of the vehicle, or the overdue contract;
// the list is read again when it returns. The editors are handed in by the start-up:
//
//   alerts->setRegistrationEditorMaker(...);   // one registration editor per use
//   alerts->setServiceEditor(serviceEditor);   alerts->setInsuranceEditor(insuranceEditor);
//   alerts->setContractEditor(contractEditor);
//   mainForm->attachStartCheck([alerts] { alerts->showIfAny(); });
#include "db/dataset.h"
#include "settings/settingsstore.h"
#include <QColor>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <QDateTime>

class QFrame;
class QLabel;
class QPushButton;

namespace fw {
class TFRepUnos;
class TFrGrid;
}

namespace vehicles {

class TFUpozorenja : public QDialog {
    Q_OBJECT
public:
    explicit TFUpozorenja(QWidget* parent = nullptr);
    ~TFUpozorenja() override;

    // What a row is about (the column VRSTA).
    enum Kind {
        Registration = 1, Insurance = 2, Service = 3, OverdueRental = 4, NoRegistration = 5, NoInsurance = 6,
        ReturnDue = 7, ServiceByKm = 8, RentalClash = 9, OldBackup = 10
    };
    // What counts as soon (orange), in days.
    static constexpr int kSoonDays = 7;

    // The list's statement: the fleet's head, then one SELECT per kind (kindsSql), then the
    // order. Its parameters are set by setParams from today and the lead times.
    static QStringList alertsSql();
    static QStringList fleetSql();
    static std::vector<QStringList> kindsSql();
    static void setParams(db::Params& params, const QDate& today, const settings::AlertLeadTimes& leads);
    // What a row says and its colour: the kind, its date (invalid when none), the kilometres
    // left to a service and the rental's number.
    struct RowText {
        QString what, when;
        QColor colour;
        std::optional<int> days;   // days left to its date (negative when past)
    };
    static RowText describe(int kind, const QDate& date, const db::Value& km, const QString& contractNumber,
                            const QDate& today);
    // "za 5 dana", "danas", "prije 3 dana".
    static QString daysText(int days);
    // What is due, as the list says it.
    static QString whatText(int kind, int days, const QString& contractNumber);
    // The row's colour by its days left: red when past, orange within 7 days, else none.
    static QColor rowColour(int days);

    void setRegistrationEditorMaker(std::function<std::unique_ptr<fw::TFRepUnos>(QWidget*)> make)
    {
        makeRegistrationEditor_ = std::move(make);
    }
    void setServiceEditor(fw::TFRepUnos* e) { FServisUnos_ = e; }
    void setInsuranceEditor(fw::TFRepUnos* e) { FOsiguranjeUnos_ = e; }
    void setContractEditor(fw::TFRepUnos* e) { FUgovorUnos_ = e; }
    // The lead times in force (the settings dialog's); without it, the stored ones.
    void setLeadTimes(std::function<settings::AlertLeadTimes()> leads) { leadTimes_ = std::move(leads); }
    // The time of the database's last verified backup (invalid: none; nullopt: unknown, no
    // row): a row when it is older than two days or missing.
    void setLastBackup(std::function<std::optional<QDateTime>()> last) { lastBackup_ = std::move(last); }

    // Shows the window (or brings it to the front) with the list read anew.
    void showAlerts();
    // The start-up check: reads the list and shows the window only when it is not empty.
    // True when shown.
    bool showIfAny();
    // Reads the list for today.
    void RefreshAlerts();

    db::Dataset IBQueryUpozorenja;

    QFrame* PanelTop = nullptr;
    QLabel* LStanje = nullptr;        // "Stanje na dan …"
    fw::TFrGrid* TFrGridUpozorenja = nullptr;
    QPushButton* BPovratak = nullptr;

    void TFrGridUpozorenjaDblClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void defineList();
    void calcFields(db::Dataset& d);
    void updateCount();
    void openEditor(fw::TFRepUnos* editor, const QString& table, const QString& keyFields,
                    std::initializer_list<db::Value> key);
    std::function<std::unique_ptr<fw::TFRepUnos>(QWidget*)> makeRegistrationEditor_;
    fw::TFRepUnos* FServisUnos_ = nullptr;
    fw::TFRepUnos* FOsiguranjeUnos_ = nullptr;
    fw::TFRepUnos* FUgovorUnos_ = nullptr;
    std::function<settings::AlertLeadTimes()> leadTimes_;
    std::function<std::optional<QDateTime>()> lastBackup_;
    QDate readFor_;          // the day the list was read for
    bool freshlyRead_ = false;   // read just before showing: the showing does not read again
    bool placed_ = false;
};

} // namespace vehicles
