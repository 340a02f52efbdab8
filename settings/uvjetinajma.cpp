/*
 * Edits the rental conditions of every contract language in one plain-text box. The combo box
 * picks the language, the box holds the text of shown_, and texts_ keeps the others by code.
 * keepShown writes the box back into texts_ before each switch, reset and save, so texts_ is
 * complete only after that call. load and save take the main store at no group and open the
 * conditions group themselves. save removes a text that counts as the language's default instead
 * of storing it.
 */
#include "settings/uvjetinajma.h"
#include "contracts/jezikugovora.h"
#include "framework/guard.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

namespace settings {

TUvjetiNajma::TUvjetiNajma(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetUvjeti"));
    JezikUvjeta = new QComboBox(this);
    JezikUvjeta->setObjectName(QStringLiteral("JezikUvjeta"));
    for (const contracts::ContractLanguage& l : contracts::contractLanguages()) JezikUvjeta->addItem(l.name, l.code);
    UvjetiNajma = new QPlainTextEdit(this);
    UvjetiNajma->setObjectName(QStringLiteral("UvjetiNajma"));
    UvjetiNajma->setTabChangesFocus(true);
    BZadaniUvjeti = new QPushButton(QStringLiteral("Zadani tekst"), this);
    BZadaniUvjeti->setObjectName(QStringLiteral("BZadaniUvjeti"));
    BZadaniUvjeti->setAutoDefault(false);
    BZadaniUvjeti->setToolTip(QStringLiteral("Vrati uobičajene uvjete najma ovog jezika"));
    auto* l = new QLabel(QStringLiteral("Jezik ugovora:"), this);
    l->setBuddy(JezikUvjeta);
    auto* note = new QLabel(QStringLiteral("Uvjeti najma u podnožju ugovora; dulji tekst ispisuje se na drugoj stranici."), this);
    note->setWordWrap(true);
    auto* g = new QGridLayout(this);
    g->addWidget(l, 0, 0);
    g->addWidget(JezikUvjeta, 0, 1);
    g->addWidget(BZadaniUvjeti, 0, 3);
    g->addWidget(UvjetiNajma, 1, 0, 1, 4);
    g->addWidget(note, 2, 0, 1, 4);
    g->setColumnStretch(2, 1);
    g->setRowStretch(1, 1);
    setTabOrder(JezikUvjeta, BZadaniUvjeti);
    setTabOrder(BZadaniUvjeti, UvjetiNajma);

    // Adding the first language makes it current, so shown_ names it even before any load; texts_
    // stays empty until load.
    shown_ = JezikUvjeta->currentData().toString();
    // keepShown must run first: it files the box's text under the old shown_, and only then does
    // showLanguage move shown_ to the new code and replace the box.
    fw::connectGuarded(JezikUvjeta, &QComboBox::currentIndexChanged, this, [this] {
        keepShown();
        showLanguage();
    });
    // The default goes into the box and at once into texts_, so the next save removes this
    // language's stored text.
    fw::connectGuarded(BZadaniUvjeti, &QPushButton::clicked, this, [this] {
        UvjetiNajma->setPlainText(contracts::defaultConditions(shown_));
        keepShown();
    });
}

void TUvjetiNajma::keepShown() { texts_[shown_] = UvjetiNajma->toPlainText(); }

void TUvjetiNajma::showLanguage()
{
    shown_ = JezikUvjeta->currentData().toString();
    UvjetiNajma->setPlainText(texts_.value(shown_, contracts::defaultConditions(shown_)));
}

QString TUvjetiNajma::conditions(const QString& code) const
{
    const QString c = contracts::languageCode(code);
    // For the shown language the box is newer than texts_; a code missing from texts_ reads as an
    // empty string.
    const QString text = c == shown_ ? UvjetiNajma->toPlainText() : texts_.value(c);
    return contracts::isDefaultConditions(c, text) ? contracts::defaultConditions(c) : text;
}

QString TUvjetiNajma::storedConditions(QSettings& store, const QString& code)
{
    const QString c = contracts::languageCode(code);
    store.beginGroup(kConditionsKey);
    const QVariant v = store.value(c);
    store.endGroup();
    // a text with commas written by another hand may come back as a list
    const QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    return contracts::isDefaultConditions(c, text) ? contracts::defaultConditions(c) : text;
}

void TUvjetiNajma::load(QSettings& store)
{
    // Any edits still in the box are dropped, because showLanguage overwrites the box with the
    // stored text.
    texts_.clear();
    for (const contracts::ContractLanguage& l : contracts::contractLanguages())
        texts_[l.code] = storedConditions(store, l.code);
    showLanguage();
}

void TUvjetiNajma::save(QSettings& store)
{
    keepShown();
    store.beginGroup(kConditionsKey);
    for (const contracts::ContractLanguage& l : contracts::contractLanguages()) {
        const QString text = texts_.value(l.code);
        if (contracts::isDefaultConditions(l.code, text)) store.remove(l.code);
        else store.setValue(l.code, text);
    }
    store.endGroup();
}

} // namespace settings
