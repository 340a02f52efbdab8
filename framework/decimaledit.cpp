/*
 * Checks and reads a decimal number typed into a one-line edit. The validator lets through only
 * ASCII digits and at most one ',' or '.', within the digit limits. The edit shows a finished
 * input again in its full form when editing ends or the focus leaves. Text is parsed by
 * parseDecimalInput at the full Decimal scale, and value() then rounds it to the edit's own
 * decimals.
 */
#include "framework/decimaledit.h"
#include "framework/dbcontrols.h"
#include "framework/guard.h"
#include <QFocusEvent>
#include <QLocale>

namespace fw {

static bool isSeparator(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

QValidator::State DecimalValidator::validate(QString& input, int& pos) const
{
    (void)pos;
    int intDigits = 0, fracDigits = 0;
    bool separator = false;
    for (QChar c : input) {
        // Only ASCII digits count, so other digit scripts and a second separator both fall through
        // to Invalid.
        if (c.isDigit() && c.unicode() < 128) {
            if (separator) ++fracDigits;
            else ++intDigits;
        } else if (isSeparator(c) && !separator) {
            separator = true;
        } else {
            return Invalid;
        }
    }
    // With the defaults (3, 2), "1234" and "1,234" are refused while typing.
    if (intDigits > integerDigits_ || fracDigits > decimals_) return Invalid;
    if (separator && decimals_ == 0) return Invalid;
    if (input.isEmpty()) return Acceptable;           // an empty box: no discount
    // A lone separator is kept in the box but is not finished, so editingFinished does not fire
    // for it.
    if (intDigits == 0 && fracDigits == 0) return Intermediate;   // only the separator
    return Acceptable;
}

TDecimalEdit::TDecimalEdit(QWidget* parent, int integerDigits, int decimals) : QLineEdit(parent), decimals_(decimals)
{
    setValidator(new DecimalValidator(integerDigits, decimals, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fw::connectGuarded(this, &QLineEdit::editingFinished, this, &TDecimalEdit::complete);
}

std::optional<db::Decimal> TDecimalEdit::parseText(const QString& text)
{
    const QString s = text.trimmed();
    // A lone separator reads as 0, like an empty text. Parsing keeps the full Decimal scale, so
    // rounding to the edit's decimals happens only in value().
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(",")) return db::Decimal(0);
    return parseDecimalInput(s, db::Decimal::Scale);
}

db::Decimal TDecimalEdit::value() const
{
    // A text the parser refuses reads as 0.
    return parseText(text()).value_or(db::Decimal(0)).rounded(decimals_);
}

void TDecimalEdit::setValue(const db::Decimal& v)
{
    QString pattern = QStringLiteral("0");
    // With two decimals the pattern is "0.00"; with none it is "0".
    if (decimals_ > 0) pattern += QLatin1Char('.') + QString(decimals_, QLatin1Char('0'));
    setText(v.format(pattern, QLocale()));
}

void TDecimalEdit::complete()
{
    // An empty box stays empty rather than turning into zero.
    if (text().trimmed().isEmpty()) return;
    // Only a readable text is reformatted, so "12," becomes 12 shown with its decimals.
    if (parseText(text())) setValue(value());
}

void TDecimalEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    complete();   // also when the text is unfinished ("12,"), which editingFinished skips
}

} // namespace fw
