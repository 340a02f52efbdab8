#pragma once
// Writing a contract row: the checks that make saving safe when several workstations work on
// one database, then the row's own INSERT, UPDATE or DELETE, in the row's transaction.
//
//  - No double booking: the vehicle's row is locked, then no other contract may hold the car on
//    a day of the rental as booked (the occupancy rule, for this contract and the others alike).
//    A stored contract whose vehicle, date and days stay as read is not checked again.
//  - A return date is not before the rental's date nor after today. A late one that runs into
//    a later booking is saved (it records what happened); the contracts it clashes with are
//    named in the result.
//  - No lost update: an existing contract is saved only when its stored row is still as it
//    was read; the row is locked until the commit.
//  - A workstation that meets another one's uncommitted save is told so.
// A refusal writes nothing: what the checks took is given back (a savepoint), the row and
// the window keep their contents, and the user can try again.
//
// No window code: the editor shows the refusal's text; a program without windows can save
// contracts the same way.
#include "db/dataset.h"
#include "db/occupancy.h"
#include <QString>
#include <functional>
#include <vector>

namespace contracts {

// The fixed statements of the contract row, over its 48 stored columns (the contract's
// language last).
QStringList contractInsertSql();
QStringList contractUpdateSql();
QStringList contractDeleteSql();
// The other contracts of :IDVOZILA that hold it on a day from :DATUM_UGOVORA up to (not
// including) :DATUM_KRAJA, seen on :DANAS, in date order.
QStringList overlapCheckSql();
// Puts them on the row's held changes (the row keeps its changes until they are written).
void prepareContractWrites(db::Dataset& row);

class ContractStore {
public:
    explicit ContractStore(db::Dataset& row) : row_(row) {}

    // Remembers the stored row as just read (after opening an existing contract).
    void rememberRead();

    enum class Outcome { Saved, DoubleBooking, ChangedElsewhere, DeletedElsewhere, Busy, BadReturnDate };
    struct Result {
        Outcome outcome = Outcome::Saved;
        QString message;       // the Croatian warning of a refusal; of a save, the late return's
        QStringList clashes;   // saved: the numbers of the contracts a late return runs into
        explicit operator bool() const { return outcome == Outcome::Saved; }
    };
    // The day the rule sees the contracts on; the workstation's date unless a test sets one.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    // Checks and writes the row (in insert or edit state); `drawKey` runs for a new contract
    // after the checks, before the write, and gives it its key. Does not commit.
    Result save(const std::function<void()>& drawKey = {});
    // Deletes the stored contract the row holds. Does not commit.
    void remove();

    // The other contract that holds the vehicle in the rental's days as booked, empty when none.
    QString overlappingContract();
    // The numbers of the other contracts that hold the vehicle on a day of `rental` (`limit` > 0: at most so many).
    QStringList clashingContracts(const db::Occupancy& rental, int limit = 0);

    static QString doubleBookingText(const QString& otherNumber);
    static QString changedElsewhereText();
    static QString deletedElsewhereText();
    static QString busyText();
    static QString returnBeforeDateText();
    static QString returnInFutureText();
    static QString lateReturnText(const QStringList& numbers);

private:
    Result refuse(Outcome o, const QString& text);    // gives back what the checks took
    static Result refusal(Outcome o, const QString& text);
    bool occupancyChanged();   // vehicle, date or days differ from the row as read, or it is open again
    bool returnChanged();      // the return date differs from the row as read
    db::Occupancy bookedOccupancy();
    db::Occupancy actualOccupancy();
    QDate today() const;
    std::function<QDate()> today_;
    db::Dataset& row_;
    std::vector<db::Value> asRead_;
    bool hasRead_ = false;
};

} // namespace contracts
