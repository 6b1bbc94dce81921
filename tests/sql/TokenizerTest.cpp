/*
 * Checks that tokenize splits SQL Server text into the expected tokens and refuses text it cannot
 * read. Accepted inputs go through kindsAndValues, which reduces each token to its kind and
 * decoded value for one comparison with a table. Source text, spacing and keyword matching, which
 * that reduction drops, have tests of their own. Refused inputs are paired with a piece of the
 * message that the TranslateError must carry.
 */
#include "sql/Tokenizer.h"
#include "sql/TranslateError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::sql {
namespace {

using namespace std::string_literals;

using Kinds = std::vector<std::pair<TokenKind, std::string>>;  // kind and value of each token

// Drops text and spacing, so a case fails only over a token's kind, its value or the number of
// tokens.
Kinds kindsAndValues(std::string_view text) {
    Kinds result;
    for (const Token& token : tokenize(text)) result.emplace_back(token.kind, token.value());
    return result;
}

struct TokenCase {
    std::string input;
    Kinds expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase; without it a failing case is shown as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.input; }

class TokenizerCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerCases, ProducesKindsAndDecodedValues) {
    EXPECT_EQ(kindsAndValues(GetParam().input), GetParam().expected);
}

using K = TokenKind;
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, TokenizerCases,
    ::testing::Values(
        TokenCase{"'O''Brien'", {{K::String, "O'Brien"}}}, TokenCase{"N'张三'", {{K::NString, "张三"}}},
        TokenCase{"n'x'", {{K::NString, "x"}}},
        // N followed by a blank is a name, not a prefix.
        TokenCase{"N 'x'", {{K::Identifier, "N"}, {K::String, "x"}}},
        TokenCase{"[Card]]Id]", {{K::QuotedIdentifier, "Card]Id"}}},
        TokenCase{"[shop no]", {{K::QuotedIdentifier, "shop no"}}},
        TokenCase{"\"a\"\"b\"", {{K::QuotedIdentifier, "a\"b"}}},
        TokenCase{"as 卡号", {{K::Identifier, "as"}, {K::Identifier, "卡号"}}},
        TokenCase{"1 1.5 .5 2e3 7E-2",
                  {{K::Number, "1"}, {K::Number, "1.5"}, {K::Number, ".5"}, {K::Number, "2e3"}, {K::Number, "7E-2"}}},
        TokenCase{"@n @@identity", {{K::Variable, "@n"}, {K::Variable, "@@identity"}}},
        TokenCase{"a<>b>=c!=d",
                  {{K::Identifier, "a"},
                   {K::Operator, "<>"},
                   {K::Identifier, "b"},
                   {K::Operator, ">="},
                   {K::Identifier, "c"},
                   {K::Operator, "!="},
                   {K::Identifier, "d"}}},
        TokenCase{"e.Id,f(x);",
                  {{K::Identifier, "e"},
                   {K::Punctuation, "."},
                   {K::Identifier, "Id"},
                   {K::Punctuation, ","},
                   {K::Identifier, "f"},
                   {K::Punctuation, "("},
                   {K::Identifier, "x"},
                   {K::Punctuation, ")"},
                   {K::Punctuation, ";"}}},
        TokenCase{"Point=Point+5",
                  {{K::Identifier, "Point"},
                   {K::Operator, "="},
                   {K::Identifier, "Point"},
                   {K::Operator, "+"},
                   {K::Number, "5"}}},
        // Comment markers inside literals and names are text.
        TokenCase{"'--x' [/*y*/]", {{K::String, "--x"}, {K::QuotedIdentifier, "/*y*/"}}},
        TokenCase{"a -- note ' unbalanced\nb /* x /* nested */ still comment */ c",
                  {{K::Identifier, "a"}, {K::Identifier, "b"}, {K::Identifier, "c"}}},
        TokenCase{"", {}}));

// Six tokens are expected: select, N'a''b', as, [x], from and t. The line break wins over the two
// blanks after it, and [x] touches the word before it.
TEST(Tokenizer, KeepsSourceTextAndSpacing) {
    const std::vector<Token> tokens = tokenize("select\n  N'a''b' as[x]/*c*/from t");
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[1].text, "N'a''b'");
    EXPECT_EQ(tokens[1].before, Spacing::NewLine);
    EXPECT_EQ(tokens[3].text, "[x]");
    EXPECT_EQ(tokens[3].before, Spacing::None);
    EXPECT_EQ(tokens[4].before, Spacing::Blank);  // the comment separates
}

// A bracketed name never counts as a keyword, even when its letters match.
TEST(Tokenizer, KeywordMatchingIgnoresCaseButNotQuoting) {
    const std::vector<Token> tokens = tokenize("SeLeCt [select]");
    EXPECT_TRUE(tokens[0].isWord("SELECT"));
    EXPECT_FALSE(tokens[1].isWord("SELECT"));
}

class MalformedText : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

// The matcher calls the lambda itself, and an exception of an unrelated type fails the case too.
TEST_P(MalformedText, ThrowsTranslateErrorNamingTheProblem) {
    const auto& [input, problem] = GetParam();
    EXPECT_THAT([&] { tokenize(input); }, ::testing::ThrowsMessage<TranslateError>(::testing::HasSubstr(problem)));
}

INSTANTIATE_TEST_SUITE_P(
    Tokenizer, MalformedText,
    ::testing::Values(std::pair{"select 'abc", "unterminated string"}, std::pair{"select 'it''s", "unterminated string"},
                    std::pair{"select N'abc", "unterminated string"}, std::pair{"select [abc", "unterminated [name]"},
                    std::pair{"select \"abc", "unterminated \"name\""},
                    std::pair{"select 1 /* a /* b */", "unterminated /* comment"},
                    std::pair{"select * from t where a = ?", "character '?'"},
                    std::pair{"select * from #temp", "character '#'"}, std::pair{"select 0x1F", "number literal 0x"},
                    // SQLite stops reading at a NUL byte, wherever it stands.
                    std::pair{"select 'a\0b'"s, "NUL"s}, std::pair{"select [a\0b]"s, "NUL"s},
                    std::pair{"select 1 /*\0*/ + 1"s, "NUL"s}));

}  // namespace
}  // namespace quorvel::sql
