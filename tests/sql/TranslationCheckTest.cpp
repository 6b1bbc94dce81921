#include "fuzz/TranslationCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::fuzz {
namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fuzzer's seeds (statements the desk writes) and every input it found a fault
// with go through the same check here, so a fault comes back as a failing test even
// where there is no clang to fuzz with.
TEST(TranslationCheck, PassesEveryCaseOfTheFuzzCorpus) {
    const std::filesystem::path corpus = QUORVEL_FUZZ_CORPUS;
    TranslationCheck check;
    for (const char* folder : {"seeds", "regressions"}) {
        ASSERT_TRUE(std::filesystem::is_directory(corpus / folder)) << corpus / folder;
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
            EXPECT_EQ(check.check(contents(entry.path())), std::nullopt) << entry.path();
        }
    }
}

struct Verdict {
    std::string input;
    std::vector<std::string> translated;
    std::string fault;  // what the verdict must mention; empty when the translation is sound
};
void PrintTo(const Verdict& v, std::ostream* os) { *os << v.input; }

class Judges : public testing::TestWithParam<Verdict> {};

TEST_P(Judges, ATranslationByWhatSqliteMakesOfIt) {
    TranslationCheck check;
    const auto verdict = check.judge(GetParam().input, GetParam().translated);
    if (GetParam().fault.empty()) {
        EXPECT_EQ(verdict, std::nullopt);
    } else {
        ASSERT_TRUE(verdict.has_value());
        EXPECT_NE(verdict->find(GetParam().fault), std::string::npos) << *verdict;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Translations, Judges,
    testing::Values(
        Verdict{"select Name from Employee", {"select Name from Employee"}, ""},
        // Text only SQL Server reads may translate to names SQLite does not know, never to broken syntax.
        Verdict{"select top 1 Name from Employee", {"select Name from Employee LIMIT 1"}, ""},
        Verdict{"select Name from Employee", {"select Name from Employee where"}, "cannot parse the translation"},
        Verdict{"select 1; select 2", {"select 1", "select 2 select"}, "cannot parse the translation"},
        Verdict{"select a from t where b = ';drop table t'",
                {"select a from t where b = '';drop table t"},
                "more than one SQLite statement"},
        Verdict{"select 1", {}, "no statement"}, Verdict{" ;; ", {}, ""}, Verdict{"select 1", {"  "}, "empty"},
        Verdict{"select 1", {"/* gone */"}, "SQLite finds empty"}));

}  // namespace
}  // namespace quorvel::fuzz
