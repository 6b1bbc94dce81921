#include "SqliteDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace quorvel::sql::test {
namespace {

using Names = std::vector<std::string>;

// A cut-down desk schema declared the way the server declares its tables:
// MSSQL on text columns, QDT on date-time columns (with TEXT affinity, so
// 'yyyyMMdd' stays text), AUTOINCREMENT on identity keys.
class DeskDatabase : public testing::Test {
 protected:
  void SetUp() override {
    db_.execSqlite(R"(
      create table Department(Id INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) COLLATE MSSQL);
      create table Cardlevel(Id INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) COLLATE MSSQL);
      create table Employee(Id INTEGER PRIMARY KEY AUTOINCREMENT, CardId VARCHAR(50) COLLATE MSSQL,
                            Name VARCHAR(50) COLLATE MSSQL, Birthday DATETIME TEXT COLLATE QDT,
                            Point INTEGER, DepId INTEGER, LevelId INTEGER, ShopNo VARCHAR(2) COLLATE MSSQL);
      create table SignLog(Id INTEGER PRIMARY KEY AUTOINCREMENT, CardId VARCHAR(50) COLLATE MSSQL,
                           CreateTime DATETIME TEXT COLLATE QDT);
      create table SignDay(SignDay DATETIME TEXT COLLATE QDT, shopno VARCHAR(2) COLLATE MSSQL);
    )");
  }

  void addEmployee(const std::string& name, const std::string& birthday) {
    db_.query("insert into Employee (CardId, Name, Birthday, Point) values (N'C-" + name + "', N'" + name + "', '" +
              birthday + "', 0)");
  }

  SqliteDatabase db_;
};

TEST_F(DeskDatabase, BirthdayWindowComparesShiftedDatesAsDateTimes) {
  addEmployee("first", "1990-05-01");
  addEmployee("tenth", "1985-05-10");
  addEmployee("eleventh", "2000-05-11");
  addEmployee("april", "1999-04-30");
  // SQL Server keeps the time of day, so this one lands after midnight of the 10th.
  addEmployee("tenthEvening", "1985-05-10 18:30");
  EXPECT_EQ(db_.column("SELECT Name FROM Employee WHERE DATEADD(Year,DATEDIFF(Year,Birthday,'2024-05-01'),Birthday) "
                       "BETWEEN '2024-05-01' AND '2024-05-10' ORDER BY Birthday"),
            (Names{"tenth", "first"}));
}

TEST_F(DeskDatabase, DateRangeMatchesEverySpellingOfTheBoundary) {
  db_.query("insert into SignDay values ('2024-04-30 23:59:59.999', '01'), ('2024-05-01', '01'),"
            " ('2024-05-10', '01'), ('2024-05-10 00:00:00.000', '02'), ('2024-05-10 08:00', '01')");
  EXPECT_EQ(db_.scalar("select count(*) from SignDay where Signday between '2024-05-01' and '2024-05-10'"), "3");
  EXPECT_EQ(db_.column("select shopno from SignDay where SignDay = '20240510' order by shopno"), (Names{"01", "02"}));
}

TEST_F(DeskDatabase, TopGivesTheLatestSignOfACard) {
  db_.query("insert into SignLog (CardId, CreateTime) values ('x', '2024-05-01 09:00'), ('y', '2024-05-03 09:00'),"
            " ('x', '2024-05-02 10:00:00.000'), ('z', '2024-05-04')");
  EXPECT_EQ(db_.scalar("select top 1 CreateTime from SignLog where Cardid='X' order by Id desc"),
            "2024-05-02 10:00:00.000");
}

TEST_F(DeskDatabase, TopInsideDerivedTableLimitsOnlyThatSelect) {
  db_.query("insert into SignLog (CardId, CreateTime) values ('a', getdate()), ('b', getdate()), ('c', getdate())");
  EXPECT_EQ(
      db_.column("select CardId from (select top 2 CardId, Id from SignLog order by Id desc) as recent order by Id"),
      (Names{"b", "c"}));
  EXPECT_EQ(db_.scalar("select count(*) from SignLog where Id in (select top 1 Id from SignLog order by CardId)"), "1");
}

TEST_F(DeskDatabase, TruncateRestartsIdentityOfThatTableOnly) {
  addEmployee("kept", "1990-01-01");
  db_.query("insert into SignLog (CardId) values ('a'), ('b'), ('c')");
  db_.query("truncate table [signlog]");
  EXPECT_EQ(db_.scalar("select count(*) from SignLog"), "0");
  db_.query("insert into SignLog (CardId) values ('d')");
  EXPECT_EQ(db_.scalar("select Id from SignLog"), "1");
  addEmployee("next", "1990-01-01");
  EXPECT_EQ(db_.scalar("select max(Id) from Employee"), "2");
}

TEST_F(DeskDatabase, CustomColumnComesAndGoesWithoutTouchingOtherData) {
  addEmployee("ann", "1990-01-01");
  db_.query("Alter Table Employee Add Remark Varchar(50)");
  db_.query("update Employee set Remark = 'VIP', Point=Point+5 where CardId = 'c-ANN'");
  // The new column compares like every other text column.
  EXPECT_EQ(db_.scalar("select Point from Employee where Remark = 'vip '"), "5");
  db_.query("alter table employee drop column [Remark]");
  EXPECT_THROW(db_.query("select Remark from Employee"), SqliteError);
  EXPECT_EQ(db_.query("select Name, Birthday, Point from Employee"),
            (std::vector<Row>{{"ann", "1990-01-01", "5"}}));
}

TEST_F(DeskDatabase, QuotedTextAndNamesSurvive) {
  db_.query("insert into Employee ([CardId], [Name]) values (N'c1', 'O''Brien')");
  EXPECT_EQ(db_.scalar("select [Name] from [Employee] where Name = 'o''brien'"), "O'Brien");
  EXPECT_EQ(db_.scalar("select isnull(Point, -1) from Employee"), "-1");
}

TEST_F(DeskDatabase, ParenthesisedJoinWithChineseAliases) {
  db_.query("insert into Department (Name) values ('Front'); insert into Cardlevel (Name) values ('Gold');"
            "insert into Employee (Name, DepId, LevelId, ShopNo) values ('ann', 1, 1, '01'), ('bob', 1, 1, '02'),"
            " ('cat', 1, 1, '01')");
  EXPECT_EQ(db_.query("SELECT EMPLOYEE.[Name] as 姓名, Department.Name as 部门, Cardlevel.Name as 卡级 "
                      "FROM (EMPLOYEE INNER JOIN DEPARTMENT ON EMPLOYEE.DEPID=DEPARTMENT.ID and employee.shopno='01') "
                      "inner join Cardlevel on Cardlevel.id=employee.levelid order by 姓名 desc"),
            (std::vector<Row>{{"cat", "Front", "Gold"}, {"ann", "Front", "Gold"}}));
}

// Dates a few days either side of the real today, so the window query is
// checked whatever day the test runs.
class UpcomingBirthdays : public DeskDatabase {
 protected:
  static std::chrono::year_month_day localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
  }

  static std::string isoDate(std::chrono::year_month_day d) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buffer;
  }

  // What SQL Server computes: the birthday moved into the current year
  // (29 Feb clamped to 28 Feb), counted in days from today.
  static long long daysUntilThisYearsBirthday(std::chrono::year_month_day today, std::chrono::year_month_day birthday) {
    using namespace std::chrono;
    year_month_day moved = today.year() / birthday.month() / birthday.day();
    if (!moved.ok()) moved = today.year() / birthday.month() / last;
    return (sys_days{moved} - sys_days{today}).count();
  }
};

TEST_F(UpcomingBirthdays, WindowOfZeroToThreeDaysFromToday) {
  using namespace std::chrono;
  const year_month_day today = localToday();
  Names expected;
  for (int offset : {-1, 0, 1, 3, 4}) {
    // 28 is a multiple of four, so a 29 Feb anniversary has a real 29 Feb birthday.
    const year_month_day anniversary{sys_days{today} + days{offset}};
    const year_month_day birthday = (anniversary.year() - years{28}) / anniversary.month() / anniversary.day();
    const std::string name = "offset" + std::to_string(offset);
    addEmployee(name, isoDate(birthday));
    const long long until = daysUntilThisYearsBirthday(today, birthday);
    if (until >= 0 && until <= 3) expected.push_back(name);
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(db_.column("SELECT Name FROM Employee WHERE "
                       "DATEDIFF(dd,GETDATE(),DATEADD(yy,DATEDIFF(yy,birthday,GETDATE()),Birthday)) BETWEEN 0 AND 3 "
                       "ORDER BY Id"),
            expected);
}

}  // namespace
}  // namespace quorvel::sql::test
