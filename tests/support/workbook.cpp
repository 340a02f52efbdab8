/*
 * Reads a workbook back by running an embedded Python script with openpyxl in a child process,
 * then turns the JSON it prints into a Workbook. The script walks the first sheet and, for every
 * cell with a value, gives its kind, text, number format, bold and wrap flags. It also reports the
 * row heights that were set, the frozen-pane cell and the auto-filter range. readWorkbook copies
 * these into the struct's fields; on failure only error is filled.
 */
#include "workbook.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace testing_support {

namespace {

// bool is tested before int and float because in Python a bool is an int, so True would otherwise
// be reported as "n". repr() gives 3 as "3" and 768.23 as "768.23".
const char* const kReader = R"PY(
import datetime, json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for c in row:
        v = c.value
        if v is None:
            continue
        if isinstance(v, datetime.datetime):
            kind, text = "d", v.isoformat()
        elif isinstance(v, bool):
            kind, text = "b", str(v)
        elif isinstance(v, (int, float)):
            kind, text = "n", repr(v)
        else:
            kind, text = "s", str(v)
        cells[c.coordinate] = {"type": kind, "value": text, "format": c.number_format,
                               "bold": bool(c.font is not None and c.font.b),
                               "wrap": bool(c.alignment is not None and c.alignment.wrap_text)}
heights = {str(k): d.height for k, d in sheet.row_dimensions.items() if d.height is not None}
print(json.dumps({"sheet": sheet.title, "freeze": sheet.freeze_panes or "", "filter": sheet.auto_filter.ref or "",
                  "cells": cells, "heights": heights}))
)PY";

} // namespace

Workbook readWorkbook(const QString& path)
{
    Workbook w;
    QProcess p;
    // the system's python3, whose packages hold openpyxl (not one of a user's own set-up)
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    // A timeout after 60 s, a crash or a non-zero exit (such as openpyxl raising on a workbook it
    // refuses) returns the error with the script's error output and QProcess's error text.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        w.error = QStringLiteral("openpyxl: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return w;
    }
    // Output that is not valid JSON yields an empty object, so every field stays empty while error
    // stays empty too.
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    w.sheet = o.value(QStringLiteral("sheet")).toString();
    w.freeze = o.value(QStringLiteral("freeze")).toString();
    w.filter = o.value(QStringLiteral("filter")).toString();
    const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
    for (auto c = cells.begin(); c != cells.end(); ++c) {
        const QJsonObject x = c.value().toObject();
        w.cells[c.key()] = WorkbookCell{x.value(QStringLiteral("type")).toString(), x.value(QStringLiteral("value")).toString(),
                                        x.value(QStringLiteral("format")).toString(), x.value(QStringLiteral("bold")).toBool(),
                                        x.value(QStringLiteral("wrap")).toBool()};
    }
    const QJsonObject heights = o.value(QStringLiteral("heights")).toObject();
    // Keys are row numbers as text ("5"), values the heights in points.
    for (auto h = heights.begin(); h != heights.end(); ++h) w.rowHeights[h.key()] = h.value().toDouble();
    return w;
}

} // namespace testing_support
