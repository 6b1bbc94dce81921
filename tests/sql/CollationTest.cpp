/*
 * Checks the MSSQL and QDT collations at two levels: as plain comparison functions, and as the
 * database applies them in expressions, columns and indexes. The function tests run sample lists
 * through a shared total-order check, and a table of pairs pins down how stored dates compare. The
 * SQL tests then show what those orders mean for equality, sorting, grouping and uniqueness. Tests
 * that need a database open their own, so no rows carry over between them.
 */
#include "TestDatabase.h"

#include "sql/MssqlCollation.h"
#include "sql/QdtCollation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::sql::test {
namespace {

// A comparison may return any magnitude, so only signs can be compared: 5 one way and -1 the other
// way still agree.
int sign(int value) { return (value > 0) - (value < 0); }

// Index and sort correctness need a total order: antisymmetric and transitive on every sample.
void expectTotalOrder(int (*compare)(std::string_view, std::string_view), const std::vector<std::string>& samples) {
    for (const auto& a : samples) {
        EXPECT_EQ(compare(a, a), 0) << a;
        for (const auto& b : samples) {
            EXPECT_EQ(sign(compare(a, b)), -sign(compare(b, a))) << a << " / " << b;
            for (const auto& c : samples) {
                // Using <= rather than < brings equal samples into the check. For "a", "A" and "a
                // ", which the collation treats as equal, every ordering of the three is tried, so
                // equality has to carry over too.
                if (compare(a, b) <= 0 && compare(b, c) <= 0) {
                    EXPECT_LE(compare(a, c), 0) << a << " / " << b << " / " << c;
                }
            }
        }
    }
}

// Besides pairs that differ only in case or trailing blanks, the list holds broken UTF-8: "\xff"
// can never occur in valid text, and "a\xc3" stops inside a two-byte character. Such bytes must
// still find a consistent place in the order.
const std::vector<std::string> kTextSamples = {
    "",  " ", "a",    "A",     "a ",   "ab",   "AB  ",  "a b", "b", "Z", "_", "1",     "É",      "é",     "Ÿ", "ÿ",
    "ž", "Ž", "张三", "张三 ", "李四", "\xff", "a\xc3", "Ω",   "ω", "Я", "я", "C01张", "c01张 ", "C01李", "C0"};
// Different spellings of one instant stand beside impossible dates and plain text, because
// transitivity is most easily lost where values of different kinds meet.
const std::vector<std::string> kDateSamples = {
    "2024-05-10", "2024-05-10 00:00:00.000", "20240510", "2024/05/10 00:00", "2024-05-09 23:59:59.999",
    "2024-05-10T00:00:01", "2023-12-31", "2024-05-10 0", "abc", "ABC ", "", "2024-02-30", "9999-12-31",
    // stored forms, real and not
    "2024-05-10 00:00:00.001", "2024-03-01 00:00:00.000", "2024-02-30 00:00:00.000", "2024-02-29 23:59:59.999",
    "2023-02-29 00:00:00.000", "2024-05-10 24:00:00.000", "0000-01-01 00:00:00.000", "2024-05-10 00:00:00.000 "};

// Comparing bytes would put 2024-02-30 before 2024-03-01; the expected 1 puts it after, since no
// such day exists.
TEST(QdtCollation, StoredFormsOrderAsInstantsAndImpossibleOnesAfterEveryInstant) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"2024-05-10 00:00:00.000", "2024-05-10 00:00:00.001", -1},
        {"2024-05-10 00:00:00.000", "2024-05-10", 0},
        {"2024-05-10 00:00:00.000", "2024-05-10 00:00:00.000 ", 0},
        {"2024-02-29 23:59:59.999", "2024-03-01 00:00:00.000", -1},
        // Not a date at all: after every real one, however its bytes compare.
        {"2024-02-30 00:00:00.000", "2024-03-01 00:00:00.000", 1},
        {"2023-02-29 00:00:00.000", "2024-01-01 00:00:00.000", 1},
        {"2024-05-10 24:00:00.000", "2024-05-11 00:00:00.000", 1},
        {"0000-01-01 00:00:00.000", "0001-01-01 00:00:00.000", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareQdt(c.a, c.b)), c.order) << c.a << " / " << c.b;
        // Swapping the arguments must flip the sign. For the equal pairs the order is 0, and its
        // negation is 0 as well.
        EXPECT_EQ(sign(compareQdt(c.b, c.a)), -c.order) << c.b << " / " << c.a;
    }
}

TEST(MssqlCollation, IsATotalOrder) { expectTotalOrder(compareMssql, kTextSamples); }
TEST(QdtCollation, IsATotalOrder) { expectTotalOrder(compareQdt, kDateSamples); }

TEST(MssqlCollation, EqualityIgnoresCaseAndTrailingBlanks) {
    TestDatabase db;
    auto equal = [&db](const std::string& a, const std::string& b) {
        // The collate clause attaches to the right operand but governs the whole comparison. The
        // answer comes back as the text "1" or "0".
        return db.scalar("select " + a + " = " + b + " collate MSSQL");
    };
    const std::pair<std::string, std::string> same[] = {
        {"'A'", "'a '"},       {"'abc'", "'ABC  '"}, {"'Émile'", "'émile'"},     {"'ŽŸ'", "'žÿ'"},
        {"'张三'", "'张三 '"}, {"''", "'   '"},      {"'Card-É7'", "'cARD-é7 '"}};
    for (const auto& [a, b] : same) EXPECT_EQ(equal(a, b), "1") << a << b;
    // Only trailing blanks are ignored: a leading or inner blank still counts, and so does an
    // accent.
    const std::pair<std::string, std::string> different[] = {
        {"'a'", "' a'"}, {"'e'", "'é'"}, {"'张三'", "'李四'"}, {"'ab'", "'a b'"}, {"'C01张'", "'C01李'"}};
    for (const auto& [a, b] : different) EXPECT_EQ(equal(a, b), "0") << a << b;
}

class CollatedTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The indexes name no collation and take that of their column, so the unique index treats
        // names that differ only in case or trailing blanks as duplicates.
        db_.execNative(
            "create table Member(Name VARCHAR(20) COLLATE MSSQL);"
            "create unique index MemberName on Member(Name);"
            "create table Visit(Day DATETIME TEXT COLLATE QDT);"
            "create index VisitDay on Visit(Day);");
    }
    TestDatabase db_;
};

TEST_F(CollatedTables, MssqlColumnsSortGroupAndIndexWithoutCase) {
    db_.query("insert into Member values ('bob'), ('Alice'), ('carl')");
    EXPECT_EQ(db_.column("select Name from Member order by Name"), (std::vector<std::string>{"Alice", "bob", "carl"}));
    EXPECT_THROW(db_.query("insert into Member values ('BOB ')"), DatabaseError);  // the unique index sees a duplicate
    // The row is found through a different spelling, but the value returned is the one stored.
    EXPECT_EQ(db_.column("select Name from Member where Name = 'ALICE  '"), std::vector<std::string>{"Alice"});
    EXPECT_EQ(db_.scalar("select count(*) from Member where Name in ('ALICE', 'Bob')"), "2");
}

TEST_F(CollatedTables, QdtColumnsCompareInstantsWhateverTheSpelling) {
    db_.query(
        "insert into Visit values ('2024-05-10'), ('2024-05-10 00:00:00.000'), ('2024/05/09 18:00'),"
        " ('20240511'), ('2024-05-10 00:00:00.001')");
    EXPECT_EQ(db_.scalar("select count(*) from Visit where Day = '2024-05-10'"), "2");
    EXPECT_EQ(db_.scalar("select count(*) from Visit where Day = '20240510 00:00'"), "2");
    EXPECT_EQ(db_.scalar("select count(*) from Visit where Day > '2024-05-10'"), "2");
    // Five rows hold four instants, because '2024-05-10' and '2024-05-10 00:00:00.000' are the
    // same midnight.
    EXPECT_EQ(db_.scalar("select count(distinct Day) from Visit"), "4");
    // The two midnight rows tie under the collation, so rowid fixes their order. The texts come
    // back as they were inserted, not rewritten to one form.
    EXPECT_EQ(db_.column("select Day from Visit order by Day, rowid"),
              (std::vector<std::string>{"2024/05/09 18:00", "2024-05-10", "2024-05-10 00:00:00.000",
                                        "2024-05-10 00:00:00.001", "20240511"}));
}

}  // namespace
}  // namespace quorvel::sql::test
