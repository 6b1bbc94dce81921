/*
 * Checks the translator's limits on nesting, tokens and bytes from both sides. Small builders
 * produce text of a chosen depth or size; the refusal cases go past a limit and look for its
 * message, while the plain tests stay at or under the limits and expect the text back.
 */
#include "sql/InputLimits.h"
#include "sql/Translator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::sql {
namespace {

std::string repeated(std::string_view piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Depth counts the parentheses open at once: depth 2 gives "select ((1))".
std::string nestedParentheses(size_t depth) { return "select " + repeated("(", depth) + "1" + repeated(")", depth); }
std::string nestedCalls(size_t depth) { return "select " + repeated("abs(", depth) + "1" + repeated(")", depth); }
// "select 1,1,...": two tokens for each further column.
std::string manyColumns(size_t tokens) { return "select 1" + repeated(",1", (tokens - 2) / 2); }
// The 9 bytes taken off are "select '" and the closing quote, so the result is exactly the size
// asked for. Sizes below 9 would wrap around.
std::string longLiteral(size_t bytes) { return "select '" + std::string(bytes - 9, 'x') + "'"; }

struct LimitCase {
    std::string what;
    std::string input;
    std::string named;  // what the refusal must mention
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class RefusesBeyondLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RefusesBeyondLimits, WithAnErrorNamingTheLimit) {
    EXPECT_THAT([] { translate(GetParam().input); },
                ::testing::ThrowsMessage<TranslateError>(::testing::HasSubstr(GetParam().named)));
}

// Some inputs break several limits, and the message shows which is reported: 500,000 open
// parentheses are refused for depth, not for tokens or the missing ')', and the last case for
// bytes rather than tokens. The token case adds 2 because manyColumns rounds an odd count down, so
// adding 1 would land on the limit itself.
INSTANTIATE_TEST_SUITE_P(
    Network, RefusesBeyondLimits,
    ::testing::Values(
        LimitCase{"one level too deep", nestedParentheses(kMaxSqlNesting + 1), "nested deeper than 64 levels"},
        LimitCase{"calls one level too deep", nestedCalls(kMaxSqlNesting + 1), "nested deeper than 64 levels"},
        // Deep enough to overflow a thread's stack if each level were walked by recursion.
        LimitCase{"a hundred thousand levels", nestedParentheses(100'000), "nested deeper than 64 levels"},
        LimitCase{"unbalanced and deep", "select " + repeated("(", 500'000), "nested deeper than 64 levels"},
        LimitCase{"one token too many", manyColumns(kMaxSqlTokens + 2), "more than 100000 tokens"},
        LimitCase{"a long run of commas", "select " + repeated(",", 900'000), "more than 100000 tokens"},
        LimitCase{"one byte too long", longLiteral(kMaxSqlBytes + 1), "longer than 1048576 bytes"},
        LimitCase{"ten megabytes of columns", manyColumns(5'000'000), "longer than 1048576 bytes"}));

TEST(TranslatorLimits, TextAtEachLimitStillTranslates) {
    // Every one of these is plain SQL that SQLite reads as written.
    const std::vector<std::string> inputs = {nestedParentheses(kMaxSqlNesting), nestedCalls(kMaxSqlNesting),
                                             manyColumns(kMaxSqlTokens), longLiteral(kMaxSqlBytes)};
    for (const std::string& input : inputs) {
        // Stops at the first failing text, and names it by its first 40 characters because it can
        // be a megabyte long.
        ASSERT_EQ(translate(input).statements, std::vector<std::string>{input}) << input.substr(0, 40);
    }
}

TEST(TranslatorLimits, NestingIsCountedPerStatementAndCommentsAreNotTokens) {
    // Many shallow scopes in a row are no deeper than one.
    const std::string shallow = "select " + repeated("(1)+", 1'000) + "1";
    EXPECT_EQ(translate(shallow + ";" + shallow).statements, (std::vector<std::string>{shallow, shallow}));
    // The comment holds 200,000 open parentheses, past both the depth and token limits if they
    // counted, yet stays under the byte limit.
    const std::string commented = "select 1 /*" + repeated(" (", 200'000) + "*/";
    EXPECT_EQ(translate(commented).statements, std::vector<std::string>{"select 1"});
}

}  // namespace
}  // namespace quorvel::sql
