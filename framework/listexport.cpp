/*
 * Turns an ExportTable into a spreadsheet file: an XLSX workbook written through libxlsxwriter, or
 * a semicolon-separated CSV text. exportColumn first maps a field's type and display format to a
 * column kind, decimals and grouping. writeXlsx and writeCsv then walk the rows, and each cell is
 * written by the kind of its column. Both write to a temporary file beside the target and put it
 * in place only at the end. Any failure throws through cannotWrite.
 */
#include "framework/listexport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>
#include <algorithm>
#include <stdexcept>

namespace fw {

// Integer types give Integer; Numeric and Float give Decimal; Date and DateTime return at once, so
// a display format never changes them; every other type stays Text with no format.
ExportColumn exportColumn(const QString& title, db::FieldType type, const QString& displayFormat, int scale)
{
    ExportColumn c;
    c.title = title;
    switch (type) {
    case db::FieldType::Integer: case db::FieldType::SmallInt: case db::FieldType::BigInt:
        c.kind = ExportColumn::Kind::Integer;
        break;
    case db::FieldType::Numeric: case db::FieldType::Float:
        c.kind = ExportColumn::Kind::Decimal;
        // A negative scale counts the decimals, so scale -3 gives 3; a scale of 0 or above falls
        // back to 2.
        c.decimals = scale < 0 ? -scale : 2;
        break;
    case db::FieldType::Date:
        c.kind = ExportColumn::Kind::Date;
        return c;
    case db::FieldType::DateTime:
        c.kind = ExportColumn::Kind::DateTime;
        return c;
    default:
        return c;
    }
    // "###,###,##0.00": grouped, two decimals; "0": none
    if (!displayFormat.isEmpty()) {
        // "###,###,##0.00" gives grouped, with the point at index 11 of 14 characters: 14 - 11 - 1
        // = 2 decimals. "0" has no point and gives 0 decimals. An Integer column whose format has
        // decimals becomes Decimal.
        c.grouped = displayFormat.contains(QLatin1Char(','));
        const qsizetype point = displayFormat.indexOf(QLatin1Char('.'));
        c.decimals = point < 0 ? 0 : int(displayFormat.size() - point - 1);
        if (c.decimals > 0) c.kind = ExportColumn::Kind::Decimal;
    }
    return c;
}

namespace {

// Throws with the path in the platform's separators, and the reason, when one is given, after a
// blank.
[[noreturn]] void cannotWrite(const QString& path, const QString& why = {})
{
    QString text = QStringLiteral("Datoteka %1 se ne može zapisati.").arg(QDir::toNativeSeparators(path));
    if (!why.isEmpty()) text += QLatin1Char(' ') + why;
    throw std::runtime_error(text.toStdString());
}

bool isNumber(ExportColumn::Kind k) { return k == ExportColumn::Kind::Integer || k == ExportColumn::Kind::Decimal; }

// The spreadsheet's number format: "#,##0.00", "0", ...
std::string numberFormat(bool grouped, int decimals)
{
    // numberFormat(true, 2) gives "#,##0.00"; numberFormat(false, 0) gives "0".
    std::string f = grouped ? "#,##0" : "0";
    if (decimals > 0) f += "." + std::string(size_t(decimals), '0');
    return f;
}

// A spreadsheet's numbers are binary fractions: the exact decimal becomes the nearest one
// only here, at the file.
double toDouble(const db::Value& v, ExportColumn::Kind kind)
{
    if (kind == ExportColumn::Kind::Integer && v.kind() == db::Value::Kind::Integer) return double(v.toInt());
    return v.toDecimal().toString().toDouble();
}

// What a cell shows in text: for the widths of the workbook's columns.
QString shownText(const db::Value& v, const ExportColumn& c, const QLocale& loc)
{
    if (v.isNull()) return QString();
    switch (c.kind) {
    case ExportColumn::Kind::Integer:
    case ExportColumn::Kind::Decimal: {
        QString pattern = QString::fromStdString(numberFormat(c.grouped, c.decimals));
        // The spreadsheet pattern is widened to the "###,###,##0" form before the decimal formats
        // itself with loc. The result serves only to measure widths.
        return v.toDecimal().format(pattern.replace(QStringLiteral("#,##0"), QStringLiteral("###,###,##0")), loc);
    }
    case ExportColumn::Kind::Date: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ExportColumn::Kind::DateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case ExportColumn::Kind::Text: break;
    }
    return v.toString();
}

lxw_datetime toLxw(const QDateTime& t)
{
    // Milliseconds become a fraction of a second: 12 s 500 ms gives 12.5.
    return lxw_datetime{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                        t.time().second() + t.time().msec() / 1000.0};
}

// A sheet's name: at most 31 characters, none of []:*?/\.
QString sheetName(const QString& name)
{
    QString s = name;
    // Each forbidden character becomes a blank, and simplified() then collapses the runs: "Ugovori
    // [2]" becomes "Ugovori 2".
    for (QChar c : QStringLiteral("[]:*?/\\")) s.replace(c, QLatin1Char(' '));
    s = s.simplified().left(31);
    return s.isEmpty() ? QStringLiteral("Popis") : s;
}

} // namespace

void writeXlsx(const ExportTable& table, const QString& path)
{
    // The workbook is written beside its place and put there only when complete.
    const QFileInfo target(path);
    // The temporary file lives in the target's directory under a hidden name, so the final rename
    // stays on one file system. QTemporaryFile deletes it if a later step throws.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!part.open()) cannotWrite(path, part.errorString());
    // Closed so that the library can open and write the same file by its name.
    part.close();
    const QByteArray partName = QFile::encodeName(part.fileName());

    lxw_workbook_options options{};
    options.tmpdir = nullptr;
    lxw_workbook* book = workbook_new_opt(partName.constData(), &options);
    if (!book) cannotWrite(path);
    const QByteArray name = sheetName(table.name).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());

    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    // One entry per column, nullptr for Text, so that formats[col] lines up with the column index.
    std::vector<lxw_format*> formats;
    const QLocale loc;
    std::vector<int> widths;
    for (const ExportColumn& c : table.columns) {
        lxw_format* f = nullptr;
        if (isNumber(c.kind)) {
            f = workbook_add_format(book);
            format_set_num_format(f, numberFormat(c.grouped, c.decimals).c_str());
        } else if (c.kind == ExportColumn::Kind::Date) {
            f = workbook_add_format(book);
            format_set_num_format(f, "dd.mm.yyyy");
        } else if (c.kind == ExportColumn::Kind::DateTime) {
            f = workbook_add_format(book);
            format_set_num_format(f, "dd.mm.yyyy hh:mm");
        }
        formats.push_back(f);
        // Each width starts at the title's length plus 2 and grows with the longest cell below it.
        widths.push_back(int(c.title.size()) + 2);   // bold titles are wider
    }

    for (size_t col = 0; col < table.columns.size(); ++col)
        worksheet_write_string(sheet, 0, lxw_col_t(col), table.columns[col].title.toUtf8().constData(), title);
    // Row 0 holds the titles, so the data starts at row 1.
    lxw_row_t row = 1;
    for (const ExportRow& r : table.rows) {
        // A row shorter than the columns leaves its last cells empty; extra values in a longer row
        // are ignored.
        for (size_t col = 0; col < table.columns.size() && col < r.size(); ++col) {
            const db::Value& v = r[col];
            // A null value writes no cell and does not widen the column.
            if (v.isNull()) continue;
            const ExportColumn& c = table.columns[col];
            const lxw_col_t x = lxw_col_t(col);
            if (isNumber(c.kind)) {
                worksheet_write_number(sheet, row, x, toDouble(v, c.kind), formats[col]);
            } else if (c.kind == ExportColumn::Kind::Date || c.kind == ExportColumn::Kind::DateTime) {
                lxw_datetime d = toLxw(c.kind == ExportColumn::Kind::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime());
                worksheet_write_datetime(sheet, row, x, &d, formats[col]);
            } else {
                // always a text, never a formula, whatever the text begins with
                const QString text = v.toString();
                // An empty text writes no cell at all.
                if (!text.isEmpty()) worksheet_write_string(sheet, row, x, text.toUtf8().constData(), nullptr);
            }
            // A multi-line text is measured by its longest line, plus one character.
            for (const QString& line : shownText(v, c, loc).split(QLatin1Char('\n')))
                widths[col] = std::max(widths[col], int(line.size()) + 1);
        }
        ++row;
    }
    if (!table.totals.empty()) {
        // One empty row separates the list from its totals. Each total's bold title goes in column
        // 0 and its number in column 1.
        ++row;
        lxw_format* label = title;
        for (const ExportTable::Total& t : table.totals) {
            // Each total gets a format of its own, because each total carries its own count of
            // decimals.
            lxw_format* f = workbook_add_format(book);
            format_set_bold(f);
            format_set_num_format(f, numberFormat(true, t.decimals).c_str());
            worksheet_write_string(sheet, row, 0, t.title.toUtf8().constData(), label);
            if (!t.value.isNull()) worksheet_write_number(sheet, row, 1, toDouble(t.value, ExportColumn::Kind::Decimal), f);
            if (!widths.empty()) widths[0] = std::max(widths[0], int(t.title.size()) + 2);
            if (widths.size() > 1) widths[1] = std::max(widths[1], 16);
            ++row;
        }
    }
    for (size_t col = 0; col < widths.size(); ++col)
        worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), std::clamp(widths[col], 6, 80), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    // The workbook is written to disk only here, at workbook_close. On an error the temporary file
    // is removed and the target stays untouched.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) cannotWrite(path, QString::fromUtf8(lxw_strerror(err)));
    // QFile::rename does not overwrite, so an existing target is removed first.
    if (QFile::exists(path) && !QFile::remove(path)) cannotWrite(path);
    if (!QFile::rename(part.fileName(), path)) cannotWrite(path);
    // Once the rename has moved the file, the destructor must not try to delete it.
    part.setAutoRemove(false);
}

namespace {

// One CSV value: quoted when it holds the separator, a quote or a line break; a text that a
// spreadsheet would take for a formula begins with an apostrophe.
QString csvValue(QString text, bool isText)
{
    // Any text that begins with =, +, - or @ gets a leading apostrophe, including "-nepoznato-".
    if (isText && !text.isEmpty() && QStringLiteral("=+-@").contains(text[0])) text.prepend(QLatin1Char('\''));
    // Quotes inside are doubled, so a"b is written as "a""b".
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

// Numbers without grouping and with the workstation's decimal sign, which a spreadsheet of
// the same workstation reads back as numbers.
QString csvNumber(const db::Value& v, int decimals, const QLocale& loc)
{
    // 1234.5 with 2 decimals gives "1234.50", which becomes "1234,50" where the decimal sign is a
    // comma.
    QString s = v.toDecimal().toString(decimals);
    return s.replace(QLatin1Char('.'), loc.decimalPoint());
}

} // namespace

void writeCsv(const ExportTable& table, const QString& path, const QLocale& locale)
{
    QStringList lines;
    QStringList titles;
    // Titles go through the same quoting and apostrophe rule as texts.
    for (const ExportColumn& c : table.columns) titles << csvValue(c.title, true);
    lines << titles.join(QLatin1Char(';'));
    for (const ExportRow& r : table.rows) {
        QStringList cells;
        for (size_t col = 0; col < table.columns.size(); ++col) {
            // A missing cell in a short row counts as null and is written as an empty value.
            const db::Value v = col < r.size() ? r[col] : db::Value();
            const ExportColumn& c = table.columns[col];
            if (v.isNull()) { cells << QString(); continue; }
            switch (c.kind) {
            case ExportColumn::Kind::Integer: cells << QString::number(v.toInt()); break;
            case ExportColumn::Kind::Decimal: cells << csvNumber(v, c.decimals, locale); break;
            case ExportColumn::Kind::Date: cells << v.toDate().toString(QStringLiteral("dd.MM.yyyy")); break;
            case ExportColumn::Kind::DateTime: cells << v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")); break;
            case ExportColumn::Kind::Text: cells << csvValue(v.toString(), true); break;
            }
        }
        lines << cells.join(QLatin1Char(';'));
    }
    if (!table.totals.empty()) {
        // One empty line comes first, then one "title;number" line for each total.
        lines << QString();
        for (const ExportTable::Total& t : table.totals)
            lines << csvValue(t.title, true) + QLatin1Char(';') + (t.value.isNull() ? QString() : csvNumber(t.value, t.decimals, locale));
    }

    // QSaveFile writes beside the target and replaces it only on commit(), so a failed write
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) cannotWrite(path, file.errorString());
    // The UTF-8 byte-order mark tells a spreadsheet how to read the text.
    file.write("\xEF\xBB\xBF");
    // Lines are separated by CRLF, and one more CRLF ends the last line.
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    file.write("\r\n");
    if (!file.commit()) cannotWrite(path, file.errorString());
}

} // namespace fw
