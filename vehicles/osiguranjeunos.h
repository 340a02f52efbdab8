#pragma once
// TFOsiguranjeUnos "Osiguranje": the editor of one insurance of a vehicle (a row of
// OSIGURANJA), on the record-editor base with its generated statements; the key is
// (IDVOZILA, IDOSIGURANJA), a new insurance drawing its number from GEN_OSIGURANJA_ID. One
// instance serves the whole run; the vehicle overview sets it up before each showing:
//
//   osiguranje->TableName = "OSIGURANJA"; osiguranje->KeyFields = "IDVOZILA;IDOSIGURANJA";
//   osiguranje->KeyValue = {vehicle, -1}; osiguranje->Tag = -1;          // a new insurance
//   osiguranje->KeyValue = {vehicle, id}; osiguranje->Tag = id;          // an existing one
//
// The vehicle shows in the disabled box "Vozilo"; the premium edit is bound to the scratch
// record QueryVozila. A new cover runs 365 days from its date, and "Zadnje" starts it where
// the vehicle's last insurance ended, with the same insurer.
#include "db/dataset.h"
#include "framework/repunos.h"
#include "framework/themegrid.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fw {
class TDBEdit;
class TDatePicker;
class TFrGrid;
}

namespace vehicles {

class TFOsiguranjeUnos : public fw::TFRepUnos {
    Q_OBJECT
public:
    explicit TFOsiguranjeUnos(QWidget* parent = nullptr);

    // The warnings: no premium, and (checked after it) no insurer.
    static QString zeroPremiumText();
    static QString emptyInsurerText();

    db::Dataset QueryVozila;   // the vehicle and the premium; never written

    QGroupBox* GroupBox1 = nullptr;
    fw::TFrGrid* TFrGrid1 = nullptr;
    fw::TDatePicker* DATUM_OSIGURANJA = nullptr;
    fw::TDatePicker* VRIJEDI_DO = nullptr;
    QLineEdit* OSIGURAVATELJ = nullptr;
    fw::TDBEdit* IZNOS = nullptr;
    QPlainTextEdit* NAPOMENA = nullptr;
    QPushButton* BitBtn1 = nullptr;   // "Zadnje"

    void PrepareNewRecord() override;
    void PuniFormu() override;
    void OpenRecord(int tag) override;
    bool ValidateInput() override;
    bool PuniSlog() override;

public slots:
    void FormShow() override;
    void DATUM_OSIGURANJAChange();
    void BitBtn1Click();

private:
    void TFrGrid1GridDrawColumnCell(const fw::TThemeDBGrid::DrawCell& cell);
};

} // namespace vehicles
