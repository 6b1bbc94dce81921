#pragma once
// Which statements answer with columns. The server and quorvel-sql both ask, so
// a statement is read as a dataset or run for its row count the same way on
// either side.
#include <string_view>

namespace quorvel::sql {

// A select, possibly behind comments and opening parentheses, or a WITH whose
// main statement is a select. A WITH that ends in insert, update or delete is no
// select; nor is a word that merely starts with "select", nor text that does not
// tokenize.
bool isSelectStatement(std::string_view sql);

}  // namespace quorvel::sql
