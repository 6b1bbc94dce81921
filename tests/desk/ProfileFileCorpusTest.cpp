#include "fuzz/ProfileFileCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::fuzz {
namespace {

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The fuzzer's seeds (settings files as desks have them) and every input it found a fault with
// go through the same check here, so a fault comes back as a failing test even
// where there is no clang to fuzz with.
TEST(ProfileFileCheck, PassesEveryCaseOfTheFuzzCorpus) {
    const std::filesystem::path corpus = QUORVEL_FUZZ_CORPUS "/profile_file_fuzz";
    ProfileFileCheck check;
    ASSERT_TRUE(std::filesystem::is_directory(corpus / "seeds")) << corpus;
    // The findings' folder appears with the first finding.
    for (const char* folder : {"seeds", "regressions"}) {
        if (!std::filesystem::is_directory(corpus / folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder))
            EXPECT_EQ(check.check(Contents(entry.path())), std::nullopt) << entry.path();
    }
}

}  // namespace
}  // namespace quorvel::fuzz
