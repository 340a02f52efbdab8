#pragma once
// Export of a list as it is shown: optionally a title line naming the list, the visible columns
// in their order with their titles, the rows in the order shown, and optionally totals below
// the list (under their own columns, or each on a row of its own); into an Excel workbook
// (XLSX: numbers as numbers with the column's format, dates as dates, a bold frozen header
// row with a filter, multi-line texts wrapped, fitted widths) or a CSV file for a Croatian
// spreadsheet (UTF-8 with a byte-order mark, ";" between values, the workstation's decimal
// comma).
//
// The workbook's own numbers (cells, widths, margins) are written in its notation ("768.23")
// whatever the C library's number locale, which a program takes from the environment.
#include "db/message.h"
#include "db/value.h"
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

namespace fw {

class TThemeDBGrid;

struct ExportColumn {
    enum class Kind { Text, Integer, Decimal, Date, DateTime };
    QString title;
    Kind kind = Kind::Text;
    int decimals = 0;        // Decimal
    bool grouped = false;    // thousands grouped
};

// One cell: a number, a date or a text by its column's kind; an empty value is an empty cell.
using ExportRow = std::vector<db::Value>;

struct ExportTable {
    QString name;                       // the sheet's name
    QString title;                      // a line above the header ("Ugovori 1. 11. 2026. - ..."); empty: none
    std::vector<ExportColumn> columns;
    std::vector<ExportRow> rows;
    // Totals right under the list, each under its own column (an empty value: none there); the
    // label stands in the first column when that column has no total. Empty: no such row.
    ExportRow columnTotals;
    QString columnTotalsLabel = QStringLiteral("Ukupno:");
    // Totals below the list, after one empty row: a title and a number, each on a row of its own.
    struct Total { QString title; db::Value value; int decimals = 2; };
    std::vector<Total> totals;
};

// The column's kind and format from a field's type and display format ("###,###,##0.00").
ExportColumn exportColumn(const QString& title, db::FieldType type, const QString& displayFormat, int scale);

// Both throw std::runtime_error with a Croatian text when the file cannot be written; an
// existing file is replaced only by a completely written one.
void writeXlsx(const ExportTable& table, const QString& path);
void writeCsv(const ExportTable& table, const QString& path, const QLocale& locale = QLocale());

// Whether a spreadsheet opening a CSV file would read this text as a formula ("=1+1", "+A1",
// "-2+3", "@SUM(A1)") rather than as the text it is ("+385 91 234 567", "-", "-nepoznato-").
bool readAsFormula(const QString& text);

} // namespace fw
