/*
 * Loads the custom-field rows into a dataset and weeds out, with a message for each, those whose
 * column name cannot be spliced into SQL as it stands.
 */
#include "members/CustomFieldColumns.h"

#include "app/Main.h"
#include "app/MessageBox.h"
#include "common/SqlQuote.h"
#include "data/ClientDataSet.h"

bool ReadCustomFields(QWidget* window, const QString& select, TClientDataSet& fields) {
    if (!frmMain->dba.ReadDataset(select, fields)) return false;
    for (fields.First(); !fields.Eof();) {
        const QString column = fields.FieldByName("Field").AsString();
        if (quorvel::isPlainIdentifier(column.toStdString())) {
            fields.Next();
            continue;
        }
        Messages::show(window,
                       QStringLiteral("自定义字段“%1”的字段名称“%2”无效，已略过该字段！")
                           .arg(fields.FieldByName("FieldName").AsString(), column),
                       QStringLiteral("提示"), Messages::Icon::Information);
        // No Next here: Delete leaves the following row current, and stepping on would skip it
        // unchecked.
        fields.Delete();
    }
    fields.First();
    return true;
}
