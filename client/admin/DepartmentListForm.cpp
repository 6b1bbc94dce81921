/*
 * Shows the rows of OperatorClass as a two-column list and lets the user add, change or delete
 * them. The list items are also the working data: the handlers take the code from column 0 and the
 * name from column 1. Adding and changing are left to TEditDepartmentForm, which does its own
 * storing, while deleting is done here. After a success the handlers adjust the one item concerned
 * and do not read the table again, so changes from other desks show up when FormShow next runs.
 */
#include "admin/DepartmentListForm.h"

#include "admin/EditDepartmentForm.h"
#include "app/FormRegistry.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/Entity_OperatorClass.h"
#include "data/QuotedStr.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

REGISTER_FORM_CLASS(TDepartmentListForm, 2);

namespace {

const QString kNotice = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误信息");
// Compared with the item text exactly, which works for a padded code because FormShow trims what
// it reads.
const QString kBuiltIn = QStringLiteral("00");

}  // namespace

TDepartmentListForm::TDepartmentListForm(QWidget* parent)
    : TRecordListDialog(parent, "DepartmentListForm", QStringLiteral("分店编码管理"),
                        {{QStringLiteral("分店代码"), 120}, {QStringLiteral("分店名称"), 200}}, "lvDepart") {
    // Qt would otherwise widen the name column to fill the view.
    lvList->header()->setStretchLastSection(false);
    connect(btnAdd, &QPushButton::clicked, this, &TDepartmentListForm::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TDepartmentListForm::btnModifyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TDepartmentListForm::btnDeleteClick);
    new LoadOnShow(this, [this] { FormShow(); });
}

// The list is cleared before the read, so a failed read leaves it empty and no stale rows can be
// edited.
void TDepartmentListForm::FormShow() {
    lvList->clear();
    TClientDataSet cds;
    if (!frmMain->dba.ReadDataset("SELECT * FROM OperatorClass ORDER BY DepartID", cds)) {
        Messages::show(this, QStringLiteral("对不起，从服务器读部门代码列表失败，请稍后再试！"), kError,
                       Messages::Icon::Error);
        return;
    }
    for (cds.First(); !cds.Eof(); cds.Next()) {
        // Constructing an item with lvList as its parent adds it to the list, which then owns it.
        new QTreeWidgetItem(lvList, {cds.FieldByName("DepartId").AsString().trimmed(),
                                       cds.FieldByName("DepartName").AsString().trimmed()});
    }
}

// An empty message means that nothing stands in the way, so callers must pass two non-empty texts.
// No selection gives the first text, "00" the second, and a code such as "01" returns true without
// a message.
bool TDepartmentListForm::SelectedOtherBranch(const QString& noSelectionMessage, const QString& builtInMessage) {
    const QTreeWidgetItem* item = lvList->currentItem();
    const QString message = !item ? noSelectionMessage : item->text(0) == kBuiltIn ? builtInMessage : QString();
    if (message.isEmpty()) return true;
    Messages::show(this, message, kNotice, Messages::Icon::Information);
    return false;
}

void TDepartmentListForm::btnAddClick() {
    TEditDepartmentForm editor(this);
    editor.mode = TEditDepartmentForm::ModeNew;
    editor.exec();
    // Execute stays false when the editor is cancelled, so a row appears here only once it has
    // been stored.
    if (editor.Execute) new QTreeWidgetItem(lvList, {editor.DepartId, editor.DepartName});
}

void TDepartmentListForm::btnModifyClick() {
    if (!SelectedOtherBranch(QStringLiteral("对不起，请先选中需要修改的部门记录！"),
                             QStringLiteral("对不起，单位本级为系统内置的部门代码，不用进行编辑！")))
        return;
    // Not null here, since SelectedOtherBranch has just returned true for it.
    QTreeWidgetItem* item = lvList->currentItem();
    TEditDepartmentForm editor(this);
    editor.mode = TEditDepartmentForm::ModeChange;
    // Code and name go in before exec, because the editor fills its boxes from them and keeps this
    // code to find the row again.
    editor.DepartId = item->text(0);
    editor.DepartName = item->text(1);
    editor.exec();
    if (!editor.Execute) return;
    item->setText(0, editor.DepartId);
    item->setText(1, editor.DepartName);
}

// Refuses a missing selection and the built-in branch first, then asks, then deletes in the
// database, and only then in the list. A failure at the database leaves the item in place, so the
// list still matches the table.
void TDepartmentListForm::btnDeleteClick() {
    if (!SelectedOtherBranch(QStringLiteral("对不起，请先选中需要删除的部门编码记录！"),
                             QStringLiteral("对不起，单位本级为系统内置的部门代码，不能删除！")))
        return;
    QTreeWidgetItem* item = lvList->currentItem();
    if (Messages::show(this, QStringLiteral("是否确认删除当前选中的部门编码记录？"), QStringLiteral("删除确认"),
                       Messages::Icon::Question, Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    // Operators and rows that carry the code keep it.
    if (!TOperatorClass::DeleteFromDB(frmMain->dba, "DepartID=" + QuotedStr(item->text(0)))) {
        Messages::show(this, QStringLiteral("对不起，删除选中的部门记录失败！"), kError, Messages::Icon::Error);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree.
    delete item;
}

