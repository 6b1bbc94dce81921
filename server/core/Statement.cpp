#include "core/Statement.h"

#include "core/Connection.h"
#include "core/ReplySize.h"
#include "sql/DateTime.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace quorvel::server {
namespace {

std::optional<std::string> toCanonicalDateTime(std::string_view text) {
    const auto parsed = sql::parseDateTime(text);
    if (!parsed) return std::nullopt;
    return sql::canonicalDateTime(*parsed);
}

// Only the exact stored form counts, so ordinary texts that merely look like dates stay texts.
bool isCanonicalDateTime(std::string_view text) {
    return text.size() == 23 && toCanonicalDateTime(text) == std::string(text);
}

std::string upper(const char* text) {
    std::string s = text ? text : "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

int declaredSize(const std::string& decl) {
    auto open = decl.find('(');
    if (open == std::string::npos) return 0;
    return std::atoi(decl.c_str() + open + 1);
}

mw::FieldType typeFromDeclaration(const std::string& decl) {
    if (decl.find("DATE") != std::string::npos || decl.find("TIME") != std::string::npos) return mw::FT_DATETIME;
    if (decl == "BIT") return mw::FT_BOOLEAN;
    if (decl.find("BIGINT") != std::string::npos) return mw::FT_INT64;
    if (decl.find("INT") != std::string::npos) return mw::FT_INTEGER;
    if (decl.find("CHAR") != std::string::npos || decl.find("TEXT") != std::string::npos) return mw::FT_STRING;
    if (decl.find("BLOB") != std::string::npos || decl.find("IMAGE") != std::string::npos ||
        decl.find("BINARY") != std::string::npos)
        return mw::FT_BLOB;
    if (decl.find("REAL") != std::string::npos || decl.find("FLOA") != std::string::npos ||
        decl.find("DOUB") != std::string::npos || decl.find("DEC") != std::string::npos ||
        decl.find("NUM") != std::string::npos || decl.find("MONEY") != std::string::npos)
        return mw::FT_FLOAT;
    return mw::FT_STRING;
}

// An expression column has no declared type: its value decides. Date functions
// hand back canonical date-time text, which is read back as a date-time.
mw::FieldType typeFromValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
        return v >= INT32_MIN && v <= INT32_MAX ? mw::FT_INTEGER : mw::FT_INT64;
    }
    case SQLITE_FLOAT:
        return mw::FT_FLOAT;
    case SQLITE_BLOB:
        return mw::FT_BLOB;
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return isCanonicalDateTime(text ? text : "") ? mw::FT_DATETIME : mw::FT_STRING;
    }
    default:
        return mw::FT_STRING;
    }
}

}  // namespace

Statement::Statement(sqlite3* db, const std::string& sqliteText) : db_(db) {
    if (sqlite3_prepare_v2(db, sqliteText.c_str(), static_cast<int>(sqliteText.size()), &stmt_, nullptr) != SQLITE_OK)
        throw CallError(mw::SQL_FAILED, sqlite3_errmsg(db));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::bindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind(int index, const mw::Value& value, mw::FieldType type) {
    switch (value.kind_case()) {
    case mw::Value::kText:
        if (type == mw::FT_DATETIME) {
            auto canonical = toCanonicalDateTime(value.text());
            if (!canonical) throw CallError(mw::BAD_REQUEST, "not a date-time: " + value.text());
            bindText(index, *canonical);
        } else {
            bindText(index, value.text());
        }
        break;
    case mw::Value::kInteger:
        bindInt(index, value.integer());
        break;
    case mw::Value::kBoolean:
        bindInt(index, value.boolean() ? 1 : 0);
        break;
    case mw::Value::kReal:
        sqlite3_bind_double(stmt_, index, value.real());
        break;
    case mw::Value::kDatetime: {
        auto canonical = toCanonicalDateTime(value.datetime());
        if (!canonical) throw CallError(mw::BAD_REQUEST, "not a date-time: " + value.datetime());
        bindText(index, *canonical);
        break;
    }
    case mw::Value::kBlob:
        sqlite3_bind_blob(stmt_, index, value.blob().data(), static_cast<int>(value.blob().size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(stmt_, index);
        break;
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw CallError(mw::SQL_FAILED, sqlite3_errmsg(db_));
}

void Statement::describe(mw::Dataset& into) const {
    into.clear_fields();
    for (int c = 0; c < columnCount(); ++c) {
        auto* field = into.add_fields();
        field->set_name(sqlite3_column_name(stmt_, c));
        const std::string decl = upper(sqlite3_column_decltype(stmt_, c));
        field->set_type(decl.empty() ? typeFromValue(stmt_, c) : typeFromDeclaration(decl));
        field->set_size(declaredSize(decl));
    }
}

void Statement::readRow(const mw::Dataset& header, mw::Dataset& into) const {
    auto* row = into.add_rows();
    for (int c = 0; c < columnCount(); ++c) {
        auto* value = row->add_values();
        const int storage = sqlite3_column_type(stmt_, c);
        if (storage == SQLITE_NULL) {
            value->set_is_null(true);
            continue;
        }
        const auto text = [&] {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, c)));
        };
        switch (header.fields(c).type()) {
        case mw::FT_INTEGER:
        case mw::FT_INT64:
            value->set_integer(sqlite3_column_int64(stmt_, c));
            break;
        case mw::FT_BOOLEAN:
            value->set_boolean(sqlite3_column_int64(stmt_, c) != 0);
            break;
        case mw::FT_FLOAT:
            value->set_real(sqlite3_column_double(stmt_, c));
            break;
        case mw::FT_DATETIME: {
            const std::string raw = text();
            auto canonical = toCanonicalDateTime(raw);
            if (canonical)
                value->set_datetime(*canonical);
            else
                value->set_text(raw);  // a text that is no date-time travels as it is
            break;
        }
        case mw::FT_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
            value->set_blob(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, c))));
            break;
        }
        default:
            value->set_text(text());
            break;
        }
    }
}

mw::Dataset Statement::readAll(ReplySize& size) {
    mw::Dataset header, rows;
    bool described = false;
    while (step()) {
        if (!described) {
            describe(header);
            size.add(header.ByteSizeLong());
            described = true;
        }
        readRow(header, rows);
        size.add(ReplySize::of(rows.rows(rows.rows_size() - 1)));
    }
    if (!described) describe(header);
    *rows.mutable_fields() = header.fields();
    return rows;
}

}  // namespace quorvel::server
