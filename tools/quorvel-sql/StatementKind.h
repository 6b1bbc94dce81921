#pragma once
#include <QString>

// Whether `sql` is a select, judged by its first word after whitespace and
// comments; quorvel-sql reads those as datasets and executes everything else.
bool IsSelectStatement(const QString& sql);
