#pragma once
// The vehicle and customer pickers: small frames a window embeds to filter its lists by one
// vehicle or one customer. Each is a label and a look-up drop-down over a list read from the
// database; the choice lives in a one-row holder (a query that returns no row, given a row in
// insert state that is never written). An empty choice means "all" and reads as 0.
//
//   FrVozila = new contracts::TTFrVozila(strip);
//   fw::connectGuarded(FrVozila, &contracts::TTFrVozila::changed, this, &X::FrVozilaIBQuerypomIDVOZILAChange);
//   ... at every showing of the window: FrVozila->OpenPicker();
//   ... FrVozila->choice()   // the chosen IDVOZILA, 0 for all
//
// The entries are sorted by their text and typing a piece of a text offers the entries holding
// it, so a long list is usable from the keyboard; Delete in the drop-down empties the choice.
// The list is read when the user first turns to the drop-down after a showing (it takes the
// focus, opens or is scrolled), so that what was added elsewhere is offered, but a showing
// whose picker is not used reads nothing of it.
#include "db/dataset.h"
#include <QFrame>
#include <QAbstractItemModel>
#include <QPointer>

class QLabel;

namespace fw {
class TDBLookupComboBox;
}

namespace contracts {

class TPickerFrame : public QFrame {
    Q_OBJECT
public:
    QLabel* Label1 = nullptr;
    // The choice holder: one column, the key, in a row in insert state while in use.
    db::Dataset IBQuerypom;

    // At a showing: the list is to be read again at its next use (entries added since), the
    // holder gets its row when it has none; a choice held from an earlier showing stays, its
    // text read again.
    void OpenPicker();
    // Reads the list now (its first use after a showing does).
    void readList();
    // The chosen key; 0 when the choice is empty or the holder is closed.
    int choice();
    // The holder's key column (the change callback runs inside every assignment to it).
    const QString& keyField() const { return keyField_; }
    fw::TDBLookupComboBox* comboBox() const { return combo_; }

signals:
    // The key column of the holder was assigned: an entry chosen or the choice emptied.
    void changed();

protected:
    explicit TPickerFrame(QWidget* parent);
    // Builds the frame over `list` (the window's list query) and the holder.
    void setUp(const QString& caption, db::Dataset& list, const QString& keyField, const QString& textField,
               const QStringList& listSql, const QStringList& holderSql, const QString& comboName);
    ~TPickerFrame() override;

private:
    db::Dataset* list_ = nullptr;
    fw::TDBLookupComboBox* combo_ = nullptr;
    QString keyField_;
    QPointer<QAbstractItemModel> measured_;   // the entries the drop-down's width was measured for
};

// "Vozilo:": every vehicle, active or not, as its key (six characters), make and type.
class TTFrVozila : public TPickerFrame {
    Q_OBJECT
public:
    explicit TTFrVozila(QWidget* parent = nullptr);
    ~TTFrVozila() override;
    db::Dataset IBQueryVozila;
    fw::TDBLookupComboBox* DBLookupComboBoxVozilo = nullptr;
    static QStringList listSql();
    static QStringList holderSql();
};

// "Korisnik:": every customer by name.
class TTFrKorisnici : public TPickerFrame {
    Q_OBJECT
public:
    explicit TTFrKorisnici(QWidget* parent = nullptr);
    ~TTFrKorisnici() override;
    db::Dataset IBQueryKorisnisnici;
    fw::TDBLookupComboBox* DBLookupComboBoxKorisnik = nullptr;
    static QStringList listSql();
    static QStringList holderSql();
};

} // namespace contracts
