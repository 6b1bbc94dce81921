/*
 * Runs one SQL text through libpq in single-row mode. Binding only collects values; the first
 * step() applies the identity, sends the text with its values and then takes one result per call
 * until a final one ends the statement. If the connection is needed meanwhile, readRest() moves
 * the remaining results into rest_, and next() serves them from there. Questions about columns go
 * through described_, filled by asking the server before the run or from the first result, and
 * kept until the statement is destroyed. Values arrive as text and are converted when read.
 */
#include "backend/PostgresStatement.h"

#include "backend/PostgresConnection.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace quorvel::backend {
namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid, fixed across versions).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// The server's own texts number their parameters ?1 … (or leave them bare, in order),
// as SQLite does; PostgreSQL writes $1 …. Literals, quoted names and comments keep theirs.
std::string withDollarParameters(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    int next = 1;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            size_t end = i + 1;
            // A doubled quote belongs to the literal and is stepped over as a pair: in 'it''s ?'
            // the scan ends at the last quote, so the question mark stays. Without a closing quote
            // the rest of the text is copied.
            while (end < text.size() && !(text[end] == c && (end + 1 >= text.size() || text[end + 1] != c)))
                end += text[end] == c ? 2 : 1;
            out.append(text, i, end + 1 - i);
            i = end + 1;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const size_t end = text.find('\n', i);
            out.append(text, i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? text.size() : end;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            out.append(text, i, stop - i);
            i = stop;
        } else if (c == '?') {
            // ?2 becomes $2 with its digits copied; a bare mark takes the running number, so a = ?
            // AND b = ? becomes a = $1 AND b = $2.
            size_t digits = i + 1;
            while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
            out += '$';
            if (digits > i + 1) {
                out.append(text, i + 1, digits - i - 1);
            } else {
                out += std::to_string(next);
            }
            ++next;
            i = digits;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

// Nothing is sent here, so an error in the text shows only at the first step() or the first
// question about a column.
PostgresStatement::PostgresStatement(PostgresConnection& connection, std::string text, SessionIdentity identity)
    : connection_(connection), text_(withDollarParameters(text)), identity_(std::move(identity)) {}

// finish() comes first because the connection may still hold results of this statement. The first
// row can be in both row_ and described_, and is then freed through described_ alone.
PostgresStatement::~PostgresStatement() {
    finish();
    for (PGresult* r : rest_) PQclear(r);
    PQclear(row_ == described_ ? nullptr : row_);
    PQclear(described_);
}

// Indexes start at 1 and lower ones are ignored. Binding index 3 first makes room for three
// parameters, and 1 and 2 stay NULL unless they are bound too.
void PostgresStatement::bind(int index, Parameter parameter) {
    if (index < 1) return;
    if (parameters_.size() < static_cast<size_t>(index)) parameters_.resize(static_cast<size_t>(index));
    parameters_[static_cast<size_t>(index - 1)] = std::move(parameter);
}

void PostgresStatement::bindNull(int index) { bind(index, {}); }
void PostgresStatement::bindInt(int index, int64_t value) { bind(index, {std::to_string(value), kInt8, false}); }

void PostgresStatement::bindReal(int index, double value) {
    // Seventeen significant digits are enough for a finite double to come back unchanged.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    bind(index, {std::string(buffer), kFloat8, false});
}

void PostgresStatement::bindText(int index, std::string_view value) { bind(index, {std::string(value), 0, false}); }

void PostgresStatement::bindDateTime(int index, std::string_view canonical) {
    bind(index, {std::string(canonical), kTimestamp, false});
}

// The binary format goes by the length, so zero bytes and backslashes need no escaping.
void PostgresStatement::bindBlob(int index, std::string_view bytes) { bind(index, {std::string(bytes), kBytea, true}); }

void PostgresStatement::start() {
    // libpq takes no new command while results are outstanding, so another statement's rows are
    // read first; apply() also needs the connection free.
    connection_.readStreamingRest();
    connection_.apply(identity_);
    started_ = true;
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Parameter& p : parameters_) {
        types.push_back(p.type);
        // These pointers lead into parameters_, which must not change until the send below has
        // copied the values. A null pointer is sent as NULL.
        values.push_back(p.value ? p.value->c_str() : nullptr);
        lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    PGconn* conn = connection_.handle();
    if (!PQsendQueryParams(conn, text_.c_str(), static_cast<int>(parameters_.size()), types.data(), values.data(),
                           lengths.data(), formats.data(), 0))
        throw DatabaseError(connection_.error());
    // This works only right after the send, before the first result is fetched.
    PQsetSingleRowMode(conn);
    connection_.streaming(this);
}

void PostgresStatement::readRest() {
    while (PGresult* r = connection_.nextResult()) rest_.push_back(r);
    // The marker also keeps rest_ from being empty once the last real result is taken, which tells
    // finish() to leave the connection alone.
    rest_.push_back(nullptr);  // the end, as the connection gives it
}

PGresult* PostgresStatement::next() {
    if (rest_.empty()) return connection_.nextResult();
    PGresult* r = rest_.front();
    rest_.pop_front();
    return r;
}

void PostgresStatement::finish() noexcept {
    // Only a statement whose results are still on the connection drains it. After readRest()
    // another statement may be using the connection, and draining would lose that one's rows.
    if (started_ && !done_ && rest_.empty()) {
        connection_.stoppedStreaming(this);
        connection_.drain();
    }
    done_ = true;
}

bool PostgresStatement::step() {
    if (done_) return false;
    if (!started_) start();
    // The previous row is freed unless it doubles as the column description, which later calls
    // still need.
    if (row_ != described_) PQclear(row_);
    row_ = nullptr;
    decoded_.clear();
    PGresult* result = next();
    const auto status = result ? PQresultStatus(result) : PGRES_COMMAND_OK;
    if (status == PGRES_SINGLE_TUPLE) {
        row_ = result;
        if (!described_) described_ = result;
        return true;
    }
    // The end of the rows, a command's outcome, or a failure: nothing more comes.
    std::optional<DatabaseError> failure;
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
        // The failure is copied before its result is freed, and thrown only after finish() has
        // emptied the connection for the next command.
        failure = failureOf(result);
    } else if (result) {
        connection_.noteCommand(result);
        const char* tuples = PQcmdTuples(result);
        if (tuples && *tuples) {
            // The count alone does not mean a write, since a SELECT reports one too: UPDATE 3 ends
            // with PGRES_COMMAND_OK and sets writes_, SELECT 3 ends with PGRES_TUPLES_OK and does
            // not.
            writes_ = status == PGRES_COMMAND_OK;
            changes_ = std::atoll(tuples);
        }
    }
    // A query without rows still brings its columns in this last result, so it is kept when
    // nothing has described them yet.
    if (result && status == PGRES_TUPLES_OK && !described_)
        described_ = result;
    else
        PQclear(result);
    finish();
    if (failure) throw *failure;
    return false;
}

// Asked before running (whether the text is a read, what a table's columns are),
// PostgreSQL describes the statement without running it.
const PGresult* PostgresStatement::description() const {
    // Once the statement has started, the server is not asked again; the answer is null for a
    // command that returns no columns.
    if (described_ || started_) return described_;
    connection_.readStreamingRest();
    connection_.apply(identity_);
    PGconn* conn = connection_.handle();
    // The unnamed prepared statement is replaced by the next one, so nothing has to be
    // deallocated. Parameter types are left for the server to infer.
    PGresult* prepared = PQprepare(conn, "", text_.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    std::optional<DatabaseError> failure;
    if (!ok) failure = failureOf(prepared);
    PQclear(prepared);
    if (failure) throw *failure;
    PGresult* description = PQdescribePrepared(conn, "");
    if (PQresultStatus(description) != PGRES_COMMAND_OK) {
        const DatabaseError failure = failureOf(description);
        PQclear(description);
        throw failure;
    }
    described_ = description;
    return described_;
}

int PostgresStatement::columnCount() const {
    const PGresult* d = description();
    return d ? PQnfields(d) : 0;
}

// A column read as it is carries the name it was declared with, as on SQLite.
std::string PostgresStatement::columnName(int column) const {
    const std::string name = PQfname(description(), column);
    const auto* declared = declaredOf(column);
    // PostgreSQL folds unquoted names to lower case, so a column declared OrderId arrives as
    // orderid and gets its spelling back. An alias such as total does not match and stays as it
    // is.
    if (!declared || declared->name.size() != name.size()) return name;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(declared->name[i])) != name[i]) return name;
    return declared->name;
}

mw::FieldType PostgresStatement::columnType(int column) const {
    const Oid type = PQftype(description(), column);
    switch (type) {
    case kBool:
        return mw::FT_BOOLEAN;
    case kInt2: {
        const auto* declared = declaredOf(column);
        return declared && declared->boolean ? mw::FT_BOOLEAN : mw::FT_INTEGER;
    }
    case kInt4:
        return mw::FT_INTEGER;
    case kInt8: {
        // Counts and sums are 64-bit here; a value that fits is an integer, as SQLite gives it.
        if (!row_ || isNull(column)) return mw::FT_INTEGER;
        // The type follows the current row's value: a count of 5 is FT_INTEGER, 3000000000 is
        // FT_INT64. Without a row, or for NULL, the answer is FT_INTEGER.
        const int64_t v = integer(column);
        return v >= INT32_MIN && v <= INT32_MAX ? mw::FT_INTEGER : mw::FT_INT64;
    }
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return mw::FT_FLOAT;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return mw::FT_DATETIME;
    case kBytea:
        return mw::FT_BLOB;
    default: {
        const auto* declared = declaredOf(column);
        return declared && declared->boolean ? mw::FT_BOOLEAN : mw::FT_STRING;
    }
    }
}

int PostgresStatement::columnSize(int column) const {
    if (const auto* declared = declaredOf(column)) return declared->width;
    // varchar(50) has the modifier 54 and gives 50; a varchar without a length has -1 and gives 0.
    const int modifier = PQfmod(description(), column);
    // A character type's modifier is its declared length plus the header's four bytes.
    return PQftype(description(), column) == kVarchar && modifier > 4 ? modifier - 4 : 0;
}

const PostgresConnection::Declared* PostgresStatement::declaredOf(int column) const {
    const PGresult* d = description();
    const Oid table = PQftable(d, column);
    // An expression or computed column belongs to no table, so it has no declaration to look up.
    if (table == InvalidOid) return nullptr;
    const auto* declared = connection_.declared(table, PQftablecol(d, column));
    // Every column of the server's tables is known: one unknown is newer than what was read.
    if (!declared) connection_.schemaChanged();
    return declared;
}

bool PostgresStatement::isNull(int column) const { return PQgetisnull(row_, 0, column) != 0; }

const char* PostgresStatement::value(int column) const { return PQgetvalue(row_, 0, column); }

int64_t PostgresStatement::integer(int column) const {
    // NULL reads as an empty string and gives 0, so callers that must tell them apart ask isNull()
    // first. Parsing stops at the first character that is no digit: 12.75 gives 12.
    const char* v = value(column);
    if (*v == 't') return 1;  // a boolean
    if (*v == 'f') return 0;
    return std::strtoll(v, nullptr, 10);
}

double PostgresStatement::real(int column) const { return std::strtod(value(column), nullptr); }

std::string_view PostgresStatement::text(int column) const {
    // The view points into the row or into decoded_, and step() drops both, so a caller copies
    // what it keeps longer.
    if (PQftype(described_, column) != kBytea) return {value(column), static_cast<size_t>(PQgetlength(row_, 0, column))};
    if (decoded_.size() <= static_cast<size_t>(column)) decoded_.resize(static_cast<size_t>(column) + 1);
    auto& bytes = decoded_[static_cast<size_t>(column)];
    if (!bytes) {
        size_t length = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value(column)), &length);
        // bytea arrives in its escaped text form, for example \x4869 for the two bytes of Hi, and
        // is decoded once per row and column.
        bytes = std::string(reinterpret_cast<const char*>(raw), length);
        PQfreemem(raw);
    }
    return *bytes;
}

}  // namespace quorvel::backend
