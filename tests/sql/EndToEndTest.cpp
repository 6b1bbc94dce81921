/*
 * Runs SQL Server statements through translation into an in-memory SQLite database and checks the
 * rows that come back. Each test starts with empty desk tables, fills in its own rows through
 * query and reads them back with scalar, column or query. The cases cover date windows, TOP,
 * TRUNCATE, added and dropped columns, quoting and joins. The birthday cases with parameters hold
 * today at a given date, so their results do not depend on the day of the run.
 */
#include "FixedClock.h"
#include "SqliteDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::sql::test {
namespace {

using Names = std::vector<std::string>;

// A cut-down desk schema declared the way the server declares its tables:
// MSSQL on text columns, QDT on date-time columns (with TEXT affinity, so
// 'yyyyMMdd' stays text), AUTOINCREMENT on identity keys.
class DeskDatabase : public ::testing::Test {
protected:
    // The schema goes through execSqlite, past the translator, because its collations and
    // AUTOINCREMENT are already written for SQLite.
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

    // Both arguments are pasted between quotes as they are, so callers pass text without a single
    // quote. Point starts at 0 because adding to NULL would give NULL.
    void addEmployee(const std::string& name, const std::string& birthday) {
        db_.query("insert into Employee (CardId, Name, Birthday, Point) values (N'C-" + name + "', N'" + name + "', '" +
                  birthday + "', 0)");
    }

    // GoogleTest builds a new fixture for each test, so identities start at 1 every time and no
    // rows carry over.
    SqliteDatabase db_;
};

TEST_F(DeskDatabase, BirthdayWindowComparesShiftedDatesAsDateTimes) {
    addEmployee("first", "1990-05-01");
    addEmployee("tenth", "1985-05-10");
    addEmployee("eleventh", "2000-05-11");
    addEmployee("april", "1999-04-30");
    // SQL Server keeps the time of day, so this one lands after midnight of the 10th.
    addEmployee("tenthEvening", "1985-05-10 18:30");
    // DATEDIFF counts 39 years from 1985 to 2024, so tenth moves to 2024-05-10 00:00, exactly the
    // upper bound, and is taken. The evening birthday moves to 18:30 that day and falls outside.
    // The order is by the original birthday, which puts 1985 before 1990.
    EXPECT_EQ(db_.column("SELECT Name FROM Employee WHERE DATEADD(Year,DATEDIFF(Year,Birthday,'2024-05-01'),Birthday) "
                         "BETWEEN '2024-05-01' AND '2024-05-10' ORDER BY Birthday"),
              (Names{"tenth", "first"}));
}

TEST_F(DeskDatabase, DateRangeMatchesEverySpellingOfTheBoundary) {
    db_.query(
        "insert into SignDay values ('2024-04-30 23:59:59.999', '01'), ('2024-05-01', '01'),"
        " ('2024-05-10', '01'), ('2024-05-10 00:00:00.000', '02'), ('2024-05-10 08:00', '01')");
    // The three are the 1st and both midnight spellings of the 10th. The row one millisecond
    // before the 1st and the one at 08:00 on the 10th lie outside.
    EXPECT_EQ(db_.scalar("select count(*) from SignDay where Signday between '2024-05-01' and '2024-05-10'"), "3");
    // The compact spelling equals both midnight rows. The 08:00 row would add a second 01 if only
    // the day were compared.
    EXPECT_EQ(db_.column("select shopno from SignDay where SignDay = '20240510' order by shopno"), (Names{"01", "02"}));
}

TEST_F(DeskDatabase, TopGivesTheLatestSignOfACard) {
    db_.query(
        "insert into SignLog (CardId, CreateTime) values ('x', '2024-05-01 09:00'), ('y', '2024-05-03 09:00'),"
        " ('x', '2024-05-02 10:00:00.000'), ('z', '2024-05-04')");
    // The card is stored as x and asked for as X, so the match must ignore case. Its rows have ids
    // 1 and 3, and the later one comes back in the spelling it was stored with.
    EXPECT_EQ(db_.scalar("select top 1 CreateTime from SignLog where Cardid='X' order by Id desc"),
              "2024-05-02 10:00:00.000");
}

TEST_F(DeskDatabase, TopInsideDerivedTableLimitsOnlyThatSelect) {
    db_.query("insert into SignLog (CardId, CreateTime) values ('a', getdate()), ('b', getdate()), ('c', getdate())");
    // The inner select keeps ids 3 and 2, and the outer one sorts them back to b, c. A limit moved
    // to the outer select would give a, b instead.
    EXPECT_EQ(
        db_.column("select CardId from (select top 2 CardId, Id from SignLog order by Id desc) as recent order by Id"),
        (Names{"b", "c"}));
    // One id comes out of the subquery, so one row is counted. Without the limit inside, the count
    // would be 3.
    EXPECT_EQ(db_.scalar("select count(*) from SignLog where Id in (select top 1 Id from SignLog order by CardId)"),
              "1");
}

TEST_F(DeskDatabase, TruncateRestartsIdentityOfThatTableOnly) {
    addEmployee("kept", "1990-01-01");
    db_.query("insert into SignLog (CardId) values ('a'), ('b'), ('c')");
    // The name differs in case from the schema and stands in brackets, yet both the rows and the
    // identity counter of SignLog must be reset.
    db_.query("truncate table [signlog]");
    EXPECT_EQ(db_.scalar("select count(*) from SignLog"), "0");
    db_.query("insert into SignLog (CardId) values ('d')");
    // Ids 1 to 3 were used before the truncate, so a counter left alone would give 4 here.
    EXPECT_EQ(db_.scalar("select Id from SignLog"), "1");
    addEmployee("next", "1990-01-01");
    // The employee added before the truncate still has id 1, so the next one gets 2.
    EXPECT_EQ(db_.scalar("select max(Id) from Employee"), "2");
}

TEST_F(DeskDatabase, CustomColumnComesAndGoesWithoutTouchingOtherData) {
    addEmployee("ann", "1990-01-01");
    db_.query("Alter Table Employee Add Remark Varchar(50)");
    // The stored card is C-ann, so this update finds its row only when case is ignored. Point goes
    // from 0 to 5.
    db_.query("update Employee set Remark = 'VIP', Point=Point+5 where CardId = 'c-ANN'");
    // The new column compares like every other text column.
    EXPECT_EQ(db_.scalar("select Point from Employee where Remark = 'vip '"), "5");
    db_.query("alter table employee drop column [Remark]");
    // SQLite resolves column names while preparing, so the select fails there and run throws the
    // error.
    EXPECT_THROW(db_.query("select Remark from Employee"), SqliteError);
    EXPECT_EQ(db_.query("select Name, Birthday, Point from Employee"), (std::vector<Row>{{"ann", "1990-01-01", "5"}}));
}

TEST_F(DeskDatabase, QuotedTextAndNamesSurvive) {
    db_.query("insert into Employee ([CardId], [Name]) values (N'c1', 'O''Brien')");
    // The doubled quote stands for one, and the comparison ignores case, but the result keeps the
    // stored capitals.
    EXPECT_EQ(db_.scalar("select [Name] from [Employee] where Name = 'o''brien'"), "O'Brien");
    // The insert gave no Point, so the column is NULL and isnull supplies -1.
    EXPECT_EQ(db_.scalar("select isnull(Point, -1) from Employee"), "-1");
}

TEST_F(DeskDatabase, ParenthesisedJoinWithChineseAliases) {
    // One call carries three statements, run in order. The department and the card level each get
    // id 1, which the employees then refer to.
    db_.query(
        "insert into Department (Name) values ('Front'); insert into Cardlevel (Name) values ('Gold');"
        "insert into Employee (Name, DepId, LevelId, ShopNo) values ('ann', 1, 1, '01'), ('bob', 1, 1, '02'),"
        " ('cat', 1, 1, '01')");
    // The shop condition sits in the inner join, so bob of shop 02 drops out before Cardlevel is
    // joined. Sorting by the alias in descending order puts cat before ann.
    EXPECT_EQ(
        db_.query("SELECT EMPLOYEE.[Name] as 姓名, Department.Name as 部门, Cardlevel.Name as 卡级 "
                  "FROM (EMPLOYEE INNER JOIN DEPARTMENT ON EMPLOYEE.DEPID=DEPARTMENT.ID and employee.shopno='01') "
                  "inner join Cardlevel on Cardlevel.id=employee.levelid order by 姓名 desc"),
        (std::vector<Row>{{"cat", "Front", "Gold"}, {"ann", "Front", "Gold"}}));
}

// The window of days ahead, with today held at known dates.
struct BirthdayWindow {
    int year, month, day;  // today, at 10:00
    Names birthdays;
    Names expected;  // those from 0 to 3 days ahead
};

// DeskDatabase is a plain fixture, so the parameter has to come from WithParamInterface.
class BirthdaysAhead : public DeskDatabase, public ::testing::WithParamInterface<BirthdayWindow> {};

TEST_P(BirthdaysAhead, FromZeroToThreeDays) {
    const BirthdayWindow& c = GetParam();
    // The clock is set before the query and stays in scope until the test ends, so GETDATE falls
    // on the case's day throughout.
    quorvel::testing::FixedClock clock(c.year, c.month, c.day, 10, 0);
    // The birthday doubles as the name, so the names returned show directly which dates matched.
    for (const std::string& birthday : c.birthdays) addEmployee(birthday, birthday);
    // DATEDIFF by dd counts midnights crossed, not spans of 24 hours. A birthday today at 00:00 is
    // therefore 0 days from 10:00, not a negative number.
    EXPECT_EQ(db_.column("SELECT Name FROM Employee WHERE "
                         "DATEDIFF(dd,GETDATE(),DATEADD(yy,DATEDIFF(yy,birthday,GETDATE()),Birthday)) BETWEEN 0 AND 3 "
                         "ORDER BY Id"),
              c.expected);
}

// On 26 Feb 2026 the listed birthdays are -1, 0, 2, 3 and 4 days away, so the middle three are
// taken. On 30 Dec 2026 the 1 January birthday becomes 2026-01-01, which is 363 days back.
INSTANTIATE_TEST_SUITE_P(
    KnownDays, BirthdaysAhead,
    ::testing::Values(
        // A 29 Feb birthday falls on 28 Feb in a common year.
        BirthdayWindow{2026,
                       2,
                       26,
                       {"2000-02-25", "2000-02-26", "2000-02-29", "1999-03-01", "1998-03-02"},
                       {"2000-02-26", "2000-02-29", "1999-03-01"}},
        // Anniversaries are taken in the current year: early January is not days ahead at the year's end.
        BirthdayWindow{2026,
                       12,
                       30,
                       {"1998-12-29", "1998-12-30", "1990-12-31 23:00", "1999-01-01", "2001-01-02"},
                       {"1998-12-30", "1990-12-31 23:00"}}));

}  // namespace
}  // namespace quorvel::sql::test
