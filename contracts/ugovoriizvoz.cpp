/*
 * Builds the contract overview window without showing it, sets its period, reads the list and its
 * totals, then writes the grid's export table. The file therefore matches the window's own export,
 * and its lowercased suffix chooses XLSX or CSV.
 */
#include "contracts/ugovoriizvoz.h"
#include "contracts/ugovoripregled.h"
#include "framework/datepicker.h"
#include "framework/locate.h"   // before frgrid.h, whose inline members need the whole class
#include "framework/frgrid.h"
#include "framework/listexport.h"
#include <QFileInfo>
#include <stdexcept>

namespace contracts {

int exportContracts(const QDate& from, const QDate& to, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        throw std::runtime_error(QStringLiteral("Datoteka %1 nije ni .xlsx ni .csv: vrsta izvoza se bira nastavkom imena.")
                                     .arg(path)
                                     .toStdString());
    TFUgovoriPregled overview;
    overview.DATUM_OD->setValue(from);
    overview.DATUM_DO->setValue(to);
    // Forced, so a fresh read happens even though nothing has been read yet.
    overview.RefreshContracts(true);
    const fw::ExportTable table = overview.TFrGridUgovor->exportTable();
    if (suffix == QLatin1String("xlsx")) fw::writeXlsx(table, path);
    else fw::writeCsv(table, path);
    // Counts only the list's rows, not the totals written beneath them.
    return int(table.rows.size());
}

} // namespace contracts
