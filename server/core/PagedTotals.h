#pragma once
// The totals of paged selects. Counting a large select again for every page costs as
// much as reading it, so a connection keeps the totals of its latest selects while the
// database's data version stays the same (no commit by any connection) and the select
// reads nothing that moves by itself (the clock, the caller, chance).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::server {

class PagedTotals {
public:
    // Whether a total of the backend's select stays right while the data does: false when
    // it calls anything that gives another value on another call or for another caller.
    static bool steady(std::string_view select);

    std::optional<int64_t> find(const std::string& select, uint64_t dataVersion) const;
    void keep(const std::string& select, uint64_t dataVersion, int64_t total);

private:
    struct Entry {
        std::string select;
        uint64_t dataVersion;
        int64_t total;
    };
    std::deque<Entry> entries_;  // newest first
};

}  // namespace quorvel::server
