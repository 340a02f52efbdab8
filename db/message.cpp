/*
 * Turns Firebird message buffers into values. describe reads a statement's metadata into one
 * ColumnInfo per column. decodeColumn reads one column straight from a fetched buffer. packRow
 * copies a whole row into a compact byte string, which unpackColumn later reads column by column.
 * All of them find a column through its offset and null offset in the buffer, test the 16-bit null
 * indicator first, and decode text through Windows-1250. Blobs are read only through the
 * BlobReader the caller passes, which gets a pointer to the column's bytes in the buffer.
 */
#include "db/message.h"
#include "db/cp1250.h"
#include "db/fb.h"
#include <cstring>

using namespace Firebird;

namespace db {

bool isDecimalType(FieldType t) { return t == FieldType::Numeric || t == FieldType::Float; }
bool isBinaryType(FieldType t) { return t == FieldType::Blob; }
bool isIntegerType(FieldType t) { return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::BigInt; }
bool isTextType(FieldType t) { return t == FieldType::Text || t == FieldType::FixedText || t == FieldType::Memo; }

// Firebird's time of day counts ten-thousandths of a second. For example, 12:00:00 is 43 200 000
// ms and is stored as 432 000 000; decodeTime divides back and drops the fourth digit.
uint32_t encodeTime(const QTime& t)
{
    return uint32_t(t.msecsSinceStartOfDay()) * 10;   // units of 1/10000 s
}

QTime decodeTime(uint32_t v) { return QTime::fromMSecsSinceStartOfDay(int(v / 10)); }

// Expects the SQL type with its nullable bit already cleared. An integer type with a negative
// scale is a fixed-point Numeric, blob subtype 1 is Memo text, and any type not listed falls back
// to Blob.
static FieldType classify(unsigned type, int scale, int subType)
{
    switch (type) {
    case SQL_VARYING: return FieldType::Text;
    case SQL_TEXT: return FieldType::FixedText;
    case SQL_SHORT: return scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG: return scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BLOB: return subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::Blob;
    }
}

std::vector<ColumnInfo> describe(IMessageMetadata* meta)
{
    fb::Status st;
    std::vector<ColumnInfo> cols;
    unsigned n = meta->getCount(&st);
    st.check();
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        const char* alias = meta->getAlias(&st, i);
        const char* field = meta->getField(&st, i);
        c.name = QString::fromLatin1(alias && *alias ? alias : field);
        c.field = QString::fromLatin1(field);
        c.relation = QString::fromLatin1(meta->getRelation(&st, i));
        // The low bit of a Firebird SQL type only marks the column nullable; clearing it lets the
        // switches here and below compare against the plain type constants.
        c.sqlType = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.nullable = meta->isNullable(&st, i);
        // A single check after all the getters of a column: an error from any of them is thrown
        // here, before the column is added.
        st.check();
        c.type = classify(c.sqlType, c.scale, c.subType);
        // For text, size is the byte length. For the integer types it is the count of decimal
        // digits any value of that width can hold: 32 767 has five digits, so a 16-bit column gets
        // 4. Other types get 0.
        switch (c.sqlType) {
        case SQL_VARYING: case SQL_TEXT: c.size = int(c.length); break;
        case SQL_SHORT: c.size = 4; break;
        case SQL_LONG: c.size = 9; break;
        case SQL_INT64: c.size = 18; break;
        default: c.size = 0;
        }
        cols.push_back(std::move(c));
    }
    return cols;
}

template <class T> static T load(const unsigned char* p) { T v; std::memcpy(&v, p, sizeof v); return v; }

// Decodes the bytes of one non-null column; `p` points at the column's data.
static Value decodeData(const ColumnInfo& c, const unsigned char* p, int textLength)
{
    switch (c.sqlType) {
    case SQL_VARYING: case SQL_TEXT:
        return Value(fromCp1250(reinterpret_cast<const char*>(p), textLength));
    case SQL_SHORT: {
        int64_t v = load<int16_t>(p);
        return c.scale < 0 ? Value(Decimal::fromScaled(v, c.scale)) : Value(v);
    }
    case SQL_LONG: {
        int64_t v = load<int32_t>(p);
        return c.scale < 0 ? Value(Decimal::fromScaled(v, c.scale)) : Value(v);
    }
    case SQL_INT64: {
        int64_t v = load<int64_t>(p);
        return c.scale < 0 ? Value(Decimal::fromScaled(v, c.scale)) : Value(v);
    }
    case SQL_FLOAT: {
        // Going through a six-decimal text keeps the printed decimal value rather than the binary
        // fraction; a text that parse rejects yields zero.
        auto d = Decimal::parse(QString::number(double(load<float>(p)), 'f', 6));
        return Value(d.value_or(Decimal()));
    }
    case SQL_DOUBLE: case SQL_D_FLOAT: {
        auto d = Decimal::parse(QString::number(load<double>(p), 'f', 6));
        return Value(d.value_or(Decimal()));
    }
    case SQL_TYPE_DATE: return Value(decodeDate(load<int32_t>(p)));
    // A time-only value has no date, so it is paired with the first day of Firebird's day count.
    case SQL_TYPE_TIME: return Value(wallClock(QDate(1858, 11, 17), decodeTime(load<uint32_t>(p))));
    case SQL_TIMESTAMP:
        return Value(wallClock(decodeDate(load<int32_t>(p)), decodeTime(load<uint32_t>(p + 4))));
    case SQL_BOOLEAN: return Value(int64_t(*p ? 1 : 0));
    default: return Value();
    }
}

static unsigned fixedBytes(const ColumnInfo& c) { return c.length; }

Value decodeColumn(const ColumnInfo& c, const unsigned char* msg, const BlobReader& readBlob)
{
    // A nonzero 16-bit null indicator means NULL, whatever the data bytes hold.
    if (load<int16_t>(msg + c.nullOffset)) return Value();
    const unsigned char* p = msg + c.offset;
    if (c.sqlType == SQL_VARYING) return decodeData(c, p + 2, load<uint16_t>(p));
    if (c.sqlType == SQL_TEXT) return decodeData(c, p, int(c.length));
    if (c.sqlType == SQL_BLOB) {
        // readBlob gets the position of the blob's id in the buffer. Subtype 1 is decoded as
        // Windows-1250 text; any other blob is kept byte for byte as a Latin-1 string.
        QByteArray bytes = readBlob(p);
        if (c.subType == 1) return Value(fromCp1250(bytes));
        return Value(QString::fromLatin1(bytes));
    }
    return decodeData(c, p, 0);
}

void packRow(QByteArray& out, const std::vector<ColumnInfo>& cols, const unsigned char* msg,
             const BlobReader& readBlob)
{
    // the size first (blobs read on the way), then the bytes written in place
    std::vector<QByteArray> blobs;
    // Packed layout, per column: one flag byte (1 for NULL, else 0). Then text gets a 16-bit
    // length and its bytes, a blob gets a 32-bit length and its bytes, and anything else gets its
    // raw bytes. For example, an INTEGER 7, a VARCHAR 'ab' and a NULL take 1+4 + 1+2+2 + 1 = 11
    // bytes.
    qsizetype size = 0;
    for (const ColumnInfo& c : cols) {
        ++size;
        if (load<int16_t>(msg + c.nullOffset)) continue;
        const unsigned char* p = msg + c.offset;
        if (c.sqlType == SQL_VARYING) size += 2 + load<uint16_t>(p);
        else if (c.sqlType == SQL_TEXT) size += 2 + qsizetype(uint16_t(c.length));
        else if (c.sqlType == SQL_BLOB) {
            // Each blob is read once here and kept in column order. The second pass takes them
            // back by a running index, so both loops must visit the same columns with the same
            // null tests.
            blobs.push_back(readBlob(p));
            size += 4 + blobs.back().size();
        } else size += qsizetype(fixedBytes(c));
    }
    out.resize(size);
    char* o = out.data();
    size_t blob = 0;
    for (const ColumnInfo& c : cols) {
        if (load<int16_t>(msg + c.nullOffset)) { *o++ = '\1'; continue; }
        *o++ = '\0';
        const unsigned char* p = msg + c.offset;
        if (c.sqlType == SQL_VARYING) {
            const size_t n = 2 + load<uint16_t>(p);
            std::memcpy(o, p, n);
            o += n;
        } else if (c.sqlType == SQL_TEXT) {
            const uint16_t len = uint16_t(c.length);
            std::memcpy(o, &len, 2);
            std::memcpy(o + 2, p, len);
            o += 2 + len;
        } else if (c.sqlType == SQL_BLOB) {
            const QByteArray& bytes = blobs[blob++];
            const uint32_t len = uint32_t(bytes.size());
            std::memcpy(o, &len, 4);
            std::memcpy(o + 4, bytes.constData(), len);
            o += 4 + len;
        } else {
            const size_t n = fixedBytes(c);
            std::memcpy(o, p, n);
            o += n;
        }
    }
}

// Walks the packed row from its start, skipping each earlier column by its flag and length, so
// reading column n costs n skips. cols must be the list packRow was given.
Value unpackColumn(const char* packed, const std::vector<ColumnInfo>& cols, int column)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(packed);
    for (int i = 0; i <= column; ++i) {
        const ColumnInfo& c = cols[size_t(i)];
        bool isNull = *p++ != 0;
        if (isNull) { if (i == column) return Value(); continue; }
        if (c.sqlType == SQL_VARYING || c.sqlType == SQL_TEXT) {
            uint16_t len = load<uint16_t>(p);
            if (i == column) return decodeData(c, p + 2, len);
            p += 2 + len;
        } else if (c.sqlType == SQL_BLOB) {
            uint32_t len = load<uint32_t>(p);
            if (i == column) {
                const char* b = reinterpret_cast<const char*>(p + 4);
                return c.subType == 1 ? Value(fromCp1250(b, int(len))) : Value(QString::fromLatin1(b, int(len)));
            }
            p += 4 + len;
        } else {
            if (i == column) return decodeData(c, p, 0);
            p += fixedBytes(c);
        }
    }
    // Reached only when column is negative.
    return Value();
}

} // namespace db
