/*
 * Remembers one row as read and later compares it, locked inside the save's transaction, with what
 * the database holds now, telling the user when a save or deletion is refused. A window calls
 * remember() after reading the row, then lockAndCompare() before writing, then tellRefusal() with
 * the result when it is not Same.
 */
#include "framework/storedrow.h"
#include "framework/dialogs.h"

namespace fw {

void StoredRow::remember(db::Statement& s)
{
    // A statement already past its last row leaves nothing to compare, so the previous row is
    // forgotten rather than kept.
    if (s.eof()) {
        forget();
        return;
    }
    // Names and values are kept in the same index order; lockAndCompare pairs names_[i] with
    // values_[i].
    names_ = s.columnNames();
    values_.clear();
    for (int i = 0; i < s.columnCount(); ++i) values_.push_back(s.column(i));
    known_ = true;
}

void StoredRow::remember(const QStringList& names, const std::vector<db::Value>& values)
{
    names_ = names;
    values_ = values;
    known_ = true;
}

void StoredRow::forget()
{
    names_.clear();
    values_.clear();
    known_ = false;
}

StoredRow::State StoredRow::lockAndCompare(db::Connection* c, db::Transaction* t, const QString& table,
                                           const QStringList& keyColumns, const std::vector<db::Value>& keyValues) const
{
    db::Statement s(c, t);
    // With keys {"A","B"} this builds "select * from T where A = :K0 and B = :K1 with lock".
    QString sql = QStringLiteral("select * from ") + table;
    for (int i = 0; i < keyColumns.size(); ++i)
        sql += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + keyColumns[i] +
               QStringLiteral(" = :K%1").arg(i);
    s.setSql(sql + QStringLiteral(" with lock"));
    for (int i = 0; i < keyColumns.size(); ++i)
        s.setParam(QStringLiteral("K%1").arg(i), size_t(i) < keyValues.size() ? keyValues[size_t(i)] : db::Value());
    s.execQuery();
    // Without a remembered row the result is Same whenever the row exists.
    State state = s.eof() ? State::Gone : State::Same;
    for (int i = 0; state == State::Same && known_ && i < names_.size(); ++i) {
        const int column = s.columnIndex(names_[i]);
        // Columns no longer in the table are skipped; the loop stops at the first differing value.
        if (column >= 0 && !(s.column(column) == values_[size_t(i)])) state = State::Changed;
    }
    s.close();
    return state;
}

QString StoredRow::changedText()
{
    return QStringLiteral("Podatke je u međuvremenu promijenio ili obrisao drugi korisnik.\n"
                          "Vaše promjene nisu spremljene i ostaju u prozoru.\n"
                          "Želite li vidjeti spremljene podatke? (Vaše promjene tada treba upisati ponovo.)");
}

QString StoredRow::goneText()
{
    return QStringLiteral("Podatke je u međuvremenu promijenio ili obrisao drugi korisnik.\n"
                          "Zapis više ne postoji u bazi; vaše promjene nisu spremljene i ostaju u prozoru.");
}

QString StoredRow::changedBeforeDeleteText()
{
    return QStringLiteral("Podatke je u međuvremenu promijenio drugi korisnik, pa zapis nije obrisan.\n"
                          "Želite li vidjeti spremljene podatke?");
}

// Returns true only when a changed row is reported and the user confirms.
bool StoredRow::tellRefusal(State s, QWidget* parent, bool deleting)
{
    if (s == State::Same) return false;
    if (s == State::Gone) {
        // A gone row on deletion gets no message here; false is returned either way.
        if (!deleting) dialogs().warning(goneText(), parent);
        return false;
    }
    return dialogs().confirm(deleting ? changedBeforeDeleteText() : changedText(), parent);
}

} // namespace fw
