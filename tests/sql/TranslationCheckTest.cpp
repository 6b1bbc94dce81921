#include "fuzz/CorpusCases.h"
#include "fuzz/TranslationCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::fuzz {
namespace {

// The seeds are statements the desk writes: they must also translate and parse.
TEST(TranslationCheck, PassesEveryCaseOfTheFuzzCorpus) {
    const auto cases = corpusCases(QUORVEL_FUZZ_CORPUS);
    ASSERT_FALSE(cases.empty()) << QUORVEL_FUZZ_CORPUS;
    TranslationCheck check;
    for (const CorpusCase& c : cases) {
        const auto source = c.seed ? TranslationCheck::Source::Desk : TranslationCheck::Source::Anyone;
        EXPECT_EQ(check.check(c.bytes, source), std::nullopt) << c.file;
    }
}

struct Verdict {
    std::string input;
    std::vector<std::string> translated;
    std::string fault;  // what the verdict must mention; empty when the translation is sound
    TranslationCheck::Source source = TranslationCheck::Source::Anyone;
};
void PrintTo(const Verdict& v, std::ostream* os) { *os << v.input; }

class Judges : public ::testing::TestWithParam<Verdict> {};

TEST_P(Judges, ATranslationByWhatSqliteMakesOfIt) {
    TranslationCheck check;
    const auto verdict = check.judge(GetParam().input, GetParam().translated, GetParam().source);
    if (GetParam().fault.empty()) {
        EXPECT_EQ(verdict, std::nullopt);
    } else {
        ASSERT_TRUE(verdict.has_value());
        EXPECT_NE(verdict->find(GetParam().fault), std::string::npos) << *verdict;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Translations, Judges,
    ::testing::Values(
        Verdict{"select Name from Employee", {"select Name from Employee"}, ""},
        // SQLite not knowing a name is no fault.
        Verdict{"select top 1 Name from Employee", {"select Name from Employee LIMIT 1"}, ""},
        // Broken syntax from text only SQL Server reads goes unseen, but not from text the desk writes.
        Verdict{"select top 1 Name from Employee", {"select Name from Employee LIMIT"}, ""},
        Verdict{"select top 1 Name from Employee",
                {"select Name from Employee LIMIT"},
                "cannot parse the translation",
                TranslationCheck::Source::Desk},
        Verdict{"select Name from Employee", {"select Name from Employee where"}, "cannot parse the translation"},
        Verdict{"select 1; select 2", {"select 1", "select 2 select"}, "cannot parse the translation"},
        Verdict{"select a from t where b = ';drop table t'",
                {"select a from t where b = '';drop table t"},
                "more than one SQLite statement"},
        Verdict{"select 1", {}, "no statement"}, Verdict{" ;; ", {}, ""}, Verdict{"select 1", {"  "}, "empty"},
        Verdict{"select 1", {"/* gone */"}, "SQLite finds empty"}));

}  // namespace
}  // namespace quorvel::fuzz
