// What the server does with the desk's rows: defaults, identities, keys, and the
// date arithmetic of the summary and reminder lists, at a fixed moment.
#include "FixedClock.h"
#include "ServerFixture.h"

namespace quorvel::testing {
namespace {

class DeskData : public ServerTestOnEachBackend {
protected:
    void SetUp() override {
        ServerTestOnEachBackend::SetUp();
        if (IsSkipped()) return;
        run("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(2,'金卡',5,'')");
        run("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");
        // Registered a minute apart, so the order of registration is known.
        clock.set(2026, 6, 15, 9, 1);
        addMember("C001", "13800000001", "F001", "张三", 1, 1, "01");
        clock.set(2026, 6, 15, 9, 2);
        addMember("C002", "13800000002", "F002", "李四", 2, 2, "01");
        clock.set(2026, 6, 15, 9, 3);
        addMember("C003", "13800000003", "F003", "O'Brien", 2, 2, "02");
        clock.set(2026, 6, 15, 10, 0);
    }

    void addMember(const std::string& card, const std::string& mobile, const std::string& face, const std::string& name,
                   int dep, int level, const std::string& shop) {
        std::string quotedName;
        for (char c : name) quotedName += c == '\'' ? std::string("''") : std::string(1, c);
        run("insert into Employee(CardId,Mobile,CardFaceNo,Name,Sex,Birthday,DepId,LevelID,ShopNo) values('" + card +
            "','" + mobile + "','" + face + "','" + quotedName + "','男','1990-05-10'," + std::to_string(dep) + "," +
            std::to_string(level) + ",'" + shop + "')");
    }

    // A sign-in row as a desk leaves it.
    void signedIn(const std::string& card, const std::string& at) {
        run("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values('" + card +
            "',1,0,'01',0,'" + at + "')");
    }

    FixedClock clock{2026, 6, 15, 10, 0};
};

TEST_P(DeskData, NewRowsGetDatabaseDefaults) {
    const auto ds = client.read("select Num,Point,totalPoint,CreateTime from Employee where CardId='C001'");
    ASSERT_EQ(ds.error().code(), 0) << ds.error().text();
    EXPECT_EQ(column(ds, 0)[0], "0");
    EXPECT_EQ(column(ds, 1)[0], "0");
    EXPECT_EQ(column(ds, 2)[0], "0");
    EXPECT_EQ(column(ds, 3)[0], "2026-06-15 09:01:00.000");
    run("insert into ExchangGift(GiftCode,GiftName,Point,Number,ShopNo) values('G1','杯子',10,3,'01')");
    EXPECT_EQ(client.scalar("select ExchangNum from ExchangGift where GiftCode='G1'"), "0");
    // The stamp is the moment of the insert, to the millisecond, whatever the day.
    clock.set(2026, 12, 31, 23, 59, 59);
    run("insert into SignLog(CardId,number,MeetingId,shopno,signway) values('C001',1,0,'01',0)");
    EXPECT_EQ(client.scalar("select CreateTime from SignLog"), "2026-12-31 23:59:59.000");
}

TEST_P(DeskData, SignInSummaryCountsPerMember) {
    // Days 0 to 29 back count.
    signedIn("C001", "2026-06-15 09:00:00");
    signedIn("C001", "2026-05-17 23:59:59");
    signedIn("C001", "2026-05-16 09:00:00");
    signedIn("C003", "2026-05-16 09:00:00");
    const auto ds = client.read(
        "select employee.cardid,Name,DepName,Mobile,Num,IsBuy,address,Hometown,Reference,His,employee.Createtime,num2,"
        "employee.shopno from (Employee inner join Department on department.id=employee.depid and  1=1) left join "
        "(select signlog.Cardid,count(*) as num2 from employee,signlog where employee.cardid=signlog.cardid  and "
        "datediff(day,Signlog.CreateTime,getdate())<30 group by signlog.cardid ) signlog on "
        "signlog.cardid=employee.cardid order by employee.createtime");
    ASSERT_EQ(ds.error().code(), 0) << ds.error().text();
    EXPECT_EQ(column(ds, 11), (std::vector<std::string>{"2", "NULL", "NULL"}));
}

TEST_P(DeskData, BirthdayWindowsAndIdleMembers) {
    run("update Employee set Birthday='1996-06-17' where CardId='C001'");
    run("update Employee set Birthday='2006-06-20' where CardId='C002'");
    run("update Employee set Birthday='2001-06-14' where CardId='C003'");
    auto birthdays = [&](int from, int to) {
        return column(client
                          .read("select CardId,Name,Mobile,Point,Num,Birthday,shopno from Employee where  "
                                "DATEDIFF(dd,GETDATE(),DATEADD(yy,DATEDIFF(yy,birthday,GETDATE()),Birthday)) BETWEEN " +
                                std::to_string(from) + " AND " + std::to_string(to) + " and  1=1  order by CardId")
                          .dataset());
    };
    EXPECT_EQ(birthdays(0, 3), (std::vector<std::string>{"C001"}));
    EXPECT_EQ(birthdays(0, 7), (std::vector<std::string>{"C001", "C002"}));
    EXPECT_EQ(birthdays(0, 0), (std::vector<std::string>{}));
    // Anniversaries are taken in the current year: near its end, one early in January is not days ahead.
    clock.set(2026, 12, 29, 10, 0);
    run("update Employee set Birthday='1990-12-31' where CardId='C001'");
    run("update Employee set Birthday='1990-01-02' where CardId='C002'");
    EXPECT_EQ(birthdays(0, 7), (std::vector<std::string>{"C001"}));
    clock.set(2026, 6, 15, 10, 0);
    // A date range whose end is written as a plain day includes that whole day's anniversary.
    const std::string d1 = "2024-05-01", d2 = "2024-05-10";
    run("update Employee set Birthday='1990-05-10 00:00:00' where CardId='C001'");
    run("update Employee set Birthday='1991-05-11' where CardId='C002'");
    run("update Employee set Birthday='1992-05-01' where CardId='C003'");
    const auto range =
        client.read("select CardId from Employee where  (DATEADD(Year,DATEDIFF(Year,Birthday,'" + d1 +
                    "'),Birthday) BETWEEN '" + d1 + "' AND '" + d2 + "' OR DATEADD(Year,DATEDIFF(Year,Birthday,'" + d2 +
                    "'),Birthday) BETWEEN '" + d1 + "' AND '" + d2 + "') and  1=1  order by CardId");
    ASSERT_EQ(range.error().code(), 0) << range.error().text();
    EXPECT_EQ(column(range.dataset()), (std::vector<std::string>{"C001", "C003"}));

    // Members whose latest sign-in lies 3 to 10 days back.
    signedIn("C001", "2026-06-10 09:00:00");
    signedIn("C002", "2026-05-26 09:00:00");
    const auto idle = client.read(
        "select t.cardid,midqdtime,employee.name,DepName,employee.mobile,employee.point,employee.shopno from (((select "
        "max(Createtime) as midqdtime,cardid from SignLog group by cardid)t inner join SignLog c on c.cardid=t.cardid "
        "and "
        "c.Createtime=t.midqdtime and datediff(dd,midqdtime,getdate())>3 and datediff(dd,midqdtime,getdate())<10) "
        "inner "
        "join employee on employee.Cardid=t.cardid) inner join Department on Employee.DepId=Department.Id");
    ASSERT_EQ(idle.error().code(), 0) << idle.error().text();
    EXPECT_EQ(column(idle.dataset()), (std::vector<std::string>{"C001"}));
}

TEST_P(DeskData, EmptyingTheDataRestartsIdentities) {
    signedIn("C001", "2026-06-15 09:00:00");
    const auto reset = client.batch({"TRUNCATE TABLE [Department]", "TRUNCATE TABLE [Employee]",
                                     "TRUNCATE TABLE [ExchangLog]", "TRUNCATE TABLE [SignLog]",
                                     "TRUNCATE TABLE [SmsLog]", "TRUNCATE TABLE [SysLog]", "TRUNCATE TABLE [Meeting]"});
    ASSERT_EQ(reset.error().code(), 0) << reset.error().text();
    for (const char* table : {"Department", "Employee", "SignLog", "Meeting", "syslog"})
        EXPECT_EQ(client.scalar(std::string("select count(*) from ") + table), "0") << table;
    EXPECT_EQ(client.scalar("select count(*) from Operator"), "1");
    addMember("C009", "1", "F9", "王五", 1, 1, "01");
    EXPECT_EQ(client.scalar("select Id from Employee"), "1");
    // Operators still sign on afterwards.
    EXPECT_NO_THROW(secondDesk());
}

TEST_P(DeskData, DeletedKeysAreNotReusedUntilEmptied) {
    run("TRUNCATE TABLE [Meeting]");
    run("insert into Meeting(Title,BeginTime,EndTime) values(N'上午','2024-01-01 08:00','2024-01-01 12:00')");
    run("delete from Meeting");
    run("insert into Meeting(Title,BeginTime,EndTime) values(N'下午','2024-01-01 13:00','2024-01-01 17:00')");
    const auto meetings = client.read("select * from Meeting order by id");
    ASSERT_EQ(meetings.error().code(), 0);
    EXPECT_EQ(column(meetings.dataset(), 0), (std::vector<std::string>{"2"}));
    EXPECT_EQ(meetings.dataset().fields(3).type(), mw::FT_DATETIME);
    EXPECT_EQ(column(meetings.dataset(), 3)[0], "2024-01-01 17:00:00.000");
}

INSTANTIATE_TEST_SUITE_P(Backends, DeskData, kBothBackends, backendName);

}  // namespace
}  // namespace quorvel::testing
