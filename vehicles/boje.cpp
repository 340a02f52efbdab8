/*
 * Builds the colour list dialog: a cached dataset over BOJE with its own insert, delete, modify
 * and refresh statements, an entry panel (swatch and name) above a grid, and delete, cancel and
 * save buttons. A non-spontaneous show opens the list and starts its transaction. Saving appends a
 * row from the entry panel and posts it, and afterPost applies it at once. Deleting first compares
 * the stored row with the listed one and re-reads the list when they differ. Every close goes
 * through done(), which clears the input, closes the list and commits.
 */
#include "vehicles/boje.h"
#include "db/datamodule.h"
#include "framework/colors.h"
#include "framework/dialogs.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/repunos.h"
#include "framework/storedrow.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vehicles {

namespace {

// Drops every leading and trailing character whose code is 32 or less, so control characters go as
// well as spaces; "\t Bijela\r\n" gives "Bijela".
QString trimmed(const QString& s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

} // namespace

TFBoje::TFBoje(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FBoje"));
    setWindowTitle(QStringLiteral("Boje"));
    resize(340, 420);

    // Without the data module the dataset has no transaction, and FormShow and FormClose then skip
    // their start and commit, since both test transaction() first.
    if (db::TDataModule1* dm = db::DataModule1()) IBQuery1.setTransaction(&dm->IBTransaction3);
    IBQuery1.setObjectName(QStringLiteral("IBQuery1"));
    IBQuery1.sql() = QStringList{QStringLiteral("select * from BOJE"), QStringLiteral("order by boja")};
    // Changes stay in the dataset until applyUpdates runs the statements below; delete and modify
    // find the row by OLD_BOJA, the key as it was read, so a row whose BOJA was edited is still
    // found.
    IBQuery1.setCachedUpdates(true);
    IBQuery1.setInsertSql({QStringLiteral("insert into BOJE"), QStringLiteral("  (BOJA, NAZIV_BOJE)"),
                           QStringLiteral("values"), QStringLiteral("  (:BOJA, :NAZIV_BOJE)")});
    IBQuery1.setDeleteSql({QStringLiteral("delete from BOJE"), QStringLiteral("where"), QStringLiteral("  BOJA = :OLD_BOJA")});
    IBQuery1.setModifySql({QStringLiteral("update BOJE"), QStringLiteral("set"), QStringLiteral("  BOJA = :BOJA,"),
                           QStringLiteral("  NAZIV_BOJE = :NAZIV_BOJE"), QStringLiteral("where"),
                           QStringLiteral("  BOJA = :OLD_BOJA")});
    IBQuery1.setRefreshSql({QStringLiteral("Select "), QStringLiteral("  BOJA,"), QStringLiteral("  NAZIV_BOJE"),
                            QStringLiteral("from BOJE "), QStringLiteral("where"), QStringLiteral("  BOJA = :BOJA")});
    IBQuery1.define(QStringLiteral("BOJA")).setTitle(QStringLiteral("Boja"));
    IBQuery1.define(QStringLiteral("NAZIV_BOJE")).setTitle(QStringLiteral("Naziv boje"));
    // each post and delete goes to the database at once, inside the open transaction
    IBQuery1.afterPost = [](db::Dataset& d) { d.applyUpdates(); };

    auto* outer = fw::columnLayout(this);

    auto* top = fw::panel(Panel1, this, QStringLiteral("Panel1"), 41, QMargins(8, 6, 8, 6));
    top->setSpacing(8);
    BOJA = new fw::TColorSwatch(Panel1);
    BOJA->setObjectName(QStringLiteral("BOJA"));
    NAZIV_BOJE = fw::lineEdit(QStringLiteral("NAZIV_BOJE"), Panel1);
    NAZIV_BOJE->setMaxLength(20);
    top->addWidget(fw::label(QStringLiteral("Boja:"), Panel1));
    top->addWidget(BOJA);
    top->addWidget(NAZIV_BOJE, 1);
    outer->addWidget(Panel1);

    FrGrid1 = new fw::TFrGrid(this);
    FrGrid1->setObjectName(QStringLiteral("FrGrid1"));
    FrGrid1->setDataSet(&IBQuery1);
    FrGrid1->setColumns({{QStringLiteral("BOJA"), QStringLiteral("Boja"), 60},
                         {QStringLiteral("NAZIV_BOJE"), QStringLiteral("Naziv boje"), 220}});
    FrGrid1->Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // FrGrid1GridDrawColumnCell: the colour column shows only the colour block
    FrGrid1->Grid->OnDrawColumnCell = [](const fw::TThemeDBGrid::DrawCell& c) {
        // Every other column returns here and is left to the grid; for BOJA the cell's background
        // is filled before the block is drawn from that row's stored packed value.
        if (!c.field || c.field->name() != QLatin1String("BOJA")) return;
        c.painter->fillRect(c.rect, c.background);
        fw::drawColorBlock(*c.painter, c.rect, c.field->dataset()->valueAt(c.row, *c.field));
    };
    // exported, the colour block is the colour's name
    FrGrid1->setExportText(QStringLiteral("BOJA"), [this](const db::Value&, int row) {
        // The cell value passed in is ignored; the row index reads NAZIV_BOJE of the same row, so
        // an exported BOJA column holds the name and not the number.
        return IBQuery1.valueAt(row, IBQuery1.field(QStringLiteral("NAZIV_BOJE"))).toString();
    });
    outer->addWidget(FrGrid1, 1);

    auto* bottom = fw::panel(Panel2, this, QStringLiteral("Panel2"), 45, QMargins(4, 6, 4, 7));
    bottom->setSpacing(6);
    BBrisanje = fw::button(QStringLiteral("Briši zapis"), QStringLiteral("BBrisanje"), 94, Panel2, false);
    BIzlaz = fw::button(QStringLiteral("Otkaži"), QStringLiteral("BIzlaz"), 75, Panel2, false);
    BSnimi = fw::button(QStringLiteral("Snimi promjene"), QStringLiteral("BSnimi"), 127, Panel2);
    BSnimi->setDefault(true);
    bottom->addWidget(BBrisanje);
    bottom->addStretch(1);
    bottom->addWidget(BIzlaz);
    bottom->addWidget(BSnimi);
    outer->addWidget(Panel2);

    fw::connectGuarded(BSnimi, &QPushButton::clicked, this, &TFBoje::BSnimiClick);
    fw::connectGuarded(BBrisanje, &QPushButton::clicked, this, &TFBoje::BBrisanjeClick);
    fw::connectGuarded(BIzlaz, &QPushButton::clicked, this, [this] { reject(); });

    // Clears the name and sets the swatch to 0, so a colour handed in by setColour must come after
    // construction.
    resetInput();   // FormCreate
    setTabOrder(NAZIV_BOJE, FrGrid1->Grid);
}

// BSnimiClick reads the value back from the swatch, so it is the colour the next save stores.
void TFBoje::setColour(int packed) { BOJA->setValue(packed); }

void TFBoje::resetInput()
{
    NAZIV_BOJE->clear();
    BOJA->setValue(0);
}

void TFBoje::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only shows asked for by the program run FormShow; a spontaneous show from the window system
    // does not reopen the list or restart the transaction.
    if (!e->spontaneous()) fw::guard([this] { FormShow(); });
}

void TFBoje::FormShow()
{
    IBQuery1.open();
    // The transaction is started only when it is not already active, so the applyUpdates after
    // each post runs inside it until FormClose commits.
    if (IBQuery1.transaction() && !IBQuery1.transaction()->isActive()) IBQuery1.transaction()->start();
    NAZIV_BOJE->setFocus();
}

void TFBoje::done(int result)
{
    // FormClose runs before QDialog::done, so the list is closed and the transaction committed
    // whatever the result.
    fw::guard([this] { FormClose(); });
    QDialog::done(result);
}

void TFBoje::FormClose()
{
    resetInput();
    IBQuery1.close();   // drops what is still only in the cache
    db::Transaction* t = IBQuery1.transaction();
    // One commit per showing makes all of its applied inserts and deletes visible to others
    // together.
    if (t && t->isActive()) t->commit();
}

void TFBoje::BSnimiClick()
{
    IBQuery1.append();
    try {
        IBQuery1.setValue(QStringLiteral("BOJA"), BOJA->value());
        IBQuery1.setValue(QStringLiteral("NAZIV_BOJE"), trimmed(NAZIV_BOJE->text()));
        IBQuery1.post();   // the required-field check, then the insert at once (afterPost)
    } catch (...) {
        // a refused row is dropped at once; the input stays for correcting
        if (IBQuery1.state() == db::Dataset::State::Insert) IBQuery1.cancel();
        else IBQuery1.cancelUpdates();
        // Rethrown to the guarded slot; resetInput below is skipped, so the swatch and name stay
        // for correcting.
        throw;
    }
    resetInput();
}

void TFBoje::BBrisanjeClick()
{
    if (!fw::dialogs().confirm(QStringLiteral("Želite li obrisati zapis?"), this)) return;
    // the colour deleted is the one listed: not one that another workstation renamed or
    // deleted since the list was read
    if (!IBQuery1.isEmpty() && IBQuery1.rowStatus() != db::Dataset::RowStatus::Inserted) {
        // The listed BOJA and NAZIV_BOJE are remembered, then the stored row with that BOJA is
        // locked in the list's transaction and compared with them.
        fw::StoredRow read;
        const QStringList names = {QStringLiteral("BOJA"), QStringLiteral("NAZIV_BOJE")};
        read.remember(names, {IBQuery1.value(names[0]), IBQuery1.value(names[1])});
        const fw::StoredRow::State state = read.lockAndCompare(IBQuery1.connection(), IBQuery1.transaction(),
                                                               QStringLiteral("BOJE"), {names[0]}, {IBQuery1.value(names[0])});
        if (state != fw::StoredRow::State::Same) {
            // a gone row is shown gone; a changed one as it is stored, when the user asks
            if (state == fw::StoredRow::State::Gone) fw::dialogs().warning(fw::TFRepUnos::rowMissingOnDeleteText(), this);
            // The list is re-read when the row is gone or when tellRefusal returns true, and the
            // position is restored by number: from row 5 the cursor lands on row 5 of the new
            // list, whichever colour is there now.
            if (fw::StoredRow::tellRefusal(state, this, true) || state == fw::StoredRow::State::Gone) {
                const int row = IBQuery1.recNo();
                IBQuery1.close();
                IBQuery1.open();
                IBQuery1.setRecNo(row);
            }
            // No state but Same reaches the delete: a gone or changed row is never deleted here.
            return;
        }
    }
    IBQuery1.remove();
    try {
        // applyUpdates runs the delete statement with OLD_BOJA; the delete is applied inside the
        // transaction, and FormClose commits it.
        IBQuery1.applyUpdates();
    } catch (...) {
        // the row stays in the database: show the list as it is
        IBQuery1.cancelUpdates();
        IBQuery1.close();
        IBQuery1.open();
        throw;
    }
}

} // namespace vehicles
