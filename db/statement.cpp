/*
 * Runs SQL through a Firebird IStatement using named parameters. Text is set as lines and parsed
 * on first use. Each :name becomes a positional ?, each name is recorded once, and a position list
 * maps every ? back to its name. Params stores the values under those names. prepare runs again
 * only when the parsed text has changed. execQuery then builds an input message shaped to the
 * values' kinds, runs the statement or opens a cursor, and fetches rows into one output buffer
 * that column() decodes. A Statement adds itself to its Connection and Transaction and removes
 * itself when it is destroyed.
 */
#include "db/statement.h"
#include "db/cp1250.h"
#include "db/fb.h"
#include <ibase.h>
#include <iberror.h>
#include <cstring>

using namespace Firebird;

namespace db {

// ------------------------------------------------------------------ parameters

static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Quoted text and comments are copied unchanged, so a colon inside them is never taken for a
// parameter. Example: "a = :X or b = :x or c = ':y'" gives "a = ? or b = ? or c = ':y'", with
// names [X] and positions [0,0].
ParsedSql parseParameters(const QString& text)
{
    ParsedSql out;
    out.sql.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {          // string or quoted name
            int j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    // A doubled quote inside a string is an escaped quote, not the end. An
                    // unterminated string copies the rest of the text and ends the loop.
                    if (j + 1 < n && text[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out.sql += text.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            // A -- comment is copied up to its newline. The newline itself is then copied by the
            // plain branch.
            int j = i;
            while (j < n && text[j] != QLatin1Char('\n')) ++j;
            out.sql += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            int j = text.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(text[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(text[j])) ++j;
            QString name = text.mid(i + 1, j - i - 1);
            int idx = -1;
            // Names match case-insensitively, and the first spelling met is the one stored.
            for (int k = 0; k < out.names.size(); ++k)
                if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) { idx = k; break; }
            if (idx < 0) { idx = int(out.names.size()); out.names << name; }
            out.positions.push_back(idx);
            out.sql += QLatin1Char('?');
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

int Params::indexOf(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const Value& Params::value(const QString& name) const
{
    int i = indexOf(name);
    // An unknown name throws instead of returning an empty value, so a misspelt parameter shows up
    // as an error.
    if (i < 0) throw DbError(QStringLiteral("Parametar %1 nije nađen.").arg(name));
    return values_[size_t(i)];
}

void Params::set(int i, const Value& v)
{
    if (i < 0 || i >= count()) throw DbError(QStringLiteral("Parametar broj %1 ne postoji.").arg(i));
    values_[size_t(i)] = v;
}

void Params::set(const QString& name, const Value& v)
{
    int i = indexOf(name);
    if (i < 0) throw DbError(QStringLiteral("Parametar %1 nije nađen.").arg(name));
    values_[size_t(i)] = v;
}

void Params::clearValues()
{
    for (Value& v : values_) v = Value();
}

// Values are carried over by name. Example: old names [A,B] with B set, new names [B,C]: B keeps
// its value, C starts as null, and A is dropped.
void Params::reset(const QStringList& names)
{
    std::vector<Value> values(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        int old = indexOf(names[i]);
        if (old >= 0) values[size_t(i)] = values_[size_t(old)];
    }
    names_ = names;
    values_ = std::move(values);
}

// ------------------------------------------------------------------ statement

Statement::Statement(Connection* connection, Transaction* transaction)
{
    setConnection(connection);
    setTransaction(transaction);
}

Statement::~Statement()
{
    // Errors from close are swallowed so that the destructor does not throw.
    try { close(); } catch (...) {}
    freeStatement();
    if (transaction_) transaction_->remove(this);
    if (connection_) connection_->remove(this);
}

// A change of connection also frees the prepared statement, which belongs to the old attachment.
void Statement::setConnection(Connection* c)
{
    if (c == connection_) return;
    close();
    freeStatement();
    if (connection_) connection_->remove(this);
    connection_ = c;
    if (connection_) connection_->add(this);
}

// A change of transaction only closes the cursor and keeps the prepared statement. A statement
// without a connection takes the transaction's connection.
void Statement::setTransaction(Transaction* t)
{
    if (t == transaction_) return;
    close();
    if (transaction_) transaction_->remove(this);
    transaction_ = t;
    if (transaction_) {
        transaction_->add(this);
        if (!connection_) setConnection(transaction_->connection());
    }
}

void Statement::setSql(const QString& text)
{
    lines_ = text.split(QLatin1Char('\n'));
    // Example: "a\nb\n" becomes the lines [a,b], and text() rebuilds "a\nb\n". The text "a\nb"
    // gives the same lines and is read back with a trailing newline.
    if (!lines_.isEmpty() && lines_.last().isEmpty() && text.endsWith(QLatin1Char('\n'))) lines_.removeLast();
}

QString Statement::text() const
{
    QString t;
    for (const QString& l : lines_) { t += l; t += QLatin1Char('\n'); }
    return t;
}

void Statement::ensureParsed()
{
    // the lines as they were parsed: nothing to join and compare
    if (!parsedText_.isNull() && lines_ == parsedLines_) return;
    QString t = text();
    parsedLines_ = lines_;
    // When the joined text is the same as the text last parsed, the parse and the parameter values
    // are kept.
    if (t == parsedText_ && !parsedText_.isNull()) return;
    // With paramCheck_ off, the text is sent as it is, colons and all, and there are no named
    // parameters.
    if (paramCheck_) {
        parsed_ = parseParameters(t);
    } else {
        parsed_ = ParsedSql();
        parsed_.sql = t;
    }
    params_.reset(parsed_.names);
    parsedText_ = t;
}

// Parses first, so that the names exist before any value is set.
Params& Statement::params()
{
    ensureParsed();
    return params_;
}

// Also clears the cached input description and the bound shape, so the next bind rebuilds them.
// Clearing preparedText_ forces the next prepare. If free fails, the handle is only released.
void Statement::freeStatement()
{
    if (outMeta_) { outMeta_->release(); outMeta_ = nullptr; }
    if (inMeta_) { inMeta_->release(); inMeta_ = nullptr; }
    if (boundMeta_) { boundMeta_->release(); boundMeta_ = nullptr; }
    inDeclared_.clear();
    boundCols_.clear();
    boundShape_.clear();
    if (stmt_) {
        fb::Status st;
        stmt_->free(&st);
        if (st.failed()) stmt_->release();
        stmt_ = nullptr;
    }
    preparedText_.clear();
    columns_.clear();
}

void Statement::connectionClosing()
{
    // The cursor is released without being closed on the server. The statement then reports no
    // row.
    if (cursor_) { cursor_->release(); cursor_ = nullptr; }
    eof_ = true;
    hasRow_ = false;
    freeStatement();
}

void Statement::prepare()
{
    ensureParsed();
    // Nothing is done when this exact text is already prepared on a live handle.
    if (stmt_ && preparedText_ == parsedText_) return;
    close();
    freeStatement();
    if (!connection_) throw DbError(QStringLiteral("Naredba nema vezu s bazom."));
    if (!transaction_) throw DbError(QStringLiteral("Naredba nema transakciju."));
    connection_->reviveIfLost();
    ITransaction* tra = transaction_->handle();
    IAttachment* att = connection_->attachment();
    QByteArray sql = toCp1250Checked(parsed_.sql, QString());
    fb::Status st;
    IStatement* s = nullptr;
    {
        AnswerWatch::Call call(connection_->answerWatch());
        // The 3 is the SQL dialect argument of IAttachment::prepare, and the flag asks for the
        // metadata to be fetched together with the prepare.
        s = att->prepare(&st, tra, unsigned(sql.size()), sql.constData(), 3,
                         IStatement::PREPARE_PREFETCH_METADATA);
        if (st.failed()) connection_->fail(st.error(), call.cancelled());
    }
    stmt_ = s;
    // anything but a plain selection writes or locks
    writes_ = s->getType(&st) != isc_info_sql_stmt_select;
    st.check();
    outMeta_ = stmt_->getOutputMetadata(&st);
    st.check();
    columns_ = describe(outMeta_);
    // A single buffer, sized to the output message, receives every fetched row. column() decodes
    // from it.
    outBuffer_.assign(outMeta_->getMessageLength(&st), 0);
    st.check();
    preparedText_ = parsedText_;
}

bool Statement::isSelect()
{
    prepare();
    fb::Status st;
    unsigned flags = stmt_->getFlags(&st);
    st.check();
    // Any statement that opens a cursor counts as a selection here.
    return (flags & IStatement::FLAG_HAS_CURSOR) != 0;
}

static void putScaled(unsigned char* p, unsigned sqlType, int64_t v)
{
    // Writes the low 2, 4 or 8 bytes in native order. For example, 123.45 at scale -2 arrives as
    // 12345.
    if (sqlType == SQL_SHORT) { int16_t x = int16_t(v); std::memcpy(p, &x, 2); }
    else if (sqlType == SQL_LONG) { int32_t x = int32_t(v); std::memcpy(p, &x, 4); }
    else std::memcpy(p, &v, 8);
}

// Builds the input message from the parameter values: each value travels in a type of
// its own (text as VARYING of its real length, so that the server itself refuses a text
// longer than its column), except blobs and scaled numerics, which take the parameter's type.
// The description of the message is kept and used again while the values keep their kinds
// (and texts their lengths).
void Statement::bindInput(std::vector<unsigned char>& buffer, IMessageMetadata*& meta)
{
    fb::Status st;
    // Fetched once per prepared statement. freeStatement clears it.
    if (!inMeta_) {
        inMeta_ = stmt_->getInputMetadata(&st);
        st.check();
        inDeclared_ = describe(inMeta_);
    }
    const unsigned count = unsigned(inDeclared_.size());
    if (count == 0) {
        // Even with no parameters, the caller gets its own reference, as it does at the end of
        // this function.
        inMeta_->addRef();
        meta = inMeta_;
        buffer.clear();
        return;
    }
    std::vector<Value> values(count);
    std::vector<QByteArray> texts(count);
    // per parameter: 0 the declared type, else the type the value travels in (texts with their length)
    std::vector<int64_t> shape(count, 0);
    for (unsigned i = 0; i < count; ++i) {
        const ColumnInfo& d = inDeclared_[i];
        // The i-th ? takes the value of the name it came from. A ? with no entry stays null.
        int nameIndex = i < parsed_.positions.size() ? parsed_.positions[i] : -1;
        if (nameIndex >= 0) values[i] = params_.value(nameIndex);
        const Value& v = values[i];
        // Shape 0 keeps the declared type. That applies to nulls and blobs.
        if (v.isNull() || d.sqlType == SQL_BLOB) continue;
        bool scaled = (d.sqlType == SQL_SHORT || d.sqlType == SQL_LONG || d.sqlType == SQL_INT64) && d.scale < 0;
        // Shape 1 sends a scaled numeric as INT64 at the column's own scale.
        if (scaled && (v.kind() == Value::Kind::Decimal || v.kind() == Value::Kind::Integer)) { shape[i] = 1; continue; }
        switch (v.kind()) {
        case Value::Kind::Integer: shape[i] = 2; break;
        case Value::Kind::Decimal: shape[i] = 3; break;
        case Value::Kind::Date: shape[i] = 4; break;
        case Value::Kind::DateTime: shape[i] = 5; break;
        case Value::Kind::Text:
            texts[i] = toCp1250Checked(v.toString(), nameIndex >= 0 ? params_.name(nameIndex) : QString());
            // The kind goes in the low byte and the byte length from bit 8 up, with a minimum of
            // 1. For example, a 5-byte text gives 6 + (5 << 8) = 1286, so a new length builds new
            // metadata.
            shape[i] = 6 + (int64_t(std::max<qsizetype>(1, texts[i].size())) << 8);
            break;
        default: break;
        }
    }
    // The metadata is rebuilt only when the shapes differ from the last bind.
    if (!boundMeta_ || shape != boundShape_) {
        fb::Ref<IMetadataBuilder> b(inMeta_->getBuilder(&st));
        st.check();
        for (unsigned i = 0; i < count; ++i) {
            switch (shape[i] & 0xff) {
            case 1:
                b->setType(&st, i, SQL_INT64); b->setLength(&st, i, 8); b->setScale(&st, i, inDeclared_[i].scale); break;
            case 2:
                b->setType(&st, i, SQL_INT64); b->setLength(&st, i, 8); b->setScale(&st, i, 0); break;
            case 3:
                b->setType(&st, i, SQL_INT64); b->setLength(&st, i, 8); b->setScale(&st, i, -Decimal::Scale); break;
            case 4:
                b->setType(&st, i, SQL_TYPE_DATE); b->setLength(&st, i, 4); b->setScale(&st, i, 0); break;
            case 5:
                b->setType(&st, i, SQL_TIMESTAMP); b->setLength(&st, i, 8); b->setScale(&st, i, 0); break;
            case 6:
                b->setType(&st, i, SQL_VARYING);
                b->setLength(&st, i, unsigned(shape[i] >> 8));
                // Character set 0 is NONE in Firebird, so the cp1250 bytes are sent with no
                // declared character set.
                b->setCharSet(&st, i, 0);
                b->setScale(&st, i, 0);
                break;
            default: break;
            }
        }
        st.check();
        fb::Ref<IMessageMetadata> built(b->getMetadata(&st));
        st.check();
        std::vector<ColumnInfo> cols = describe(built.get());
        const unsigned length = built->getMessageLength(&st);
        st.check();
        if (boundMeta_) boundMeta_->release();
        // The new description takes over the built reference, and the previous one is released.
        boundMeta_ = built.take();
        boundCols_ = std::move(cols);
        boundShape_ = std::move(shape);
        boundLength_ = length;
    }
    // The buffer is zeroed and then filled at the offsets and null offsets given by the built
    // metadata.
    buffer.assign(boundLength_, 0);
    for (unsigned i = 0; i < count; ++i) {
        const ColumnInfo& c = boundCols_[i];
        const Value& v = values[i];
        unsigned char* p = buffer.data() + c.offset;
        int16_t isNull = v.isNull() ? -1 : 0;
        std::memcpy(buffer.data() + c.nullOffset, &isNull, 2);
        if (v.isNull()) continue;
        switch (c.sqlType) {
        case SQL_BLOB: {
            const int nameIndex = i < parsed_.positions.size() ? parsed_.positions[i] : -1;
            QByteArray bytes = toCp1250Checked(v.toString(), nameIndex >= 0 ? params_.name(nameIndex) : QString());
            ISC_QUAD id{};
            IBlob* blob = connection_->attachment()->createBlob(&st, transaction_->handle(), &id, 0, nullptr);
            st.check();
            // The text is written in segments of 32768 bytes. If a write fails, the blob is
            // cancelled and the error is thrown.
            for (qsizetype off = 0; off < bytes.size(); off += 32768) {
                unsigned len = unsigned(std::min<qsizetype>(32768, bytes.size() - off));
                blob->putSegment(&st, len, bytes.constData() + off);
                if (st.failed()) { fb::Status s2; blob->cancel(&s2); st.check(); }
            }
            blob->close(&st);
            st.check();
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_SHORT: case SQL_LONG: case SQL_INT64:
            if (c.scale < 0) putScaled(p, c.sqlType, v.toDecimal().toScaled(c.scale));
            else putScaled(p, c.sqlType, v.toInt());
            break;
        case SQL_TYPE_DATE: { int32_t d = encodeDate(v.toDate()); std::memcpy(p, &d, 4); break; }
        case SQL_TIMESTAMP: {
            QDateTime dt = v.toDateTime();
            int32_t d = encodeDate(dt.date()); uint32_t t = encodeTime(dt.time());
            std::memcpy(p, &d, 4); std::memcpy(p + 4, &t, 4);
            break;
        }
        case SQL_VARYING: {
            const QByteArray& t = texts[i];
            // The length is capped at the type's length. For shape 6 that cap is the text's own
            // size.
            uint16_t len = uint16_t(std::min<qsizetype>(t.size(), c.length));
            std::memcpy(p, &len, 2); std::memcpy(p + 2, t.constData(), len);
            break;
        }
        default: {
            // a type the value could not be given in: send it as text and let the server convert
            int nameIndex = i < parsed_.positions.size() ? parsed_.positions[i] : -1;
            throw DbError(QStringLiteral("Nepodržana vrsta parametra %1.").arg(params_.name(nameIndex)));
        }
        }
    }
    boundMeta_->addRef();
    meta = boundMeta_;
}

void Statement::execQuery()
{
    if (connection_) connection_->reviveIfLost();   // the next action after a loss reconnects first
    try {
        execOnce();
    } catch (const DbError& e) {
        // A read that met a connection the server has dropped since the last action is read
        // again on a new one; a write, or a read after something was written in the same
        // transaction, is not repeated (what was written died with the connection).
        if (!e.isConnectionLost() || e.hasCode(isc_cancelled) || !connection_ || !transaction_ ||
            transaction_->hasWritten())
            throw;
        // One reconnect and one more attempt. A second failure propagates to the caller.
        connection_->reconnect();
        execOnce();
    }
}

void Statement::execOnce()
{
    prepare();
    // Any cursor left open by an earlier run is closed before the new run.
    close();
    std::vector<unsigned char> inBuffer;
    IMessageMetadata* inMeta = nullptr;
    bindInput(inBuffer, inMeta);
    fb::Ref<IMessageMetadata> inOwner(inMeta);
    fb::Status st;
    ITransaction* tra = transaction_->handle();
    rowsAffected_ = 0;
    unsigned flags = stmt_->getFlags(&st);
    st.check();
    if (flags & IStatement::FLAG_HAS_CURSOR) {
        {
            AnswerWatch::Call call(connection_->answerWatch());
            // The first row is fetched at once, so column() works straight after execQuery.
            cursor_ = stmt_->openCursor(&st, tra, inMeta, inBuffer.empty() ? nullptr : inBuffer.data(), outMeta_, 0);
            if (st.failed()) connection_->fail(st.error(), call.cancelled());
        }
        // Marks the transaction, so a later lost-connection retry in execQuery is refused.
        if (writes_) transaction_->noteWrite();
        eof_ = false;
        next();
    } else {
        // A statement without a cursor that still returns columns writes its single row into
        // outBuffer_.
        bool hasOutput = !columns_.empty();
        {
            AnswerWatch::Call call(connection_->answerWatch());
            stmt_->execute(&st, tra, inMeta, inBuffer.empty() ? nullptr : inBuffer.data(),
                           hasOutput ? outMeta_ : nullptr, hasOutput ? outBuffer_.data() : nullptr);
            if (st.failed()) connection_->fail(st.error(), call.cancelled());
        }
        if (writes_) transaction_->noteWrite();
        rowsAffected_ = int64_t(stmt_->getAffectedRecords(&st));
        // A failure to read the affected count is ignored, and the status is cleared.
        st.clear();
        hasRow_ = hasOutput;
        eof_ = !hasOutput;
    }
}

bool Statement::fetchRaw()
{
    if (!cursor_ || eof_) return false;
    // A single status object is allocated once and reused for every fetch.
    if (!fetchStatus_) fetchStatus_ = std::make_unique<fb::Status>();
    fb::Status& st = *fetchStatus_;
    st.clear();
    int r;
    {
        AnswerWatch::Call call(connection_->answerWatch());
        r = cursor_->fetchNext(&st, outBuffer_.data());
        if (st.failed()) {
            const DbError e = st.error();
            // The error is copied and the status cleared before fail handles it.
            st.clear();
            connection_->fail(e, call.cancelled());
        }
    }
    // Any result other than RESULT_OK, such as no more data, ends the rows.
    if (r != IStatus::RESULT_OK) { eof_ = true; hasRow_ = false; return false; }
    hasRow_ = true;
    return true;
}

bool Statement::next()
{
    return fetchRaw();
}

void Statement::close()
{
    // If the server-side close fails, the cursor is only released. close can be called repeatedly.
    if (cursor_) {
        fb::Status st;
        cursor_->close(&st);
        if (st.failed()) cursor_->release();
        cursor_ = nullptr;
    }
    eof_ = true;
    hasRow_ = false;
}

QString Statement::plan()
{
    prepare();
    fb::Status st;
    const char* p = stmt_->getPlan(&st, false);
    st.check();
    return QString::fromLatin1(p ? p : "").trimmed();
}

QStringList Statement::columnNames() const
{
    QStringList names;
    for (const ColumnInfo& c : columns_) names << c.name;
    return names;
}

int Statement::columnIndex(const QString& name) const
{
    // Case-insensitive, and the first matching column wins.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

BlobReader Statement::blobReader()
{
    // The reader captures this and uses the statement's current transaction, so it can only be
    // used while the statement is alive.
    return [this](const unsigned char* idBytes) {
        ISC_QUAD id;
        std::memcpy(&id, idBytes, sizeof id);
        fb::Status st;
        IBlob* blob = connection_->attachment()->openBlob(&st, transaction_->handle(), &id, 0, nullptr);
        st.check();
        QByteArray out;
        char buf[16384];
        for (;;) {
            unsigned len = 0;
            int r = blob->getSegment(&st, sizeof buf, buf, &len);
            // RESULT_SEGMENT means part of a segment came back. It is appended and reading
            // continues. Any other result ends the loop.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) { out.append(buf, int(len)); continue; }
            break;
        }
        // On an error the blob is released and the error is thrown.
        if (st.failed()) { DbError e = st.error(); blob->release(); throw e; }
        blob->close(&st);
        st.check();
        return out;
    };
}

Value Statement::column(int i)
{
    if (i < 0 || i >= columnCount()) throw DbError(QStringLiteral("Stupac broj %1 ne postoji.").arg(i));
    // An index in range with no current row gives a null Value rather than an error. The value is
    // decoded again on every call.
    if (!hasRow_) return Value();
    return decodeColumn(columns_[size_t(i)], outBuffer_.data(), blobReader());
}

Value Statement::field(const QString& name)
{
    int i = columnIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Polje %1 nije nađeno.").arg(name));
    return column(i);
}

// Runs a statement once and returns the first column of its first row, or null when there is no
// row. It then commits `t`, so the caller's transaction ends here.
Value queryValue(Connection* c, Transaction* t, const QString& sql, const std::vector<std::pair<QString, Value>>& params)
{
    Statement s(c, t);
    s.setSql(sql);
    for (const auto& [name, v] : params) s.setParam(name, v);
    s.execQuery();
    Value v = s.column(0);
    s.close();
    t->commit();
    return v;
}

} // namespace db
