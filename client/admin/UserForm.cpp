/*
 * Reads the operators into list rows and afterwards works from those rows: changing and deleting
 * take their values from the selected row, not from a fresh read. The editor dialog receives its
 * starting values through its fields before it runs, and its Execute flag then decides whether the
 * same fields are written back to a row. A deletion reaches the database first and the row goes
 * only once that succeeds, so the list follows each action without being reloaded.
 */
#include "admin/UserForm.h"

#include "admin/EditUserForm.h"
#include "admin/OperatorWriter.h"
#include "app/FormRegistry.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/Entity_Operator.h"

#include <QPushButton>
#include <QTreeWidget>

REGISTER_FORM_CLASS(TUserForm, 4);

namespace {

const QString kInfoCaption = QStringLiteral("操作提示");
const QString kErrorCaption = QStringLiteral("错误信息");

// Both ids are stored as item data on the account column, not on the branch and role columns that
// show the names. btnModifyClick reads them from that same column, so the two places must change
// together.
void ShowOperator(QTreeWidgetItem* row, const QString& id, const QString& name, const QString& departId,
                  const QString& departName, const QString& roleId, const QString& roleName) {
    row->setText(TUserForm::ColOperatorId, id);
    row->setText(TUserForm::ColOperatorName, name);
    row->setText(TUserForm::ColDepartName, departName);
    row->setText(TUserForm::ColRoleName, roleName);
    row->setData(TUserForm::ColOperatorId, TUserForm::DepartIdRole, departId);
    row->setData(TUserForm::ColOperatorId, TUserForm::RoleIdRole, roleId);
}

void ShowEditorValues(QTreeWidgetItem* row, const TEditUserForm& editor) {
    ShowOperator(row, editor.OperatorId, editor.OperatorName, editor.DepartId, editor.DepartName, editor.RoleId,
                 editor.roleName);
}

}  // namespace

TUserForm::TUserForm(QWidget* parent)
    : TRecordListDialog(parent, "UserForm", QStringLiteral("系统操作员管理"),
                        {{QStringLiteral("操作员帐号"), 120},
                         {QStringLiteral("操作员姓名"), 140},
                         {QStringLiteral("所属分店"), 160},
                         {QStringLiteral("岗位角色"), 140}}) {
    connect(btnAdd, &QPushButton::clicked, this, &TUserForm::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TUserForm::btnModifyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TUserForm::btnDeleteClick);
    new LoadOnShow(this, [this] { FormShow(); });
}

void TUserForm::FormShow() {
    // Clearing comes first so that a repeated load does not double the rows; after a failed read
    // the list stays empty.
    lvList->clear();
    const auto operators = TOperatorList::ReadFromDB(frmMain->dba, {}, "OperatorId");
    if (!operators) {
        Messages::show(this, QStringLiteral("对不起，读取用户列表失败，请稍后再试！"), kErrorCaption,
                       Messages::Icon::Error);
        return;
    }
    for (int i = 0; i < operators->Count(); ++i) {
        const TOperator* op = operators->Get(i);
        // The trimming also serves Protected, which compares the whole account: "admin" followed
        // by padding would not equal "ADMIN".
        ShowOperator(new QTreeWidgetItem(lvList), op->f_OperatorId().trimmed(), op->f_OperatorName().trimmed(),
                     op->f_DepartId().trimmed(), op->f_DepartName().trimmed(), op->f_RoleId().trimmed(),
                     op->f_RoleName().trimmed());
    }
}

// True means the caller must stop, the message having been shown already. For example "Admin" is
// refused, while "admin2" returns false and goes on.
bool TUserForm::Protected(const QString& operatorId, const QString& refusal) {
    if (operatorId.toUpper() != QStringLiteral("ADMIN")) return false;
    Messages::show(this, refusal, kInfoCaption, Messages::Icon::Information);
    return true;
}

void TUserForm::btnAddClick() {
    TEditUserForm editor(this);
    editor.mode = TEditUserForm::ModeNew;
    editor.exec();
    // Execute is tested, not the result of exec, so a row is added only when the editor has set
    // it.
    if (!editor.Execute) return;
    auto* row = new QTreeWidgetItem(lvList);
    ShowEditorValues(row, editor);
    lvList->setCurrentItem(row);
}

void TUserForm::btnModifyClick() {
    QTreeWidgetItem* row = SelectedRow(QStringLiteral("对不起，请先选中需要修改的人员记录！"));
    if (!row) return;
    const QString id = row->text(ColOperatorId);
    if (Protected(id, QStringLiteral("对不起，选中的人员为内置的超级管理员记录，不用修改！"))) return;
    TEditUserForm editor(this);
    editor.mode = TEditUserForm::ModeChange;
    // These fields must be filled before exec, which returns only when the dialog has closed.
    editor.OperatorId = id;
    editor.OperatorName = row->text(ColOperatorName);
    editor.DepartId = row->data(ColOperatorId, DepartIdRole).toString();
    editor.DepartName = row->text(ColDepartName);
    editor.RoleId = row->data(ColOperatorId, RoleIdRole).toString();
    editor.roleName = row->text(ColRoleName);
    editor.exec();
    if (editor.Execute) ShowEditorValues(row, editor);
}

void TUserForm::btnDeleteClick() {
    QTreeWidgetItem* row = SelectedRow(QStringLiteral("对不起，请先选中需要删除的人员记录！"));
    if (!row) return;
    const QString id = row->text(ColOperatorId);
    if (Protected(id, QStringLiteral("对不起，选中的人员为内置的超级管理员记录，不能删除！"))) return;
    if (Messages::show(this, QStringLiteral("是否确认删除当前选中的人员记录？"), QStringLiteral("删除确认"),
                       Messages::Icon::Question, Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    if (!RemoveOperator(frmMain->dba, frmMain->usermanage, id)) {
        Messages::show(this, QStringLiteral("对不起，从数据库删除人员记录时出现异常，请稍后再试！"), kErrorCaption,
                       Messages::Icon::Error);
        return;
    }
    // Deleting the item also takes it out of the tree.
    delete row;
}
