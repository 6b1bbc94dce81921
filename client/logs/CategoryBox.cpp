/*
 * Refills the box from the Department table on each call, dropping earlier entries and selecting
 * the one for all categories.
 */
#include "logs/CategoryBox.h"

#include "app/Main.h"
#include "app/MessageBox.h"

#include <QComboBox>

void FillCategoryBox(QComboBox* box, QWidget* dialog) {
    box->clear();
    box->addItem(QStringLiteral("所有分类"), 0);
    box->setCurrentIndex(0);
    TClientDataSet categories;
    if (!frmMain->dba.ReadDataset("select Id,DepName from Department order by Id", categories)) {
        Messages::show(dialog, QStringLiteral("读取分类资料失败，请稍候再试！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    // The trimmed name is for display; the Id is stored as an integer, like the 0 of the first
    // entry.
    for (categories.First(); !categories.Eof(); categories.Next())
        box->addItem(categories.FieldByName("DepName").AsString().trimmed(), categories.FieldByName("Id").AsInteger());
}
