#pragma once
// TFRegistracijeUnos "Registarske oznake": the editor of one registration period of a vehicle
// (a row of REGOZ), on the record-editor base with its generated statements; the key is
// (IDVOZILA, REGOZNAKA, VRIJEDI_OD). It is made for one use by the vehicle overview:
//
//   TFRegistracijeUnos dlg(this, "REGOZ", "IDVOZILA;REGOZNAKA;VRIJEDI_OD", {vehicle, " ", today});
//   dlg.Tag = -1;   // or {vehicle, plate, start} and Tag 0 for an existing registration
//   dlg.exec();
//
// The vehicle shows in the disabled box "Vozilo"; the odometer edit is bound to the scratch
// record QueryVozila. A new period runs 365 days from its start, and "Zadnje" starts it where
// the vehicle's last registration ended. The base finds the row to update by the key the
// dialog was opened with, so a changed plate or start date is saved as well.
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

class TFRegistracijeUnos : public fw::TFRepUnos {
    Q_OBJECT
public:
    explicit TFRegistracijeUnos(QWidget* parent = nullptr);
    TFRegistracijeUnos(QWidget* owner, const QString& tableName, const QString& keyFields, const fw::RecordKey& keyValue);

    // The warnings: an empty plate, and an end date not after the start.
    static QString emptyPlateText();
    static QString endNotAfterStartText();

    db::Dataset QueryVozila;   // the vehicle and the odometer value; never written

    QGroupBox* GroupBox1 = nullptr;
    fw::TFrGrid* TFrGrid1 = nullptr;
    QLineEdit* REGOZNAKA = nullptr;
    fw::TDBEdit* STANJEKM = nullptr;
    fw::TDatePicker* VRIJEDI_OD = nullptr;
    fw::TDatePicker* VRIJEDI_DO = nullptr;
    QPlainTextEdit* Detaljno = nullptr;
    QPushButton* BitBtn1 = nullptr;   // "Zadnje"

    void PrepareNewRecord() override;
    void PuniFormu() override;
    void OpenRecord(int tag) override;
    bool ValidateInput() override;
    bool PuniSlog() override;

public slots:
    void VRIJEDI_ODChange();
    void VRIJEDI_DOExit();
    void BitBtn1Click();

protected:

private:
    void build();
    void TFrGrid1GridDrawColumnCell(const fw::TThemeDBGrid::DrawCell& cell);
    void openScratchIfClosed();
};

} // namespace vehicles
