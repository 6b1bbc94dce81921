#pragma once
// Members taken from the first worksheet of a workbook file: row 1 holds the
// captions, every row from 2 on is one member, up to the first row whose first
// cell is blank. Eleven columns: card number, card-face number, category ID,
// card level ID, name, mobile, sex, age, principal, address, remark. All rows go
// in as one batch, or none does.
#include "platform/Worksheet.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDBAccessor;

// `text` without any carriage return or line feed.
QString replaceenter(const QString& text);

// A member row as it will be written, with the sheet row it came from (1-based).
struct MemberRow {
    int sheetRow = 0;
    QStringList values;  // the eleven columns, cleaned
};

// The member rows of a sheet, cleaned: line breaks gone, blanks trimmed around
// every column but the card number, card-face number and name.
QList<MemberRow> MemberRows(const Worksheet& sheet);

// The insert for one member, every value quoted.
QString MemberInsert(const MemberRow& row);

struct MemberImportOutcome {
    bool ok = false;
    int imported = 0;
    QString message;  // for the operator
};

// Reads `path` (off the UI thread, the windows repainting), checks that every
// row's category and card level exist, and writes all rows in one batch.
// Nothing is written when any of that fails.
MemberImportOutcome ImportMembers(TDBAccessor& dba, const QString& path);
