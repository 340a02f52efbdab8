#pragma once
// TFServisUnos "Servis": the editor of one service of a vehicle (a row of SERVISI), on the
// record-editor base with its generated statements; the key is (IDVOZILA, DATUM, SERVISER).
// One instance serves the whole run, so "Kontinuirani unos" keeps its state between showings;
// the vehicle overview sets it up before each showing:
//
//   servis->TableName = "SERVISI"; servis->KeyFields = "IDVOZILA;DATUM;SERVISER";
//   servis->KeyValue = {vehicle, today, QString()}; servis->Tag = -1;   // a new service
//   servis->KeyValue = {vehicle, row DATUM, row SERVISER}; servis->Tag = 0;  // an existing one
//
// The vehicle shows in the disabled box "Vozilo"; the duration, cost and distance edits are
// bound to the scratch record QueryVozila, which is read afresh for every row and closed when
// the dialog closes. The base finds the row to update by the key the dialog was opened with,
// so a changed date or serviser is saved as well.
#include "db/dataset.h"
#include "framework/repunos.h"
#include "framework/themegrid.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace fw {
class TDBEdit;
class TDatePicker;
class TFrGrid;
}

namespace vehicles {

class TFServisUnos : public fw::TFRepUnos {
    Q_OBJECT
public:
    explicit TFServisUnos(QWidget* parent = nullptr);

    // The warning for an empty serviser.
    static QString emptyServiserText();

    db::Dataset QueryVozila;   // the vehicle and the numbers of the service; never written

    QGroupBox* GroupBox1 = nullptr;
    fw::TFrGrid* TFrGrid1 = nullptr;
    fw::TDatePicker* DATUM = nullptr;
    fw::TDBEdit* TRAJANJE = nullptr;
    QLineEdit* SERVISER = nullptr;
    fw::TDBEdit* TROSAK = nullptr;
    QPlainTextEdit* OPIS = nullptr;
    QGroupBox* GroupBox2 = nullptr;   // "Sljedeći servis"
    fw::TDatePicker* DATUM_SLJEDECEG = nullptr;
    fw::TDBEdit* SLJEDECIH_X_KM = nullptr;

    void PrepareNewRecord() override;
    void PuniFormu() override;
    bool ValidateInput() override;
    bool PuniSlog() override;

public slots:
    void FormShow() override;
    void FormClose();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void TFrGrid1GridDrawColumnCell(const fw::TThemeDBGrid::DrawCell& cell);
};

} // namespace vehicles
