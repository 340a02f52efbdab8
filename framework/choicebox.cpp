/*
 * Keeps a fixed-entry combo box and one dataset field in step both ways. The link calls show_ to
 * select the entry matching the field. A user's change of entry reaches choose, which writes the
 * key back. The showing_ flag stops a shown value being written back.
 */
#include "framework/choicebox.h"
#include "framework/guard.h"

namespace fw {

TDBChoiceBox::TDBChoiceBox(QWidget* parent, db::Dataset* dataset, const QString& fieldName, const Entries& entries,
                           const QString& keyForNull)
    : QComboBox(parent), link_(this, [this] { show_(); }), keyForNull_(keyForNull)
{
    if (!fieldName.isEmpty()) setObjectName(fieldName);
    setEditable(false);
    for (const auto& [key, text] : entries) addItem(text, key);
    connectGuarded(this, &QComboBox::currentIndexChanged, this, [this](int index) { choose(index); });
    bind(dataset, fieldName);
}

void TDBChoiceBox::bind(db::Dataset* dataset, const QString& fieldName) { link_.bind(dataset, fieldName); }

void TDBChoiceBox::show_()
{
    const db::Value v = link_.value();
    int index = v.isNull() ? -1 : findData(v.toString().trimmed());
    if (index < 0 && !keyForNull_.isEmpty()) index = findData(keyForNull_);
    showing_ = true;
    setCurrentIndex(index);
    showing_ = false;
}

void TDBChoiceBox::choose(int index)
{
    if (showing_ || index < 0 || !link_.isActive() || link_.isReadOnly()) return;
    const QString key = itemData(index).toString();
    // Choosing the entry already stored writes nothing.
    if (link_.value().toString().trimmed() == key) return;
    link_.write(db::Value(key));
}

} // namespace fw
