#pragma once
// TFUgovorUnos "Ugovor": the contract editor. A record editor (fw::TFRepUnos) for its frame,
// buttons, mode tag and generator; it keeps the contract row in a dataset of its own
// (IBQuery1 on IBTransaction2, changes held until saving) bound to about fifty controls and to
// the charge rules, and writes it through the contract store's checked save.
//
//   editor->Tag = -1;  editor->exec();       // a new contract
//   editor->Tag = id;  editor->exec();       // an existing one
//   editor->newContractFor(date, vehicle, "ZG 100-A");   // a new one of that date and vehicle
//
// The customer editor ("Novi") and the print-out ("Želite li ispisati ugovor?") are handed in
// by the start-up.
#include "contracts/charges.h"
#include "contracts/contractstore.h"
#include "db/dataset.h"
#include "framework/repunos.h"
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace customers {
class TFKorisnikUnos;
}

namespace fw {
class DateTimePair;
class TDBChoiceBox;
class TDatePicker;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TTimePicker;
}

namespace contracts {

class TFUgovorUnos : public fw::TFRepUnos {
    Q_OBJECT
public:
    explicit TFUgovorUnos(QWidget* parent = nullptr);
    ~TFUgovorUnos() override;

    void setCustomerEditor(customers::TFKorisnikUnos* e) { FKorisnikUnos_ = e; }
    // The print-out's preview of one saved contract; returns when the preview closes.
    void setPrintOut(std::function<void(int idugovora)> print) { print_ = std::move(print); }

    // Data
    db::Dataset IBQuery1;            // the contract row, on IBTransaction2
    db::Dataset IBQueryKorisnici;    // the customers, for the row's customer name and JMBG
    std::unique_ptr<ContractCharges> charges;   // with IBQueryVozila and IBQueryCjenik
    ContractStore store{IBQuery1};

    // The top row
    fw::TDBEdit* BROJ_UGOVORA = nullptr;
    fw::TDatePicker* DATUM_UGOVORA = nullptr;
    fw::TDatePicker* DATUM_ZAVRSETKA = nullptr;
    QToolButton* BitBtn2 = nullptr;
    // Customer
    QGroupBox* GroupBox1 = nullptr;
    fw::TDBEdit* DBEdit1 = nullptr;
    QPushButton* BKorisnici = nullptr;
    QPushButton* BitBtn1 = nullptr;
    fw::TDBEdit* JMBG = nullptr;
    // "Jezik ugovora:": the customer's language, changeable for this contract
    fw::TDBChoiceBox* JEZIK_UGOVORA = nullptr;
    // Vehicle
    QGroupBox* GroupBox2 = nullptr;
    fw::TDBLookupComboBox* IDVOZILA = nullptr;
    fw::TDBCheckBox *PRVA_POMOC_DN = nullptr, *TROKUT_DN = nullptr, *REZ_GUMA_DN = nullptr, *ZARULJE_DN = nullptr,
                    *SLEP_UZE = nullptr;
    // Pages
    QTabWidget* PageControl2 = nullptr;
    QWidget *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr;
    // "Obračun"
    QGroupBox* GroupBox3 = nullptr;
    fw::TDBEdit *CIJENA = nullptr, *CDW = nullptr, *KOL_DANA = nullptr, *UKUPNO1 = nullptr, *RABAT_POSTO = nullptr,
                *RABAT_IZNOS = nullptr, *UKUPNO2 = nullptr, *OSTALE_USLUGE = nullptr, *UKUPNO3 = nullptr, *PDV = nullptr,
                *SVEUKUPNO = nullptr, *BR_AUT = nullptr, *BR_CEKA = nullptr, *NACIN_PL_ODOBRIO = nullptr,
                *RABAT_ODOBRIO = nullptr, *IZNOS_POLOGA = nullptr;
    fw::TDatePicker* VALUTA = nullptr;
    fw::TDBComboBox *NACIN_PLACANJA = nullptr, *OBLIK_PLACANJA_POLOGA = nullptr;
    // "Oštećenja"
    QGroupBox* GroupBox4 = nullptr;
    fw::TDBMemo *STARA_OSTECENJA = nullptr, *NOVA_OSTECENJA = nullptr;
    fw::TDBEdit *OSTECENJA_IZNOS = nullptr, *NAPLATIO_OSTECENJA = nullptr;
    fw::TDBComboBox* NACIN_PLACANJA_OST = nullptr;
    fw::TDatePicker* VALUTA_OSTECENJA = nullptr;
    QToolButton* BBrisiNPValuta = nullptr;
    // "Kašnjenje"
    QGroupBox* GroupBox5 = nullptr;
    fw::TDBEdit *RELACIJA = nullptr, *KM_POLAZAK = nullptr, *KM_PLANIRANO = nullptr, *KM_DOLAZAK = nullptr,
                *RAZLIKA_SATI = nullptr, *IZNOS_ZAKASNINE = nullptr;
    fw::TDatePicker *SATI_OD_DATUM = nullptr, *SATI_DO_DATUM = nullptr;
    fw::TTimePicker *SATI_OD_SATI = nullptr, *SATI_DO_SATI = nullptr;
    fw::DateTimePair *SatiOd = nullptr, *SatiDo = nullptr;
    QToolButton *BBrisiSatiOd = nullptr, *BBrisiSatiDo = nullptr;
    QPushButton* BitBtn3 = nullptr;
    // "Plaćanje:"
    QGroupBox* GroupBox6 = nullptr;
    fw::TDBEdit *REZERVACIJA_IZNOS = nullptr, *DOSTAVA_IZNOS = nullptr, *PRANJE_IZNOS = nullptr, *GORIVO_IZNOS = nullptr,
                *OSTECENJA_IZNOS1 = nullptr, *KASNJENJE = nullptr, *OSTALE_USLUGE1 = nullptr, *NAJAM_IZNOS = nullptr,
                *UKUPNO_CDW = nullptr, *SVEUKUPNO1 = nullptr;

    static QStringList paymentMethods();

    // A new contract dated `date` with `vehicle` chosen when it is free on that date by the
    // free-vehicle rule; otherwise the contract keeps no vehicle and the warning notFreeText
    // names `vehicleName`. Shown modally; returns the modal result.
    int newContractFor(const QDate& date, int vehicle, const QString& vehicleName);
    static QString notFreeText(const QString& vehicleName, const QDate& date);
    // "Valuta" of a new contract: 14 days after the later of today and the contract date.
    static QDate defaultValuta(const QDate& contractDate);
    static QString deletedText() { return QStringLiteral("Ugovor je u međuvremenu obrisan na drugom radnom mjestu."); }
    // Whether the contract holds input not saved (asked before "Otkaži", Esc or the close box drop it).
    bool hasUnsavedInput();

    void EnsureEditing();
    void OpenContract();
    void BKorisniciClick();
    void BitBtn1Click();
    void BitBtn3Click();

public slots:
    void FormShow() override;
    void BSnimiClick() override;
    void BBrisanjeClick() override;
    void reject() override;   // "Odbaciti unesene promjene?" first when input would be lost

protected:
    void changeEvent(QEvent* e) override;
    void done(int result) override;

private:
    void buildTop(QVBoxLayout* page);
    void buildCalculation();
    void buildDamage();
    void buildLateness();
    void buildPayments(QVBoxLayout* page);
    void newContractDefaults();
    void oneRefresh(const std::function<void()>& assignments);
    void applyPreset();
    void openRow(int id);
    void setIfChanged(const char* column, const db::Value& v);
    void takeCustomer(int id, const QString& name, const QString& jmbg, const db::Decimal& rabat, const QString& language);
    bool refuse(const QString& text, QWidget* focus);
    customers::TFKorisnikUnos* FKorisnikUnos_ = nullptr;
    std::function<void(int)> print_;
    struct Preset {
        QDate date;
        int vehicle = 0;
        QString vehicleName;
    };
    std::optional<Preset> preset_;
    std::vector<db::Value> inputState();   // the row's stored columns and the date pickers
    void rememberInput();
    std::vector<db::Value> pristine_;      // as opened or as defaulted
    QDate valutaDefault_;                  // the due date a new contract was given   // newContractFor's date and vehicle, for the next showing
};

} // namespace contracts
