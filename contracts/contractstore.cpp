/*
 * Builds the contract row's fixed INSERT, UPDATE and DELETE statements and the overlap query, then
 * checks and writes a row in the row's own transaction. save validates the return date without
 * touching the database and then sets the KAVOR_SAVE savepoint. Next it locks the vehicle, and for
 * an existing contract it locks and compares the stored row, checks for overlap and applies the
 * held changes. Any refusal after the savepoint goes through refuse, which rolls back to it. The
 * lost-update and changed-occupancy checks compare against the asRead_ snapshot, so rememberRead
 * must run after an existing contract is opened.
 */
#include "contracts/contractstore.h"
#include "contracts/charges.h"
#include "db/error.h"
#include "db/occupancy.h"
#include <algorithm>

using db::Value;

namespace contracts {

namespace {

// The order of the columns in the statements.
const QStringList& insertOrder()
{
    // Built once on first call; each name becomes both the column and the :parameter of the same
    // name, so the dataset must supply a parameter for all 48.
    static const QStringList c = {
        "BR_AUT", "BR_CEKA", "BROJ_UGOVORA", "CDW", "CIJENA", "DATUM_UGOVORA", "DATUM_ZAVRSETKA", "DOSTAVA_IZNOS",
        "IDCJENIKA", "IDKORISNIKA", "IDUGOVORA", "IDVOZILA", "IZNOS_POLOGA", "IZNOS_ZAKASNINE", "KASNJENJE",
        "KM_DOLAZAK", "KM_PLANIRANO", "KM_POLAZAK", "KOL_DANA", "NACIN_PL_ODOBRIO", "NACIN_PLACANJA",
        "NACIN_PLACANJA_OST", "NAJAM_IZNOS", "NAPLATIO_OSTECENJA", "NOVA_OSTECENJA", "OBLIK_PLACANJA_POLOGA",
        "OSTECENJA_IZNOS", "PDV", "PRANJE_IZNOS", "PRVA_POMOC_DN", "RABAT_IZNOS", "RABAT_ODOBRIO", "RABAT_POSTO",
        "RELACIJA", "REZ_GUMA_DN", "REZERVACIJA_IZNOS", "SATI_DO", "SATI_OD", "SLEP_UZE", "STARA_OSTECENJA",
        "SVEUKUPNO", "TROKUT_DN", "UKUPNO_CDW", "VALUTA", "VALUTA_OSTECENJA", "ZARULJE_DN", "GORIVO_IZNOS",
        "JEZIK_UGOVORA"};
    return c;
}

const QStringList& updateOrder()
{
    static const QStringList c = {
        "BR_AUT", "BR_CEKA", "BROJ_UGOVORA", "CDW", "CIJENA", "DATUM_UGOVORA", "DATUM_ZAVRSETKA", "DOSTAVA_IZNOS",
        "GORIVO_IZNOS", "IDCJENIKA", "IDKORISNIKA", "IDUGOVORA", "IDVOZILA", "IZNOS_POLOGA", "IZNOS_ZAKASNINE",
        "KASNJENJE", "KM_DOLAZAK", "KM_PLANIRANO", "KM_POLAZAK", "KOL_DANA", "NACIN_PL_ODOBRIO", "NACIN_PLACANJA",
        "NACIN_PLACANJA_OST", "NAJAM_IZNOS", "NAPLATIO_OSTECENJA", "NOVA_OSTECENJA", "OBLIK_PLACANJA_POLOGA",
        "OSTECENJA_IZNOS", "PDV", "PRANJE_IZNOS", "PRVA_POMOC_DN", "RABAT_IZNOS", "RABAT_ODOBRIO", "RABAT_POSTO",
        "RELACIJA", "REZ_GUMA_DN", "REZERVACIJA_IZNOS", "SATI_DO", "SATI_OD", "SLEP_UZE", "STARA_OSTECENJA",
        "SVEUKUPNO", "TROKUT_DN", "UKUPNO_CDW", "VALUTA", "VALUTA_OSTECENJA", "ZARULJE_DN", "JEZIK_UGOVORA"};
    return c;
}

// The name must match the ROLLBACK TO in refuse; renaming one without the other breaks every
// refusal.
const QString kSavepoint = QStringLiteral("SAVEPOINT KAVOR_SAVE");

// Runs on the row's connection and transaction, so locks it takes belong to the same transaction
// as the later write; any result rows are ignored and errors propagate to the caller.
void exec(db::Dataset& row, const QString& sql, const std::vector<std::pair<QString, Value>>& params = {})
{
    db::Statement s(row.connection(), row.transaction());
    s.setSql(sql);
    for (const auto& [n, v] : params) s.setParam(n, v);
    s.execQuery();
    s.close();
}

} // namespace

// Joining with ", :" and prefixing "(:" puts a colon before every name, giving e.g. "(:BR_AUT,
// :BR_CEKA, ..., :JEZIK_UGOVORA)".
QStringList contractInsertSql()
{
    const QStringList& c = insertOrder();
    return {QStringLiteral("insert into UGOVORI"), QStringLiteral("  (") + c.join(QStringLiteral(", ")) + QLatin1Char(')'),
            QStringLiteral("values"), QStringLiteral("  (:") + c.join(QStringLiteral(", :")) + QLatin1Char(')')};
}

QStringList contractUpdateSql()
{
    QStringList sql = {QStringLiteral("update UGOVORI"), QStringLiteral("set")};
    const QStringList& c = updateOrder();
    // Every set line but the last ends in a comma, so the last reads "  JEZIK_UGOVORA =
    // :JEZIK_UGOVORA" directly before "where".
    for (int i = 0; i < c.size(); ++i)
        sql << QStringLiteral("  ") + c[i] + QStringLiteral(" = :") + c[i] + (i + 1 < c.size() ? QStringLiteral(",") : QString());
    // The row is found by OLD_IDUGOVORA, a parameter separate from the IDUGOVORA in the set list.
    sql << QStringLiteral("where") << QStringLiteral("  IDUGOVORA = :OLD_IDUGOVORA");
    return sql;
}

QStringList contractDeleteSql()
{
    return {QStringLiteral("delete from UGOVORI"), QStringLiteral("where"), QStringLiteral("  IDUGOVORA = :OLD_IDUGOVORA")};
}

// Leaves out the contract itself by its IDUGOVORA; ordering by date then id makes the first row
// the earliest clash, which overlappingContract reports.
QStringList overlapCheckSql()
{
    // the vehicle's contracts up to the rental's end, read through IX_UGOVORI_VOZILO_DATUM
    return {QStringLiteral("select BROJ_UGOVORA from UGOVORI"),
            QStringLiteral("where IDVOZILA = :IDVOZILA and IDUGOVORA <> :IDUGOVORA"),
            QStringLiteral("and ") + db::occupiesSql(QStringLiteral("UGOVORI"), QStringLiteral(":DATUM_UGOVORA"),
                                                     QStringLiteral(":DATUM_KRAJA"), QStringLiteral(":DANAS")),
            QStringLiteral("order by DATUM_UGOVORA, IDUGOVORA")};
}

// With cached updates, edits stay held until applyUpdates in save or remove runs these statements.
void prepareContractWrites(db::Dataset& row)
{
    row.setCachedUpdates(true);
    row.setInsertSql(contractInsertSql());
    row.setModifySql(contractUpdateSql());
    row.setDeleteSql(contractDeleteSql());
}

QString ContractStore::doubleBookingText(const QString& otherNumber)
{
    return QStringLiteral("Vozilo je u tom razdoblju već iznajmljeno ugovorom broj %1!\n"
                          "Odaberite drugo vozilo ili promijenite datum ili broj dana.")
        .arg(otherNumber.trimmed());
}

QString ContractStore::changedElsewhereText()
{
    return QStringLiteral("Ugovor je u međuvremenu promijenio drugi korisnik.\n"
                          "Promjene nisu spremljene; zatvorite ugovor i otvorite ga ponovo.");
}

QString ContractStore::deletedElsewhereText()
{
    return QStringLiteral("Ugovor je u međuvremenu obrisan na drugom radnom mjestu.\n"
                          "Promjene nisu spremljene; ugovor se zatvara.");
}

QString ContractStore::busyText()
{
    return QStringLiteral("Drugi korisnik upravo sprema ugovor za isto vozilo ili isti ugovor.\n"
                          "Promjene nisu spremljene; pokušajte ponovo za trenutak.");
}

QString ContractStore::returnBeforeDateText()
{
    return QStringLiteral("Polje \"Datum povratka\" ne smije biti prije datuma iznajmljivanja: "
                          "vozilo se ne može vratiti prije nego što je iznajmljeno.");
}

QString ContractStore::returnInFutureText()
{
    return QStringLiteral("Polje \"Datum povratka\" ne smije biti nakon današnjeg dana: "
                          "povratak se upisuje kad se vozilo vrati.");
}

// The wording follows the count: one number gives "ugovorom broj 12", two give "ugovorima broj 12,
// 15".
QString ContractStore::lateReturnText(const QStringList& numbers)
{
    return QStringLiteral("Ugovor je spremljen. Vozilo je vraćeno kasnije od planiranog i preklapa se s ") +
           (numbers.size() == 1 ? QStringLiteral("ugovorom broj ") : QStringLiteral("ugovorima broj ")) +
           numbers.join(QStringLiteral(", ")) +
           QStringLiteral(".\nTo vozilo ne može ići na oba najma: ugovoru koji slijedi dodijelite drugo vozilo ili "
                          "promijenite njegov datum. Preklapanje je navedeno u \"Upozorenjima\" dok se ne razriješi.");
}

// The snapshot is in contractColumns() order; occupancyChanged, returnChanged and save look values
// up by that index, so IDVOZILA, DATUM_UGOVORA, KOL_DANA, DATUM_ZAVRSETKA and IDUGOVORA must be
// among those columns.
void ContractStore::rememberRead()
{
    asRead_.clear();
    for (const QString& c : contractColumns()) asRead_.push_back(row_.value(c));
    hasRead_ = true;
}

QStringList ContractStore::clashingContracts(const db::Occupancy& rental, int limit)
{
    db::Statement s(row_.connection(), row_.transaction());
    s.sql() = overlapCheckSql();
    s.setParam(QStringLiteral("IDVOZILA"), row_.value(QStringLiteral("IDVOZILA")));
    s.setParam(QStringLiteral("IDUGOVORA"), Value(row_.value(QStringLiteral("IDUGOVORA")).toInt()));
    s.setParam(QStringLiteral("DATUM_UGOVORA"), Value(rental.from));
    s.setParam(QStringLiteral("DATUM_KRAJA"), Value(rental.until));
    s.setParam(QStringLiteral("DANAS"), Value(today()));
    QStringList numbers;
    // A limit of zero or less reads every row; with limit 1 and three clashing contracts only the
    // earliest number is returned.
    for (s.execQuery(); !s.eof() && (limit <= 0 || numbers.size() < limit); s.next())
        numbers << s.column(0).toString().trimmed();
    s.close();
    return numbers;
}

QString ContractStore::overlappingContract()
{
    const QStringList n = clashingContracts(bookedOccupancy(), 1);
    return n.isEmpty() ? QString() : n.first();
}

// The rental as booked: from its date for its days while open (on without end once overdue);
// a returned one up to its return, but no further than its planned return: what a late return
// adds is recorded, not refused.
db::Occupancy ContractStore::bookedOccupancy()
{
    // For a returned contract, the end is lowered to the planned return and raised to at least the
    // day after the date. A late return therefore adds no booked days, and a return on the
    // rental's own day still holds that day, since the end bound is exclusive.
    const QDate date = row_.value(QStringLiteral("DATUM_UGOVORA")).toDate();
    const int64_t days = row_.value(QStringLiteral("KOL_DANA")).toInt();
    db::Occupancy o = actualOccupancy();
    if (!row_.value(QStringLiteral("DATUM_ZAVRSETKA")).isNull())
        o.until = std::max(std::min(o.until, db::plannedReturn(date, days)), date.addDays(1));
    return o;
}

// The open or overdue end depends on today(), so the same row can occupy more days when checked
// later.
db::Occupancy ContractStore::actualOccupancy()
{
    return db::occupancy(row_.value(QStringLiteral("DATUM_UGOVORA")).toDate(), row_.value(QStringLiteral("KOL_DANA")).toInt(),
                         row_.value(QStringLiteral("DATUM_ZAVRSETKA")).toDate(), today());
}

QDate ContractStore::today() const
{
    // today_ is empty unless setToday was called, giving the workstation's date.
    return today_ ? today_() : QDate::currentDate();
}

// Reads asRead_, so callers test hasRead_ first. Setting or moving a return date does not count
// here; only clearing one counts. For example, a contract read with a return date that now has
// none is checked again.
bool ContractStore::occupancyChanged()
{
    auto asRead = [this](const char* c) { return asRead_[size_t(contractColumns().indexOf(QLatin1String(c)))]; };
    for (const char* c : {"IDVOZILA", "DATUM_UGOVORA", "KOL_DANA"})
        if (!(row_.value(QLatin1String(c)) == asRead(c))) return true;
    // a rental opened again is checked like a new one
    return row_.value(QStringLiteral("DATUM_ZAVRSETKA")).isNull() && !asRead("DATUM_ZAVRSETKA").isNull();
}

// Without a snapshot every return date counts as new.
bool ContractStore::returnChanged()
{
    if (!hasRead_) return true;
    const Value& read = asRead_[size_t(contractColumns().indexOf(QStringLiteral("DATUM_ZAVRSETKA")))];
    return !(row_.value(QStringLiteral("DATUM_ZAVRSETKA")) == read);
}

// Touches no database; used for the return-date refusals, which come before the savepoint exists.
ContractStore::Result ContractStore::refusal(Outcome o, const QString& text)
{
    Result r;
    r.outcome = o;
    r.message = text;
    return r;
}

// Also called with an empty text only for its rollback, before save rethrows an error.
ContractStore::Result ContractStore::refuse(Outcome o, const QString& text)
{
    // give back what the checks took (the locks); the transaction and the row stay as they were
    try {
        exec(row_, QStringLiteral("ROLLBACK TO SAVEPOINT KAVOR_SAVE"));
    } catch (const db::DbError&) {
        // the refusal is what is reported
    }
    Result r;
    r.outcome = o;
    r.message = text;
    return r;
}

ContractStore::Result ContractStore::save(const std::function<void()>& drawKey)
{
    // a new contract posted before (a save whose write or commit failed) is still a new one;
    // it keeps the key it was given then
    const bool firstPost = row_.state() == db::Dataset::State::Insert;
    const bool inserting = firstPost || row_.rowStatus() == db::Dataset::RowStatus::Inserted;
    // a return date that is written now: not before the rental began, not after today
    const QDate returned = row_.value(QStringLiteral("DATUM_ZAVRSETKA")).toDate();
    // The return is checked only when it is being written: a new contract, no snapshot, or a date
    // that differs from the one read. A cleared date is invalid and skips both checks.
    const bool returnWritten = returned.isValid() && (inserting || !hasRead_ || returnChanged());
    if (returnWritten && returned < row_.value(QStringLiteral("DATUM_UGOVORA")).toDate())
        return refusal(Outcome::BadReturnDate, returnBeforeDateText());
    if (returnWritten && returned > today()) return refusal(Outcome::BadReturnDate, returnInFutureText());

    // The savepoint needs an active transaction; one already running is reused, not restarted.
    if (db::Transaction* t = row_.transaction(); t && !t->isActive()) t->start();
    exec(row_, kSavepoint);
    Result result;
    try {
        // two workstations booking one vehicle meet at its row
        exec(row_, QStringLiteral("select IDVOZILA from VOZILA where IDVOZILA = :IDVOZILA with lock"),
             {{QStringLiteral("IDVOZILA"), row_.value(QStringLiteral("IDVOZILA"))}});
        // The stored row is looked up by the IDUGOVORA as read, not the edited one. A missing row
        // is reported before a changed one because same starts false when gone.
        if (!inserting && hasRead_) {
            db::Statement s(row_.connection(), row_.transaction());
            s.setSql(QStringLiteral("select * from UGOVORI where IDUGOVORA = :IDUGOVORA with lock"));
            s.setParam(QStringLiteral("IDUGOVORA"), asRead_[size_t(contractColumns().indexOf(QStringLiteral("IDUGOVORA")))]);
            s.execQuery();
            const bool gone = s.eof();
            bool same = !gone;
            // Stops at the first column that differs from the snapshot.
            for (int i = 0; same && i < contractColumns().size(); ++i)
                same = s.field(contractColumns()[i]) == asRead_[size_t(i)];
            s.close();
            if (gone) return refuse(Outcome::DeletedElsewhere, deletedElsewhereText());
            if (!same) return refuse(Outcome::ChangedElsewhere, changedElsewhereText());
        }
        // the rental as booked may not clash with another; a stored contract whose vehicle and
        // days stay as they were keeps its place: what was booked around it since was checked
        // when that was saved
        if (inserting || !hasRead_ || occupancyChanged()) {
            // Uses the booked span, so a late return alone cannot cause a DoubleBooking refusal.
            const QString other = overlappingContract();
            if (!other.isNull()) return refuse(Outcome::DoubleBooking, doubleBookingText(other));
        }
        // a late return records what happened: saved, and the contracts it runs into named
        if (returnWritten) result.clashes = clashingContracts(actualOccupancy());
    } catch (const db::DbError& e) {
        // A lock conflict becomes a Busy result; any other database error rolls back to the
        // savepoint and is rethrown, and its Result is discarded.
        if (e.isLockConflict()) return refuse(Outcome::Busy, busyText());
        refuse(Outcome::Busy, QString());
        throw;
    }
    // Drawing the key after the checks means a refused save uses none; drawing it before post puts
    // it in the inserted row.
    if (firstPost && drawKey) drawKey();
    try {
        // post moves the edit into the held changes; applyUpdates then runs the prepared INSERT or
        // UPDATE in the same transaction, leaving the commit to the caller.
        row_.post();
        row_.applyUpdates();
    } catch (...) {
        // nothing of the refused write stays, and the row is edited again as it was: its change
        // is still held, so the next save writes it
        refuse(Outcome::Busy, QString());
        // Only a row that post returned to Browse is edited again; a row still in Insert state is
        // left as it is.
        if (row_.isActive() && !row_.isEmpty() && row_.state() == db::Dataset::State::Browse) row_.edit();
        throw;
    }
    // A save without clashes returns Saved with an empty message.
    if (!result.clashes.isEmpty()) result.message = lateReturnText(result.clashes);
    return result;
}

void ContractStore::remove()
{
    // Runs the prepared DELETE at once, with no lock, comparison or savepoint.
    row_.remove();
    row_.applyUpdates();
}

} // namespace contracts
