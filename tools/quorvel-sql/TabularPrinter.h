#pragma once
// quorvel-sql's output of a dataset: a header line of column names, then one
// line a row, values tab-separated. NULL prints as NULL, date-times as
// "yyyy-MM-dd HH:mm:ss", blobs as 0x followed by lowercase hex; a tab, line
// break or backslash inside a value prints as \t, \n (\r) or \\.
#include <QString>

class QTextStream;
class TClientDataSet;

void PrintDataSet(TClientDataSet& dataSet, QTextStream& out);
