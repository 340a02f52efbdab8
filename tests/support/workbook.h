#pragma once
// A workbook read back by an independent reader: the spreadsheet library openpyxl (Debian's
// python3-openpyxl), run by the system's python3. It refuses a workbook whose numbers are not
// in the format's own notation ("768,23"), so reading it back is itself a check.
#include <QMap>
#include <QString>

namespace testing_support {

struct WorkbookCell {
    QString type;     // "n" number, "s" text, "d" date (and time), "b" true/false
    QString value;    // a number as Python writes it ("768.23", "3"), a date as "2025-01-02T00:00:00"
    QString format;   // the number format ("#,##0.00", "dd.mm.yyyy", "General")
    bool bold = false;
    bool wrap = false;
};

struct Workbook {
    QString error;                      // empty when the workbook was read
    QString sheet;                      // the first sheet's name
    QString freeze;                     // the first cell below and right of the frozen panes ("A2")
    QString filter;                     // the auto filter's range ("A2:S14"), empty without one
    QMap<QString, WorkbookCell> cells;  // "A1" -> cell, only cells with a value
    QMap<QString, double> rowHeights;   // "5" -> points, only rows given a height
    QString at(const QString& ref) const { return cells.value(ref).value; }
};

Workbook readWorkbook(const QString& path);

} // namespace testing_support
