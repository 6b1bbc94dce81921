/*
 * Checks the SQLite statements that translate produces from SQL Server text, and the constructs it
 * refuses. Each accepted input is compared with the full list of resulting statements, so their
 * number, order and spacing all count. Each refused input must throw a TranslateError whose
 * message contains the given words. A last test guards the border between the two, with valid text
 * that resembles refused constructs and must come through unchanged.
 */
#include "sql/Translator.h"

#include "sql/ColumnLimits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::sql {
namespace {

using Statements = std::vector<std::string>;

struct TranslationCase {
    std::string input;
    Statements expected;
};
void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.input; }

// Joins two lists in order; first is taken by value, so the caller's list stays as it was. It lets
// a case combine fixed statements with those that the column limit functions generate.
Statements then(Statements first, const Statements& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

class TranslatesTo : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(TranslatesTo, ProducesExpectedSqlite) {
    // Vectors compare element by element, so the same statements in another order fail.
    EXPECT_EQ(translate(GetParam().input).statements, GetParam().expected);
}

// Date parts become one spelling in quotes, so DD gives 'day' and both yy and Year give 'year'.
// Calls that yield a date-time, getdate and dateadd, are wrapped with COLLATE QDT, while datediff
// and datepart are not. Only isnull written as a call becomes ifnull; the postfix test stays. A
// blank must be put between neighbours that touched: 'x''y' would read as one string, x'y, and
// "a""b" as one name.
INSTANTIATE_TEST_SUITE_P(
    Rewrites, TranslatesTo,
    ::testing::Values(
        TranslationCase{"select [Card Id], [a\"b] from [Employee] where Name = N'张三'",
                        {"select \"Card Id\", \"a\"\"b\" from \"Employee\" where Name = '张三'"}},
        TranslationCase{"select isnull(Point,0) from Employee where Name is null or Name isnull",
                        {"select ifnull(Point,0) from Employee where Name is null or Name isnull"}},
        TranslationCase{"select GetDate()", {"select (GetDate() COLLATE QDT)"}},
        TranslationCase{"select datediff(DD, a, b), datepart(hh, getdate())",
                        {"select datediff('day', a, b), datepart('hour', (getdate() COLLATE QDT))"}},
        TranslationCase{"select * from e where dateadd(yy, datediff(Year, Birthday, '2024-05-01'), Birthday) > "
                        "'2024-05-01'",
                        {"select * from e where (dateadd('year', datediff('year', Birthday, '2024-05-01'), Birthday) "
                         "COLLATE QDT) > '2024-05-01'"}},
        TranslationCase{"update Employee set Point=Point+5 where CardId='O''Brien'",
                        {"update Employee set Point=Point+5 where CardId='O''Brien'"}},
        TranslationCase{"select CardId as 卡号, count(*) as num from Employee group by CardId",
                        {"select CardId as 卡号, count(*) as num from Employee group by CardId"}},
        TranslationCase{"select a -- why\nfrom t /* block */ where b = 1", {"select a\nfrom t where b = 1"}},
        // Neighbours without a blank stay separate tokens after rewriting.
        TranslationCase{"select [a][b], N'x'N'y' from t", {"select \"a\" \"b\", 'x' 'y' from t"}},
        TranslationCase{"select top(1)Name from t", {"select Name from t LIMIT 1"}}));

// LIMIT goes to the end of the select that held the TOP, not to the end of the text. In the case
// with top 2 and top 1, LIMIT 1 lands before the parenthesis that closes the inner select, and
// LIMIT 2 after the list (1, 2), whose own parentheses must not end the outer select.
INSTANTIATE_TEST_SUITE_P(
    Top, TranslatesTo,
    ::testing::Values(TranslationCase{"select top 1 CreateTime from SignLog where Cardid='x' order by Id desc",
                                    {"select CreateTime from SignLog where Cardid='x' order by Id desc LIMIT 1"}},
                    TranslationCase{"SELECT DISTINCT TOP (5) a FROM t", {"SELECT DISTINCT a FROM t LIMIT 5"}},
                    TranslationCase{"select * from (select top 3 Id from t order by Id desc) as d order by Id",
                                    {"select * from (select Id from t order by Id desc LIMIT 3) as d order by Id"}},
                    TranslationCase{
                        "select top 2 a, (select top 1 b from u where u.k = t.k order by b) from t where k in (1, 2)",
                        {"select a, (select b from u where u.k = t.k order by b LIMIT 1) from t where k in (1, 2) "
                         "LIMIT 2"}},
                    TranslationCase{"insert into Archive select top 10 * from SignLog order by Id",
                                    {"insert into Archive select * from SignLog order by Id LIMIT 10"}}));

// A semicolon inside a literal does not split, and empty statements vanish. Truncating takes two
// statements because a DELETE in SQLite leaves the AUTOINCREMENT counter in sqlite_sequence;
// NOCASE finds its row when the table name is written in another case. The order matters around
// column limits: the triggers come after the column is added and go before it is dropped, since
// SQLite refuses to drop a column that a trigger uses. A column of nvarchar(max) gets no triggers.
INSTANTIATE_TEST_SUITE_P(
    Statements, TranslatesTo,
    ::testing::Values(TranslationCase{"insert into t values(';'); delete from t where (a=1);;",
                                    {"insert into t values(';')", "delete from t where (a=1)"}},
                    TranslationCase{"  -- only a comment\n", {}},
                    TranslationCase{"truncate table [SignLog]",
                                    {"DELETE FROM \"SignLog\"",
                                     "DELETE FROM sqlite_sequence WHERE name = 'SignLog' COLLATE NOCASE"}},
                    // A custom column keeps to its width, and loses that limit before it goes.
                    TranslationCase{"Alter Table Employee Add Remark Varchar(50)",
                                    then({"ALTER TABLE \"Employee\" ADD COLUMN \"Remark\" VARCHAR(50) COLLATE MSSQL"},
                                         columnLimitTriggers("Employee", "Remark", "VARCHAR(50)"))},
                    TranslationCase{"ALTER TABLE [Employee] ADD COLUMN [备注] nvarchar(max) null",
                                    {"ALTER TABLE \"Employee\" ADD COLUMN \"备注\" NVARCHAR COLLATE MSSQL"}},
                    TranslationCase{"alter table Employee drop column Remark",
                                    then(dropColumnLimitTriggers("Employee", "Remark"),
                                         {"ALTER TABLE \"Employee\" DROP COLUMN \"Remark\""})}));

struct RejectionCase {
    std::string input;
    std::string named;  // what the message must mention
};
void PrintTo(const RejectionCase& c, std::ostream* os) { *os << c.input; }

class Rejects : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(Rejects, ThrowsTranslateErrorNamingTheConstruct) {
    // GetParam is static, so the lambda needs no capture.
    EXPECT_THAT([] { translate(GetParam().input); },
                ::testing::ThrowsMessage<TranslateError>(::testing::HasSubstr(GetParam().named)));
}

// Several of these would otherwise run on SQLite with another meaning. An unbound @id is NULL
// there and matches nothing, LIKE takes [a-c] as plain characters, and a LIMIT after a UNION
// bounds the whole result instead of the first select. Date functions are refused for a part
// outside the supported ones, for a part that is not a plain word, as in dd(), and for a missing
// argument. Function calls are refused as table sources at whatever depth of parentheses they
// stand here, also after a join or a comma.
INSTANTIATE_TEST_SUITE_P(
    Unsupported, Rejects,
    ::testing::Values(RejectionCase{"select convert(varchar(10), getdate(), 120)", "unsupported SQL construct: CONVERT"},
                    RejectionCase{"select cast(Birthday as datetime) from e", "CAST AS DATETIME"},
                    RejectionCase{"select cast(Point as decimal(10,2)) from e", "CAST AS DECIMAL"},
                    RejectionCase{"select * into Backup from Employee", "SELECT ... INTO"},
                    RejectionCase{"exec sp_who", "EXEC"}, RejectionCase{"execute sp_who", "EXECUTE"},
                    RejectionCase{"select @@identity", "@@identity"},
                    RejectionCase{"select * from t where id = @id", "@id"},
                    RejectionCase{"select * from Employee with (nolock)", "WITH (table hint)"},
                    RejectionCase{"select 1\ngo\nselect 2", "GO"},
                    RejectionCase{"merge into t using u on t.id = u.id when matched then delete;", "MERGE"},
                    RejectionCase{"select * from t pivot (sum(x) for y in (a)) p", "PIVOT"},
                    RejectionCase{"select top 10 percent * from t", "TOP ... PERCENT"},
                    RejectionCase{"select top 1 with ties * from t order by a", "TOP ... WITH TIES"},
                    RejectionCase{"select top (@n) * from t", "TOP"},
                    RejectionCase{"select top 1 a from t union select a from u", "TOP with UNION"},
                    RejectionCase{"delete top (5) from t", "TOP outside SELECT"},
                    RejectionCase{"select datediff(week, a, b) from t", "DATEDIFF date part week"},
                    RejectionCase{"select dateadd(ms, 1, a) from t", "DATEADD date part ms"},
                    RejectionCase{"select datediff(dd(), a, b) from t", "DATEDIFF date part dd"},
                    RejectionCase{"select a from t, getdate()", "function call as a table source"},
                    RejectionCase{"select a from t inner join dateadd(dd, 1, b) on 1=1", "function call as a table source"},
                    RejectionCase{"delete from json_each('[1]')", "function call as a table source"},
                    RejectionCase{"select a from t, (u, (getdate()))", "function call as a table source"},
                    RejectionCase{"select a from (t join u on t.x=u.x, getdate())", "function call as a table source"},
                    RejectionCase{"select dbo.getdate() from t", "GETDATE with a qualifier"},
                    RejectionCase{"select dateadd(dd, 1, a) over (order by a) from t", "DATEADD as a window function"},
                    RejectionCase{"select getdate() filter (where a > 1) from t", "GETDATE as a window function"},
                    RejectionCase{"select datepart(yy) from t", "DATEPART date part yy"},
                    RejectionCase{"select * from t where name like '[a-c]%'", "LIKE pattern with [ ]"},
                    RejectionCase{"alter table t alter column x varchar(10)", "ALTER TABLE"},
                    RejectionCase{"alter table t add x int", "ALTER TABLE"},
                    RejectionCase{"alter view v as select 1", "ALTER TABLE"},
                    RejectionCase{"truncate table a, b", "TRUNCATE TABLE"}));

// These are refused for their structure, not for a construct. The unfinished dateadd call is
// reported as a missing parenthesis, ahead of any complaint about its arguments.
INSTANTIATE_TEST_SUITE_P(Malformed, Rejects,
                         ::testing::Values(RejectionCase{"select * from t where name = 'abc",
                                                       "unterminated string literal"},
                                         RejectionCase{"select * from (select a from t", "missing ')'"},
                                         RejectionCase{"select a) from t", "unexpected ')'"},
                                         RejectionCase{"select dateadd(dd, 1", "missing ')'"},
                                         // SQLite would end the statement there, inside the parentheses.
                                         RejectionCase{"delete from t where Id=(select max(Id) from t; drop table t)",
                                                       "';' inside parentheses"}));

// Position decides in these cases: go is a column name here but a batch separator on a line of its
// own, with opens a common table expression rather than a table hint, and into follows insert
// rather than a select list. A cast to int or float passes where datetime and decimal are refused,
// and a LIKE pattern passes without brackets.
TEST(Translator, LeavesLookalikesOfRejectedConstructsAlone) {
    // Each of these shares a word with a rejected construct but means the same on SQLite.
    const Statements inputs = {
        "select cast(Point as int), cast(Rate as float) from e",
        "insert into t (go) values (1)",
        "select go from t",
        "with recent as (select Id from SignLog) select * from recent",
        "select * from t where name like 'a%' and code like '0_'",
        "insert or replace into t values (1)",
    };
    for (const std::string& input : inputs) EXPECT_EQ(translate(input).statements, Statements{input});
}

}  // namespace
}  // namespace quorvel::sql
