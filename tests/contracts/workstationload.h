#pragma once
// Several workstations on one database of the Firebird server, each a process of its own with
// its own connection and the real contract editor (the window, its charge rules and the
// contract store's checked save), writing and editing contracts of a small shared fleet on
// overlapping dates. The load test runs a short load, the soak program a long one.
//
// Each workstation reports every save it tried on its standard output, one line each:
//   saved <tab> IDUGOVORA <tab> RELACIJA as read <tab> RELACIJA written <tab> the stored columns...
//   refused <tab> the warning's text (one line)
//   failed <tab> any other box's text
// Every save writes a mark of its own into RELACIJA, so the saves of one contract form a chain:
// two saves that started from the same stored row would be a lost update.
#include <QString>
#include <QStringList>

namespace loadtest {

struct Plan {
    int workstations = 4;
    int savesEach = 40;        // save attempts per workstation
    int vehicles = 5;
    int spanDays = 60;         // contracts fall on days of this period, one to four days long
    QString host, user, password;
    QString buildDir;          // where kavor-db lies
};

struct Outcome {
    int saves = 0;             // saves reported as done (new contracts and edits)
    int newContracts = 0;
    int refused = 0;           // refusals with the store's conflict texts:
    int doubleBooking = 0, changedElsewhere = 0, busy = 0;
    int failed = 0;            // any other box, a refusal with another text, a workstation that broke
    int overlaps = 0;          // pairs of stored contracts of one vehicle whose days overlap
    int lost = 0;              // saves not found in the database as they were saved
    QStringList problems;      // what failed, overlapped or was lost (the first few)
    QString summary() const;   // "N saves, M refused, X overlaps, Y lost"
};

// Runs the workstations as processes of `program` (started with "--workstation" and the
// arguments it needs) on a fresh database made on the server, and checks the database after.
Outcome run(const Plan& plan, const QString& program);

// The body of one workstation process: args are what run() passes after "--workstation".
int workstationMain(const QStringList& args);

} // namespace loadtest
