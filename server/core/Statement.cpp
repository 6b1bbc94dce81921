/*
 * Carries values between the protocol's messages and a prepared backend statement. A caller
 * prepares, binds the parameters, then steps and reads rows, or lets readAll do the stepping.
 * Database errors from preparing and stepping are rethrown through failedStatement, so callers
 * need not know the backend's exception. Date-times pass through one canonical form in both
 * directions.
 */
#include "core/Statement.h"

#include "core/Connection.h"
#include "core/ReplySize.h"
#include "sql/DateTime.h"

#include <optional>

namespace quorvel::server {
namespace {

// Empty when the text does not parse; bind treats that as a bad request, readRow passes the text
// on.
std::optional<std::string> toCanonicalDateTime(std::string_view text) {
    const auto parsed = sql::parseDateTime(text);
    if (!parsed) return std::nullopt;
    return sql::canonicalDateTime(*parsed);
}

}  // namespace

Statement::Statement(Connection& connection, const std::string& backendText) {
    try {
        stmt_ = connection.prepare(backendText);
    } catch (const backend::DatabaseError& e) {
        throw failedStatement(e);
    }
}

void Statement::bindText(int index, const std::string& text) { stmt_->bindText(index, text); }

void Statement::bindInt(int index, int64_t value) { stmt_->bindInt(index, value); }

// The kind of value sent decides how it is bound; type matters only for text, which may be a
// date-time in disguise.
void Statement::bind(int index, const mw::Value& value, mw::FieldType type) {
    switch (value.kind_case()) {
    case mw::Value::kText:
        // Converted so that a date-time sent as text is bound in the same form as one sent as
        // kDatetime.
        if (type == mw::FT_DATETIME) {
            auto canonical = toCanonicalDateTime(value.text());
            if (!canonical) throw CallError(mw::BAD_REQUEST, "not a date-time: " + value.text());
            stmt_->bindDateTime(index, *canonical);
        } else {
            bindText(index, value.text());
        }
        break;
    case mw::Value::kInteger:
        bindInt(index, value.integer());
        break;
    case mw::Value::kBoolean:
        // Booleans go to the database as 1 and 0; readRow turns any non-zero integer back into
        // true.
        bindInt(index, value.boolean() ? 1 : 0);
        break;
    case mw::Value::kReal:
        stmt_->bindReal(index, value.real());
        break;
    case mw::Value::kDatetime: {
        auto canonical = toCanonicalDateTime(value.datetime());
        if (!canonical) throw CallError(mw::BAD_REQUEST, "not a date-time: " + value.datetime());
        stmt_->bindDateTime(index, *canonical);
        break;
    }
    case mw::Value::kBlob:
        stmt_->bindBlob(index, value.blob());
        break;
    // Every other kind, an unset value among them, is bound as NULL.
    default:
        stmt_->bindNull(index);
        break;
    }
}

bool Statement::step() {
    try {
        return stmt_->step();
    } catch (const backend::DatabaseError& e) {
        throw failedStatement(e);
    }
}

void Statement::describe(mw::Dataset& into) const {
    // Cleared first, so describing into a used dataset does not append a second set of columns.
    into.clear_fields();
    for (int c = 0; c < columnCount(); ++c) {
        auto* field = into.add_fields();
        field->set_name(stmt_->columnName(c));
        field->set_type(stmt_->columnType(c));
        field->set_size(stmt_->columnSize(c));
    }
}

// The header must describe this same statement, since its fields are looked up by column number.
// Its types, not the stored values, choose how each column is read.
void Statement::readRow(const mw::Dataset& header, mw::Dataset& into) const {
    auto* row = into.add_rows();
    for (int c = 0; c < columnCount(); ++c) {
        auto* value = row->add_values();
        if (stmt_->isNull(c)) {
            // Checked before the type, so that a NULL does not arrive as 0 or an empty text. Each
            // column adds one value either way, which keeps values and fields aligned.
            value->set_is_null(true);
            continue;
        }
        switch (header.fields(c).type()) {
        case mw::FT_INTEGER:
        case mw::FT_INT64:
            value->set_integer(stmt_->integer(c));
            break;
        case mw::FT_BOOLEAN:
            value->set_boolean(stmt_->integer(c) != 0);
            break;
        case mw::FT_FLOAT:
            value->set_real(stmt_->real(c));
            break;
        case mw::FT_DATETIME: {
            const std::string_view raw = stmt_->text(c);
            auto canonical = toCanonicalDateTime(raw);
            if (canonical)
                value->set_datetime(*canonical);
            else
                value->set_text(std::string(raw));  // a text that is no date-time travels as it is
            break;
        }
        case mw::FT_BLOB:
            // Copied into a string with its length, so zero bytes in a blob survive.
            value->set_blob(std::string(stmt_->text(c)));
            break;
        default:
            value->set_text(std::string(stmt_->text(c)));
            break;
        }
    }
}

// Steps to the end and collects every row. Each row's size is added to size as soon as it is read,
// not after the whole result is in memory.
mw::Dataset Statement::readAll(ReplySize& size) {
    mw::Dataset header, rows;
    bool described = false;
    while (step()) {
        // The columns are described once, when the first row is current, and that description
        // serves all later rows.
        if (!described) {
            describe(header);
            size.add(header.ByteSizeLong());
            described = true;
        }
        readRow(header, rows);
        size.add(ReplySize::of(rows.rows(rows.rows_size() - 1)));
    }
    // An empty result still gets its columns, so the receiver sees their names and types.
    if (!described) describe(header);
    *rows.mutable_fields() = header.fields();
    return rows;
}

}  // namespace quorvel::server
