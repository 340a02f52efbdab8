#pragma once
// Writing a contract row: the checks that make saving safe when several workstations work on
// one database, then the row's own INSERT, UPDATE or DELETE, in the row's transaction.
//
//  - No double booking: the vehicle's row is locked, then no other contract may overlap the
//    rental (from its date to its return date, or for its days when it has none). A stored
//    contract whose vehicle, date and days stay as read is not checked again, and a return
//    date (even a late one) is never refused: it records what happened.
//  - No lost update: an existing contract is saved only when its stored row is still as it
//    was read; the row is locked until the commit.
//  - A workstation that meets another one's uncommitted save is told so.
// A refusal writes nothing: what the checks took is given back (a savepoint), the row and
// the window keep their contents, and the user can try again.
//
// No window code: the editor shows the refusal's text; a program without windows can save
// contracts the same way.
#include "db/dataset.h"
#include <QString>
#include <functional>
#include <vector>

namespace contracts {

// The fixed statements of the contract row, over its 48 stored columns (the contract's
// language last).
QStringList contractInsertSql();
QStringList contractUpdateSql();
QStringList contractDeleteSql();
// The first other contract of :IDVOZILA in the days :DATUM_UGOVORA to :DATUM_KRAJA.
QStringList overlapCheckSql();
// Puts them on the row's held changes (the row keeps its changes until they are written).
void prepareContractWrites(db::Dataset& row);

class ContractStore {
public:
    explicit ContractStore(db::Dataset& row) : row_(row) {}

    // Remembers the stored row as just read (after opening an existing contract).
    void rememberRead();

    enum class Outcome { Saved, DoubleBooking, ChangedElsewhere, Busy };
    struct Result {
        Outcome outcome = Outcome::Saved;
        QString message;   // the Croatian warning of a refusal
        explicit operator bool() const { return outcome == Outcome::Saved; }
    };

    // Checks and writes the row (in insert or edit state); `drawKey` runs for a new contract
    // after the checks, before the write, and gives it its key. Does not commit.
    Result save(const std::function<void()>& drawKey = {});
    // Deletes the stored contract the row holds. Does not commit.
    void remove();

    // The other contract that holds the vehicle in the rental's days, empty when none.
    QString overlappingContract();

    static QString doubleBookingText(const QString& otherNumber);
    static QString changedElsewhereText();
    static QString busyText();

private:
    Result refuse(Outcome o, const QString& text);
    bool occupancyChanged();   // vehicle, date or days differ from the row as read, or it is open again
    db::Dataset& row_;
    std::vector<db::Value> asRead_;
    bool hasRead_ = false;
};

} // namespace contracts
