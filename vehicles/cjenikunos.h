#pragma once
// TFCjenikUnos "Cjenik": the editor of one price-list entry (CJENIK), on the record-editor
// base with its generic statements; the key is (IDVOZILA, IDCJENIKA).
//
// The vehicle list and the number inputs are bound to Querypom, a scratch row that is never
// written (the vehicle's own row with a whole number and two two-digit decimals). Its vehicle
// is read-only while an existing entry is edited. New entries draw IDCJENIKA from
// GEN_VOZILA_ID; in continuous entry the date, the vehicle and the CDW of the entry just saved
// stay for the next one.
#include "db/dataset.h"
#include "framework/repunos.h"
#include <optional>
#include <utility>

class QLabel;
class QPlainTextEdit;

namespace fw {
class TDBEdit;
class TDBLookupComboBox;
class TDatePicker;
}

namespace vehicles {

class TFCjenikUnos : public fw::TFRepUnos {
    Q_OBJECT
public:
    explicit TFCjenikUnos(QWidget* parent = nullptr);

    db::Dataset IBQueryVozila;   // every vehicle, with its vehicle text
    db::Dataset Querypom;        // the scratch row the inputs are bound to

    fw::TDBLookupComboBox* IDVOZILA = nullptr;
    fw::TDatePicker* DATUMCJENE = nullptr;
    fw::TDBEdit* DO_DANA = nullptr;
    fw::TDBEdit* CIJENA = nullptr;
    fw::TDBEdit* CDW_POSTO = nullptr;
    QPlainTextEdit* NAPOMENA = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    static QStringList helpText();

    void PrepareNewRecord() override;
    int SaveRecord() override;
    void PuniFormu() override;
    bool ValidateInput() override;
    bool PuniSlog() override;

public slots:
    void FormShow() override;

private:
    void openScratch(bool vehicleReadOnly, const db::Value& vehicle);
    std::optional<std::pair<db::Value, db::Value>> carried_;   // vehicle and CDW of the entry just saved
};

} // namespace vehicles
