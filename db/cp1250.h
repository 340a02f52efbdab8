#pragma once
// Text travels to and from the server as Windows-1250 bytes (the connection uses lc_ctype=NONE).
#include <QByteArray>
#include <QString>

namespace db {
QString fromCp1250(const char* data, int length);
inline QString fromCp1250(const QByteArray& b) { return fromCp1250(b.constData(), int(b.size())); }
QByteArray toCp1250(const QString& text);   // characters outside the code page become '?'

// The first character of `text` (a whole code point) that Windows-1250 cannot hold; empty
// when every character fits.
QString firstOutsideCp1250(const QString& text);
// `text` as Windows-1250 bytes for storing: a character the code page cannot hold is refused
// with a DbError naming it and `what` (a field), never written as '?'.
QByteArray toCp1250Checked(const QString& text, const QString& what);
}
