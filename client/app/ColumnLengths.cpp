/*
 * Looks up column sizes by name, ignoring case, and applies them to edits; the table overload
 * fetches the fields and hands them to the list overload.
 */
#include "app/ColumnLengths.h"

#include "data/DbAccessor.h"

#include <QLineEdit>

int DeclaredSize(const QList<TFieldDef>& fields, const QString& column) {
    for (const TFieldDef& field : fields) {
        if (field.name.compare(column, Qt::CaseInsensitive) == 0) return field.size;
    }
    return 0;
}

void LimitToColumns(const QList<TFieldDef>& fields, ColumnEdits edits) {
    for (const auto& [edit, column] : edits) {
        // Size 0 is skipped because a maximum length of 0 would let nothing be typed.
        if (const int size = DeclaredSize(fields, column); size > 0) edit->setMaxLength(size);
    }
}

QList<TFieldDef> TableColumns(TDBAccessor& dba, const QString& table) {
    TClientDataSet empty;
    // The condition is false for each row, yet the result still carries its fields.
    if (!dba.ReadDataset("select * from " + table + " where 1=0", empty)) return {};
    return empty.FieldDefs();
}

void LimitToColumns(TDBAccessor& dba, const QString& table, ColumnEdits edits) {
    LimitToColumns(TableColumns(dba, table), edits);
}
