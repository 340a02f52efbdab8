#pragma once
// A drop-down of fixed entries bound to one field: each entry shows a text and stands for a
// key; choosing an entry (mouse or keys) stores its key into the field at once. Nothing can be
// typed. A NULL or unknown key shows the entry of the key given for it, if any.
//
//   auto* jezik = new fw::TDBChoiceBox(page, &IBQuery1, "JEZIK_UGOVORA",
//                                      {{"hr", "Hrvatski"}, {"en", "English"}}, "hr");
#include "framework/dbcontrols.h"
#include <utility>
#include <vector>

namespace fw {

class TDBChoiceBox : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    using Entries = std::vector<std::pair<QString, QString>>;   // key, text
    TDBChoiceBox(QWidget* parent, db::Dataset* dataset, const QString& fieldName, const Entries& entries,
                 const QString& keyForNull = {});
    void bind(db::Dataset* dataset, const QString& fieldName);
    FieldLink& link() override { return link_; }
    bool commitInput() override { return true; }   // a choice is written when it is made
    QString currentKey() const { return currentData().toString(); }

private:
    void show_();
    void choose(int index);
    FieldLink link_;
    QString keyForNull_;
    bool showing_ = false;
};

} // namespace fw
