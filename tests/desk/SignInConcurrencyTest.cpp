// Many desks of one branch signing in at once: serial numbers stay unique and
// gapless, counts and points stay exact; on SQLite, and on PostgreSQL with one server
// or two servers sharing the database, eight desks at each.
#include "DeskConnection.h"
#include "ServersOfOneDatabase.h"
#include "WireClient.h"

#include "data/DbAccessor.h"
#include "desk/SignInWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <numeric>
#include <thread>

namespace {

class SignInConcurrency : public ServersOfOneDatabase {};
INSTANTIATE_TEST_SUITE_P(Backends, SignInConcurrency, kServerSetups, serverSetupName);

TEST_P(SignInConcurrency, EightDesksAtEachServerOfOneBranch) {
    constexpr int kDesksPerServer = 8, kEach = 50, kPoints = 3;  // the points of the members' card level
    const int kDesks = kDesksPerServer * serverCount();
    quorvel::testing::WireClient admin(server().address(), server().taskPort());
    admin.signOn("zq001", "test-pass", server().transferKey());
    std::vector<std::string> members{"insert into CardLevel(Id,LevelName,GetPoint,Remark) values(2,'金卡'," +
                                     std::to_string(kPoints) + ",'')"};
    for (int i = 0; i < kDesks * kEach; ++i)
        members.push_back("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('M" + std::to_string(i) +
                          "','会员',1,2,'01')");
    ASSERT_EQ(admin.batch(members).error().code(), 0);
    ASSERT_EQ(
        admin
            .execute(
                "insert into Meeting(Title,BeginTime,EndTime) values('下午','1900-01-01 13:00','1900-01-01 18:00')")
            .error()
            .code(),
        0);

    std::atomic<int> failures{0};
    std::vector<std::thread> desks;
    for (int d = 0; d < kDesks; ++d) {
        desks.emplace_back([&, d] {
            TUserConnection connection;
            if (!ConnectDesk(connection, server(d))) {
                failures += kEach;
                return;
            }
            TDBAccessor dba;
            dba.UserConn = &connection;
            int meeting = 0;
            for (int i = 0; i < kEach; ++i) {
                // Every desk opens the next meeting once the branch reaches 150 sign-ins in the first.
                SignInRequest request{QString("M%1").arg(d * kEach + i), "01", meeting, 2, 30, 150};
                const SignInOutcome outcome = AttemptSignIn(dba, request);
                if (outcome.status != SignInStatus::SignedIn || !outcome.counted) ++failures;
                meeting = outcome.meeting;
            }
            connection.Disconnect();
        });
    }
    for (auto& desk : desks) desk.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(admin.scalar("select count(*) from SignLog"), std::to_string(kDesks * kEach));

    // The first meeting holds 1..149; the 150th opened the second meeting, which goes on from 2:
    // numbers unique, and without gaps but for the 1 the opener stands in for.
    auto numbers = [&](int meeting) {
        const auto rows =
            admin.read("select number from SignLog where MeetingId=" + std::to_string(meeting) + " order by number");
        EXPECT_EQ(rows.error().code(), 0);
        std::vector<int64_t> all;
        for (const auto& row : rows.dataset().rows()) all.push_back(row.values(0).integer());
        return all;
    };
    // 251 rows in the second meeting: the opener's 150, then 2.. stepping over 150.
    std::vector<int64_t> expectedFirst(149), expectedSecond(kDesks * kEach - 149);
    std::iota(expectedFirst.begin(), expectedFirst.end(), 1);
    std::iota(expectedSecond.begin(), expectedSecond.end(), 2);
    EXPECT_EQ(numbers(0), expectedFirst);
    EXPECT_EQ(numbers(1), expectedSecond);
    // Counts and points are exact for every member.
    EXPECT_EQ(admin.scalar("select count(*) from Employee where Num<>1 or Point<>" + std::to_string(kPoints)), "0");
    EXPECT_EQ(
        admin.scalar(
            "select count(*) from Employee e where Num<>(select count(*) from SignLog s where s.CardId=e.CardId)"),
        "0");
}

TEST_P(SignInConcurrency, OneCardAtEveryDeskAtOnceIsLetInOnce) {
    const int desks = 4 * serverCount();
    quorvel::testing::WireClient admin(server().address(), server().taskPort());
    admin.signOn("zq001", "test-pass", server().transferKey());
    ASSERT_EQ(admin.execute("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('M1','会员',1,1,'01')")
                  .error()
                  .code(),
              0);
    std::latch allConnected(desks);
    std::vector<SignInStatus> outcomes(static_cast<size_t>(desks), SignInStatus::Unanswered);
    std::vector<std::thread> threads;
    for (int d = 0; d < desks; ++d) {
        threads.emplace_back([&, d] {
            TUserConnection connection;
            const bool connected = ConnectDesk(connection, server(d));
            allConnected.arrive_and_wait();
            if (!connected) return;
            TDBAccessor dba;
            dba.UserConn = &connection;
            outcomes[size_t(d)] = AttemptSignIn(dba, {"M1", "01", 0, 1, 30, 150}).status;
            connection.Disconnect();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), SignInStatus::SignedIn), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), SignInStatus::SignedInToday), desks - 1);
    EXPECT_EQ(admin.scalar("select count(*) from SignLog"), "1");
    EXPECT_EQ(admin.scalar("select Num from Employee"), "1");
}

}  // namespace
