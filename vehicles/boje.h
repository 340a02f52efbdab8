#pragma once
// TFBoje "Boje": the colour list, where the staff give names to vehicle colours.
//
// The list IBQuery1 ("select * from BOJE" / "order by boja") reads through IBTransaction3 and
// holds its changes in a cache, each add or delete applied at once by its statement; the
// transaction is committed when the window closes, so the adds and deletes of one showing
// become visible to others together. A row the database refuses (a colour already named) is
// dropped at once, so that the user can correct the input and save again.
//
//   FBoje->setColour(vehicleColour);   // the vehicle editor hands its colour in
//   FBoje->exec();                     // modal; the swatch is black again after closing
#include "db/dataset.h"
#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;

namespace fw {
class TColorSwatch;
class TFrGrid;
}

namespace vehicles {

class TFBoje : public QDialog {
    Q_OBJECT
public:
    explicit TFBoje(QWidget* parent = nullptr);

    db::Dataset IBQuery1;

    QFrame* Panel1 = nullptr;
    fw::TColorSwatch* BOJA = nullptr;
    QLineEdit* NAZIV_BOJE = nullptr;
    fw::TFrGrid* FrGrid1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* BBrisanje = nullptr;
    QPushButton* BIzlaz = nullptr;
    QPushButton* BSnimi = nullptr;

    // The colour of the next row to be saved (the vehicle editor sets it before showing).
    void setColour(int packed);

    void BSnimiClick();
    void BBrisanjeClick();
    void done(int result) override;   // FormClose: every way of closing goes through here

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void FormClose();
    void resetInput();
};

} // namespace vehicles
