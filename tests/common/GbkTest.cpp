#include "common/Gbk.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(Gbk, ConvertsBothWays) {
    EXPECT_EQ(utf8ToGbk("中文abc"), std::string("\xD6\xD0\xCE\xC4"
                                                "abc"));
    EXPECT_EQ(gbkToUtf8(std::string("\xD6\xD0\xCE\xC4"
                                    "abc")),
              std::optional<std::string>("中文abc"));
    EXPECT_EQ(utf8ToGbk("a😀b"), "a?b");          // outside GBK
    EXPECT_EQ(gbkToUtf8("\x81"), std::nullopt);  // a lead byte with nothing after it
}

}  // namespace
}  // namespace quorvel
