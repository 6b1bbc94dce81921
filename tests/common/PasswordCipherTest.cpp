#include "common/PasswordCipher.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

TEST(PasswordCipher, KnownVectorsBothWays) {
    struct Case {
        const char* plain;
        int start;
        const char* enciphered;
    };
    // Worked by hand from the stored format: running sum modulo 255, xor the cyclic key.
    const Case cases[] = {
        {"abc", 0x10, "10000345"},
        {"中", 0x00, "00A719"},  // GBK bytes D6 D0
        {"", 0x42, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encryptPassword(c.plain, c.start), c.enciphered) << c.plain;
        EXPECT_EQ(decryptPassword(c.enciphered), c.plain) << c.enciphered;
    }
}

TEST(PasswordCipher, RandomStartVariesAndAlwaysDeciphers) {
    std::set<std::string> firstPairs;
    for (int i = 0; i < 200; ++i) {
        const std::string enciphered = encryptPassword("abc");
        ASSERT_EQ(enciphered.size(), 8u);
        firstPairs.insert(enciphered.substr(0, 2));
        EXPECT_EQ(decryptPassword(enciphered), "abc") << enciphered;
    }
    EXPECT_GT(firstPairs.size(), 20u);
}

TEST(PasswordCipher, EveryStartValueAndByteRoundTrips) {
    // Bytes near the modulus (a sum of exactly 255 wraps to 0) are where an off-by-one would show.
    const std::string tricky = "\x7f~ !zZ09";
    for (int start = 0; start <= 255; ++start)
        EXPECT_EQ(decryptPassword(encryptPassword(tricky, start)), tricky) << start;
    for (const char* password : {"管理员密码", "p@ss word", "12345678901234567890123"})
        EXPECT_EQ(decryptPassword(encryptPassword(password)), password);
}

// Nothing the cipher writes looks like these, so none of them may pass for a password
// (least of all for the empty one, which is stored as empty text).
TEST(PasswordCipher, DamagedTextDoesNotDecipher) {
    for (const char* bad : {"1", "XYZ1", "10G0", "1G", "10", "10000"})
        EXPECT_EQ(decryptPassword(bad), std::nullopt) << bad;
    EXPECT_EQ(decryptPassword(""), std::string());
}

}  // namespace
}  // namespace quorvel
