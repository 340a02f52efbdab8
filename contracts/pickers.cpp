#include "contracts/pickers.h"
#include "db/datamodule.h"
#include "db/schema.h"
#include "framework/dbcontrols.h"
#include "framework/formlayout.h"
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace contracts {

namespace {

// Resumes a dataset's display updates when it goes out of scope.
struct ControlsDisabled {
    db::Dataset& ds;
    explicit ControlsDisabled(db::Dataset& d) : ds(d) { ds.disableControls(); }
    ~ControlsDisabled() { ds.enableControls(); }
};

constexpr int kComboWidth = 212;

} // namespace

// ------------------------------------------------------------------ the frame

TPickerFrame::TPickerFrame(QWidget* parent) : QFrame(parent) {}

TPickerFrame::~TPickerFrame() { IBQuerypom.close(); }

void TPickerFrame::setUp(const QString& caption, db::Dataset& list, const QString& keyField,
                         const QString& textField, const QStringList& listSql, const QStringList& holderSql,
                         const QString& comboName)
{
    list_ = &list;
    keyField_ = keyField;
    if (db::TDataModule1* dm = db::DataModule1()) {
        list.setTransaction(&dm->Read);
        IBQuerypom.setTransaction(&dm->Read);
    }
    list.sql() = listSql;
    IBQuerypom.setObjectName(QStringLiteral("IBQuerypom"));
    IBQuerypom.sql() = holderSql;
    // the embedding window learns of every assignment of the key, inside the assignment
    IBQuerypom.define(keyField).setOnChange([this](db::Field&) { emit changed(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    Label1 = fw::label(caption, this, QStringLiteral("Label1"));
    combo_ = new fw::TDBLookupComboBox(this, nullptr, QString(), &list, keyField, textField);
    combo_->setObjectName(comboName);
    combo_->setSorted(true);
    combo_->setClearable(true);
    combo_->setFixedWidth(kComboWidth);
    combo_->setMaxVisibleItems(20);
    combo_->bind(&IBQuerypom, keyField);
    combo_->setListReader([this] { readList(); });
    Label1->setBuddy(combo_);
    row->addWidget(Label1);
    row->addWidget(combo_);
    row->addStretch(1);
}

void TPickerFrame::OpenPicker()
{
    // The list is read again when the user turns to the picker, not at every showing (20,000
    // customers are most of a showing's reading); a choice held from an earlier showing has its
    // text read now.
    combo_->markListOutOfDate();
    if (choice() != 0) combo_->readListIfOutOfDate();
    if (!IBQuerypom.isActive()) IBQuerypom.open();
    if (IBQuerypom.state() != db::Dataset::State::Insert) IBQuerypom.append();
}

void TPickerFrame::readList()
{
    {
        // one re-read of the drop-down's entries, not one for closing and one for opening
        ControlsDisabled off(*list_);
        list_->close();
        list_->open();
    }
    // The opened drop-down is as wide as its longest entry (within reason), so that long
    // customer names are read whole while the box keeps its place in the strip.
    // Measured again only when the entries changed (the drop-down then has a new model).
    if (measured_ != combo_->model()) {
        measured_ = combo_->model();
        const QFontMetrics fm(combo_->view()->font());
        int widest = 0;
        for (int i = 0; i < combo_->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(combo_->itemText(i)));
        combo_->view()->setMinimumWidth(std::clamp(widest + 32, kComboWidth, 3 * kComboWidth));
    }
}

int TPickerFrame::choice()
{
    if (!IBQuerypom.isActive() || IBQuerypom.isEmpty()) return 0;
    const db::Value v = IBQuerypom.value(keyField_);
    return v.isNull() ? 0 : int(v.toInt());
}

// ------------------------------------------------------------------ vehicles

QStringList TTFrVozila::listSql()
{
    return {QStringLiteral("select"), QStringLiteral(" IDVOZILA,"),
            // the current plate after the number, when the vehicle has one
            QStringLiteral("   cast(vozila. IDVOZILA as char(6)) || coalesce(") + db::currentPlateSql(QStringLiteral("vozila.idvozila")) +
                QStringLiteral(" || '  ', '') ||  vozila.MARKA ||  CAST('  ' as char(1)) ||  VOZILA.TIP AS VOZILO"),
            QStringLiteral("from VOZILA")};
}

QStringList TTFrVozila::holderSql()
{
    return {QStringLiteral("select"), QStringLiteral(" IDVOZILA"), QStringLiteral("from VOZILA"), QStringLiteral("where"),
            QStringLiteral(" IDVOZILA=-999")};
}

TTFrVozila::TTFrVozila(QWidget* parent) : TPickerFrame(parent)
{
    setObjectName(QStringLiteral("TFrVozila"));
    resize(320, 40);
    IBQueryVozila.setObjectName(QStringLiteral("IBQueryVozila"));
    IBQueryVozila.define(QStringLiteral("IDVOZILA")).setTitle(QStringLiteral("##"));
    IBQueryVozila.define(QStringLiteral("VOZILO")).setTitle(QStringLiteral("Vozilo"));
    setUp(QStringLiteral("Vozilo:"), IBQueryVozila, QStringLiteral("IDVOZILA"), QStringLiteral("VOZILO"), listSql(),
          holderSql(), QStringLiteral("DBLookupComboBoxVozilo"));
    DBLookupComboBoxVozilo = comboBox();
}

TTFrVozila::~TTFrVozila() { IBQueryVozila.close(); }

// ------------------------------------------------------------------ customers

QStringList TTFrKorisnici::listSql()
{
    return {QStringLiteral("select"), QStringLiteral(" IDKORISNIKA, NAZIV_KORISNIKA"), QStringLiteral(" from KORISNICI")};
}

QStringList TTFrKorisnici::holderSql()
{
    return {QStringLiteral("select"), QStringLiteral(" IDKORISNIKA"), QStringLiteral(" from KORISNICI"), QStringLiteral("where"),
            QStringLiteral(" IDKORISNIKA=-999")};
}

TTFrKorisnici::TTFrKorisnici(QWidget* parent) : TPickerFrame(parent)
{
    setObjectName(QStringLiteral("TTFrKorisnici"));
    resize(285, 39);
    IBQueryKorisnisnici.setObjectName(QStringLiteral("IBQueryKorisnisnici"));
    setUp(QStringLiteral("Korisnik:"), IBQueryKorisnisnici, QStringLiteral("IDKORISNIKA"),
          QStringLiteral("NAZIV_KORISNIKA"), listSql(), holderSql(), QStringLiteral("DBLookupComboBoxKorisnik"));
    DBLookupComboBoxKorisnik = comboBox();
}

TTFrKorisnici::~TTFrKorisnici() { IBQueryKorisnisnici.close(); }

} // namespace contracts
