#include "core/PagedTotals.h"

#include "sql/AsciiCase.h"
#include "sql/Tokenizer.h"
#include "sql/TranslateError.h"

#include <algorithm>
#include <vector>

namespace quorvel::server {
namespace {

// A few selects are paged at a time on one connection: a grid and its export, say.
constexpr size_t kKept = 8;

}  // namespace

bool PagedTotals::steady(std::string_view select) {
    // Calls of the clock, the session's caller and chance, and SQLite's own date
    // functions, whose 'now' is the clock too. A name that only looks like one costs
    // nothing but the kept total.
    static constexpr const char* kMoving[] = {
        "getdate", "random", "randomblob", "changes", "total_changes", "last_insert_rowid", "date", "time", "datetime",
        "julianday", "strftime", "unixepoch",
        // PostgreSQL's
        "now", "statement_timestamp", "clock_timestamp", "transaction_timestamp", "timeofday", "current_setting",
        "nextval", "currval", "lastval", "gen_random_uuid"};
    std::vector<sql::Token> tokens;
    try {
        tokens = sql::tokenize(select);
    } catch (const sql::TranslateError&) {
        return false;
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        const sql::Token& t = tokens[i];
        for (const char* word : {"CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "LOCALTIME", "LOCALTIMESTAMP",
                                 "CURRENT_USER", "CURRENT_ROLE", "SESSION_USER", "USER"})
            if (t.isWord(word)) return false;
        const bool call = t.isName() && i + 1 < tokens.size() && tokens[i + 1].isPunctuation('(');
        if (!call) continue;
        const std::string name = t.value();
        if (sql::equalsIgnoreCase(std::string_view(name).substr(0, 3), "qv_")) return false;
        for (const char* moving : kMoving)
            if (sql::equalsIgnoreCase(moving, name)) return false;
    }
    return true;
}

std::optional<int64_t> PagedTotals::find(const std::string& select, uint64_t dataVersion) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.dataVersion == dataVersion && e.select == select; });
    return it == entries_.end() ? std::nullopt : std::optional<int64_t>(it->total);
}

void PagedTotals::keep(const std::string& select, uint64_t dataVersion, int64_t total) {
    std::erase_if(entries_, [&](const Entry& e) { return e.select == select; });
    entries_.push_front({select, dataVersion, total});
    if (entries_.size() > kKept) entries_.pop_back();
}

}  // namespace quorvel::server
