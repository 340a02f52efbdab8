#pragma once
// TFUgovoriPregled "Ugovori": the contracts of a period, optionally of one vehicle and one
// customer, with the totals of their amounts; the agency's daily and monthly business.
//
// The main window shows it for a period with showPeriod(from, to) (today to today, or the
// sliding month ending today). The list and the totals are read again at every showing, when
// a date box is left with another date and when a picker's choice changes; after the contract
// editor returns the list is re-read in place and the totals with it. The list holds every
// contract the totals count, each once, so the two always agree.
//
// The contract editor and the print-out are handed in by the start-up:
//
//   overview->setEditor(contractEditor);                                  // a fw::TFRepUnos
//   overview->setPrinter([printout](int id) { printout->preview(id); });
//   mainForm->attachContracts([overview](const QDate& a, const QDate& b) { overview->showPeriod(a, b); });
#include "db/dataset.h"
#include <QDialog>
#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace fw {
class TDatePicker;
class TDBEdit;
class TFRepUnos;
class TFrGrid;
}

namespace contracts {

class TFUgovoriGrafikon;
class TTFrKorisnici;
class TTFrVozila;

class TFUgovoriPregled : public QDialog {
    Q_OBJECT
public:
    explicit TFUgovoriPregled(QWidget* parent = nullptr);
    ~TFUgovoriPregled() override;

    // The contract editor: its Tag is set (-1 for a new contract, else the contract's
    // IDUGOVORA) and it is shown modally. Without one, opening and adding do nothing.
    void setEditor(fw::TFRepUnos* editor) { editor_ = editor; }
    // The print-out's preview of one contract. Without one, "Ispis ugovora" does nothing.
    void setPrinter(std::function<void(int idugovora)> print) { print_ = std::move(print); }
    // Sets the period and shows the window (or brings it to the front), reading the list anew.
    void showPeriod(const QDate& from, const QDate& to);

    // The statements, line by line.
    static QStringList listSql();
    static QStringList sumSql();

    db::Dataset IBQuery1;     // the list
    db::Dataset IBQuerySum;   // one row of totals

    // The filter strip
    QFrame* PanelTop = nullptr;
    fw::TDatePicker* DATUM_OD = nullptr;
    fw::TDatePicker* DATUM_DO = nullptr;
    TTFrVozila* FrVozila = nullptr;
    TTFrKorisnici* FrKorisnici1 = nullptr;

    // The list
    fw::TFrGrid* TFrGridUgovor = nullptr;
    QAction* Unosnovogugovora1 = nullptr;   // "Unos novog ugovora"

    // The totals
    QGroupBox* GroupBox1 = nullptr;          // "Ukupno:"
    fw::TDBEdit* REZERVACIJA_IZNOS = nullptr;
    fw::TDBEdit* DOSTAVA_IZNOS = nullptr;
    fw::TDBEdit* PRANJE_IZNOS = nullptr;
    fw::TDBEdit* GORIVO_IZNOS = nullptr;
    fw::TDBEdit* OSTECENJA_IZNOS = nullptr;
    fw::TDBEdit* KASNJENJE = nullptr;
    fw::TDBEdit* OSTALE_USLUGE = nullptr;
    fw::TDBEdit* NAJAM_IZNOS = nullptr;
    fw::TDBEdit* UKUPNO_CDW = nullptr;
    fw::TDBEdit* SVEUKUPNO = nullptr;
    QPushButton* BIspis = nullptr;           // "Ispis ugovora"
    QPushButton* BGrafikon = nullptr;        // "Grafikon"
    TFUgovoriGrafikon* FGrafikon = nullptr;  // made at its first use
    QPushButton* BitBtn1 = nullptr;          // "Povratak"

    // The line above an exported list: "Ugovori od 1. 11. 2026. do 30. 11. 2026.", with the
    // vehicle and the customer when chosen.
    QString exportTitle();

    // Re-reads the list and the totals when a filter value differs from the last reading,
    // when the list is closed, or always when forced.
    void RefreshContracts(bool force = false);

    void FormShow();
    void DATUM_ODExit() { RefreshContracts(); }
    void DATUM_DOExit() { RefreshContracts(); }
    void FrVozilaIBQuerypomIDVOZILAChange() { RefreshContracts(); }
    void TTFrKorisnici1IBQuerypomIDKORISNIKAChange() { RefreshContracts(); }
    void TFrGrid1GridDblClick();
    void Unosnovogugovora1Click();
    void BIspisClick();
    void BGrafikonClick();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void defineLists();
    void buildFilterStrip();
    void buildList();
    QWidget* buildBottomStrip();
    void IBQuery1AfterOpen();
    bool hasContract() const;
    int currentContract();
    fw::TFRepUnos* editor_ = nullptr;
    std::function<void(int)> print_;
    bool placed_ = false;
};

} // namespace contracts
