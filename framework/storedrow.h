#pragma once
// The one optimistic check of every window that saves a stored row: a save writes only when
// the stored row is still as the window read it; otherwise it is refused, the user's input
// stays in the window, and the user may look at the stored values.
//
//   StoredRow read;
//   read.remember(statement);                       // after reading the row
//   ...
//   switch (read.lockAndCompare(c, t, "VOZILA", {"IDVOZILA"}, {id})) {  // in the save's transaction
//   case StoredRow::State::Same: ... write, commit ...
//   default: roll back; if (StoredRow::tellRefusal(state, this)) show the stored values;
//   }
//
// The row is locked (select ... with lock) before it is compared, so no other workstation
// can change it between the comparison and the write; one that is changing it at that moment
// makes the check fail with the lock-conflict error (told in Croatian by the data layer).
#include "db/statement.h"
#include <QStringList>
#include <vector>

class QWidget;

namespace fw {

class StoredRow {
public:
    enum class State { Same, Changed, Gone };

    // Remembers the current row of `s`, every column by name; forgets when at its end.
    void remember(db::Statement& s);
    void remember(const QStringList& names, const std::vector<db::Value>& values);
    void forget();
    bool known() const { return known_; }

    // Locks the stored row of `table` whose `keyColumns` hold `keyValues`, in `t`, and
    // compares it with what was read. Same also when nothing was remembered and the row is there.
    State lockAndCompare(db::Connection* c, db::Transaction* t, const QString& table, const QStringList& keyColumns,
                         const std::vector<db::Value>& keyValues) const;

    static QString changedText();   // ends with the question whether to show the stored values
    static QString goneText();
    static QString changedBeforeDeleteText();   // the same for a deletion
    // Tells the user why the save (or the deletion) was refused; true when the user asked to
    // see the stored values. A row gone before its deletion is told by the caller.
    static bool tellRefusal(State s, QWidget* parent, bool deleting = false);

private:
    QStringList names_;
    std::vector<db::Value> values_;
    bool known_ = false;
};

} // namespace fw
