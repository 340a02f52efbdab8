#pragma once
// TFVoziloUnos "Vozilo": the vehicle editor. A record editor (fw::TFRepUnos) with its own
// fixed statements on VOZILA; `Tag` is the vehicle's IDVOZILA (-1 for a new vehicle) and
// holds the saved vehicle's id after a save.
//
// The colour is chosen three ways that stay in step: a name from the colour names (the
// look-up list NAZIV_BOJE, bound to the scratch record IBQueryPom's BOJA), the colour dialog
// of the swatch, or the colour list (BBoje) where a name is given to the swatch's colour.
#include "db/dataset.h"
#include "framework/repunos.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace fw {
class TColorSwatch;
class TDBLookupComboBox;
}

namespace vehicles {

class TFBoje;

class TFVoziloUnos : public fw::TFRepUnos {
    Q_OBJECT
public:
    explicit TFVoziloUnos(QWidget* parent = nullptr);
    // The colour list that BBoje opens (the one of the running program).
    void setColourList(TFBoje* boje) { FBoje_ = boje; }

    db::Dataset IBQueryBoje;   // the colour names, on Read
    db::Dataset IBQueryPom;    // one scratch row carrying the chosen colour; never written

    QLineEdit* MARKA = nullptr;
    QLineEdit* TIP = nullptr;
    fw::TColorSwatch* BOJA = nullptr;
    fw::TDBLookupComboBox* NAZIV_BOJE = nullptr;
    QLineEdit* MOTOR = nullptr;
    QToolButton* BBoje = nullptr;
    QLineEdit* SASIJA = nullptr;
    QPlainTextEdit* Detaljno = nullptr;
    QCheckBox* Aktivno = nullptr;

    static QString missingDataText();
    static QString goneText();   // the vehicle opened was deleted meanwhile

    int SaveRecord() override;
    void PrepareNewRecord() override;
    void OpenRecord(int tag) override;

public slots:
    void FormShow() override;
    void BBrisanjeClick() override;
    void BBojeClick();

private:
    void IBQueryPomBOJAChange(db::Field& f);
    void setColour(int packed);   // the swatch and the scratch record together
    void clearFields();
    TFBoje* FBoje_ = nullptr;
};

} // namespace vehicles
