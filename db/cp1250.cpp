/*
 * Converts between QString and Windows-1250 bytes, one byte per UTF-16 unit. Bytes and units below
 * 0x80 pass unchanged, higher bytes are looked up in kHigh, and the way back uses a hash map built
 * once by inverting kHigh. toCp1250 writes '?' for a unit the map lacks. toCp1250Checked first
 * asks firstOutsideCp1250 for such a character and, if it finds one, throws a DbError with
 * SQLSTATE 22021 instead of converting.
 */
#include "db/cp1250.h"
#include "db/error.h"
#include <QList>
#include <array>
#include <unordered_map>

namespace db {

// Unicode code points of the bytes 0x80..0xFF in Windows-1250 (undefined bytes map to themselves).
static const char16_t kHigh[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString fromCp1250(const char* data, int length)
{
    // The result has exactly one character per byte and the loop writes every slot, so the string
    // need not be filled first.
    QString out(length, Qt::Uninitialized);
    QChar* p = out.data();
    for (int i = 0; i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(data[i]);
        // For example, byte 0x41 stays U+0041; a byte of 0x80 or more indexes kHigh at b - 0x80,
        // always within 0..127.
        p[i] = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
    }
    return out;
}

static const std::unordered_map<char16_t, unsigned char>& reverseTable()
{
    // Built on the first call only, as a function-local static; later calls return the same map.
    static const auto table = [] {
        std::unordered_map<char16_t, unsigned char> m;
        for (int i = 0; i < 128; ++i) m.emplace(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return m;
    }();
    return table;
}

QByteArray toCp1250(const QString& text)
{
    // One byte per UTF-16 unit, so the output is as long as text.size() and every slot is written
    // by the loop.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* p = out.data();
    const auto& rev = reverseTable();
    for (int i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c < 0x80) { p[i] = char(c); continue; }
        auto it = rev.find(c);
        p[i] = it != rev.end() ? char(it->second) : '?';
    }
    return out;
}

QString firstOutsideCp1250(const QString& text)
{
    const auto& rev = reverseTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Units below 0x80 and every code point in the reverse map fit; the first other unit ends
        // the scan.
        if (c < 0x80 || rev.count(c)) continue;
        // A high surrogate followed by a low one is returned as both units, so the error names the
        // whole character; a lone surrogate is returned alone.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return {};
}

QByteArray toCp1250Checked(const QString& text, const QString& what)
{
    const QString bad = firstOutsideCp1250(text);
    // With nothing outside the code page, the plain conversion has no character to replace with
    // '?'.
    if (bad.isEmpty()) return toCp1250(text);
    // toUcs4 joins a surrogate pair into one code point. The width of 4 is a minimum, so code
    // point 0x1F600 prints as U+1F600. toUpper turns the hex digits into capitals.
    const QString code = QStringLiteral("U+%1").arg(bad.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper();
    QString msg = QStringLiteral("Znak \u201E%1\u201C (%2) ne može se spremiti u bazu").arg(bad, code);
    // An empty `what` leaves the field name out of the message.
    if (!what.isEmpty()) msg += QStringLiteral(" (polje %1)").arg(what);
    msg += QStringLiteral(".\nBaza prima samo znakove kodne stranice Windows-1250 (hrvatska i ostala "
                          "srednjoeuropska latinična slova); uklonite ili zamijenite taj znak.");
    // SQLSTATE 22021: character not in repertoire
    throw DbError(msg, 0, QStringLiteral("22021"));
}

} // namespace db
