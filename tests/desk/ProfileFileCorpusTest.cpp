#include "fuzz/ProfileFileCheck.h"

#include <gtest/gtest.h>

#include "fuzz/CorpusCases.h"

namespace quorvel::fuzz {
namespace {

// The seeds (settings files as desks have them) and the findings pass the fuzz target's check.
TEST(ProfileFileCheck, PassesEveryCaseOfTheFuzzCorpus) {
    const auto cases = corpusCases(QUORVEL_FUZZ_CORPUS "/profile_file_fuzz");
    ASSERT_FALSE(cases.empty()) << QUORVEL_FUZZ_CORPUS "/profile_file_fuzz";
    ProfileFileCheck check;
    for (const CorpusCase& c : cases) EXPECT_EQ(check.check(c.bytes), std::nullopt) << c.file;
}

}  // namespace
}  // namespace quorvel::fuzz
