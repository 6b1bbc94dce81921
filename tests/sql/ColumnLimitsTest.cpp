/*
 * Checks that a column refuses values its declared type cannot hold, and that the refusal carries
 * SQL Server's wording. For PostgreSQL the column types do the work, while the other tests install
 * the triggers that columnLimitTriggers returns and then write through them. The parameterised
 * cases put one value through both insert and update. The last tests cover types that need no
 * triggers, and names that contain quotes.
 */
#include "sql/ColumnLimits.h"

#include "TestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace quorvel::sql::test {
namespace {

// The value is pasted into the statement as it stands, so it has to be complete SQL, quotes
// included; an expression such as 9223372036854775807 + 1 works too.
struct LimitCase {
    std::string declaredType;
    std::string value;    // SQL Server literal
    std::string refusal;  // empty when the value fits
};
// GoogleTest finds this by argument type and uses it to describe the parameter; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.declaredType << " " << c.value; }

class HoldsTo : public ::testing::TestWithParam<LimitCase> {};

// PostgreSQL holds columns to their types itself: a custom text column to its width,
// an integer to its range, refused in SQL Server's words.
class PostgresHoldsTo : public OnEachBackend<> {};
INSTANTIATE_TEST_SUITE_P(Backends, PostgresHoldsTo, ::testing::Values(Dialect::Postgres), backendName);

TEST_P(PostgresHoldsTo, TextWidthAndIntegerRangeInSqlServersWords) {
    db().execNative("create table Kinds(Id integer primary key, N integer)");
    // V is added through query() rather than execNative(), so the statement passes through the
    // translator, as an application's own would.
    db().query("Alter Table Kinds Add V Varchar(3)");
    // Both values sit exactly on their limits. The row also serves the updates below: adding 1 to
    // N gives 2147483648, one more than an integer holds.
    EXPECT_NO_THROW(db().query("insert into Kinds(Id, N, V) values(1, 2147483647, 'abc')"));
    EXPECT_THAT([&] { db().query("insert into Kinds(Id, V) values(2, 'abcd')"); },
                ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr("String or binary data would be truncated")));
    EXPECT_THAT([&] { db().query("update Kinds set V = 'wxyz'"); },
                ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr("String or binary data would be truncated")));
    EXPECT_THAT([&] { db().query("update Kinds set N = N + 1"); },
                ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr("Arithmetic overflow")));
    // The first row is unchanged and there is no second one, so the refused statements left
    // nothing behind.
    EXPECT_EQ(db().query("select N, V from Kinds"), (std::vector<Row>{{"2147483647", "abc"}}));
}

// One column of the declared type, limited as the server limits its columns; the
// value is written by insert and by update.
TEST_P(HoldsTo, WhatTheDeclaredTypeHolds) {
    const LimitCase& c = GetParam();
    TestDatabase db;
    db.execNative("create table Kinds(Id INTEGER PRIMARY KEY, V " + c.declaredType + ")");
    // The triggers must be in place before the first row is written, since they act only on later
    // statements.
    for (const std::string& trigger : columnLimitTriggers("Kinds", "V", c.declaredType)) db.execNative(trigger);
    // NULL has to pass under every declared type. This row also gives the update below something
    // to change.
    db.query("insert into Kinds(Id, V) values(1, NULL)");
    const std::string statements[] = {"insert into Kinds(Id, V) values(2, " + c.value + ")",
                                      "update Kinds set V = " + c.value + " where Id = 1"};
    for (const std::string& statement : statements) {
        if (c.refusal.empty()) {
            EXPECT_NO_THROW(db.query(statement)) << statement;
        } else {
            EXPECT_THAT([&] { db.query(statement); },
                        ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr(c.refusal)))
                << statement;
        }
    }
    // A fitting value ends up in both rows, giving 2. After a refusal row 1 still holds NULL and
    // row 2 does not exist, giving 0.
    EXPECT_EQ(db.scalar("select count(*) from Kinds where V is not null"), c.refusal.empty() ? "2" : "0");
}

const std::string kTruncated = "String or binary data would be truncated in table 'Kinds', column 'V'.";
std::string overflow(const std::string& type) {
    // The type is SQL Server's own name for it, so columns declared INTEGER and INT both report
    // int.
    return "Arithmetic overflow error converting expression to data type " + type + ".";
}

// Types are tried at their limits and just beyond. TINYINT is unsigned, so -1 is already out of
// range. 2147483647.5e3 is 2147483647500, which checks that a floating-point literal is held to
// the integer range as well.
INSTANTIATE_TEST_SUITE_P(Integers, HoldsTo,
                         ::testing::Values(LimitCase{"INTEGER", "2147483647", ""}, LimitCase{"INT", "-2147483648", ""},
                                         LimitCase{"INTEGER", "2147483648", overflow("int")},
                                         LimitCase{"INT", "-2147483649", overflow("int")},
                                         LimitCase{"INTEGER", "2147483647.5e3", overflow("int")},
                                         LimitCase{"SMALLINT", "32767", ""}, LimitCase{"SMALLINT", "-32768", ""},
                                         LimitCase{"SMALLINT", "32768", overflow("smallint")},
                                         LimitCase{"TINYINT", "255", ""}, LimitCase{"TINYINT", "0", ""},
                                         LimitCase{"TINYINT", "-1", overflow("tinyint")},
                                         LimitCase{"TINYINT", "256", overflow("tinyint")},
                                         LimitCase{"BIGINT", "9223372036854775807", ""},
                                         LimitCase{"BIGINT", "9223372036854775807 + 1", overflow("bigint")}));

// Width counts characters, not bytes: N'会员' fits NVARCHAR(2) although it takes six bytes in UTF-8,
// and a third character is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, HoldsTo,
    ::testing::Values(LimitCase{"VARCHAR(3)", "'abc'", ""}, LimitCase{"VARCHAR(3)", "'abcd'", kTruncated},
                    LimitCase{"NVARCHAR(2)", "N'会员'", ""}, LimitCase{"NVARCHAR(2)", "N'会员卡'", kTruncated},
                    LimitCase{"CHAR(1)", "'ab'", kTruncated}, LimitCase{"NCHAR(2)", "'abc'", kTruncated},
                    // No width, or MAX: no limit.
                    LimitCase{"NVARCHAR", "'" + std::string(5000, 'x') + "'", ""},
                    LimitCase{"TEXT", "'" + std::string(5000, 'x') + "'", ""}));

TEST(ColumnLimits, TypesWithoutALimitGetNoTriggers) {
    for (const char* type : {"BIT", "DATETIME TEXT", "IMAGE", "REAL", "NVARCHAR", "TEXT", ""})
        EXPECT_THAT(columnLimitTriggers("t", "c", type), ::testing::IsEmpty()) << type;
}

TEST(ColumnLimits, NamesWithQuotesStayNames) {
    TestDatabase db;
    // Doubled quotes stand for one, so the table is named O'T"x and the column c'"d. The trigger
    // functions below take these plain names and must do their own quoting, and the error message
    // shows the names unquoted.
    db.execNative("create table \"O'T\"\"x\"(\"c'\"\"d\" VARCHAR(1))");
    for (const std::string& trigger : columnLimitTriggers("O'T\"x", "c'\"d", "VARCHAR(1)")) db.execNative(trigger);
    EXPECT_THAT([&] { db.query("insert into [O'T\"x] values('ab')"); },
                ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr("table 'O'T\"x', column 'c'\"d'")));
    for (const std::string& drop : dropColumnLimitTriggers("O'T\"x", "c'\"d")) db.execNative(drop);
    // The same insert that was refused above now succeeds, which shows that the drop statements
    // removed every trigger that had blocked it.
    db.query("insert into [O'T\"x] values('ab')");
}

}  // namespace
}  // namespace quorvel::sql::test
