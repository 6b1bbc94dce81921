/*
 * Checks the date-time reader and its canonical writer against tables of spellings. Accepted texts
 * go through parseDateTime and canonicalDateTime and must come out as yyyy-MM-dd HH:mm:ss.fff,
 * while rejected ones must yield an empty result. Further tests compare parsed values with each
 * other and send the current local time through the same round trip.
 */
#include "sql/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quorvel::sql {
namespace {

// The pair holds the input spelling first and the expected canonical text second.
class AcceptedDateTime : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(AcceptedDateTime, ParsesToCanonicalForm) {
    const auto& [input, canonical] = GetParam();
    const auto parsed = parseDateTime(input);
    // ASSERT ends the case on an empty result, which must not be dereferenced below.
    ASSERT_TRUE(parsed) << input;
    EXPECT_EQ(canonicalDateTime(*parsed), canonical);
}

// Missing time parts become zero. The fraction is read as decimal digits, not as a count of
// milliseconds: .5 gives .500 and .05 gives .050.
INSTANTIATE_TEST_SUITE_P(DateTime, AcceptedDateTime,
                         ::testing::Values(std::pair{"2024-05-10", "2024-05-10 00:00:00.000"},
                                         std::pair{"2024-05-10 07:08", "2024-05-10 07:08:00.000"},
                                         std::pair{"2024-05-10 07:08:09", "2024-05-10 07:08:09.000"},
                                         std::pair{"2024-05-10 07:08:09.5", "2024-05-10 07:08:09.500"},
                                         std::pair{"2024-05-10 07:08:09.05", "2024-05-10 07:08:09.050"},
                                         std::pair{"2024-05-10 23:59:59.999", "2024-05-10 23:59:59.999"},
                                         std::pair{"2024-05-10T07:08:09", "2024-05-10 07:08:09.000"},
                                         std::pair{"2024/05/10 07:08", "2024-05-10 07:08:00.000"},
                                         std::pair{"20240510", "2024-05-10 00:00:00.000"},
                                         std::pair{"20240510 13:00", "2024-05-10 13:00:00.000"},
                                         std::pair{"2024-5-1 7:05", "2024-05-01 07:05:00.000"},
                                         std::pair{" 2024-02-29 ", "2024-02-29 00:00:00.000"},
                                         std::pair{"2024-05-10 00:00:00.000", "2024-05-10 00:00:00.000"}));

class RejectedDateTime : public ::testing::TestWithParam<std::string> {};

TEST_P(RejectedDateTime, DoesNotParse) { EXPECT_FALSE(parseDateTime(GetParam())) << GetParam(); }

// Many of these miss an accepted form by one step: 10:60 overruns its field by one, .1234 has a
// digit too many, 2024-05/10 mixes separators, and an hour without minutes is no time.
INSTANTIATE_TEST_SUITE_P(DateTime, RejectedDateTime,
                         ::testing::Values("", "abc", "2024", "2024-05", "2024-13-01", "2023-02-29", "2024-04-31",
                                         "2024-00-10", "0000-01-01", "2024-05-10 24:00", "2024-05-10 10:60",
                                         "2024-05-10 10:00:60", "2024-05-10 10", "2024-05-10 10:00:00.1234",
                                         "2024-05-10 10:00:00.", "2024-05/10", "2024-05-10T", "2024-05-10x", "24-05-10",
                                         "2024051", "10/05/2024"));

TEST(DateTime, ComparesChronologically) {
    // Text without a time means midnight, so the last millisecond of the 10th still sorts before
    // the bare 11th.
    EXPECT_LT(*parseDateTime("2024-05-10 23:59:59.999"), *parseDateTime("2024-05-11"));
    EXPECT_LT(*parseDateTime("2023-12-31 10:00"), *parseDateTime("2024-01-01 09:00"));
    EXPECT_EQ(*parseDateTime("20240510"), *parseDateTime("2024/05/10 00:00:00.0"));
}

TEST(DateTime, CurrentLocalTimeIsAValidDateTime) {
    // The clock is read once and its text kept, so the comparison below cannot fail because time
    // moved on.
    const std::string now = canonicalDateTime(currentLocalDateTime());
    const auto reparsed = parseDateTime(now);
    ASSERT_TRUE(reparsed) << now;
    EXPECT_EQ(canonicalDateTime(*reparsed), now);
}

}  // namespace
}  // namespace quorvel::sql
