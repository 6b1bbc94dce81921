#include "sql/QdtCollation.h"

#include "sql/DateTime.h"
#include "sql/MssqlCollation.h"

#include <chrono>

namespace quorvel::sql {
namespace {

// The stored form of a real instant, "yyyy-MM-dd HH:mm:ss.zzz": two such texts
// order as their bytes do, so sorts and indexes over stored dates skip parsing.
bool isStoredInstant(std::string_view t) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.ddd";
    if (t.size() != kShape.size()) return false;
    for (size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        if (kShape[i] == 'd' ? !digit : t[i] != kShape[i]) return false;
    }
    const auto number = [t](size_t at, size_t digits) {
        int value = 0;
        for (size_t i = at; i < at + digits; ++i) value = value * 10 + (t[i] - '0');
        return value;
    };
    using namespace std::chrono;
    const int y = number(0, 4);
    const year_month_day date{year{y}, month{unsigned(number(5, 2))}, day{unsigned(number(8, 2))}};
    return y >= 1 && date.ok() && number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60;
}

}  // namespace

int compareQdt(std::string_view a, std::string_view b) {
    if (isStoredInstant(a) && isStoredInstant(b)) {
        const int order = a.compare(b);
        return (order > 0) - (order < 0);
    }
    const auto x = parseDateTime(a);
    const auto y = parseDateTime(b);
    if (x && y) return *x < *y ? -1 : *y < *x ? 1 : 0;
    // Keeping parsed and unparsed values in separate bands keeps the order transitive.
    if (x || y) return x ? -1 : 1;
    return compareMssql(a, b);
}

}  // namespace quorvel::sql
