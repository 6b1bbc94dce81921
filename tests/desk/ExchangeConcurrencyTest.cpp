// Desks exchanging at the same moment, each over its own connection: the stock,
// the points and the once-per-card rule hold whoever comes first, at whichever server.
#include "DeskConnection.h"
#include "ServersOfOneDatabase.h"
#include "WireClient.h"

#include "data/DbAccessor.h"
#include "shared/ExchangeWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr int kDesks = 8;

class ExchangeConcurrency : public ServersOfOneDatabase {
protected:
    void SetUp() override {
        ServersOfOneDatabase::SetUp();
        if (IsSkipped()) return;
        admin_ = std::make_unique<quorvel::testing::WireClient>(server().address(), server().taskPort());
        admin_->signOn("zq001", "test-pass", server().transferKey());
    }
    quorvel::testing::WireClient& admin() { return *admin_; }

    void sql(const std::vector<std::string>& statements) { ASSERT_EQ(admin().batch(statements).error().code(), 0); }

    // Every desk connects, then all send `request(desk)` at once; the outcomes counted.
    std::map<GiftExchangeOutcome, int> race(const std::function<GiftExchangeRequest(int)>& request) {
        std::map<GiftExchangeOutcome, int> outcomes;
        std::mutex guard;
        std::latch connected(kDesks);
        std::vector<std::thread> desks;
        for (int d = 0; d < kDesks; ++d) {
            desks.emplace_back([&, d] {
                TUserConnection connection;
                const bool up = ConnectDesk(connection, server(d));
                connected.arrive_and_wait();
                GiftExchangeResult result;
                if (up) {
                    TDBAccessor dba;
                    dba.UserConn = &connection;
                    result = WriteGiftExchange(dba, request(d));
                    connection.Disconnect();
                }
                const std::lock_guard lock(guard);
                ++outcomes[result.outcome];
            });
        }
        for (auto& desk : desks) desk.join();
        return outcomes;
    }

    std::unique_ptr<quorvel::testing::WireClient> admin_;
};
INSTANTIATE_TEST_SUITE_P(Backends, ExchangeConcurrency, kServerSetups, serverSetupName);

GiftExchangeRequest Request(int member, const std::string& code, int points) {
    return {QString("M%1").arg(member), "01", QString::fromStdString(code), QStringLiteral("礼品"), points};
}

TEST_P(ExchangeConcurrency, TheLastGiftsGoToAsManyDesksAsThereAreGifts) {
    std::vector<std::string> rows{
        "insert into ExchangGift(GiftCode,GiftName,Point,Number,ExchangNum,ShopNo) values('G',"
        "'礼品',10,3,0,'01')",
        // The same code at another branch, out of stock there: it stays at zero.
        "insert into ExchangGift(GiftCode,GiftName,Point,Number,ExchangNum,ShopNo) values('G',"
        "'礼品',10,0,0,'02')"};
    for (int m = 0; m < kDesks; ++m)
        rows.push_back("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point) values('M" + std::to_string(m) +
                       "','会员',1,1,'01',100)");
    sql(rows);
    auto outcomes = race([](int desk) { return Request(desk, "G", 10); });
    EXPECT_EQ(outcomes[GiftExchangeOutcome::Written], 3);
    EXPECT_EQ(outcomes[GiftExchangeOutcome::OutOfStock], kDesks - 3);
    EXPECT_EQ(admin().scalar("select min(Number) from ExchangGift"), "0");
    EXPECT_EQ(admin().scalar("select sum(Number) from ExchangGift"), "0");
    EXPECT_EQ(admin().scalar("select count(*) from ExchangLog"), "3");
    EXPECT_EQ(admin().scalar("select count(*) from Employee where Point=90"), "3");
}

TEST_P(ExchangeConcurrency, OneMemberAtManyDesks) {
    std::vector<std::string> rows{
        "insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point) values('M0','会员',1,1,'01',100)"};
    for (int g = 0; g < kDesks; ++g)
        rows.push_back("insert into ExchangGift(GiftCode,GiftName,Point,Number,ExchangNum,ShopNo) values('G" +
                       std::to_string(g) + "','礼品',30,9,0,'01')");
    sql(rows);
    // The same gift from every desk: once.
    auto once = race([](int) { return Request(0, "G0", 1); });
    EXPECT_EQ(once[GiftExchangeOutcome::Written], 1);
    EXPECT_EQ(once[GiftExchangeOutcome::ExchangedBefore], kDesks - 1);
    EXPECT_EQ(admin().scalar("select Number from ExchangGift where GiftCode='G0'"), "8");

    // Different gifts from every desk: as many as the 99 points left pay for, never below zero.
    auto spent = race([](int desk) { return Request(0, "G" + std::to_string(desk), 30); });
    EXPECT_EQ(spent[GiftExchangeOutcome::Written], 3);
    EXPECT_EQ(spent[GiftExchangeOutcome::PointsShort] + spent[GiftExchangeOutcome::ExchangedBefore], kDesks - 3);
    EXPECT_EQ(admin().scalar("select Point from Employee where CardId='M0'"), "9");
    EXPECT_EQ(admin().scalar("select count(*) from ExchangLog"), "4");
}

// On a backend whose transactions do not hold the write lock from their start, another
// desk's write can land between the checks and the batch. The batch's guarded updates
// then change no row, and the writer reports what ran out, for its transaction to be
// rolled back. Here that desk's write goes through the same transaction, since SQLite's
// lock keeps every other desk out of the window.
TEST_P(ExchangeConcurrency, AGuardedUpdateThatFindsNoRowFailsTheWrite) {
    sql({"insert into ExchangGift(GiftCode,GiftName,Point,Number,ExchangNum,ShopNo) values('G','礼品',10,1,0,'01')",
         "insert into ExchangGift(GiftCode,GiftName,Point,Number,ExchangNum,ShopNo) values('H','礼品',10,5,0,'01')",
         "insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point) values('M0','会员',1,1,'01',15)",
         "insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point) values('M1','会员',1,1,'01',15)"});
    struct Case {
        const char* what;
        GiftExchangeRequest meanwhile;  // written after the checks passed
        GiftExchangeRequest request;
        GiftExchangeOutcome outcome;
    };
    const Case cases[] = {
        {"the last gift went to another member", Request(1, "G", 10), Request(0, "G", 10),
         GiftExchangeOutcome::OutOfStock},
        {"the member spent the points on another gift", Request(0, "H", 10), Request(0, "G", 10),
         GiftExchangeOutcome::PointsShort},
    };
    TUserConnection connection;
    ASSERT_TRUE(ConnectDesk(connection, server()));
    TDBAccessor dba;
    dba.UserConn = &connection;
    for (const Case& c : cases) {
        ASSERT_TRUE(dba.BeginTrans()) << c.what;
        EXPECT_EQ(IsGiftStock(dba, c.request.giftCode), std::optional<bool>(true)) << c.what;
        ASSERT_EQ(WriteExchangeRows(dba, c.meanwhile), GiftExchangeOutcome::Written) << c.what;
        EXPECT_EQ(WriteExchangeRows(dba, c.request), c.outcome) << c.what;
        ASSERT_TRUE(dba.RollbackTrans()) << c.what;
    }
    EXPECT_EQ(admin().scalar("select count(*) from ExchangLog"), "0");
    EXPECT_EQ(admin().scalar("select sum(Point) from Employee"), "30");
    EXPECT_EQ(admin().scalar("select Number from ExchangGift where GiftCode='G'"), "1");

    // Nothing changed meanwhile: the same write goes through.
    ASSERT_TRUE(dba.BeginTrans());
    EXPECT_EQ(WriteExchangeRows(dba, Request(0, "G", 10)), GiftExchangeOutcome::Written);
    ASSERT_TRUE(dba.CommitTrans());
    EXPECT_EQ(admin().scalar("select Number from ExchangGift where GiftCode='G'"), "0");
    EXPECT_EQ(admin().scalar("select Point from Employee where CardId='M0'"), "5");
    connection.Disconnect();
}

}  // namespace
