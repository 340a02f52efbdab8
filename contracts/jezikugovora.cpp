/*
 * Looks up the print-out languages, built once from the four per-language tables. Stored codes are
 * trimmed and lower-cased, and any unknown code falls back to Croatian. Labels and condition lines
 * are trimmed before use, and conditions are compared line by line, ignoring blank lines and
 * line-end styles.
 */
#include "contracts/jezikugovora.h"
#include <QRegularExpression>

namespace contracts {

const std::vector<ContractLanguage>& contractLanguages()
{
    // Built on the first call and shared; its order sets the fallback that contractLanguage
    // returns.
    static const std::vector<ContractLanguage> all = {croatianTexts(), englishTexts(), germanTexts(), italianTexts()};
    return all;
}

bool isLanguageCode(const QString& code)
{
    for (const ContractLanguage& l : contractLanguages())
        if (l.code == code) return true;
    return false;
}

QString languageCode(const QString& stored)
{
    // For example, " EN " gives "en", and "fr" or an empty string gives kCroatian.
    const QString code = stored.trimmed().toLower();
    return isLanguageCode(code) ? code : kCroatian;
}

const ContractLanguage& contractLanguage(const QString& code)
{
    const QString c = languageCode(code);
    for (const ContractLanguage& l : contractLanguages())
        if (l.code == c) return l;
    return contractLanguages().front();
}

QString translateLabel(const QString& code, const QString& croatian)
{
    // QHash::value returns an empty string for a missing key, so the Croatian table and non-labels
    // give empty.
    return contractLanguage(code).labels.value(croatian.trimmed());
}

QString defaultConditions(const QString& code)
{
    QStringList lines;
    for (const QString& line : contractLanguage(code).conditions) lines << line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

static QStringList meaningfulLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : text.split(breaks))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

bool isDefaultConditions(const QString& code, const QString& text)
{
    const QStringList lines = meaningfulLines(text);
    // For example, "  a \r\n\r\n b" matches default lines "a" and "b".
    return lines.isEmpty() || lines == meaningfulLines(defaultConditions(code));
}

} // namespace contracts
