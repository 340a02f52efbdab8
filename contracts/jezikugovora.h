#pragma once
// The language a contract is printed in. Croatian is the contract's own language; a contract
// in another language prints every label of the page with its translation beside or under
// the Croatian text, and the rental conditions in that language. The code is stored with the
// customer and with the contract (KORISNICI.JEZIK_UGOVORA, UGOVORI.JEZIK_UGOVORA); an empty
// or unknown code is Croatian.
//
// Each language's texts are kept in one place: prijevod_hr.cpp, prijevod_en.cpp,
// prijevod_de.cpp and prijevod_it.cpp. Only texts, no window code: the settings, the customer
// editor and the print-out all read them.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace contracts {

inline const QString kCroatian = QStringLiteral("hr");

// One language's texts of the print-out.
struct ContractLanguage {
    QString code;                     // "hr", "en", "de", "it"
    QString name;                     // as the user picks it: "Hrvatski", "English", ...
    // The labels of the page by their Croatian text (without surrounding blanks), each with
    // its translation; empty for Croatian.
    QHash<QString, QString> labels;
    // The rental conditions of the page footer in this language, one text for each of its six
    // lines: the damage clause, the call-the-police line, the signature line, the price-list
    // line, the check-the-vehicle line and the theft clause.
    QStringList conditions;
    // The footer of page one when the agency's conditions are too long for it: they are part
    // of the contract and stand on page two; then the signature line.
    QString conditionsOverleaf;
};

// The four languages, Croatian first.
const std::vector<ContractLanguage>& contractLanguages();
// The language of a code; Croatian for an empty or unknown one.
const ContractLanguage& contractLanguage(const QString& code);
// The code as it is stored: one of the four, lower case; Croatian for anything else.
QString languageCode(const QString& stored);
bool isLanguageCode(const QString& code);

// The translation of a label of the page (leading and trailing blanks do not count); empty
// for Croatian and for a text that is not a label.
QString translateLabel(const QString& code, const QString& croatian);

// The default rental conditions as the settings show them: the footer's lines, one a line.
QString defaultConditions(const QString& code);
// The conditions of `text` are the default ones of the language: the same lines, whatever
// the blanks at their ends and the line breaks; an empty text stands for the default too.
bool isDefaultConditions(const QString& code, const QString& text);

// Each language's table (prijevod_*.cpp).
ContractLanguage croatianTexts();
ContractLanguage englishTexts();
ContractLanguage germanTexts();
ContractLanguage italianTexts();

} // namespace contracts
