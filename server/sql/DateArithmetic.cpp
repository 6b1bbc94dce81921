/*
 * Computes date differences, sums and parts on DateTime fields in two ways. Differences subtract
 * whole-unit counts of the two dates, so anything smaller than the unit is ignored. Sums of years
 * and months work on a month count and keep the time of day, while smaller units go through a
 * millisecond timeline and back. The calendar conversions expect fields that already form a real
 * date.
 */
#include "sql/DateArithmetic.h"

#include <chrono>

namespace quorvel::sql {
namespace {

using namespace std::chrono;

// Local wall-clock times are laid on a plain timeline without zone or DST,
// the same way SQL Server's datetime does its arithmetic.
using WallTime = sys_time<milliseconds>;

const WallTime kFirstSupported = sys_days{year{1} / January / 1};
// An exclusive bound, so the last millisecond of 9999 still counts as supported.
const WallTime kPastLastSupported = sys_days{year{10000} / January / 1};

year_month_day calendarDate(const DateTime& v) {
    return year{v.year} / month{static_cast<unsigned>(v.month)} / day{static_cast<unsigned>(v.day)};
}

WallTime toWallTime(const DateTime& v) {
    return sys_days{calendarDate(v)} + hours{v.hour} + minutes{v.minute} + seconds{v.second} +
           milliseconds{v.millisecond};
}

// Floor, not truncation, keeps the time of day positive before 1970: one hour before the epoch is
// day -1 at 23:00, where truncation would give day 0 and a negative time.
DateTime fromWallTime(WallTime t) {
    const sys_days date = floor<days>(t);
    const year_month_day ymd{date};
    const hh_mm_ss time{t - date};
    return DateTime{static_cast<int>(ymd.year()),
                    static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())),
                    static_cast<int>(time.hours().count()),
                    static_cast<int>(time.minutes().count()),
                    static_cast<int>(time.seconds().count()),
                    static_cast<int>(time.subseconds().count())};
}

// Boundaries passed since a fixed origin; DATEDIFF is the difference of two of these.
std::int64_t monthNumber(const DateTime& v) { return std::int64_t{v.year} * 12 + (v.month - 1); }
std::int64_t dayNumber(const DateTime& v) { return sys_days{calendarDate(v)}.time_since_epoch().count(); }
// Each finer count builds on the coarser one, so 10:59 to 11:00 is one hour although a minute
// passed. The 64-bit type matters for seconds, which pass 32 bits within about 68 years.
std::int64_t hourNumber(const DateTime& v) { return dayNumber(v) * 24 + v.hour; }
std::int64_t minuteNumber(const DateTime& v) { return hourNumber(v) * 60 + v.minute; }
std::int64_t secondNumber(const DateTime& v) { return minuteNumber(v) * 60 + v.second; }

// Adding 1 month to 31 January 2024 turns month number 24288 into 24289, which splits into year
// 2024 and month 2; the day is then cut to 29.
std::optional<DateTime> addMonths(std::int64_t amount, const DateTime& v) {
    const std::int64_t target = monthNumber(v) + amount;
    // Checked before the split: it keeps the target positive, so division and remainder give a
    // true year and month, and the narrowing casts fit.
    if (target < monthNumber(DateTime{1, 1, 1}) || target > monthNumber(DateTime{9999, 12, 1})) return std::nullopt;
    DateTime result = v;
    result.year = static_cast<int>(target / 12);
    result.month = static_cast<int>(target % 12 + 1);
    const year_month_day_last monthEnd = year{result.year} / month{static_cast<unsigned>(result.month)} / last;
    const unsigned lastDay = static_cast<unsigned>(monthEnd.day());
    if (static_cast<unsigned>(result.day) > lastDay) result.day = static_cast<int>(lastDay);
    return result;
}

// The amount arrives already converted to milliseconds. Even the largest int of days is about
// 1.9e17 of them, well within 64 bits.
std::optional<DateTime> addExact(milliseconds amount, const DateTime& v) {
    const WallTime result = toWallTime(v) + amount;
    if (result < kFirstSupported || result >= kPastLastSupported) return std::nullopt;
    return fromWallTime(result);
}

}  // namespace

std::int64_t dateDiff(DatePart part, const DateTime& from, const DateTime& to) {
    switch (part) {
    case DatePart::Year:
        return std::int64_t{to.year} - from.year;
    case DatePart::Month:
        return monthNumber(to) - monthNumber(from);
    case DatePart::Day:
        return dayNumber(to) - dayNumber(from);
    case DatePart::Hour:
        return hourNumber(to) - hourNumber(from);
    case DatePart::Minute:
        return minuteNumber(to) - minuteNumber(from);
    case DatePart::Second:
        return secondNumber(to) - secondNumber(from);
    }
    return 0;
}

std::optional<DateTime> dateAdd(DatePart part, std::int32_t amount, const DateTime& value) {
    switch (part) {
    case DatePart::Year:
        // Widened before multiplying, since an int amount times 12 can overflow 32 bits. An absurd
        // amount then fails the range check in addMonths.
        return addMonths(std::int64_t{amount} * 12, value);
    case DatePart::Month:
        return addMonths(amount, value);
    case DatePart::Day:
        return addExact(days{amount}, value);
    case DatePart::Hour:
        return addExact(hours{amount}, value);
    case DatePart::Minute:
        return addExact(minutes{amount}, value);
    case DatePart::Second:
        return addExact(seconds{amount}, value);
    }
    return std::nullopt;
}

int datePart(DatePart part, const DateTime& value) {
    switch (part) {
    case DatePart::Year:
        return value.year;
    case DatePart::Month:
        return value.month;
    case DatePart::Day:
        return value.day;
    case DatePart::Hour:
        return value.hour;
    case DatePart::Minute:
        return value.minute;
    case DatePart::Second:
        return value.second;
    }
    return 0;
}

}  // namespace quorvel::sql
