#pragma once
// The server's refusals a user can meet, told in plain Croatian: what happened and what to
// do. The error's text is this sentence with the server's own text below it, for support.
#include <QString>
#include <vector>

namespace db {

enum class Refusal {
    None,
    RowInUse,          // a foreign key: the row is still used elsewhere
    DuplicateKey,      // a primary or unique key already taken
    LockConflict,      // another workstation is changing the same data right now
    ConnectionLost,    // the server or the network went away
    Shutdown,          // the database is shut down for maintenance
    WrongLogin,        // user name or password refused
    FileInUse,         // the database file is held by another program
    MissingFile,       // no database file at the given path
    NoAnswer,          // the server did not answer in time (the statement was cancelled)
};

// The refusal the error codes (and the operating system's error number, 0 when none) show.
Refusal refusalOf(const std::vector<long>& codes, long osError = 0);
// The Croatian sentence for it, ending with a line break; empty for None.
QString refusalText(Refusal r);

} // namespace db
