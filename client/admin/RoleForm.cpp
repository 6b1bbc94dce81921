/*
 * Manages the list of roles. FormShow loads the roles into the list, and each row carries its
 * rights string as hidden item data. Adding and changing open TEditRoleForm modally, which hands
 * its values back, and the handlers here update just the affected row without reloading. Deleting
 * is done here directly through dba_, which FormShow must have connected first.
 */
#include "admin/RoleForm.h"

#include "admin/EditRoleForm.h"
#include "app/FormRegistry.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/QuotedStr.h"

#include <QPushButton>
#include <QTreeWidget>

REGISTER_FORM_CLASS(TRoleForm, 3);

namespace {

// The rights have no column of their own; they are kept under RightsRole on the id cell, where
// btnModifyClick picks them up for the editor without another query.
void ShowRole(QTreeWidgetItem* row, const QString& id, const QString& name, const QString& note,
              const QString& rights) {
    row->setText(TRoleForm::ColRoleId, id);
    row->setText(TRoleForm::ColRoleName, name);
    row->setText(TRoleForm::ColRoleNote, note);
    row->setData(TRoleForm::ColRoleId, TRoleForm::RightsRole, rights);
}

}  // namespace

TRoleForm::TRoleForm(QWidget* parent)
    : TRecordListDialog(
          parent, "RoleForm", QStringLiteral("角色管理"),
          {{QStringLiteral("角色编码"), 100}, {QStringLiteral("角色名称"), 160}, {QStringLiteral("角色说明"), 240}}) {
    connect(btnAdd, &QPushButton::clicked, this, &TRoleForm::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TRoleForm::btnModifyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TRoleForm::btnDeleteClick);
    // Loads when the dialog is shown, not during construction.
    new LoadOnShow(this, [this] { FormShow(); });
}

void TRoleForm::FormShow() {
    // The dialog has its own accessor but works over the main form's connection, so this must come
    // before any read or delete.
    dba_.UserConn = frmMain->userconn;
    dba_.TaskTimeout = 10;
    // Cleared before the read, so that a failure leaves an empty list and not outdated rows.
    lvList->clear();
    TClientDataSet cds;
    if (!dba_.ReadDataset("SELECT * FROM ROLE ORDER BY ROLEID", cds)) {
        Messages::show(this, QStringLiteral("对不起，从服务器读角色信息列表失败，请稍后再试！"),
                       QStringLiteral("错误信息"), Messages::Icon::Error);
        return;
    }
    // Constructing an item with the list as parent appends it and makes the list its owner.
    for (cds.First(); !cds.Eof(); cds.Next())
        ShowRole(new QTreeWidgetItem(lvList), cds.FieldByName("RoleId").AsString().trimmed(),
                 cds.FieldByName("RoleName").AsString().trimmed(), cds.FieldByName("RoleNote").AsString().trimmed(),
                 cds.FieldByName("Rights").AsString().trimmed());
}

void TRoleForm::btnAddClick() {
    TEditRoleForm editor(this);
    editor.mode = TEditRoleForm::ModeNew;
    editor.exec();
    // Execute decides, not the return value of exec(); after a cancel the list stays as it is.
    if (!editor.Execute) return;
    // The new role goes to the end of the list; the order by id returns with the next FormShow.
    auto* row = new QTreeWidgetItem(lvList);
    ShowRole(row, editor.RoleId, editor.RoleName, editor.RoleNote, editor.Rights);
    lvList->setCurrentItem(row);
}

void TRoleForm::btnModifyClick() {
    QTreeWidgetItem* row = SelectedRow(QStringLiteral("对不起，请先选中需要修改的角色记录！"));
    if (!row) return;
    const QString id = row->text(ColRoleId);
    // Compared as text, which orders zero-padded ids like numbers: "00" and "01" are refused,
    // while "02" and "10" pass.
    if (id < QStringLiteral("02")) {
        Messages::show(this, QStringLiteral("对不起，编号01为系统管理员角色，不能修改！"), QStringLiteral("操作提示"),
                       Messages::Icon::Information);
        return;
    }
    TEditRoleForm editor(this);
    editor.mode = TEditRoleForm::ModeChange;
    editor.RoleId = id;
    editor.RoleName = row->text(ColRoleName);
    editor.RoleNote = row->text(ColRoleNote);
    editor.Rights = row->data(ColRoleId, RightsRole).toString();
    editor.exec();
    // The id comes from the row itself, since it identifies the role and a change keeps it.
    if (editor.Execute) ShowRole(row, id, editor.RoleName, editor.RoleNote, editor.Rights);
}

void TRoleForm::btnDeleteClick() {
    QTreeWidgetItem* row = SelectedRow(QStringLiteral("对不起，请先选中需要删除的角色记录！"));
    if (!row) return;
    const QString id = row->text(ColRoleId);
    // The same text comparison with a higher limit, so roles "02" to "04" can be changed but not
    // deleted.
    if (id < QStringLiteral("05")) {
        Messages::show(this, QStringLiteral("对不起，编号00-04为内置角色，不能删除！"), QStringLiteral("操作提示"),
                       Messages::Icon::Information);
        return;
    }
    // Anything but an explicit Ok, such as closing the question, leaves the role alone.
    if (Messages::show(this, QStringLiteral("是否确认删除当前选中的岗位角色记录？"), QStringLiteral("删除确认"),
                       Messages::Icon::Question, Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    // Operators of the role keep its id and their copy of its rights.
    if (!dba_.ExecuteCommand("DELETE FROM ROLE WHERE ROLEID=" + QuotedStr(id))) {
        Messages::show(this, QStringLiteral("对不起，删除选中的角色记录失败！"), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        return;
    }
    // Reached after the delete has succeeded, so the id of a role that still exists is not passed
    // on as unused.
    dba_.FreeUnusedId("Role", "RoleId", id);
    // Deleting an item also takes it out of its tree, so no reload is needed.
    delete row;
}
