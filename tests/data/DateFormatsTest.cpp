/*
 * Checks the fixed text forms of dates and date-times against a table of cases, with the ends of
 * the four-digit years and an invalid value among them.
 */
#include <gtest/gtest.h>

#include "data/DateFormats.h"

namespace {

TEST(DateFormats, DatesAndTimesReadAsTheirPatternsSay) {
    struct Case {
        QDateTime at;
        const char* date;
        const char* dateTime;
    };
    // Milliseconds are cut off, not rounded: 07:08:09.999 reads 07:08:09. An invalid value gives
    // empty text.
    const Case cases[] = {
        {QDateTime(QDate(2026, 6, 5), QTime(7, 8, 9, 999)), "2026-06-05", "2026-06-05 07:08:09"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "1999-12-31", "1999-12-31 23:59:59"},
        {QDateTime(QDate(1000, 1, 1), QTime(0, 0)), "1000-01-01", "1000-01-01 00:00:00"},
        {QDateTime(QDate(9999, 12, 31), QTime(12, 0)), "9999-12-31", "9999-12-31 12:00:00"},
        // Years of other widths keep their patterns' forms.
        {QDateTime(QDate(999, 3, 4), QTime(1, 2, 3)), "0999-03-04", "0999-03-04 01:02:03"},
        {QDateTime(), "", ""},
    };
    for (const Case& c : cases) {
        // The date part of an invalid QDateTime is invalid as well, so the last case covers both
        // functions.
        EXPECT_EQ(DateFormats::DateToStr(c.at.date()), c.date) << c.date;
        EXPECT_EQ(DateFormats::DateTimeToStr(c.at), c.dateTime) << c.dateTime;
    }
}

}  // namespace
