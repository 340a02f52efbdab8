/*
 * Implements fixed-point arithmetic on a 64-bit count of units, with Scale decimal places and One
 * units per whole. Intermediate results are computed in 128 bits and rounded half to even through
 * roundHalfEven. narrow turns any result outside the int64 range into a DbError. Parsing accepts a
 * chosen decimal point and group separator and rounds extra decimals the same way. Formatting
 * builds plain digits with toString and then applies a pattern's decimal count and digit grouping.
 */
#include "db/decimal.h"
#include "db/error.h"
#include <limits>

namespace db {

QString Decimal::outOfRangeText()
{
    return QStringLiteral("Broj je izvan raspona koji program može točno izračunati (najviše 922.337.203.685.477).");
}

void Decimal::throwOutOfRange() { throw DbError(outOfRangeText()); }

static int64_t narrow(__int128 v)
{
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) Decimal::throwOutOfRange();
    return int64_t(v);
}

// Divides with ties going to the even quotient; divisor must be positive. For example, 25/10 gives
// 2, 35/10 gives 4 and -35/10 gives -4. Remainders above half round away from zero.
int64_t roundHalfEven(__int128 value, __int128 divisor)
{
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r != 0) {
        __int128 twice = (r < 0 ? -r : r) * 2;
        bool away = twice > divisor || (twice == divisor && (q % 2 != 0));
        if (away)
            q += (value < 0) ? -1 : 1;
    }
    return narrow(q);
}

static __int128 pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// raw stands for raw × 10^scale; a negative shift means raw carries more decimals than Scale, so
// the extra digits are rounded away.
Decimal Decimal::fromScaled(int64_t raw, int scale)
{
    int shift = scale + Scale;   // digits to multiply by
    if (shift >= 0)
        return fromUnits(narrow(__int128(raw) * pow10(shift)));
    return fromUnits(roundHalfEven(raw, pow10(-shift)));
}

// Returns the value × 10^(-scale) as an integer, rounding half to even when decimals are dropped
// and throwing when the result exceeds int64.
int64_t Decimal::toScaled(int scale) const
{
    int shift = -scale - Scale;
    if (shift >= 0)
        return narrow(__int128(units_) * pow10(shift));
    return roundHalfEven(units_, pow10(-shift));
}

Decimal Decimal::rounded(int decimals) const
{
    // Asking for Scale decimals or more has nothing to round.
    if (decimals >= Scale) return *this;
    __int128 step = pow10(Scale - decimals);
    return fromUnits(narrow(__int128(roundHalfEven(units_, step)) * step));
}

Decimal Decimal::operator*(Decimal o) const
{
    return fromUnits(roundHalfEven(__int128(units_) * o.units_, One));
}

Decimal Decimal::operator/(Decimal o) const
{
    // A zero divisor yields a default Decimal rather than throwing.
    if (o.units_ == 0) return Decimal();
    __int128 num = __int128(units_) * One;
    __int128 den = o.units_;
    // The denominator is made positive because roundHalfEven compares the remainder against the
    // divisor.
    if (den < 0) { num = -num; den = -den; }
    return fromUnits(roundHalfEven(num, den));
}

std::optional<Decimal> Decimal::parse(const QString& text, QChar point, QChar group)
{
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool neg = false;
    int i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) { neg = s[0] == QLatin1Char('-'); i = 1; }
    __int128 intPart = 0, frac = 0;
    int fracDigits = 0;
    bool seenPoint = false, seenDigit = false;
    int extraSign = 0;   // rounding of digits beyond the fourth
    QString rest;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c.isDigit()) {
            seenDigit = true;
            int d = c.digitValue();
            if (!seenPoint) {
                intPart = intPart * 10 + d;
                // Stops before intPart * One could overflow int64.
                if (intPart > __int128(INT64_MAX / One)) return std::nullopt;
            } else if (fracDigits < Scale) {
                frac = frac * 10 + d; ++fracDigits;
            } else {
                rest += c;
            }
        } else if (c == point && !seenPoint) {
            seenPoint = true;
        } else if (!group.isNull() && c == group && !seenPoint) {
            continue;
        } else if (c.isSpace() && !group.isNull() && group.isSpace()) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    while (fracDigits < Scale) { frac *= 10; ++fracDigits; }
    __int128 units = intPart * One + frac;
    if (!rest.isEmpty()) {
        // digits beyond the fourth: halves to even
        bool nonZeroAfter = false;
        for (int k = 1; k < rest.size(); ++k) if (rest[k] != QLatin1Char('0')) nonZeroAfter = true;
        int first = rest[0].digitValue();
        // The excess digits round the magnitude: a first digit above 5 rounds up, and exactly 5
        // rounds up only if a later digit is non-zero or the kept units are odd.
        if (first > 5 || (first == 5 && (nonZeroAfter || units % 2 != 0))) extraSign = 1;
    }
    units += extraSign;
    if (units > std::numeric_limits<int64_t>::max()) return std::nullopt;   // beyond the range: not a number here
    return fromUnits(int64_t(neg ? -units : units));
}

std::optional<Decimal> Decimal::parseLocale(const QString& text, const QLocale& locale)
{
    QString s = text.trimmed();
    auto r = parse(s, locale.decimalPoint().at(0), locale.groupSeparator().at(0));
    if (!r && locale.decimalPoint() != QLatin1String("."))
        r = parse(s, QLatin1Char('.'));
    return r;
}

QString Decimal::toString(int decimals) const
{
    if (decimals > Scale) decimals = Scale;
    int64_t v = toScaled(-decimals);
    bool neg = v < 0;
    // Computing the magnitude as -(v+1)+1 in unsigned arithmetic avoids overflow on INT64_MIN.
    uint64_t a = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    QString digits = QString::number(a);
    while (digits.size() <= decimals) digits.prepend(QLatin1Char('0'));
    QString out = decimals > 0 ? digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals)
                               : digits;
    return neg ? QLatin1Char('-') + out : out;
}

static QString groupDigits(const QString& digits, const QString& sep)
{
    QString out;
    int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // Puts a separator before each group of three counted from the right, so "1234567" becomes
        // "1.234.567" with a '.' separator.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

QString Decimal::format(const QString& pattern, const QLocale& locale) const
{
    int dot = pattern.indexOf(QLatin1Char('.'));
    // The decimal count is the number of characters after the pattern's '.'; for example,
    // "#,##0.00" gives 2 decimals, with grouping.
    int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    bool grouping = pattern.contains(QLatin1Char(','));
    QString plain = toString(decimals);
    bool neg = plain.startsWith(QLatin1Char('-'));
    if (neg) plain.remove(0, 1);
    QString intPart = decimals > 0 ? plain.left(plain.indexOf(QLatin1Char('.'))) : plain;
    QString fracPart = decimals > 0 ? plain.mid(plain.indexOf(QLatin1Char('.')) + 1) : QString();
    QString out = grouping ? groupDigits(intPart, locale.groupSeparator()) : intPart;
    if (decimals > 0) out += locale.decimalPoint() + fracPart;
    // A negative value that rounds to all zeros, such as -0.001 shown with 2 decimals, is printed
    // without a minus sign.
    if (neg && (intPart != QLatin1String("0") || fracPart.count(QLatin1Char('0')) != fracPart.size()))
        out.prepend(QLatin1Char('-'));   // the plain minus, as the staff type it
    return out;
}

QString formatInteger(int64_t v, const QString& pattern, const QLocale& locale)
{
    // digit by digit: a whole number may lie beyond the range of the decimals
    const bool neg = v < 0;
    const QString digits = QString::number(neg ? -(v + 1) + uint64_t(1) : uint64_t(v));
    // Only a ',' before the pattern's '.' turns on grouping.
    const QString out = pattern.section(QLatin1Char('.'), 0, 0).contains(QLatin1Char(','))
                            ? groupDigits(digits, locale.groupSeparator()) : digits;
    return neg ? QLatin1Char('-') + out : out;
}

} // namespace db
