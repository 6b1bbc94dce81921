#include "core/KeyGenerator.h"

#include "common/SqlQuote.h"
#include "core/Statement.h"
#include "core/TableInfo.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quorvel::server {
namespace {

struct Mask {
    bool text;  // "XX": digits as zero-padded text
    int width;  // number of digits for text keys
};

Mask parseMask(const std::string& mask) {
    if (mask == "A" || mask == "a") return {false, 0};
    if (!mask.empty() && std::all_of(mask.begin(), mask.end(), [](char c) { return c == 'X' || c == 'x'; }))
        return {true, static_cast<int>(mask.size())};
    throw CallError(mw::BAD_REQUEST, "unknown key mask: " + mask);
}

// Records a key as issued or given back, whichever it was before.
constexpr const char* kKeepKey = "INSERT INTO qv_keygen(tbl,fld,val,free) VALUES(?1,?2,?3,";
constexpr const char* kKeyKept = " ON CONFLICT(tbl,fld,val) DO UPDATE SET free=excluded.free";

std::string render(const Mask& mask, int64_t n) {
    if (!mask.text) return std::to_string(n);
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) > mask.width) throw CallError(mw::SQL_FAILED, "no free key left for this mask");
    return std::string(static_cast<size_t>(mask.width) - digits.size(), '0') + digits;
}

bool inUse(Connection& c, const TableInfo& t, const std::string& column, const std::string& key) {
    Statement stmt(c,
                   "SELECT 1 FROM " + sql::quoteName(t.name, c.dialect()) + " WHERE " +
                       sql::quoteName(column, c.dialect()) + "=?1 LIMIT 1");
    stmt.bindText(1, key);
    return stmt.step();
}

int64_t maxNumber(Connection& c, const std::string& sqliteText, const std::string& a = {}, const std::string& b = {}) {
    Statement stmt(c, sqliteText);
    if (!a.empty()) stmt.bindText(1, a);
    if (!b.empty()) stmt.bindText(2, b);
    stmt.step();
    return stmt.integer(0);
}

std::string valueText(const mw::Value& v) {
    switch (v.kind_case()) {
    case mw::Value::kText:
        return v.text();
    case mw::Value::kInteger:
        return std::to_string(v.integer());
    default:
        throw CallError(mw::BAD_REQUEST, "a key is text or an integer");
    }
}

}  // namespace

mw::Value generateId(Connection& c, const std::string& table, const std::string& field, const std::string& maskText) {
    const Mask mask = parseMask(maskText);
    const TableInfo t = describeTable(c, table);
    const std::string column = t.column(field).name;
    std::string key;
    c.atomically([&] {
        Statement freed(c,
                        "SELECT val FROM qv_keygen WHERE tbl=?1 AND fld=?2 AND free=1 "
                        "ORDER BY CAST(val AS INTEGER)");
        freed.bindText(1, t.name);
        freed.bindText(2, column);
        while (freed.step()) {
            const std::string candidate = freed.text(0);
            if (!inUse(c, t, column, candidate)) {
                key = candidate;
                break;
            }
        }
        if (key.empty()) {
            const int64_t inTable =
                maxNumber(c, "SELECT coalesce(max(CAST(" + sql::quoteName(column, c.dialect()) + " AS INTEGER)),-1) FROM " +
                                 sql::quoteName(t.name, c.dialect()));
            const int64_t issued =
                maxNumber(c, "SELECT coalesce(max(CAST(val AS INTEGER)),-1) FROM qv_keygen WHERE tbl=?1 AND fld=?2",
                          t.name, column);
            key = render(mask, std::max<int64_t>({inTable, issued, mask.text ? -1 : 0}) + 1);
        }
        Statement issue(c, std::string(kKeepKey) + "0)" + kKeyKept);
        issue.bindText(1, t.name);
        issue.bindText(2, column);
        issue.bindText(3, key);
        issue.step();
    });
    mw::Value value;
    if (mask.text)
        value.set_text(key);
    else
        value.set_integer(std::stoll(key));
    return value;
}

void freeUnusedId(Connection& c, const std::string& table, const std::string& field, const mw::Value& value) {
    const TableInfo t = describeTable(c, table);
    const std::string column = t.column(field).name;
    const std::string key = valueText(value);
    c.atomically([&] {
        if (inUse(c, t, column, key)) return;  // taken after all: nothing to give back
        Statement give(c, std::string(kKeepKey) + "1)" + kKeyKept);
        give.bindText(1, t.name);
        give.bindText(2, column);
        give.bindText(3, key);
        give.step();
    });
}

}  // namespace quorvel::server
