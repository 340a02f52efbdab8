/*
 * Shows the price list as a read-only join of CJENIK and VOZILA and hands entries to the editor
 * set by setEditor. A non-spontaneous show opens the list. "Nova stavka" and a double-click fill
 * the editor's table name, key fields, key values and tag, run it modally, then refresh the grid.
 * "Povratak" only hides the window, so the list stays open between showings.
 */
#include "vehicles/cjenikpregled.h"
#include "db/schema.h"
#include "db/datamodule.h"
#include "framework/formlayout.h"
#include "framework/guard.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include "vehicles/cjenikunos.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vehicles {

TFCjenikPregled::TFCjenikPregled(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCjenikPregled"));
    setWindowTitle(QStringLiteral("Cjenik"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(760, 420);

    // Read only through the data module's Read transaction; the list itself has no insert, modify
    // or delete statements.
    if (db::TDataModule1* dm = db::DataModule1()) IBQueryCjenik.setTransaction(&dm->Read);
    IBQueryCjenik.setObjectName(QStringLiteral("IBQueryCjenik"));
    // VOZILO joins the id cast to six characters, the make, a one-character space and the type.
    // Rows come newest price date first, then by vehicle, then by DO_DANA, the upper day of each
    // band.
    IBQueryCjenik.sql() = QStringList{
        QStringLiteral("select"), QStringLiteral("   CJENIK.*,"),
        QStringLiteral("   ") + db::currentPlateSql(QStringLiteral("vozila.idvozila")) + QStringLiteral(" AS REGOZNAKA,"),
        QStringLiteral("   cast(vozila. IDVOZILA as char(6)) || vozila.MARKA  || CAST('  ' as char(1)) || VOZILA.TIP AS VOZILO"),
        QStringLiteral("from CJENIK , VOZILA"), QStringLiteral("where vozila.IDVOZILA=cjenik.IDVOZILA"),
        QStringLiteral("order by DATUMCJENE DESC,  cjenik.IDVOZILA, DO_DANA")};
    // VOZILO is an expression with no table column of its own, so its origin is given here as
    // vozila.idvozila.
    IBQueryCjenik.define(QStringLiteral("VOZILO")).setOrigin(QStringLiteral("vozila.idvozila"));

    auto* outer = fw::columnLayout(this);

    auto* top = fw::panel(Panel1, this, QStringLiteral("Panel1"), 41, QMargins(4, 6, 8, 3));
    top->addStretch(1);
    BNovaStavka = fw::button(QStringLiteral("Nova stavka"), QStringLiteral("BNovaStavka"), 102, Panel1);
    top->addWidget(BNovaStavka);
    outer->addWidget(Panel1);

    TFrGridCjenik = new fw::TFrGrid(this);
    TFrGridCjenik->setObjectName(QStringLiteral("TFrGridCjenik"));
    TFrGridCjenik->setDataSet(&IBQueryCjenik);
    const Qt::Alignment centred = Qt::AlignHCenter;
    TFrGridCjenik->setColumns({{QStringLiteral("IDCJENIKA"), QStringLiteral("##"), 40, {}, centred},
                               {QStringLiteral("DATUMCJENE"), QStringLiteral("Datum cijene"), 0, {}, centred},
                               {QStringLiteral("REGOZNAKA"), QStringLiteral("Registracija"), 90},
                               {QStringLiteral("VOZILO"), QStringLiteral("Vozilo"), 260},
                               {QStringLiteral("DO_DANA"), QStringLiteral("Najam do dana")},
                               {QStringLiteral("CIJENA"), QStringLiteral("Cijena"), 89, {}, centred,
                                QStringLiteral("###,###,##0.00")},
                               {QStringLiteral("CDW_POSTO"), QStringLiteral("CDW %"), 75, {}, centred},
                               {QStringLiteral("NAPOMENA"), QStringLiteral("Napomena")}});
    outer->addWidget(TFrGridCjenik, 1);

    auto* bottom = fw::panel(Panel2, this, QStringLiteral("Panel2"), 45, QMargins(4, 6, 8, 7));
    bottom->addStretch(1);
    BPovratak = fw::button(QStringLiteral("Povratak"), QStringLiteral("BPovratak"), 91, Panel2);
    bottom->addWidget(BPovratak);
    outer->addWidget(Panel2);

    fw::connectGuarded(BNovaStavka, &QPushButton::clicked, this, &TFCjenikPregled::BNovaStavkaClick);
    // hide() and not done(), so the list stays open and showEvent's open on the next showing finds
    // it already open.
    fw::connectGuarded(BPovratak, &QPushButton::clicked, this, [this] { hide(); });
    fw::connectGuarded(TFrGridCjenik->Grid, &fw::TThemeDBGrid::DblClick, this, &TFCjenikPregled::TFrGridCjenikGridDblClick);
}

void TFCjenikPregled::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // shown again while its list is open, the list is not re-read
    if (!e->spontaneous()) fw::guard([this] { IBQueryCjenik.open(); });
}

void TFCjenikPregled::openEditor(const db::Value& vehicle, const db::Value& entry, int tag)
{
    // Until setEditor is called, both actions do nothing.
    if (!FCjenikUnos_) return;
    FCjenikUnos_->TableName = QStringLiteral("CJENIK");
    // Key fields are separated by semicolons and line up with KeyValue: the editor reads index 0
    // as the vehicle and index 1 as the entry id.
    FCjenikUnos_->KeyFields = QStringLiteral("IDVOZILA;IDCJENIKA");
    FCjenikUnos_->KeyValue = {vehicle, entry};
    // A tag of -1 marks a new entry: the editor then dates it today and takes its id from the
    // generator.
    FCjenikUnos_->Tag = tag;
    FCjenikUnos_->exec();
    // Re-read after the modal editor returns, so a saved entry shows without reopening the window.
    TFrGridCjenik->RefreshList();
}

void TFCjenikPregled::BNovaStavkaClick()
{
    const bool rows = IBQueryCjenik.isActive() && !IBQueryCjenik.isEmpty();
    // On an empty or closed list the vehicle is a null value; the entry key and the tag are both
    // -1, the new entry form.
    openEditor(rows ? IBQueryCjenik.value(QStringLiteral("IDVOZILA")) : db::Value(), -1, -1);
}

void TFCjenikPregled::TFrGridCjenikGridDblClick()
{
    if (!IBQueryCjenik.isActive() || IBQueryCjenik.isEmpty()) return;
    const db::Value entry = IBQueryCjenik.value(QStringLiteral("IDCJENIKA"));
    // The tag is the entry's own id, so any existing entry differs from the -1 of a new one.
    openEditor(IBQueryCjenik.value(QStringLiteral("IDVOZILA")), entry, entry.toInt32());
}

} // namespace vehicles
