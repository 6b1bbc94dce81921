/*
 * Checks how text is quoted as an SQL literal and which names count as plain identifiers, partly
 * by letting a database read the literal back.
 */
#include "TestDatabase.h"

#include "common/SqlQuote.h"

#include <gtest/gtest.h>

namespace quorvel::sql::test {
namespace {

TEST(QuoteLiteral, DoublesSingleQuotes) {
    EXPECT_EQ(quoteLiteral("O'Brien"), "'O''Brien'");
    EXPECT_EQ(quoteLiteral(""), "''");
    // Each of the two quotes is doubled to make four, and the enclosing pair makes six.
    EXPECT_EQ(quoteLiteral("''"), "''''''");
}

TEST(QuoteLiteral, SqliteReadsBackTheOriginalText) {
    TestDatabase db;
    for (std::string text : {"O'Brien", "", "'", "a''b'", "张三 'x'", "--not a comment", "line\nbreak"}) {
        // scalar translates the select first, so the literal must survive the translator as well.
        EXPECT_EQ(db.scalar("select " + quoteLiteral(text)), text);
    }
}

TEST(IsPlainIdentifier, AcceptsOnlyAsciiWordsNotStartingWithDigit) {
    for (std::string_view name : {"a", "CardId", "_x1", "shop_no"}) EXPECT_TRUE(isPlainIdentifier(name)) << name;
    for (std::string_view name : {"", "1a", "a b", "a-b", "卡号", "a\"", "[a]"}) {
        EXPECT_FALSE(isPlainIdentifier(name)) << name;
    }
}

}  // namespace
}  // namespace quorvel::sql::test
