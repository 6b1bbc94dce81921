// The statements the desk's windows send, run through the real server as written.
#include "ServerFixture.h"

#include <ctime>

namespace quorvel::testing {
namespace {

// Local calendar date offset by days from today, as "yyyy-MM-dd".
std::string dayFromToday(int days, int yearsBack = 0) {
    std::time_t now = std::time(nullptr);
    std::tm t = *std::localtime(&now);
    t.tm_mday += days;
    t.tm_hour = 12;
    std::mktime(&t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900 - yearsBack, t.tm_mon + 1, t.tm_mday);
    return buf;
}

class DeskStatements : public ServerTest {
protected:
    void SetUp() override {
        run("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(2,'金卡',5,'')");
        run("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");
        addMember("C001", "13800000001", "F001", "张三", 1, 1, "01");
        addMember("C002", "13800000002", "F002", "李四", 2, 2, "01");
        addMember("C003", "13800000003", "F003", "O'Brien", 2, 2, "02");
    }

    void addMember(const std::string& card, const std::string& mobile, const std::string& face, const std::string& name,
                   int dep, int level, const std::string& shop) {
        std::string quotedName;
        for (char c : name) quotedName += c == '\'' ? std::string("''") : std::string(1, c);
        run("insert into Employee(CardId,Mobile,CardFaceNo,Name,Sex,Birthday,DepId,LevelID,ShopNo) values('" + card +
            "','" + mobile + "','" + face + "','" + quotedName + "','男','1990-05-10'," + std::to_string(dep) + "," +
            std::to_string(level) + ",'" + shop + "')");
    }

    // What the desk does on Enter once the member is known (card, meeting position, branch).
    mw::ExecuteReply signIn(const std::string& card, int meeting, const std::string& shop) {
        const std::string serial = client.scalar(
            "select count(*) as num from SignLog where shopno='" + shop + "' and MeetingId=" + std::to_string(meeting) +
            " and DateDiff(dd,CreateTime,getdate())=0");
        const std::string points = client.scalar(
            "select GetPoint from Employee inner join CardLevel on employee.levelid=cardlevel.id where CardId='" + card + "'");
        return client.batch({"insert into SignLog(CardId,number,MeetingId,shopno,signway) values('" + card + "'," +
                                 std::to_string(std::stoi(serial) + 1) + "," + std::to_string(meeting) + ",'" + shop +
                                 "',0) ",
                             "update Employee set Num=Num+1,Point=Point+" + points + " where CardId='" + card + "' "});
    }
};

TEST_F(DeskStatements, NewRowsGetDatabaseDefaults) {
    const auto ds = client.read("select Num,Point,totalPoint,datediff(ss,CreateTime,getdate()) from Employee where CardId='C001'");
    ASSERT_EQ(ds.error().code(), 0) << ds.error().text();
    EXPECT_EQ(column(ds, 0)[0], "0");
    EXPECT_EQ(column(ds, 1)[0], "0");
    EXPECT_EQ(column(ds, 2)[0], "0");
    EXPECT_LE(std::stoi(column(ds, 3)[0]), 5);
    run("insert into ExchangGift(GiftCode,GiftName,Point,Number,ShopNo) values('G1','杯子',10,3,'01')");
    run("update ExchangGift set Number=Number-1,ExchangNum=ExchangNum+1 where GiftCode='G1'");
    EXPECT_EQ(client.scalar("select ExchangNum from ExchangGift where GiftCode='G1'"), "1");
}

TEST_F(DeskStatements, MemberLookupByCardMobileOrFaceNumber) {
    for (const std::string text : {"C002", "13800000002", "F002"}) {
        const auto ds = client.read(
            "SELECT Employee.CardId,DepName,Sex,Name,datediff(year,Birthday,getdate()) as Age,Birthday,Num,getpoint,Point,"
            "Address,Mobile,Photo,CardFaceNo,his,employee.remark,IsLock,IsPrivilege FROM (Employee inner join Department "
            "on Employee.DepId=Department.Id) inner join CardLevel on employee.levelid=cardlevel.id and (Employee.CardId='" +
            text + "' or Employee.Mobile='" + text + "' or CardFaceNo='" + text + "') ");
        ASSERT_EQ(ds.error().code(), 0) << ds.error().text();
        ASSERT_EQ(ds.dataset().rows_size(), 1) << text;
        EXPECT_EQ(column(ds, 0)[0], "C002");
        EXPECT_EQ(column(ds, 1)[0], "黄金会员");
        EXPECT_EQ(column(ds, 7)[0], "5");
        EXPECT_EQ(ds.dataset().fields(5).type(), mw::FT_DATETIME);
        EXPECT_EQ(column(ds, 5)[0], "1990-05-10 00:00:00.000");
        EXPECT_EQ(ds.dataset().fields(15).type(), mw::FT_BOOLEAN);
    }
    // Card numbers compare as the desk's database does: case and trailing blanks do not matter.
    EXPECT_EQ(client.scalar("select count(*) from Employee where CardId='c001  '"), "1");
}

TEST_F(DeskStatements, SignInCountsPointsSerialNumbersAndUndo) {
    ASSERT_EQ(signIn("C001", 0, "01").error().code(), 0);
    ASSERT_EQ(signIn("C002", 0, "01").error().code(), 0);
    ASSERT_EQ(signIn("C003", 1, "01").error().code(), 0);
    EXPECT_EQ(column(client.read("select number from SignLog order by Id").dataset()),
              (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(client.scalar("select Point from Employee where CardId='C002'"), "5");
    // Signed in today: the same-day check of the desk.
    const std::string isSign = "SELECT Count(*) as num FROM Employee inner join SignLog on Employee.CardId=SignLog.CardId "
                               "and Employee.CardId='C002' and IsPrivilege=0 and datediff(dd,SignLog.CreateTime,getdate())=0 ";
    EXPECT_EQ(client.scalar(isSign), "1");
    EXPECT_EQ(client.scalar("select top 1 CreateTime from SignLog where Cardid='C002' order by Id desc ").substr(0, 10),
              dayFromToday(0));
    // Undo: counts, points and the audit row go together.
    const auto undo = client.batch(
        {"update employee set num=num-1,point=point-5 where cardid='C002' ",
         "delete from SignLog where CardId='C002' and datediff(dd,SignLog.CreateTime,getdate())=0",
         "insert into syslog(masteraccount,mastername,area,type,detail,shopno) values('zq001','系统管理员','签到界面',2,"
         "'撤销签到卡号:C002,撤销积分:5','01')"});
    ASSERT_EQ(undo.error().code(), 0) << undo.error().text();
    EXPECT_EQ(client.scalar(isSign), "0");
    EXPECT_EQ(client.scalar("select Num from Employee where CardId='C002'"), "0");
    EXPECT_EQ(client.scalar("select count(*) from syslog where area='签到界面' and type=2"), "1");
    // Sign-ins of the last 7 days and the sign-in days of the branch.
    run("insert into SignDay(SignDay,shopno) values('" + dayFromToday(0) + "','01')");
    EXPECT_EQ(client.scalar("select count(*) as num from Signday where shopno='01' and Signday between '" +
                            dayFromToday(-7) + "' and '" + dayFromToday(0) + "' "),
              "1");
    EXPECT_EQ(client.scalar("select count(*) from SignLog where Cardid='C001' and datediff(day,CreateTime,getdate())<7"), "1");
}

TEST_F(DeskStatements, MemberListSelectWithBranchScopeAndSearch) {
    run("Alter Table Employee Add Hobby Varchar(50)");
    run("update Employee set Hobby='Chess' where CardId='C003'");
    const std::string head =
        "SELECT Employee.Id,CardId,Name,LevelName,Mobile,Sex,employee.shopno,datediff(year,Birthday,getdate()) as Age,Num,"
        "Point,Address,Employee.Remark,CardFaceNo,DEPNAME,Employee.CreateTime,Reference ,Hobby";
    const auto branch = client.page(head + " FROM (EMPLOYEE INNER JOIN DEPARTMENT ON EMPLOYEE.DEPID=DEPARTMENT.ID and "
                                           "employee.shopno='01') inner join Cardlevel on Cardlevel.id=employee.levelid "
                                           " order by Employee.Id desc ",
                                    1, 50);
    ASSERT_EQ(branch.error().code(), 0) << branch.error().text();
    EXPECT_EQ(column(branch.results(1), 1), (std::vector<std::string>{"C002", "C001"}));
    const auto search = client.page(head + " FROM (EMPLOYEE INNER JOIN DEPARTMENT ON EMPLOYEE.DEPID=DEPARTMENT.ID) "
                                           "inner join Cardlevel on Cardlevel.id=employee.levelid  and Name like '%O''Bri%'"
                                           " and hobby='chess'",
                                    1, 50);
    ASSERT_EQ(search.error().code(), 0) << search.error().text();
    ASSERT_EQ(search.results(1).rows_size(), 1);
    EXPECT_EQ(column(search.results(1), 2)[0], "O'Brien");
    EXPECT_EQ(column(search.results(1), 16)[0], "Chess");
    // Export select with Chinese aliases and the joined-today search.
    const auto exported = client.read(
        "SELECT Employee.id as 序号,employee.name as 姓名,CardId as 卡号,DepName as 类别,datediff(year,Birthday,getdate()) as 年龄 "
        "FROM (EMPLOYEE INNER JOIN DEPARTMENT ON EMPLOYEE.DEPID=DEPARTMENT.ID) inner join Cardlevel on "
        "Cardlevel.id=employee.levelid and  datediff(day,CreateTime,'" + dayFromToday(0) + "')=0  order by EMPLOYEE.id");
    ASSERT_EQ(exported.error().code(), 0) << exported.error().text();
    EXPECT_EQ(exported.dataset().fields(1).name(), "姓名");
    EXPECT_EQ(exported.dataset().rows_size(), 3);
}

TEST_F(DeskStatements, SignInSummaryCountsPerMember) {
    ASSERT_EQ(signIn("C001", 0, "01").error().code(), 0);
    const auto ds = client.read(
        "select employee.cardid,Name,DepName,Mobile,Num,IsBuy,address,Hometown,Reference,His,employee.Createtime,num2,"
        "employee.shopno from (Employee inner join Department on department.id=employee.depid and  1=1) left join "
        "(select signlog.Cardid,count(*) as num2 from employee,signlog where employee.cardid=signlog.cardid  and "
        "datediff(day,Signlog.CreateTime,getdate())<30 group by signlog.cardid ) signlog on "
        "signlog.cardid=employee.cardid order by employee.createtime");
    ASSERT_EQ(ds.error().code(), 0) << ds.error().text();
    EXPECT_EQ(column(ds, 11), (std::vector<std::string>{"1", "NULL", "NULL"}));
}

TEST_F(DeskStatements, BirthdayWindowsAndIdleMembers) {
    // Anniversaries are taken in the current year, so a window that runs past New Year is another case.
    if (dayFromToday(7).substr(0, 4) != dayFromToday(0).substr(0, 4)) GTEST_SKIP() << "last week of the year";
    run("update Employee set Birthday='" + dayFromToday(2, 30) + "' where CardId='C001'");
    run("update Employee set Birthday='" + dayFromToday(5, 20) + "' where CardId='C002'");
    run("update Employee set Birthday='" + dayFromToday(-1, 25) + "' where CardId='C003'");
    auto birthdays = [&](int from, int to) {
        return column(client.read("select CardId,Name,Mobile,Point,Num,Birthday,shopno from Employee where  "
                                  "DATEDIFF(dd,GETDATE(),DATEADD(yy,DATEDIFF(yy,birthday,GETDATE()),Birthday)) BETWEEN " +
                                  std::to_string(from) + " AND " + std::to_string(to) + " and  1=1  order by CardId")
                          .dataset());
    };
    EXPECT_EQ(birthdays(0, 3), (std::vector<std::string>{"C001"}));
    EXPECT_EQ(birthdays(0, 7), (std::vector<std::string>{"C001", "C002"}));
    EXPECT_EQ(birthdays(0, 0), (std::vector<std::string>{}));
    // A date range whose end is written as a plain day includes that whole day's anniversary.
    const std::string d1 = "2024-05-01", d2 = "2024-05-10";
    run("update Employee set Birthday='1990-05-10 00:00:00' where CardId='C001'");
    run("update Employee set Birthday='1991-05-11' where CardId='C002'");
    run("update Employee set Birthday='1992-05-01' where CardId='C003'");
    const auto range = client.read(
        "select CardId from Employee where  (DATEADD(Year,DATEDIFF(Year,Birthday,'" + d1 + "'),Birthday) BETWEEN '" + d1 +
        "' AND '" + d2 + "' OR DATEADD(Year,DATEDIFF(Year,Birthday,'" + d2 + "'),Birthday) BETWEEN '" + d1 + "' AND '" +
        d2 + "') and  1=1  order by CardId");
    ASSERT_EQ(range.error().code(), 0) << range.error().text();
    EXPECT_EQ(column(range.dataset()), (std::vector<std::string>{"C001", "C003"}));

    // Members whose latest sign-in lies 3 to 10 days back.
    run("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values('C001',1,0,'01',0,'" +
        dayFromToday(-5) + " 09:00:00')");
    run("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values('C002',1,0,'01',0,'" +
        dayFromToday(-20) + " 09:00:00')");
    const auto idle = client.read(
        "select t.cardid,midqdtime,employee.name,DepName,employee.mobile,employee.point,employee.shopno from (((select "
        "max(Createtime) as midqdtime,cardid from SignLog group by cardid)t inner join SignLog c on c.cardid=t.cardid and "
        "c.Createtime=t.midqdtime and datediff(dd,midqdtime,getdate())>3 and datediff(dd,midqdtime,getdate())<10) inner "
        "join employee on employee.Cardid=t.cardid) inner join Department on Employee.DepId=Department.Id");
    ASSERT_EQ(idle.error().code(), 0) << idle.error().text();
    EXPECT_EQ(column(idle.dataset()), (std::vector<std::string>{"C001"}));
}

TEST_F(DeskStatements, ExchangeAndManualPoints) {
    run("update Employee set Point=30 where CardId='C001'");
    run("insert into ExchangGift(GiftCode,GiftName,Point,Number,ShopNo) values(N'G1',N'保温杯',20,1,N'01')");
    const auto exchange = client.batch({
        "insert into ExchangLog(CardId,Gift,Point,GoodsCode,shopno) Values('C001','保温杯',20,'G1','01')",
        "update Employee set Point=Point-20 where CardId='C001'",
        "update ExchangGift set Number=Number-1,ExchangNum=ExchangNum+1 where GiftCode='G1'",
    });
    ASSERT_EQ(exchange.error().code(), 0) << exchange.error().text();
    EXPECT_EQ(client.scalar("SELECT Number from ExchangGift where GiftCode='G1'"), "0");
    EXPECT_EQ(client.scalar("SELECT Count(*) as num FROM ExchangLog where CardId='C001'"), "1");
    ASSERT_EQ(client.batch({"insert into addpoint(cardid,point,isadd,shopno) values('C001',7,1,'01')",
                            "update employee set point=point+7,totalPoint=totalPoint+7 where cardid='C001'"})
                  .error()
                  .code(),
              0);
    EXPECT_EQ(client.scalar("select Point from Employee where CardId='C001'"), "17");
    EXPECT_EQ(client.scalar("select count(*) from AddPoint where isadd=1 and datediff(dd,createTime,getdate())=0"), "1");
}

TEST_F(DeskStatements, CustomFieldAddAndDrop) {
    ASSERT_EQ(client.batch({"insert into CustomField(FieldName,Field,FieldType,Info,Length) values('爱好','Hobby',0,'',50)",
                            "Alter Table Employee Add Hobby Varchar(50)"})
                  .error()
                  .code(),
              0);
    run("update Employee set Hobby='chess' where CardId='C001'");
    EXPECT_EQ(client.scalar("select count(*) from Employee where Hobby='CHESS'"), "1");
    ASSERT_EQ(client.batch({"Alter Table Employee Drop Column Hobby", "delete from CustomField  where Field='Hobby'"})
                  .error()
                  .code(),
              0);
    EXPECT_NE(client.read("select Hobby from Employee").error().code(), 0);
    EXPECT_EQ(client.scalar("select count(*) from CustomField"), "0");
    EXPECT_EQ(client.scalar("select count(*) from Employee"), "3");
}

TEST_F(DeskStatements, EmptyingTheDataRestartsIdentities) {
    ASSERT_EQ(signIn("C001", 0, "01").error().code(), 0);
    const auto reset = client.batch({"TRUNCATE TABLE [Department]", "TRUNCATE TABLE [Employee]", "TRUNCATE TABLE [ExchangLog]",
                                     "TRUNCATE TABLE [SignLog]", "TRUNCATE TABLE [SmsLog]", "TRUNCATE TABLE [SysLog]",
                                     "TRUNCATE TABLE [Meeting]"});
    ASSERT_EQ(reset.error().code(), 0) << reset.error().text();
    for (const char* table : {"Department", "Employee", "SignLog", "Meeting", "syslog"})
        EXPECT_EQ(client.scalar(std::string("select count(*) from ") + table), "0") << table;
    EXPECT_EQ(client.scalar("select count(*) from Operator"), "1");
    addMember("C009", "1", "F9", "王五", 1, 1, "01");
    EXPECT_EQ(client.scalar("select Id from Employee"), "1");
    // Operators still sign on afterwards.
    EXPECT_NO_THROW(secondDesk());
}

TEST_F(DeskStatements, DeletedKeysAreNotReusedUntilEmptied) {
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

}  // namespace
}  // namespace quorvel::testing
