#include "fuzz/WorksheetCheck.h"

#include <gtest/gtest.h>

#include "fuzz/CorpusCases.h"

namespace quorvel::fuzz {
namespace {

// The seeds (workbooks of each kind) and the findings pass the fuzz target's check.
TEST(WorksheetCheck, PassesEveryCaseOfTheFuzzCorpus) {
    const auto cases = corpusCases(QUORVEL_FUZZ_CORPUS "/worksheet_fuzz");
    ASSERT_FALSE(cases.empty()) << QUORVEL_FUZZ_CORPUS "/worksheet_fuzz";
    WorksheetCheck check;
    for (const CorpusCase& c : cases) EXPECT_EQ(check.check(c.bytes), std::nullopt) << c.file;
}

}  // namespace
}  // namespace quorvel::fuzz
