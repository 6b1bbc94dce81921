#pragma once
// The frame the role, operator and branch lists share: a list of records and the
// buttons "新增", "修改", "删除" and "关闭" beside it.
#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TRecordListDialog : public QDialog {
    Q_OBJECT
public:
    // columns: each header with its width; listName: the list's object name.
    TRecordListDialog(QWidget* parent, const char* objectName, const QString& caption,
                      const QList<std::pair<QString, int>>& columns, const char* listName = "lvList");

    QTreeWidget* lvList;
    QPushButton* btnAdd;
    QPushButton* btnModify;
    QPushButton* btnDelete;
    QPushButton* btnClose;

protected:
    // The selected row; null (after showing `missing`) when there is none.
    QTreeWidgetItem* SelectedRow(const QString& missing);
};
