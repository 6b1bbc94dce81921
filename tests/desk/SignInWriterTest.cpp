// The sign-in's own writes on the real server, at known moments: which rows the
// serial number counts, and which row an undo takes back.
#include "DeskFixture.h"

#include "data/DbAccessor.h"
#include "desk/SignInWriter.h"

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
        bool countFailed = false;
        const SignInRequest request{card, "01", meeting, 2, 5, 50};
        const SignInOutcome outcome = WriteSignIn(mainWindow.dba, request, [&] { countFailed = true; });
        EXPECT_FALSE(countFailed);
        EXPECT_TRUE(outcome.written);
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

TEST_F(SignInWriter, UndoTakesBackTheLatestSignInOfTodayWithOneCount) {
    signedIn("C001", 4, 0, "01", "2026-06-14 18:00:00");
    signedIn("C001", 1, 0, "02", "2026-06-15 08:00:00");  // at another branch
    signIn("C001", 0);
    ASSERT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"3|15"});

    ASSERT_TRUE(UndoSignIn(mainWindow.dba, "C001", 5));
    EXPECT_EQ(read("select shopno,CreateTime from SignLog where CardId='C001' order by Id"),
              (QStringList{"01|2026-06-14 18:00:00.000", "02|2026-06-15 08:00:00.000"}));
    EXPECT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"2|10"});
    EXPECT_EQ(read("select masteraccount,area,type,detail,CreateTime from syslog"),
              QStringList{QStringLiteral("zq001|签到界面|2|撤销签到卡号:C001,撤销积分:5|2026-06-15 10:00:00.000")});

    ASSERT_TRUE(UndoSignIn(mainWindow.dba, "C001", 5));
    EXPECT_EQ(read("select CreateTime from SignLog where CardId='C001'"), QStringList{"2026-06-14 18:00:00.000"});
    EXPECT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"1|5"});
}

}  // namespace
