#pragma once
// Text edits hold no more than the columns they are saved into: the server reports
// each text column's declared size with a dataset's fields, and that is the one
// source of the limits, so an operator cannot type what the column would refuse.
#include "data/ClientDataSet.h"

#include <initializer_list>
#include <utility>

class QLineEdit;
class TDBAccessor;

// An edit and the name of the column it is saved into.
using ColumnEdits = std::initializer_list<std::pair<QLineEdit*, QString>>;

// The declared size of `column` among `fields`; 0 when it is not there or has none.
int DeclaredSize(const QList<TFieldDef>& fields, const QString& column);

// Sets each edit's maximum length to its column's size among `fields`; an edit whose
// column is not there, or has no declared size, is left as it is.
void LimitToColumns(const QList<TFieldDef>& fields, ColumnEdits edits);

// The same with the fields of `table`. A read that fails leaves the edits as they
// are: the server still refuses what its columns cannot hold.
void LimitToColumns(TDBAccessor& dba, const QString& table, ColumnEdits edits);

// The fields of `table`, read without rows; empty when the read fails.
QList<TFieldDef> TableColumns(TDBAccessor& dba, const QString& table);
