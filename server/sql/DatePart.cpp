/*
 * Maps date-part spellings to enum values and back through one table, scanned from the top in both
 * directions, so the order of its rows matters.
 */
#include "sql/DatePart.h"

#include "sql/AsciiCase.h"

#include <array>
#include <utility>

namespace quorvel::sql {
namespace {

// The count must equal the number of rows. A larger one would add rows with an empty name and the
// value Year, and parseDatePart would then accept empty text as a year.
constexpr std::array<std::pair<std::string_view, DatePart>, 17> kNames = {{
    {"year", DatePart::Year},
    {"yy", DatePart::Year},
    {"yyyy", DatePart::Year},
    {"month", DatePart::Month},
    {"mm", DatePart::Month},
    {"m", DatePart::Month},
    {"day", DatePart::Day},
    {"dd", DatePart::Day},
    {"d", DatePart::Day},
    {"hour", DatePart::Hour},
    {"hh", DatePart::Hour},
    {"minute", DatePart::Minute},
    {"mi", DatePart::Minute},
    {"n", DatePart::Minute},
    {"second", DatePart::Second},
    {"ss", DatePart::Second},
    {"s", DatePart::Second},
}};

}  // namespace

std::optional<DatePart> parseDatePart(std::string_view name) {
    for (const auto& [spelling, part] : kNames) {
        if (equalsIgnoreCase(name, spelling)) return part;
    }
    return std::nullopt;
}

std::string_view datePartName(DatePart part) {
    // The first spelling listed for each part is its full name.
    for (const auto& [spelling, candidate] : kNames) {
        if (candidate == part) return spelling;
    }
    return {};
}

}  // namespace quorvel::sql
