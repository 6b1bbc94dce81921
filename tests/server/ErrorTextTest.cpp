// Error texts reach the desk whole: a text cut inside a character would not even
// arrive, since the reply could not be read.
#include "ServerFixture.h"

namespace quorvel::testing {
namespace {

using ErrorTexts = ServerTest;

TEST_F(ErrorTexts, RefusalsNamingNonAsciiTextComeBackWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"select 3ψ", "3ψ"},
        {"select 12签到 from Employee", "12签到"},
        {"select 1.5е", "1.5е"},
        {"update Employee set Num=1e3次", "1e3次"},
    };
    for (const auto& [sql, named] : cases) {
        const auto executed = client.execute(sql);
        EXPECT_EQ(executed.error().code(), mw::UNSUPPORTED_SQL) << sql;
        EXPECT_NE(executed.error().text().find(named), std::string::npos) << executed.error().text();
        const auto read = client.read(sql);
        EXPECT_NE(read.error().text().find(named), std::string::npos) << read.error().text();
    }
}

}  // namespace
}  // namespace quorvel::testing
