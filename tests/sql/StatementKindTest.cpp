/*
 * Checks isSelectStatement on a table of statements, where the answer depends on the first word
 * that counts once blanks, comments and opening parentheses are passed.
 */
#include "sql/StatementKind.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* sql;
    bool select;
};

// The server once skipped parentheses but not comments and took any word
// starting with "select"; quorvel-sql skipped comments but not parentheses;
// neither knew WITH. Those cases lead the table.
TEST(StatementKind, SelectsAreToldFromOtherStatements) {
    // After WITH, the statement behind the definitions decides, so a delete or update there gives
    // false. A parenthesis inside quoted text must not close a definition, and [select] is a name,
    // not the keyword. Comments nest, so the first closing mark does not end an outer one. An
    // unclosed comment swallows the rest, which leaves no statement.
    const Case cases[] = {
        {"-- the newest first\nselect 7 as v", true},
        {"/* a note */ SELECT 7", true},
        {"/* outer /* nested */ still a comment */ select 7", true},
        {"(select 7 as v)", true},
        {" ( (Select 7) union (select 8))", true},
        {"selected_total = 1", false},
        {"select_rows", false},
        {"with t as (select 7 as v) select v from t", true},
        {"WITH t(v) AS (SELECT 7), u AS (SELECT v FROM t) SELECT * FROM u", true},
        {"with t as (select 'C001' as c) delete from Employee where CardId in (select c from t)", false},
        {"with t as (select ') select' as c) update Employee set Name = (select c from t)", false},
        {"with [select] as (select 1 as v) insert into x select v from [select]", false},
        {"select", true},
        {"select*from Employee", true},
        {"\t\r\n SELECT CardId FROM Employee", true},
        {"update Employee set Point = 1", false},
        {"insert into Employee(CardId) select 'x'", false},
        {"-- select 1\nupdate Employee set Point = 1", false},
        {"/* select 1 */ delete from Employee", false},
        {"/* select 1", false},
        {"exec PagingQuery", false},
        {"", false},
        {"   ", false},
        {"with", false},
    };
    // The statement is printed on failure, because all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(quorvel::sql::isSelectStatement(c.sql), c.select) << c.sql;
}

}  // namespace
