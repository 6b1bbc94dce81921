#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::sql {

// A wall-clock date-time in server local time, without zone, to the millisecond.
struct DateTime {
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    auto operator<=>(const DateTime&) const = default;
};

// SQL Server's message for text that is not a date-time.
inline constexpr std::string_view kDateConversionFailed =
    "Conversion failed when converting date and/or time from character string.";

// Accepts 'yyyy-MM-dd', 'yyyy-MM-dd HH:mm', 'yyyy-MM-dd HH:mm:ss' with an
// optional '.f' to '.fff' fraction, 'T' for the blank, '/' for '-', one-digit
// month/day/hour/minute/second, 'yyyyMMdd' (optionally followed by a time),
// and surrounding blanks. nullopt for anything else or an impossible date.
std::optional<DateTime> parseDateTime(std::string_view text);

// The stored form: "yyyy-MM-dd HH:mm:ss.zzz".
std::string canonicalDateTime(const DateTime& value);

// Local wall-clock time now, as SQL Server's GETDATE() gives it.
DateTime currentLocalDateTime();

}  // namespace quorvel::sql
