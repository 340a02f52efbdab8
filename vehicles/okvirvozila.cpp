/*
 * Helpers shared by the vehicle-bound editors. makeVehicleBox builds a disabled one-row grid over
 * a scratch dataset, and drawActiveCell paints that grid's AKTIVNO column. openScratch and
 * editScratch re-read that dataset and leave it editable. lastPeriod fetches one text-and-date row
 * for a vehicle through the data module, and trimmedInput strips blanks for the editors' emptiness
 * checks.
 */
#include "vehicles/okvirvozila.h"
#include "db/datamodule.h"
#include "framework/frgrid.h"
#include "framework/locate.h"
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

namespace vehicles {

QGroupBox* makeVehicleBox(QWidget* parent, db::Dataset* scratch, int vehicleWidth, fw::TFrGrid** grid)
{
    auto* box = new QGroupBox(QStringLiteral("Vozilo"), parent);
    box->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold(QStringLiteral("Arial"), 9);
    bold.setBold(true);
    box->setFont(bold);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 2, 4, 4);

    auto* frame = new fw::TFrGrid(box);
    frame->setObjectName(QStringLiteral("TFrGrid1"));
    fw::TThemeDBGrid* g = frame->Grid;
    g->setAllowTitleClick(false);
    g->setFrameShape(QFrame::NoFrame);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->setDataSet(scratch);
    frame->setColumns({{QStringLiteral("IDVOZILA"), QStringLiteral("##"), 32, Qt::AlignHCenter, Qt::AlignHCenter},
                       {QStringLiteral("VOZILO"), QStringLiteral("Vozilo"), vehicleWidth},
                       {QStringLiteral("AKTIVNO"), QStringLiteral("Aktivno"), 0, {}, Qt::AlignHCenter}});
    // the titles and the one row, nothing more
    const int titles = std::max(g->titleHeader()->minimumHeight(), g->titleHeader()->sizeHint().height());
    // The grid is sized to the title header plus one row. For example, a 22-pixel title and a
    // 20-pixel row with no frame give 22 + 20 + 0 + 8 + 1 = 51 pixels, which is why both scroll
    // bars can stay off.
    frame->setFixedHeight(titles + g->verticalHeader()->defaultSectionSize() + 2 * g->frameWidth() + 8 + 1);
    l->addWidget(frame);

    // The box takes no input, but the vehicle reads as in any list: the disabled grid keeps the
    // ordinary colours, and its one row shows no selection bar.
    QPalette p = g->palette();
    // The palette is built before the box is disabled, because disabling the box also disables the
    // grid, which then paints with the Disabled brushes copied here.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::Base, QPalette::Button})
        p.setBrush(QPalette::Disabled, role, p.brush(QPalette::Active, role));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // In every group, the highlight takes the base colour and the highlighted text takes the
        // normal text colour, so the current row looks like any other.
        p.setBrush(group, QPalette::Highlight, p.brush(QPalette::Active, QPalette::Base));
        p.setBrush(group, QPalette::HighlightedText, p.brush(QPalette::Active, QPalette::Text));
    }
    g->setPalette(p);
    box->setEnabled(false);
    if (grid) *grid = frame;
    return box;
}

void drawActiveCell(const fw::TThemeDBGrid::DrawCell& cell, const QWidget* grid)
{
    // Only AKTIVNO cells are painted here; for any other column, or a cell without a field, the
    // function returns at once.
    if (!cell.field || cell.field->name() != QLatin1String("AKTIVNO")) return;
    cell.painter->fillRect(cell.rect, cell.background);
    // The box is checked only for the exact text DA, so da, or DA with a trailing blank, shows
    // unchecked.
    const bool checked = cell.field->dataset()->valueAt(cell.row, *cell.field).toString() == QLatin1String("DA");
    fw::TThemeDBGrid::drawFlatCheckBox(cell.painter, cell.rect.adjusted(1, 1, -1, -1), checked, grid);
}

void editScratch(db::Dataset& scratch)
{
    // An empty result gets an appended row, so there is a current row for the bound edits.
    if (scratch.isEmpty()) scratch.append();
    else scratch.edit();
}

void openScratch(db::Dataset& scratch, const db::Value& vehicle)
{
    // Closing first lets the new IDVOZILA parameter take effect when the select runs again.
    scratch.close();
    scratch.setParam(QStringLiteral("IDVOZILA"), vehicle);
    scratch.open();
    editScratch(scratch);
}

std::optional<LastPeriod> lastPeriod(const QString& select, const db::Value& vehicle, const QString& order)
{
    db::TDataModule1* dm = db::DataModule1();
    if (!dm) return std::nullopt;
    db::Statement& q = dm->IBSQL2;
    db::Transaction& t = dm->IBTransaction2;
    t.start();
    q.close();
    // The vehicle goes into the SQL text as a number: for vehicle 7 the insurance query ends WHERE
    // IDVOZILA=7 ORDER BY VRIJEDI_DO DESC.
    q.setSql(select + QString::number(vehicle.toInt()) + order);
    std::optional<LastPeriod> found;
    try {
        q.execQuery();
        if (!q.eof()) found = LastPeriod{q.column(0).toString(), q.column(1).toDate()};
        q.close();
    } catch (...) {
        q.close();
        throw;
    }
    t.commit();
    return found;
}

QString trimmedInput(const QString& s)
{
    // Characters with codes up to 32 (the space and the control characters) are cut from both
    // ends: tab, blank, A, B, newline gives AB.
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

} // namespace vehicles
