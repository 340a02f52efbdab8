/*
 * Maps the Firebird error codes of a failed call, plus the operating system's error number, to the
 * one Refusal a user is shown. It also gives the Croatian sentence that errorFrom puts above the
 * server's text.
 */
#include "db/refusal.h"
#include <algorithm>
#include <cerrno>
#include <ibase.h>
#include <iberror.h>

namespace db {

// The tests run in order and the first match wins. A vector holding both a lock conflict and a
// foreign-key code reads as LockConflict; one holding both isc_shutdown and isc_att_shutdown reads
// as Shutdown.
Refusal refusalOf(const std::vector<long>& codes, long osError)
{
    auto has = [&codes](long c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
    // isc_cancelled wins over every other code: a cancelled statement is told as the server not
    // answering.
    if (has(isc_cancelled)) return Refusal::NoAnswer;
    // another transaction's change not yet committed comes first: it may still be undone
    if (has(isc_lock_conflict) || has(isc_update_conflict) || has(isc_deadlock)) return Refusal::LockConflict;
    if (has(isc_foreign_key)) return Refusal::RowInUse;
    if (has(isc_unique_key_violation) || has(isc_no_dup)) return Refusal::DuplicateKey;
    if (has(isc_login)) return Refusal::WrongLogin;
    // a database shut down by its administrator; a connection ended by the shutdown is lost
    if (has(isc_shutdown) || has(isc_shutinprog)) return Refusal::Shutdown;
    if (has(isc_att_shutdown) || has(isc_network_error) || has(isc_net_read_err) || has(isc_net_write_err) ||
        has(isc_lost_db_connection))
        return Refusal::ConnectionLost;
    // An I/O error counts as a missing file only with ENOENT. With EAGAIN, EWOULDBLOCK or EBUSY it
    // is FileInUse; with any other number it falls through to None.
    if (has(isc_io_error) && osError == ENOENT) return Refusal::MissingFile;
    // another engine (a server, another program's embedded engine) holds the file
    if (has(isc_already_opened) || has(isc_lock_dir_access) || (has(isc_io_error) && (osError == EAGAIN || osError == EWOULDBLOCK || osError == EBUSY)))
        return Refusal::FileInUse;
    return Refusal::None;
}

// Each sentence ends in a line break because errorFrom joins it directly to the server's text.
// None gives an empty string, so such a message is just the input hint, if any, and the server's
// text.
QString refusalText(Refusal r)
{
    switch (r) {
    case Refusal::None:
        return {};
    case Refusal::RowInUse:
        return QStringLiteral("Zapis se ne može obrisati ni promijeniti jer ga koriste drugi podaci "
                              "(na primjer ugovori, registracije ili cjenik); najprije uklonite ili promijenite njih.\n");
    case Refusal::DuplicateKey:
        return QStringLiteral("Takav zapis već postoji u bazi (ista oznaka ili broj); upišite drugu vrijednost "
                              "ili otvorite postojeći zapis.\n");
    case Refusal::LockConflict:
        return QStringLiteral("Iste podatke upravo mijenja drugi korisnik; ništa nije spremljeno. "
                              "Pokušajte ponovo za trenutak, uneseni podaci ostaju u prozoru.\n");
    case Refusal::ConnectionLost:
        return QStringLiteral("Veza s poslužiteljem baze je prekinuta (poslužitelj je zaustavljen ili ponovo pokrenut, "
                              "ili je prekinuta mreža); ništa od započetog spremanja nije upisano. Program se sam "
                              "ponovo spaja pri sljedećoj radnji: kad poslužitelj opet radi, ponovite radnju, "
                              "uneseni podaci ostaju u prozoru.\n");
    case Refusal::Shutdown:
        return QStringLiteral("Baza je zatvorena za rad (administrator ju je isključio radi održavanja ili kopije); "
                              "pokušajte ponovo kad bude ponovo otvorena.\n");
    case Refusal::WrongLogin:
        return QStringLiteral("Poslužitelj baze nije prihvatio korisničko ime ili lozinku; provjerite ih u "
                              "\"Postavke sustava\".\n");
    case Refusal::FileInUse:
        return QStringLiteral("Datoteku baze drži otvorenom drugi program (poslužitelj baze ili drugi program na ovom "
                              "računalu); spojite se preko poslužitelja ili zatvorite taj program.\n");
    case Refusal::MissingFile:
        return QStringLiteral("Datoteka baze ne postoji na zadanom mjestu; provjerite putanju baze u "
                              "\"Postavke sustava\".\n");
    case Refusal::NoAnswer:
        return QStringLiteral("Poslužitelj baze ne odgovara, pa je čekanje prekinuto; ništa od započetog spremanja "
                              "nije upisano. Uneseni podaci ostaju u prozoru: pokušajte ponovo kad poslužitelj "
                              "opet odgovara.\n");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

} // namespace db
