#include "core/PagedTotals.h"

#include <algorithm>
#include <regex>

namespace quorvel::server {
namespace {

// A few selects are paged at a time on one connection: a grid and its export, say.
constexpr size_t kKept = 8;

}  // namespace

bool PagedTotals::steady(std::string_view select) {
    // Calls of the clock, the session's caller and chance, and SQLite's own date
    // functions, whose 'now' is the clock too. A name that only looks like one costs
    // nothing but the kept total.
    static const std::regex moving(
        R"((\b(getdate|qv_\w+|random|randomblob|changes|total_changes|last_insert_rowid|date|time|datetime|)"
        R"(julianday|strftime|unixepoch)\s*\()|\bcurrent_(date|time|timestamp)\b)",
        std::regex::icase | std::regex::optimize);
    return !std::regex_search(select.begin(), select.end(), moving);
}

std::optional<int64_t> PagedTotals::find(const std::string& select, uint32_t dataVersion) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.dataVersion == dataVersion && e.select == select; });
    return it == entries_.end() ? std::nullopt : std::optional<int64_t>(it->total);
}

void PagedTotals::keep(const std::string& select, uint32_t dataVersion, int64_t total) {
    std::erase_if(entries_, [&](const Entry& e) { return e.select == select; });
    entries_.push_front({select, dataVersion, total});
    if (entries_.size() > kKept) entries_.pop_back();
}

}  // namespace quorvel::server
