#pragma once
// TFCjenikPregled "Cjenik": the price list, newest prices first, grouped by vehicle and band.
// "Nova stavka" opens the entry editor for a new entry of the current row's vehicle, a
// double-click opens the row's entry; the list is re-read after the editor returns.
#include "db/dataset.h"
#include <QDialog>

class QFrame;
class QPushButton;

namespace fw {
class TFrGrid;
}

namespace vehicles {

class TFCjenikUnos;

class TFCjenikPregled : public QDialog {
    Q_OBJECT
public:
    explicit TFCjenikPregled(QWidget* parent = nullptr);
    void setEditor(TFCjenikUnos* editor) { FCjenikUnos_ = editor; }

    db::Dataset IBQueryCjenik;

    QFrame* Panel1 = nullptr;
    QPushButton* BNovaStavka = nullptr;   // "Nova stavka"
    fw::TFrGrid* TFrGridCjenik = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* BPovratak = nullptr;     // "Povratak"

    void BNovaStavkaClick();
    void TFrGridCjenikGridDblClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openEditor(const db::Value& vehicle, const db::Value& entry, int tag);
    TFCjenikUnos* FCjenikUnos_ = nullptr;
};

} // namespace vehicles
