#include "framework/listexport.h"
#include "framework/cnumeric.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace fw {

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
        c.grouped = displayFormat.contains(QLatin1Char(','));
        const qsizetype point = displayFormat.indexOf(QLatin1Char('.'));
        c.decimals = point < 0 ? 0 : int(displayFormat.size() - point - 1);
        if (c.decimals > 0) c.kind = ExportColumn::Kind::Decimal;
    }
    return c;
}

namespace {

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
    return lxw_datetime{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                        t.time().second() + t.time().msec() / 1000.0};
}

// A sheet's name: at most 31 characters, none of []:*?/\.
QString sheetName(const QString& name)
{
    QString s = name;
    for (QChar c : QStringLiteral("[]:*?/\\")) s.replace(c, QLatin1Char(' '));
    s = s.simplified().left(31);
    return s.isEmpty() ? QStringLiteral("Popis") : s;
}

// The text of a cell: a stored memo's CRLF becomes the workbook's line break.
QString cellText(const db::Value& v) { return v.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

bool hasColumnTotals(const ExportTable& t)
{
    return std::any_of(t.columnTotals.begin(), t.columnTotals.end(), [](const db::Value& v) { return !v.isNull(); });
}

} // namespace

void writeXlsx(const ExportTable& table, const QString& path)
{
    // libxlsxwriter writes its numbers with printf: in the C locale's notation while it works
    const CNumericLocale cNumbers;

    // The workbook is written beside its place and put there only when complete.
    const QFileInfo target(path);
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!part.open()) cannotWrite(path, part.errorString());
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
    lxw_format* wrapped = workbook_add_format(book);   // a text of several lines, shown whole
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    std::vector<lxw_format*> formats, totalFormats;
    const QLocale loc;
    std::vector<int> widths;
    for (const ExportColumn& c : table.columns) {
        lxw_format* f = nullptr;
        lxw_format* total = workbook_add_format(book);
        format_set_bold(total);
        if (isNumber(c.kind)) {
            f = workbook_add_format(book);
            format_set_num_format(f, numberFormat(c.grouped, c.decimals).c_str());
            format_set_num_format(total, numberFormat(c.grouped, c.decimals).c_str());
        } else if (c.kind == ExportColumn::Kind::Date) {
            f = workbook_add_format(book);
            format_set_num_format(f, "dd.mm.yyyy");
        } else if (c.kind == ExportColumn::Kind::DateTime) {
            f = workbook_add_format(book);
            format_set_num_format(f, "dd.mm.yyyy hh:mm");
        }
        formats.push_back(f);
        totalFormats.push_back(total);
        widths.push_back(int(c.title.size()) + 4);   // bold titles and the filter's button
    }

    lxw_row_t row = 0;
    if (!table.title.isEmpty()) {
        lxw_format* heading = workbook_add_format(book);
        format_set_bold(heading);
        format_set_font_size(heading, 12);
        worksheet_write_string(sheet, row++, 0, table.title.toUtf8().constData(), heading);
    }
    const lxw_row_t header = row++;
    for (size_t col = 0; col < table.columns.size(); ++col)
        worksheet_write_string(sheet, header, lxw_col_t(col), table.columns[col].title.toUtf8().constData(), title);
    for (const ExportRow& r : table.rows) {
        int lines = 1;
        for (size_t col = 0; col < table.columns.size() && col < r.size(); ++col) {
            const db::Value& v = r[col];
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
                const QString text = cellText(v);
                const int n = int(text.count(QLatin1Char('\n'))) + 1;
                lines = std::max(lines, n);
                if (!text.isEmpty()) worksheet_write_string(sheet, row, x, text.toUtf8().constData(), n > 1 ? wrapped : nullptr);
            }
            for (const QString& line : shownText(v, c, loc).split(QLatin1Char('\n')))
                widths[col] = std::max(widths[col], int(line.trimmed().size()) + 1);
        }
        if (lines > 1) worksheet_set_row(sheet, row, 15.0 * lines, nullptr);   // every line in sight
        ++row;
    }
    // the filter covers the header and the rows, not the totals
    if (!table.columns.empty())
        worksheet_autofilter(sheet, header, 0, std::max<lxw_row_t>(header, row - 1), lxw_col_t(table.columns.size() - 1));
    if (hasColumnTotals(table)) {
        for (size_t col = 0; col < table.columns.size() && col < table.columnTotals.size(); ++col) {
            const db::Value& v = table.columnTotals[col];
            if (v.isNull()) continue;
            worksheet_write_number(sheet, row, lxw_col_t(col), toDouble(v, ExportColumn::Kind::Decimal), totalFormats[col]);
            for (const QString& line : shownText(v, table.columns[col], loc).split(QLatin1Char('\n')))
                widths[col] = std::max(widths[col], int(line.size()) + 2);
        }
        if (!table.columns.empty() && (table.columnTotals.empty() || table.columnTotals[0].isNull())) {
            worksheet_write_string(sheet, row, 0, table.columnTotalsLabel.toUtf8().constData(), title);
            widths[0] = std::max(widths[0], int(table.columnTotalsLabel.size()) + 2);
        }
        ++row;
    }
    if (!table.totals.empty()) {
        ++row;
        lxw_format* label = title;
        for (const ExportTable::Total& t : table.totals) {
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
    worksheet_freeze_panes(sheet, header + 1, 0);

    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) cannotWrite(path, QString::fromUtf8(lxw_strerror(err)));
    // readable as any file the user saves (the temporary file was the owner's alone); a file
    // replaced keeps its permissions
    QFile::setPermissions(part.fileName(), QFile::exists(path) ? QFile::permissions(path)
                                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                                     QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    if (QFile::exists(path) && !QFile::remove(path)) cannotWrite(path);
    if (!QFile::rename(part.fileName(), path)) cannotWrite(path);
    part.setAutoRemove(false);
}

namespace {

// Reads a text by the formula language that spreadsheets share (numbers, texts in quotes,
// references and names, function calls, parentheses, the operators) and tells whether the
// whole text is one expression. Two operands side by side make one only as the intersection
// of two references: "385 91" is no formula, "A1 B1" is.
class FormulaReader {
public:
    explicit FormulaReader(const QString& text) : s_(text) {}

    bool wholeExpression()
    {
        const bool parsed = expression();
        if (tooDeep_) return true;   // a text nested past any reason is guarded, not read on
        if (!parsed) return false;
        spaces();
        return i_ == s_.size();
    }

private:
    enum class Operand { Constant, Reference };

    bool at(QChar c) const { return i_ < s_.size() && s_[i_] == c; }
    void spaces() { while (i_ < s_.size() && s_[i_].isSpace()) ++i_; }

    bool expression()
    {
        std::optional<Operand> left = term();
        if (!left) return false;
        for (;;) {
            const qsizetype mark = i_;
            spaces();
            if (i_ == s_.size() || at(QLatin1Char(')')) || at(QLatin1Char(';')) || at(QLatin1Char(',')) ||
                at(QLatin1Char('}'))) {
                i_ = mark;
                return true;
            }
            const bool spaced = i_ > mark;
            if (binaryOperator()) {
                left = term();
                if (!left) return false;
                continue;
            }
            // no operator: only references side by side (their intersection)
            if (!spaced || *left != Operand::Reference) return false;
            const std::optional<Operand> right = term(false);
            if (!right || *right != Operand::Reference) return false;
        }
    }

    bool binaryOperator()
    {
        static const QString two[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        for (const QString& op : two)
            if (s_.mid(i_, 2) == op) { i_ += 2; return true; }
        if (i_ < s_.size() && QStringLiteral("+-*/^&=<>:").contains(s_[i_])) { ++i_; return true; }
        return false;
    }

    // [signs] operand [%...]
    std::optional<Operand> term(bool signs = true)
    {
        spaces();
        while (signs && (at(QLatin1Char('+')) || at(QLatin1Char('-')))) {
            ++i_;
            spaces();
        }
        std::optional<Operand> o = operand();
        while (o && at(QLatin1Char('%'))) ++i_;
        return o;
    }

    std::optional<Operand> operand()
    {
        if (i_ >= s_.size()) return std::nullopt;
        const QChar c = s_[i_];
        if (c.isDigit() || (c == QLatin1Char('.') && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) return number();
        if (c == QLatin1Char('"')) return quoted(QLatin1Char('"')) ? std::optional(Operand::Constant) : std::nullopt;
        if (c == QLatin1Char('(')) {
            ++i_;
            if (!list(QLatin1Char(')'))) return std::nullopt;
            return Operand::Reference;   // a group may hold a reference
        }
        if (c == QLatin1Char('{')) {
            ++i_;
            return list(QLatin1Char('}')) ? std::optional(Operand::Constant) : std::nullopt;
        }
        if (c == QLatin1Char('#')) {   // an error value: #N/A, #REF!, #DIV/0!
            const qsizetype from = ++i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || QStringLiteral("/!?").contains(s_[i_]))) ++i_;
            return i_ > from ? std::optional(Operand::Constant) : std::nullopt;
        }
        if (c == QLatin1Char('\'')) {   // 'a sheet'!A1
            if (!quoted(QLatin1Char('\'')) || !at(QLatin1Char('!'))) return std::nullopt;
            ++i_;
            return name() ? std::optional(Operand::Reference) : std::nullopt;
        }
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            name();
            if (at(QLatin1Char('('))) {   // a function call
                ++i_;
                if (!list(QLatin1Char(')'), true)) return std::nullopt;
            }
            return Operand::Reference;
        }
        return std::nullopt;
    }

    bool name()
    {
        const qsizetype from = i_;
        while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || QStringLiteral("_.$!\\").contains(s_[i_]))) ++i_;
        return i_ > from;
    }

    Operand number()
    {
        auto digits = [this] { while (i_ < s_.size() && s_[i_].isDigit()) ++i_; };
        digits();
        if ((at(QLatin1Char('.')) || at(QLatin1Char(','))) && i_ + 1 < s_.size() && s_[i_ + 1].isDigit()) {
            ++i_;
            digits();
        }
        if ((at(QLatin1Char('E')) || at(QLatin1Char('e'))) && i_ + 1 < s_.size() &&
            (s_[i_ + 1].isDigit() || ((s_[i_ + 1] == QLatin1Char('+') || s_[i_ + 1] == QLatin1Char('-')) &&
                                      i_ + 2 < s_.size() && s_[i_ + 2].isDigit()))) {
            i_ += 2;
            digits();
        }
        return Operand::Constant;
    }

    bool quoted(QChar q)
    {
        for (++i_; i_ < s_.size(); ++i_) {
            if (s_[i_] != q) continue;
            if (i_ + 1 < s_.size() && s_[i_ + 1] == q) { ++i_; continue; }   // a doubled quote
            ++i_;
            return true;
        }
        return false;
    }

    // expressions separated by ";" or ",", up to `close`; an empty list only for a call
    bool list(QChar close, bool mayBeEmpty = false)
    {
        // each level of parentheses is a level of this reader's stack: a hostile text of
        // thousands of "(" must not exhaust it
        struct Level {
            int& depth;
            explicit Level(int& d) : depth(++d) {}
            ~Level() { --depth; }
        } level(depth_);
        if (depth_ > kDeepest) {
            tooDeep_ = true;
            return false;
        }
        spaces();
        if (at(close)) { ++i_; return mayBeEmpty; }
        for (;;) {
            spaces();
            if (!at(QLatin1Char(';')) && !at(QLatin1Char(',')) && !at(close) && !expression()) return false;
            spaces();
            if (at(close)) { ++i_; return true; }
            if (!at(QLatin1Char(';')) && !at(QLatin1Char(','))) return false;
            ++i_;
        }
    }

    static constexpr int kDeepest = 64;
    const QString& s_;
    qsizetype i_ = 0;
    int depth_ = 0;
    bool tooDeep_ = false;
};

// One CSV value: quoted when it holds the separator, a quote or a line break; a text that a
// spreadsheet would take for a formula begins with an apostrophe.
QString csvValue(QString text, bool isText)
{
    if (isText && readAsFormula(text)) text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

// Numbers without grouping and with the workstation's decimal sign, which a spreadsheet of
// the same workstation reads back as numbers.
QString csvNumber(const db::Value& v, int decimals, const QLocale& loc)
{
    QString s = v.toDecimal().toString(decimals);
    return s.replace(QLatin1Char('.'), loc.decimalPoint());
}

} // namespace

// "=" and "@" always start a formula; a "+" or "-" only when what follows reads as one (a
// spreadsheet takes "+385 91 234 567" or "-" as the text it is). A number with its sign
// ("-5", "+385912345678") counts too: the spreadsheet would turn it into a number.
bool readAsFormula(const QString& text)
{
    if (text.isEmpty()) return false;
    const QChar first = text[0];
    if (first == QLatin1Char('=') || first == QLatin1Char('@')) return true;
    if (first != QLatin1Char('+') && first != QLatin1Char('-')) return false;
    return FormulaReader(text).wholeExpression();
}

void writeCsv(const ExportTable& table, const QString& path, const QLocale& locale)
{
    QStringList lines;
    if (!table.title.isEmpty()) lines << csvValue(table.title, true);
    QStringList titles;
    for (const ExportColumn& c : table.columns) titles << csvValue(c.title, true);
    lines << titles.join(QLatin1Char(';'));
    for (const ExportRow& r : table.rows) {
        QStringList cells;
        for (size_t col = 0; col < table.columns.size(); ++col) {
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
    if (hasColumnTotals(table)) {
        QStringList cells;
        for (size_t col = 0; col < table.columns.size(); ++col) {
            const db::Value v = col < table.columnTotals.size() ? table.columnTotals[col] : db::Value();
            cells << (v.isNull() ? QString() : csvNumber(v, table.columns[col].decimals, locale));
        }
        if (!cells.isEmpty() && cells[0].isEmpty()) cells[0] = csvValue(table.columnTotalsLabel, true);
        lines << cells.join(QLatin1Char(';'));
    }
    if (!table.totals.empty()) {
        lines << QString();
        for (const ExportTable::Total& t : table.totals)
            lines << csvValue(t.title, true) + QLatin1Char(';') + (t.value.isNull() ? QString() : csvNumber(t.value, t.decimals, locale));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) cannotWrite(path, file.errorString());
    file.write("\xEF\xBB\xBF");
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    file.write("\r\n");
    if (!file.commit()) cannotWrite(path, file.errorString());
}

} // namespace fw
