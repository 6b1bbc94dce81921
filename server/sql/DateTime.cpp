/*
 * Converts between date-time text and DateTime, and reads the local clock. Parsing trims blanks,
 * then one FieldReader moves forward through the date and an optional time, and the fields are
 * checked as a whole only at the end. Any failed step refuses the text, so a reader left halfway
 * is never used again.
 */
#include "sql/DateTime.h"

#include "common/Clock.h"

#include <chrono>
#include <ctime>

namespace quorvel::sql {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads between minDigits and maxDigits decimal digits as a number.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    // The NUL given at the end is neither a digit nor a separator, so the readers below need no
    // bounds check of their own.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    // Digits past maxDigits stay unread and make the caller's next step fail. The callers ask for
    // at most four, so the value cannot overflow, and it is never negative.
    std::optional<int> number(size_t minDigits, size_t maxDigits) {
        size_t digits = 0;
        int value = 0;
        while (digits < maxDigits && isDigit(peek())) {
            value = value * 10 + (text_[pos_++] - '0');
            ++digits;
        }
        if (digits < minDigits) return std::nullopt;
        return value;
    }
    size_t position() const { return pos_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool readDate(FieldReader& in, DateTime& out) {
    auto year = in.number(4, 4);
    if (!year) return false;
    out.year = *year;
    const char separator = in.peek();
    // For "20240501" the year takes four digits and the next character is a digit, which selects
    // this form. Both fields then need exactly two digits, as nothing else marks where the month
    // ends.
    if (separator != '-' && separator != '/') {
        // Unseparated yyyyMMdd.
        auto month = in.number(2, 2);
        auto day = in.number(2, 2);
        if (!month || !day) return false;
        out.month = *month;
        out.day = *day;
        return true;
    }
    in.accept(separator);
    auto month = in.number(1, 2);
    // The second separator must equal the first: "2024-05/01" is refused.
    if (!month || !in.accept(separator)) return false;
    auto day = in.number(1, 2);
    if (!day) return false;
    out.month = *month;
    out.day = *day;
    return true;
}

// HH:mm[:ss[.f[f[f]]]]
bool readTime(FieldReader& in, DateTime& out) {
    auto hour = in.number(1, 2);
    if (!hour || !in.accept(':')) return false;
    auto minute = in.number(1, 2);
    if (!minute) return false;
    out.hour = *hour;
    out.minute = *minute;
    if (!in.accept(':')) return true;
    auto second = in.number(1, 2);
    if (!second) return false;
    out.second = *second;
    if (!in.accept('.')) return true;
    const size_t fractionStart = in.position();
    auto fraction = in.number(1, 3);
    if (!fraction) return false;
    // Scales a short fraction to milliseconds: ".5" reads as 5 and becomes 500, ".05" becomes 50.
    for (size_t digits = in.position() - fractionStart; digits < 3; ++digits) *fraction *= 10;
    out.millisecond = *fraction;
    return true;
}

// Upper bounds are enough for the time, as the parsed fields cannot be negative. The calendar
// check covers month lengths and leap years, and the year test refuses 0000.
bool isValid(const DateTime& v) {
    using namespace std::chrono;
    return v.year >= 1 &&
           year_month_day{year{v.year}, month{static_cast<unsigned>(v.month)}, day{static_cast<unsigned>(v.day)}}
               .ok() &&
           v.hour < 24 && v.minute < 60 && v.second < 60;
}

}  // namespace

std::optional<DateTime> parseDateTime(std::string_view text) {
    FieldReader in(trimBlanks(text));
    // The defaults leave the time at midnight when the text holds only a date.
    DateTime value;
    if (!readDate(in, value)) return std::nullopt;
    if (!in.atEnd()) {
        if (!in.accept(' ') && !in.accept('T')) return std::nullopt;
        if (!readTime(in, value)) return std::nullopt;
    }
    if (!in.atEnd() || !isValid(value)) return std::nullopt;
    return value;
}

std::string canonicalDateTime(const DateTime& v) {
    // Written digit by digit: GETDATE() and every date function's result come through
    // here once per row, where a formatted print costs more than the whole function.
    std::string text = "0000-00-00 00:00:00.000";
    // Writes leftwards from the index of the field's last digit, leaving the separators alone:
    // put(22, 7, 3) fills positions 20 to 22 with 007.
    const auto put = [&text](size_t end, int value, int digits) {
        for (int i = 0; i < digits; ++i, value /= 10) text[end - i] = char('0' + value % 10);
    };
    put(3, v.year, 4);
    put(6, v.month, 2);
    put(9, v.day, 2);
    put(12, v.hour, 2);
    put(15, v.minute, 2);
    put(18, v.second, 2);
    put(22, v.millisecond, 3);
    return text;
}

DateTime currentLocalDateTime() {
    using namespace std::chrono;
    const auto now = quorvel::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The local time of one second is worked out once per thread: a statement asks
    // for it on every row.
    thread_local std::time_t cachedSecond = -1;
    thread_local std::tm local{};
    if (seconds != cachedSecond) {
        localtime_r(&seconds, &local);
        cachedSecond = seconds;
    }
    // Taken from the same clock reading as the seconds, so the two parts belong to one moment even
    // when the cached fields are reused.
    const auto millisecond = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return DateTime{
        local.tm_year + 1900,         local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int>(millisecond)};
}

}  // namespace quorvel::sql
