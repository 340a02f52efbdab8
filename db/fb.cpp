#include "db/fb.h"
#include "db/cp1250.h"
#include "db/refusal.h"
#include <algorithm>
#include <iberror.h>
#include <ibase.h>
#include <QStringDecoder>

using namespace Firebird;

namespace db::fb {

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

IProvider* provider()
{
    static IProvider* p = master()->getDispatcher();
    return p;
}

Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}
Status::~Status() { status_->dispose(); }

bool Status::failed() const
{
    return (const_cast<CheckStatusWrapper&>(wrapper_).getState() & IStatus::STATE_ERRORS) != 0;
}

void Status::check()
{
    if (failed()) {
        DbError e = error();
        clear();
        throw e;
    }
}

DbError Status::error() const { return errorFrom(const_cast<CheckStatusWrapper*>(&wrapper_)); }

// The server's texts are plain ASCII, or name a file in the file system's encoding (UTF-8),
// or quote a value in the connection's code page (Windows-1250).
static QString serverText(const char* text)
{
    const QByteArray bytes(text);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(bytes);
    return utf8.hasError() ? fromCp1250(bytes) : decoded;
}

// A value the database does not take (too long, out of range, not a number or date) is
// explained in Croatian on the first line; the server's own text follows.
static QString inputHint(const std::vector<long>& codes)
{
    auto has = [&codes](long c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
    if (has(isc_string_truncation))
        return QStringLiteral("Tekst je duži nego što polje u bazi može primiti; skratite ga.\n");
    if (has(isc_numeric_out_of_range) || has(isc_arith_except))
        return QStringLiteral("Broj je izvan raspona koji polje u bazi može primiti.\n");
    if (has(isc_date_range_exceeded))
        return QStringLiteral("Datum je izvan raspona koji baza može primiti.\n");
    if (has(isc_convert_error))
        return QStringLiteral("Vrijednost se ne može pretvoriti u vrstu podatka polja u bazi.\n");
    return {};
}

DbError errorFrom(IStatus* status)
{
    char text[2048];
    util()->formatStatus(text, sizeof text, status);
    const intptr_t* vec = status->getErrors();
    std::vector<long> codes;
    long osError = 0;
    for (const intptr_t* p = vec; *p != isc_arg_end;) {
        intptr_t kind = *p++;
        intptr_t val = *p++;
        if (kind == isc_arg_gds) codes.push_back(long(val));
        if (kind == isc_arg_unix && osError == 0) osError = long(val);
        if (kind == isc_arg_cstring) ++p;   // length, then pointer
    }
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, reinterpret_cast<const ISC_STATUS*>(vec));
    long sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vec));
    // what happened, in Croatian, above the server's own text
    const QString message = inputHint(codes) + refusalText(refusalOf(codes, osError)) + serverText(text);
    return DbError(message, sqlCode, QString::fromLatin1(state), std::move(codes));
}

} // namespace db::fb

namespace db {

bool DbError::hasCode(long code) const
{
    for (long c : codes_) if (c == code) return true;
    return false;
}

bool DbError::isLockConflict() const
{
    return hasCode(isc_lock_conflict) || hasCode(isc_update_conflict) || hasCode(isc_deadlock);
}

bool DbError::isConnectionLost() const
{
    for (long code : {isc_att_shutdown, isc_shutdown, isc_network_error, isc_net_read_err, isc_net_write_err,
                      isc_lost_db_connection, isc_bad_db_handle})
        if (hasCode(code)) return true;
    return false;
}

} // namespace db
