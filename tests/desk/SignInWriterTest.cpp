// The sign-in's own writes on the real server, at known moments: which rows the
// serial number counts, how the number rule moves desks of one branch through the
// meetings (each desk following the meeting its last sign-in went to, as the
// sign-in window does), and which row an undo takes back.
#include "DeskConnection.h"
#include "DeskFixture.h"

#include "data/DbAccessor.h"
#include "desk/SignInWriter.h"

#include <memory>

namespace {

class SignInWriter : public DeskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        sql("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(2,'金卡',5,'')");
        for (const char* card : {"C001", "C002", "C003"})
            sql(std::string("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Num,Point) values('") + card +
                "','会员',1,2,'01',2,10)");
    }

    // A row some desk wrote earlier.
    void signedIn(const std::string& card, int number, int meeting, const std::string& branch, const std::string& at) {
        sql("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values('" + card + "'," +
            std::to_string(number) + "," + std::to_string(meeting) + ",'" + branch + "',0,'" + at + "')");
    }

    SignInOutcome signIn(const QString& card, int meeting) {
        const SignInOutcome outcome = AttemptSignIn(mainWindow.dba, {card, "01", meeting, 2, 30, 50});
        EXPECT_EQ(outcome.status, SignInStatus::SignedIn);
        EXPECT_TRUE(outcome.counted);
        return outcome;
    }
};

TEST_F(SignInWriter, TheSerialNumberCountsTodaysRowsOfTheBranchInTheMeeting) {
    signedIn("C002", 1, 0, "01", "2026-06-15 00:00:00");  // counts
    signedIn("C003", 7, 0, "01", "2026-06-14 23:59:59");  // yesterday
    signedIn("C003", 1, 0, "02", "2026-06-15 09:00:00");  // another branch
    signedIn("C003", 1, 1, "01", "2026-06-15 09:00:00");  // another meeting
    const SignInOutcome outcome = signIn("C001", 0);
    EXPECT_EQ(outcome.serial, 2);
    EXPECT_EQ(outcome.meeting, 0);
    EXPECT_EQ(read("select number,MeetingId,shopno,signway,CreateTime from SignLog where CardId='C001'"),
              QStringList{"2|0|01|0|2026-06-15 10:00:00.000"});
    EXPECT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"3|15"});

    // Past midnight the day's count starts again.
    clock.set(2026, 6, 16, 0, 0, 0);
    EXPECT_EQ(signIn("C002", 0).serial, 1);
}

TEST_F(SignInWriter, ReadsAfterASignInComeInItsCallAndAFailingOneLeavesItWritten) {
    // A second accessor of the session changes a row behind the desk's back: what the
    // desk then reads shows the row as it was right after its sign-in.
    TDBAccessor other;
    other.UserConn = mainWindow.userconn;
    const QString points = "select Point from Employee where CardId='C001'";
    const QString rows = "select count(*) from SignLog";
    SignInRequest request{"C001", "01", 0, 2, 30, 50, {points, rows}};
    ASSERT_EQ(AttemptSignIn(mainWindow.dba, request).status, SignInStatus::SignedIn);
    ASSERT_TRUE(other.ExecuteCommand("update Employee set Point=0"));
    TClientDataSet ds;
    ASSERT_TRUE(mainWindow.dba.ReadDataset(points, ds));
    EXPECT_EQ(ds.FieldByName("Point").AsInteger(), 15);
    QVariant count;
    ASSERT_TRUE(mainWindow.dba.ReadSimpleResult(rows, count));
    EXPECT_EQ(count.toInt(), 1);

    // A read that fails after the sign-in takes nothing from it; the desk's own read reports the error.
    request = {"C002", "01", 0, 2, 30, 50, {points, "select * from NoSuchTable"}};
    const SignInOutcome outcome = AttemptSignIn(mainWindow.dba, request);
    EXPECT_EQ(outcome.status, SignInStatus::SignedIn);
    EXPECT_EQ(outcome.serial, 2);
    EXPECT_TRUE(outcome.counted);
    EXPECT_EQ(read("select Point from Employee where CardId='C002'"), QStringList{"5"});
    EXPECT_FALSE(mainWindow.dba.ReadDataset("select * from NoSuchTable", ds));
    EXPECT_TRUE(mainWindow.dba.LastError().text.contains("NoSuchTable", Qt::CaseInsensitive));
}

TEST_F(SignInWriter, UndoTakesBackTheLatestSignInOfTodayWithOneCount) {
    sql("update Employee set IsPrivilege=1 where CardId='C001'");  // signed in at another branch today
    signedIn("C001", 4, 0, "01", "2026-06-14 18:00:00");
    signedIn("C001", 1, 0, "02", "2026-06-15 08:00:00");  // at another branch
    signIn("C001", 0);
    ASSERT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"3|15"});

    ASSERT_TRUE(UndoSignIn(mainWindow.dba, *mainWindow.a_Operator, "C001", 5));
    EXPECT_EQ(read("select shopno,CreateTime from SignLog where CardId='C001' order by Id"),
              (QStringList{"01|2026-06-14 18:00:00.000", "02|2026-06-15 08:00:00.000"}));
    EXPECT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"2|10"});
    EXPECT_EQ(read("select masteraccount,area,type,detail,CreateTime from syslog"),
              QStringList{QStringLiteral("zq001|签到界面|2|撤销签到卡号:C001,撤销积分:5|2026-06-15 10:00:00.000")});

    ASSERT_TRUE(UndoSignIn(mainWindow.dba, *mainWindow.a_Operator, "C001", 5));
    EXPECT_EQ(read("select CreateTime from SignLog where CardId='C001'"), QStringList{"2026-06-14 18:00:00.000"});
    EXPECT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"1|5"});
}

struct Landing {
    int desk;
    int meeting;  // where the desk's sign-in is expected to be written
    int serial;
};

struct RuleCase {
    const char* name;
    int meetings;
    int nextMeetingAt;
    std::vector<Landing> landings;
};

class SerialRule : public ::testing::TestWithParam<RuleCase> {
protected:
    struct Desk {
        TUserConnection connection;
        TDBAccessor dba;
        int meeting = 0;
    };

    SerialRule() {
        admin.signOn("zq001", "test-pass", server.transferKey());
        // Privileged: one member signs in again and again.
        EXPECT_EQ(admin
                      .execute("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,IsPrivilege) "
                               "values('M1','会员',1,1,'01',1)")
                      .error()
                      .code(),
                  0);
    }

    Desk& desk(size_t n) {
        while (desks.size() <= n) {
            auto d = std::make_unique<Desk>();
            EXPECT_TRUE(ConnectDesk(d->connection, server));
            d->dba.UserConn = &d->connection;
            desks.push_back(std::move(d));
        }
        return *desks[n];
    }

    SignInOutcome signIn(Desk& d, int meetings, int nextMeetingAt) {
        const SignInOutcome outcome = AttemptSignIn(d.dba, {"M1", "01", d.meeting, meetings, 30, nextMeetingAt});
        EXPECT_EQ(outcome.status, SignInStatus::SignedIn);
        EXPECT_TRUE(outcome.counted);
        d.meeting = outcome.meeting;
        return outcome;
    }

    quorvel::testing::FixedClock clock{2026, 6, 15, 10, 0};
    quorvel::testing::TestServer server;
    quorvel::testing::WireClient admin{server.address(), server.taskPort()};
    std::vector<std::unique_ptr<Desk>> desks;
};

TEST_P(SerialRule, NumbersAndMeetingsFollowTheRule) {
    const RuleCase& c = GetParam();
    int step = 0;
    for (const Landing& expected : c.landings) {
        ++step;
        const SignInOutcome outcome = signIn(desk(size_t(expected.desk)), c.meetings, c.nextMeetingAt);
        EXPECT_EQ(outcome.meeting, expected.meeting) << "sign-in " << step;
        EXPECT_EQ(outcome.serial, expected.serial) << "sign-in " << step;
    }
    // What was written is what the desks were told.
    const auto rows = admin.read("select MeetingId,number from SignLog order by Id");
    ASSERT_EQ(rows.error().code(), 0);
    ASSERT_EQ(rows.dataset().rows_size(), int(c.landings.size()));
    for (int i = 0; i < rows.dataset().rows_size(); ++i) {
        EXPECT_EQ(rows.dataset().rows(i).values(0).integer(), c.landings[size_t(i)].meeting) << "row " << i;
        EXPECT_EQ(rows.dataset().rows(i).values(1).integer(), c.landings[size_t(i)].serial) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SerialRule,
    ::testing::Values(
        // Each meeting but the last is left at the number; in the last one the opener's number is stepped over.
        RuleCase{"ThreeMeetingsOneDesk",
                 3,
                 3,
                 {{0, 0, 1}, {0, 0, 2}, {0, 1, 3}, {0, 1, 2}, {0, 2, 3}, {0, 2, 2}, {0, 2, 4}, {0, 2, 5}}},
        // The second desk lags a meeting behind and follows into the meetings the first one opened.
        RuleCase{"TwoDesksOneBehind",
                 3,
                 3,
                 {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 2}, {0, 2, 3}, {1, 2, 2}, {0, 2, 4}, {1, 2, 5}}},
        // A desk that stayed in the first meeting follows through two opened meetings at once.
        RuleCase{"DeskCatchesUpTwoMeetings",
                 3,
                 3,
                 {{0, 0, 1}, {0, 0, 2}, {0, 1, 3}, {0, 1, 2}, {0, 2, 3}, {1, 2, 2}, {1, 2, 4}}},
        // One meeting, or none listed: nowhere to go, numbers simply run on.
        RuleCase{"OneMeeting", 1, 3, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {1, 0, 4}, {0, 0, 5}}},
        RuleCase{"NoMeetingListed", 0, 3, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(SerialRule, NumbersLeftByUndoneSignInsAreNeverGivenTwice) {
    Desk& d = desk(0);
    for (int i = 0; i < 5; ++i) signIn(d, 1, 50);
    // Two sign-ins of the meeting undone: 1, 4 and 5 are left, three rows.
    ASSERT_EQ(admin.execute("delete from SignLog where number in (2,3)").error().code(), 0);
    EXPECT_EQ(signIn(d, 1, 50).serial, 6);
    EXPECT_EQ(signIn(d, 1, 50).serial, 7);
    // 1, 2, 6 and 7 left: the fifth number is free and is given.
    ASSERT_EQ(admin.execute("update SignLog set number=2 where number=4").error().code(), 0);
    ASSERT_EQ(admin.execute("delete from SignLog where number=5").error().code(), 0);
    EXPECT_EQ(signIn(d, 1, 50).serial, 5);
    const auto rows = admin.read("select count(*),count(distinct number) from SignLog");
    ASSERT_EQ(rows.error().code(), 0);
    EXPECT_EQ(rows.dataset().rows(0).values(0).integer(), rows.dataset().rows(0).values(1).integer());
}

}  // namespace
