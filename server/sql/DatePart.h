#pragma once

#include <optional>
#include <string_view>

namespace quorvel::sql {

enum class DatePart { Year, Month, Day, Hour, Minute, Second };

// SQL Server's names and abbreviations, any case: yy/yyyy/year, mm/m/month,
// dd/d/day, hh/hour, mi/n/minute, ss/s/second. Other parts are not supported.
std::optional<DatePart> parseDatePart(std::string_view name);

// The full lower-case name, which parseDatePart accepts back.
std::string_view datePartName(DatePart part);

}  // namespace quorvel::sql
