/*
 * Implements the conversions of the variant-backed value. Each reader switches on the kind held
 * and returns it, converts it or parses text, falling back to 0, an empty string or an invalid
 * date, just as for NULL. Date-times are built and read through wallClock, so a reading keeps the
 * date and time it was written with, whatever zone it arrived in. toString and parseWallClock
 * share the "yyyy-MM-dd HH:mm:ss" form, so a date-time written out as text reads back unchanged.
 */
#include "db/value.h"

namespace db {

Value::Value(const QDateTime& v)
{
    // The date and time are taken apart and rejoined as a UTC wall-clock reading. When either part
    // is invalid, v_ stays empty and the value is NULL.
    if (v.date().isValid() && v.time().isValid()) v_ = wallClock(v.date(), v.time());
}

// "yyyy-MM-dd HH:mm:ss" (as toString() writes it) or ISO 8601 with 'T', read as written.
static QDateTime parseWallClock(const QString& text)
{
    const QString t = text.trimmed();
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    // A date alone is 10 characters and reads as midnight.
    if (t.size() == 10) return d.isValid() ? wallClock(d, QTime(0, 0)) : QDateTime();
    // With a time, the text needs at least 16 characters (10 for the date, one separator, then
    // HH:mm). A text cut off after the hour is rejected rather than guessed.
    if (t.size() < 16 || (t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T'))) return QDateTime();
    const QTime time = QTime::fromString(t.mid(11), Qt::ISODateWithMs);
    return d.isValid() && time.isValid() ? wallClock(d, time) : QDateTime();
}

int64_t Value::toInt() const
{
    switch (kind()) {
    case Kind::Integer: return std::get<int64_t>(v_);
    case Kind::Decimal: return std::get<Decimal>(v_).roundToInteger();
    case Kind::Text: {
        auto d = Decimal::parse(std::get<QString>(v_));
        // Text that is not a number reads as 0, the same as NULL.
        return d ? d->roundToInteger() : 0;
    }
    default: return 0;
    }
}

Decimal Value::toDecimal() const
{
    switch (kind()) {
    case Kind::Integer: return Decimal::fromInt(std::get<int64_t>(v_));
    case Kind::Decimal: return std::get<Decimal>(v_);
    case Kind::Text: return Decimal::parse(std::get<QString>(v_)).value_or(Decimal());
    default: return Decimal();
    }
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Null: return QString();
    case Kind::Integer: return QString::number(std::get<int64_t>(v_));
    case Kind::Decimal: {
        // shortest exact form, at least two decimals
        const Decimal d = std::get<Decimal>(v_);
        // For example, 12.5 equals its two-decimal rounding and prints as "12.50"; 12.3456 does
        // not, so it prints with four decimals.
        return d.rounded(2) == d ? d.toString(2) : d.toString(4);
    }
    case Kind::Text: return std::get<QString>(v_);
    case Kind::Date: return std::get<QDate>(v_).toString(Qt::ISODate);
    case Kind::DateTime: return std::get<QDateTime>(v_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return QString();
}

QDate Value::toDate() const
{
    switch (kind()) {
    case Kind::Date: return std::get<QDate>(v_);
    case Kind::DateTime: return std::get<QDateTime>(v_).date();
    // Only an ISO date in the text is read; anything else gives an invalid date.
    case Kind::Text: return QDate::fromString(std::get<QString>(v_), Qt::ISODate);
    default: return QDate();
    }
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    case Kind::DateTime: return std::get<QDateTime>(v_);
    case Kind::Date: return wallClock(std::get<QDate>(v_), QTime(0, 0));
    case Kind::Text: return parseWallClock(std::get<QString>(v_));
    default: return QDateTime();
    }
}

QVariant Value::toVariant() const
{
    switch (kind()) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return QVariant(qlonglong(std::get<int64_t>(v_)));
    // A decimal goes out as text with four decimals. fromVariant reads that text back as a Text
    // value, not a Decimal.
    case Kind::Decimal: return QVariant(std::get<Decimal>(v_).toString(4));
    case Kind::Text: return QVariant(std::get<QString>(v_));
    case Kind::Date: return QVariant(std::get<QDate>(v_));
    case Kind::DateTime: return QVariant(std::get<QDateTime>(v_));
    }
    return QVariant();
}

Value Value::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Value();
    switch (v.metaType().id()) {
    // A bool becomes the integer 0 or 1.
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Bool:
        return Value(int64_t(v.toLongLong()));
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    // Every other type becomes text, so a double 2.5 arrives as the Text "2.5".
    default: return Value(v.toString());
    }
}

} // namespace db
