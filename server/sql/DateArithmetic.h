#pragma once

#include "sql/DatePart.h"
#include "sql/DateTime.h"

#include <cstdint>
#include <optional>

namespace quorvel::sql {

// SQL Server DATEDIFF: the number of `part` boundaries crossed from `from` to
// `to`, not the elapsed time (one second across New Year is a year).
std::int64_t dateDiff(DatePart part, const DateTime& from, const DateTime& to);

// SQL Server DATEADD: years and months move the calendar month and clamp the
// day to the month's end; smaller parts add exact time. The amount is an int,
// as on SQL Server. nullopt when the result falls outside years 1..9999.
std::optional<DateTime> dateAdd(DatePart part, std::int32_t amount, const DateTime& value);

// SQL Server DATEPART for the supported parts.
int datePart(DatePart part, const DateTime& value);

}  // namespace quorvel::sql
