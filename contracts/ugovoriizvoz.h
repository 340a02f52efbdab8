#pragma once
// The contract overview of a period written into a file as the window's own export writes it
// (the same columns, the totals under their columns, the title line): for a scheduled monthly
// export without a person at the screen (kavor-db export). The window is made, never shown;
// it needs a GUI application (the offscreen platform serves) and the running data module.
#include <QDate>
#include <QString>

namespace contracts {

// The kind of file by its suffix: ".xlsx" an Excel workbook, ".csv" a CSV file; any other
// suffix throws std::runtime_error with a Croatian text, as does a file that cannot be
// written. Returns the number of contracts written.
int exportContracts(const QDate& from, const QDate& to, const QString& path);

} // namespace contracts
