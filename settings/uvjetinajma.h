#pragma once
// The page "Uvjeti najma" of the settings dialog: the agency's own rental conditions in each
// language of the contract, edited as plain text. A language whose text is the default one
// (or empty) prints the contract's usual footer in that language; the default is not stored,
// so the store holds only what the agency wrote itself, under
// "SOFTWARE/Brelmor/Kavor/UvjetiNajma" by the language's code ("hr", "en", "de", "it").
#include <QMap>
#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSettings;

namespace settings {

inline const QString kConditionsKey = QStringLiteral("SOFTWARE/Brelmor/Kavor/UvjetiNajma");

class TUvjetiNajma : public QWidget {
    Q_OBJECT
public:
    explicit TUvjetiNajma(QWidget* parent = nullptr);

    QComboBox* JezikUvjeta;          // the language whose conditions are shown
    QPlainTextEdit* UvjetiNajma;     // its conditions
    QPushButton* BZadaniUvjeti;      // "Zadani tekst": the default conditions of the language again

    // The conditions of a language as the print-out takes them now (the default when the
    // agency wrote none).
    QString conditions(const QString& code) const;
    // The stored conditions of a language, with the default when none are stored.
    static QString storedConditions(QSettings& store, const QString& code);

    void load(QSettings& store);     // store: the main store, at no group
    void save(QSettings& store);

private:
    void keepShown();                // the text in the box back into the language's entry
    void showLanguage();
    QMap<QString, QString> texts_;   // by code
    QString shown_;                  // the code whose text is in the box
};

} // namespace settings
