/*
 * Runs datediff, dateadd, datepart and getdate as SQL on both backends and compares the text that
 * comes back. Most tests build an expression and pass it to eval, which selects it over the
 * fixture's connection. Tables of cases are combined with the list of backends, so each row is run
 * once per backend. The remaining tests cover NULL, numeric dates, error messages and the form of
 * the current time.
 */
#include "TestDatabase.h"

#include "sql/DateTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace quorvel::sql::test {
namespace {

// Every case goes through the translator and the functions of a real connection, on each backend.
template <class Param = Dialect>
class OnEachBackendEval : public OnEachBackend<Param> {
protected:
    // SQL NULL comes back as an empty optional, which keeps it apart from an empty string. The
    // this-> is required because the base class depends on the template parameter.
    std::optional<std::string> eval(const std::string& expression) { return this->db().scalar("select " + expression); }
};
using DateFunctions = OnEachBackendEval<>;
INSTANTIATE_TEST_SUITE_P(Backends, DateFunctions, kBothBackends, backendName);

struct DiffCase {
    std::string part, from, to;
    long long expected;
};
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.part << " " << c.from << " -> " << c.to; }

using DateDiff = OnEachBackendEval<std::tuple<Dialect, DiffCase>>;

TEST_P(DateDiff, CountsBoundariesCrossed) {
    // The parameter is a pair of dialect and case, so the case is element 1.
    const DiffCase& c = std::get<1>(GetParam());
    EXPECT_EQ(eval("datediff(" + c.part + ", '" + c.from + "', '" + c.to + "')"), std::to_string(c.expected));
}

// The count is of calendar boundaries passed, not of full units elapsed. 2023-12-31 to 2024-01-01
// is one year although only a day apart, while 2024-01-01 to 2024-12-31 23:59 is none. From 23:59
// to 00:01 the minute changes twice, giving 2. Reversed arguments give a negative count.
INSTANTIATE_TEST_SUITE_P(
    DateFunctions, DateDiff,
    ::testing::Combine(kBothBackends, ::testing::Values(DiffCase{"year", "2023-12-31", "2024-01-01", 1},
                    DiffCase{"yy", "2024-01-01", "2024-12-31 23:59", 0},
                    DiffCase{"yyyy", "2024-05-01", "2023-05-01", -1}, DiffCase{"month", "2024-01-31", "2024-02-01", 1},
                    DiffCase{"mm", "2023-11-15", "2024-02-14", 3}, DiffCase{"m", "2024-03-01", "2024-03-31 23:59", 0},
                    DiffCase{"dd", "2024-05-01 23:59", "2024-05-02 00:01", 1},
                    DiffCase{"day", "2024-05-02 00:01", "2024-05-01 23:59", -1},
                    DiffCase{"d", "2024-02-28", "2024-03-01", 2}, DiffCase{"dd", "2023-02-28", "2023-03-01", 1},
                    DiffCase{"dd", "2023-12-31", "2024-12-31", 366},
                    DiffCase{"hh", "2024-05-01 10:59:59", "2024-05-01 11:00", 1},
                    DiffCase{"hour", "2024-05-01 10:00", "2024-05-01 10:59:59.999", 0},
                    DiffCase{"hour", "2024-05-01 23:00", "2024-05-02 01:00", 2},
                    DiffCase{"mi", "2024-05-01 10:00:59", "2024-05-01 10:01", 1},
                    DiffCase{"n", "2024-05-01 23:59", "2024-05-02 00:01", 2},
                    DiffCase{"ss", "2024-05-01 10:00:00.999", "2024-05-01 10:00:01.000", 1},
                    DiffCase{"second", "2024-12-31 23:59:59", "2025-01-01", 1},
                    DiffCase{"s", "2024-05-01", "2024-05-01 00:00:00.999", 0})));

struct AddCase {
    std::string part;
    int amount;
    std::string from, expected;
};
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.part << " " << c.amount << " " << c.from; }

using DateAdd = OnEachBackendEval<std::tuple<Dialect, AddCase>>;

TEST_P(DateAdd, MovesCalendarAndClampsToMonthEnd) {
    const AddCase& c = std::get<1>(GetParam());
    // The amount is written as a plain number, so a negative one arrives with its minus sign and
    // moves the date back.
    EXPECT_EQ(eval("dateadd(" + c.part + ", " + std::to_string(c.amount) + ", '" + c.from + "')"), c.expected);
}

// A day the target month lacks becomes that month's last day: January 31 plus one month is
// February 29 in 2024 but February 28 in 2023. Thirteen months back from January 2024 crosses two
// year ends and lands in December 2022. The result has the full form with milliseconds even where
// the input was only a date.
INSTANTIATE_TEST_SUITE_P(DateFunctions, DateAdd,
                         ::testing::Combine(kBothBackends, ::testing::Values(AddCase{"yy", 1, "2024-02-29", "2025-02-28 00:00:00.000"},
                                         AddCase{"year", 4, "2024-02-29", "2028-02-29 00:00:00.000"},
                                         AddCase{"yyyy", -1, "2024-05-10 07:08:09.123", "2023-05-10 07:08:09.123"},
                                         AddCase{"mm", 1, "2024-01-31", "2024-02-29 00:00:00.000"},
                                         AddCase{"month", 1, "2023-01-31", "2023-02-28 00:00:00.000"},
                                         AddCase{"m", -1, "2024-03-31 10:15", "2024-02-29 10:15:00.000"},
                                         AddCase{"mm", 1, "2024-12-15", "2025-01-15 00:00:00.000"},
                                         AddCase{"mm", -13, "2024-01-15", "2022-12-15 00:00:00.000"},
                                         AddCase{"dd", 1, "2024-02-28", "2024-02-29 00:00:00.000"},
                                         AddCase{"day", 1, "2023-12-31 23:30", "2024-01-01 23:30:00.000"},
                                         AddCase{"d", -1, "2024-03-01", "2024-02-29 00:00:00.000"},
                                         AddCase{"hh", 25, "2024-05-01", "2024-05-02 01:00:00.000"},
                                         AddCase{"mi", 90, "2024-05-01 23:00", "2024-05-02 00:30:00.000"},
                                         AddCase{"ss", -1, "2024-01-01", "2023-12-31 23:59:59.000"})));

TEST_P(DateFunctions, DatePartReadsEachField) {
    const std::string value = "'2024-05-10 07:08:09.123'";
    // Parts come back as numbers, so the leading zero is gone: month 05 reads as "5".
    const std::pair<std::string, std::string> cases[] = {{"yy", "2024"}, {"month", "5"}, {"dd", "10"},
                                                         {"hh", "7"},    {"mi", "8"},    {"second", "9"}};
    for (const auto& [part, expected] : cases)
        EXPECT_EQ(eval("datepart(" + part + ", " + value + ")"), expected) << part;
}

// NULL in either argument gives NULL rather than an error, unlike the empty string, which the
// error cases below expect to be refused.
TEST_P(DateFunctions, NullInGivesNullOut) {
    EXPECT_EQ(eval("datediff(dd, null, '2024-01-01')"), std::nullopt);
    EXPECT_EQ(eval("datediff(dd, '2024-01-01', null)"), std::nullopt);
    EXPECT_EQ(eval("dateadd(dd, null, '2024-01-01')"), std::nullopt);
    EXPECT_EQ(eval("dateadd(dd, 1, null)"), std::nullopt);
    EXPECT_EQ(eval("datepart(dd, null)"), std::nullopt);
}

// The bare number is read by its digits as 2024-05-10, not as a count of days, so the next day is
// 1 away.
TEST_P(DateFunctions, NumbersAreReadAsYyyyMmDd) { EXPECT_EQ(eval("datediff(dd, 20240510, '2024-05-11')"), "1"); }

TEST_P(DateFunctions, ReportsSqlServerErrors) {
    // A start date that does not exist, such as 2023-02-29, is refused and not clamped; clamping
    // applies only to results. The overflow cases leave the years 0001 to 9999 or exceed a 32-bit
    // integer: 1900 to 2024 is 45290 days, or 3913056000 seconds, above the limit of 2147483647.
    const std::pair<std::string, std::string> cases[] = {
        {"datediff(dd, 'not a date', '2024-01-01')", std::string(kDateConversionFailed)},
        {"dateadd(yy, 1, '2023-02-29')", std::string(kDateConversionFailed)},
        {"datepart(dd, '')", std::string(kDateConversionFailed)},
        {"dateadd(yy, 1, '9999-06-01')", "overflow"},
        {"dateadd(dd, -1, '0001-01-01')", "overflow"},
        {"dateadd(dd, 3000000000, '2024-01-01')", "overflow"},
        {"datediff(ss, '1900-01-01', '2024-01-01')", "overflow"},
    };
    for (const auto& [expression, message] : cases) {
        EXPECT_THAT([&] { eval(expression); }, ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr(message)))
            << expression;
    }
}

// The part is passed here as quoted text, so the database function itself has to recognise it and
// name it in the error.
TEST_P(DateFunctions, RejectUnknownDatePartText) {
    // Called directly, bypassing the translator's own check.
    EXPECT_THAT([&] { db().execNative("select datediff('week', '2024-01-01', '2024-02-01')"); },
                ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr("'week' is not a recognized datepart option")));
}

TEST_P(DateFunctions, GetDateGivesCanonicalLocalTime) {
    const auto now = eval("getdate()");
    // A NULL result must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(now);
    const auto parsed = parseDateTime(*now);
    ASSERT_TRUE(parsed) << *now;
    // The clock moves, so no fixed value can be expected. Parsing the text and writing it out
    // again must reproduce it exactly, which holds only if getdate already returned the canonical
    // form.
    EXPECT_EQ(canonicalDateTime(*parsed), *now);
}

}  // namespace
}  // namespace quorvel::sql::test
