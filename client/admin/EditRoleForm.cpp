/*
 * Edits one role: its name, its note and a string of rights shown as a tree. FormShow loads the
 * members into the controls, and btnOkClick checks the input and calls AppendRole for a new role
 * or UpdateRole for an existing one. Rights is the shared state between them: it is set from the
 * tree first and then read by both. A change of role also rewrites the rights stored with the
 * operators who hold it. Execute tells the opener whether anything was stored.
 */
#include "admin/EditRoleForm.h"

#include "admin/RightsTree.h"
#include "app/ColumnLengths.h"
#include "app/DialogLayout.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/QuotedStr.h"
#include "data/RunInTransaction.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kErrorCaption = QStringLiteral("错误信息");

void ShowError(QWidget* parent, const QString& text) {
    Messages::show(parent, text, kErrorCaption, Messages::Icon::Error);
}

}  // namespace

TEditRoleForm::TEditRoleForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EditRoleForm");
    setWindowTitle(QStringLiteral("岗位角色定义"));
    auto* form = new QFormLayout;
    edtRoleId = AddFormRow<QLineEdit>(this, form, "edtRoleId", QStringLiteral("角色编号"));
    // The number is never typed: it is generated for a new role and is the key of an existing one.
    edtRoleId->setReadOnly(true);
    edtRoleId->setStyleSheet("QLineEdit { color: blue; }");
    edtRoleName = AddFormRow<QLineEdit>(this, form, "edtRoleName", QStringLiteral("角色名称"));
    edtRoleNote = AddFormRow<QLineEdit>(this, form, "edtRoleNote", QStringLiteral("角色说明"));
    tvRights = new TRightsTree(this);
    tvRights->setMinimumHeight(530);
    form->addRow(QStringLiteral("角色权限"), tvRights);
    LayOutFormDialog(this, form, btnOk, QStringLiteral("确定(&Y)"), btnCancel, QStringLiteral("取消(&X)"));
    connect(btnOk, &QPushButton::clicked, this, &TEditRoleForm::btnOkClick);
    resize(380, 680);
    // mode and the role's values are set by the opener after construction, so loading them has to
    // wait.
    new LoadOnShow(this, [this] { FormShow(); });
}

// Execute is cleared on each load, so an earlier save cannot pass for a new one.
void TEditRoleForm::FormShow() {
    Execute = false;
    LimitToColumns(frmMain->dba, "Role", {{edtRoleName, "RoleName"}, {edtRoleNote, "RoleNote"}});
    if (mode == ModeNew) {
        // Only a placeholder; AppendRole obtains the real number when the role is saved.
        edtRoleId->setText(QStringLiteral("<待定>"));
        edtRoleName->clear();
        edtRoleNote->clear();
        // A new role starts with each position at '0', meaning no right is granted.
        Rights = QString(TRightsTree::RightsLength, '0');
    } else {
        edtRoleId->setText(RoleId);
        edtRoleName->setText(RoleName);
        edtRoleNote->setText(RoleNote);
    }
    tvRights->SetRight(Rights);
    tvRights->expandAll();
}

// Name and note must both hold more than blanks, and at least one right must be set. RoleName and
// RoleNote change only after a successful save, but Rights is replaced before it, so the opener
// should rely on Rights only when Execute is true.
void TEditRoleForm::btnOkClick() {
    const QString name = edtRoleName->text().trimmed();
    const QString note = edtRoleNote->text().trimmed();
    if (name.isEmpty() || note.isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，角色信息输入不完整，请重新输入！"), QStringLiteral("操作提示"),
                       Messages::Icon::Information);
        return;
    }
    Rights = tvRights->GetRight();
    // A granted right is a '1' in the string, so one without any '1' grants nothing and is
    // refused.
    if (!Rights.contains('1')) {
        Messages::show(this, QStringLiteral("对不起，未指定角色权限，请至少设置一项权限！"), QStringLiteral("操作提示"),
                       Messages::Icon::Information);
        return;
    }
    if (!(mode == ModeNew ? AppendRole(name, note) : UpdateRole(name, note))) return;
    RoleName = name;
    RoleNote = note;
    Execute = true;
    accept();
}

// Obtains a number, inserts the row under it, and hands the number back if the insert fails.
// RoleId is set last, so it never names a role that was not stored.
bool TEditRoleForm::AppendRole(const QString& name, const QString& note) {
    TDBAccessor& dba = frmMain->dba;
    QVariant id;
    if (!dba.GenerateId("Role", "RoleId", "XX", id)) {
        ShowError(this, QStringLiteral("对不起，确定角色编号时出现异常，请稍后再试！"));
        return false;
    }
    TQBParcel parcel;
    parcel.PutStringGoods("RoleId", id.toString());
    parcel.PutStringGoods("RoleName", name);
    parcel.PutStringGoods("RoleNote", note);
    parcel.PutStringGoods("Rights", Rights);
    if (!dba.AppendRecord("Role", parcel)) {
        // Without this the number obtained above would stay taken although no role uses it.
        dba.FreeUnusedId("Role", "RoleId", id);
        ShowError(this, QStringLiteral("对不起，写入到服务器时出现异常1，请稍后再试！"));
        return false;
    }
    RoleId = id.toString();
    return true;
}

// Runs two updates in one transaction, first the role and then its operators. The function passed
// in returns the error of the step that failed, or an ok result, and that decides what is
// reported.
bool TEditRoleForm::UpdateRole(const QString& name, const QString& note) {
    TDBAccessor& dba = frmMain->dba;
    TQBParcel parcel;
    parcel.PutStringGoods("RoleId", RoleId);
    parcel.PutStringGoods("RoleName", name);
    parcel.PutStringGoods("RoleNote", note);
    parcel.PutStringGoods("Rights", Rights);
    // The role and the copies its operators carry change together, or neither does.
    const TCallError failure = RunInTransaction(dba, [&] {
        // Returning here skips the operators' update when the role itself could not be changed.
        if (!dba.UpdateRecord("Role", "RoleId=" + QuotedStr(RoleId), parcel)) return dba.LastError();
        // Each Operator row with this RoleId gets the new string whatever its Rights held before,
        // so rights set differently for one operator do not survive a change of the role.
        return Outcome(dba, dba.ExecuteCommand("update Operator set Rights=" + QuotedStr(Rights) +
                                               " where RoleId=" + QuotedStr(RoleId) + " "));
    });
    if (failure.ok()) return true;
    ShowError(this, QStringLiteral("对不起，写入到服务器时出现异常0，请稍后再试！"));
    return false;
}
