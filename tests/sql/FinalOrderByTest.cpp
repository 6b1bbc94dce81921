/*
 * Checks withoutFinalOrderBy on a table of selects: an ORDER BY closing the outermost select is
 * cut off, and other texts come back unchanged.
 */
#include "sql/FinalOrderBy.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::sql {
namespace {

TEST(FinalOrderBy, OnlyATopLevelOrderWithoutALimitAfterItGoes) {
    // The blank before ORDER stays, so the shortened texts end in a space. With a LIMIT the order
    // decides which rows are taken, so it has to remain. Words inside quotes, brackets or
    // parentheses do not count as the final clause.
    const std::pair<std::string, std::string> cases[] = {
        {"select a from t order by a", "select a from t "},
        {"select a from t where b='order by x' order by a desc, b", "select a from t where b='order by x' "},
        {"select a from t union select b from u ORDER\nBY 1", "select a from t union select b from u "},
        {"select a from t order by a limit 5", "select a from t order by a limit 5"},
        {"select a from t order by a limit 5 offset 10", "select a from t order by a limit 5 offset 10"},
        {"select a from (select b as a from u order by b) x", "select a from (select b as a from u order by b) x"},
        {"select row_number() over (order by a) from t", "select row_number() over (order by a) from t"},
        {"select a from t", "select a from t"},
        {"select [order] from t", "select [order] from t"},
    };
    for (const auto& [select, expected] : cases) {
        EXPECT_EQ(std::string(withoutFinalOrderBy(select)), expected) << select;
    }
}

}  // namespace
}  // namespace quorvel::sql
