/*
 * Builds the common frame of the record lists: a list view on the left and a column of buttons on
 * the right. Only the close button is connected here; a derived dialog connects the other three
 * and fills the list, and its handlers fetch the row to work on through SelectedRow.
 */
#include "admin/RecordListDialog.h"

#include "app/ListView.h"
#include "app/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TRecordListDialog::TRecordListDialog(QWidget* parent, const char* objectName, const QString& caption,
                                     const QList<std::pair<QString, int>>& columns, const char* listName)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    QStringList headers;
    for (const auto& column : columns) headers << column.first;
    lvList = NewListView(this, listName, headers);
    int width = 0;
    for (int i = 0; i < columns.size(); ++i) {
        lvList->setColumnWidth(i, columns[i].second);
        width += columns[i].second;
    }
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, so without this the
        // Enter key could press one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("新增"));
    btnModify = button("btnModify", QStringLiteral("修改"));
    btnDelete = button("btnDelete", QStringLiteral("删除"));
    btnClose = button("btnClose", QStringLiteral("关闭"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnModify, btnDelete}) buttons->addWidget(b);
    // The stretch pushes the close button to the bottom, away from the three that act on records.
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvList, 1);
    layout->addLayout(buttons);
    // The column widths plus room for the buttons: the role list with 100, 160 and 240 opens 640
    // wide.
    resize(width + 140, 380);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QTreeWidgetItem* TRecordListDialog::SelectedRow(const QString& missing) {
    // Asks for the selection and not the current item, because an item can be current without
    // being selected.
    const QList<QTreeWidgetItem*> selected = lvList->selectedItems();
    if (!selected.isEmpty()) return selected.first();
    Messages::show(this, missing, QStringLiteral("操作提示"), Messages::Icon::Information);
    return nullptr;
}
