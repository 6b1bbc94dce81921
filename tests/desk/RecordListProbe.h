#pragma once
// Reaching the rows of the role, operator and branch lists as an operator would.
#include "admin/RecordListDialog.h"
#include "app/LoadOnShow.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

// The row whose `column` holds `id`, or null.
inline QTreeWidgetItem* RowOf(TRecordListDialog& form, int column, const QString& id) {
    for (int i = 0; i < form.lvList->topLevelItemCount(); ++i)
        if (form.lvList->topLevelItem(i)->text(column) == id) return form.lvList->topLevelItem(i);
    return nullptr;
}

// The list shown and read, with the row of `id` selected when given.
inline void OpenList(TRecordListDialog& form, int column, const QString& id = {}) {
    form.show();
    LoadOnShow::Of(&form)->Ensure();
    if (id.isEmpty()) return;
    QTreeWidgetItem* row = RowOf(form, column, id);
    ASSERT_NE(row, nullptr) << id.toStdString();
    form.lvList->setCurrentItem(row);
}
