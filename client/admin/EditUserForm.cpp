/*
 * Runs the dialog in which one operator is entered or changed. FormShow refills the branch and
 * role lists and puts the opener's values into the fields according to mode. btnOkClick then
 * checks the input, reads the chosen role's rights from the database and hands everything as one
 * OperatorEntry to AddOperator or ChangeOperator. The list entries are plain text of the form
 * "<id>-<name>", so filling, choosing and reading back all depend on that one format. The public
 * values and Execute are set after a successful save, so the opener must look at Execute before
 * using them.
 */
#include "admin/EditUserForm.h"

#include "admin/OperatorWriter.h"
#include "app/ColumnLengths.h"
#include "app/DialogLayout.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/Entity_Role.h"
#include "data/QuotedStr.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kErrorCaption = QStringLiteral("错误信息");

// "*未确定*" and then "<id>-<name>" for each row of `select`.
void FillChoices(QComboBox* box, const QString& select, const char* idField, const char* nameField) {
    // The lists are rebuilt on each call, so entries from an earlier showing must go first or they
    // would appear twice.
    box->clear();
    // This entry has to stay at index 0: ChooseEntry and ChosenEntry both treat that index as
    // "nothing chosen".
    box->addItem(TEditUserForm::Undecided);
    TClientDataSet cds;
    // After a failed read the box holds just the undecided entry.
    if (!frmMain->dba.ReadDataset(select, cds)) return;
    for (cds.First(); !cds.Eof(); cds.Next())
        box->addItem(cds.FieldByName(idField).AsString().trimmed() + "-" +
                     cds.FieldByName(nameField).AsString().trimmed());
}

// The first entry whose id (the text before "-") is `id`, else "*未确定*".
void ChooseEntry(QComboBox* box, const QString& id) {
    // Starts at 1 to skip the undecided entry. For "03-North-East" the section before the first
    // dash is "03", and that whole text must equal the id, so "3" does not match it.
    for (int i = 1; i < box->count(); ++i) {
        if (box->itemText(i).section('-', 0, 0) == id) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(0);
}

// The chosen entry's id and name; `fallback` for "*未确定*".
std::pair<QString, QString> ChosenEntry(const QComboBox* box, std::pair<QString, QString> fallback) {
    // Index 0 is the undecided entry, and -1 is what Qt reports when nothing is current.
    if (box->currentIndex() <= 0) return fallback;
    const QString text = box->currentText();
    // The split is at the first dash, so a name may contain dashes but an id may not:
    // "03-North-East" gives "03" and "North-East".
    const int dash = text.indexOf('-');
    return {text.left(dash), text.mid(dash + 1)};
}

}  // namespace

TEditUserForm::TEditUserForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EditUserForm");
    setWindowTitle(QStringLiteral("操作员记录编辑"));
    auto* form = new QFormLayout;
    edtOperatorId = AddFormRow<QLineEdit>(this, form, "edtOperatorId", QStringLiteral("登录账号"));
    edtPassword = AddFormRow<QLineEdit>(this, form, "edtPassword", QStringLiteral("登录密码"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtOperatorName = AddFormRow<QLineEdit>(this, form, "edtOperatorName", QStringLiteral("人员姓名"));
    cbbDepart = AddFormRow<QComboBox>(this, form, "cbbDepart", QStringLiteral("所属分店"));
    cbbRole = AddFormRow<QComboBox>(this, form, "cbbRole", QStringLiteral("岗位角色"));
    for (QComboBox* box : {cbbDepart, cbbRole}) box->setMinimumWidth(200);
    LayOutFormDialog(this, form, btnOk, QStringLiteral("确定(&Y)"), btnCancel, QStringLiteral("取消(&X)"));
    connect(btnOk, &QPushButton::clicked, this, &TEditUserForm::btnOkClick);
    // The loading waits for the showing because the opener sets mode and the operator's values
    // after construction.
    new LoadOnShow(this, [this] { FormShow(); });
}

void TEditUserForm::FormShow() {
    // Reset on each showing, so that cancelling does not leave the result of an earlier save
    // standing.
    Execute = false;
    LimitToColumns(frmMain->dba, "Operator", {{edtOperatorId, "OperatorId"}, {edtOperatorName, "OperatorName"}});
    // Both lists must be filled before an index is set or ChooseEntry searches them further down.
    FillChoices(cbbDepart, "SELECT * FROM OperatorClass ORDER BY DepartID", "DepartId", "DepartName");
    FillChoices(cbbRole, "SELECT * FROM ROLE ORDER BY ROLEID", "RoleId", "RoleName");
    edtPassword->clear();
    if (mode == ModeNew) {
        edtOperatorId->clear();
        // Undoes the lock and the grey style that a change puts on the account field, in case the
        // same dialog object is shown again for a new operator.
        edtOperatorId->setReadOnly(false);
        edtOperatorId->setStyleSheet(QString());
        edtOperatorName->clear();
        cbbDepart->setCurrentIndex(0);
        cbbRole->setCurrentIndex(0);
        return;
    }
    edtOperatorId->setText(OperatorId);
    // The account is the key by which ChangeOperator finds the row and the server account, so it
    // must not be edited here; another id would address another operator.
    edtOperatorId->setReadOnly(true);
    edtOperatorId->setStyleSheet("QLineEdit { background: #e0e0e0; color: blue; }");
    edtPassword->setPlaceholderText(QStringLiteral("不修改请留空"));
    edtOperatorName->setText(OperatorName);
    ChooseEntry(cbbDepart, DepartId);
    ChooseEntry(cbbRole, RoleId);
}

void TEditUserForm::btnOkClick() {
    // Trimming comes before the check, so input made of blanks alone counts as empty.
    const QString account = edtOperatorId->text().trimmed();
    const QString password = edtPassword->text().trimmed();
    const QString name = edtOperatorName->text().trimmed();
    // A change may leave the password empty: the stored one stays.
    if (account.isEmpty() || name.isEmpty() || (mode == ModeNew && password.isEmpty())) {
        Messages::show(this, QStringLiteral("对不起，操作员信息输入不完整，请重新输入！"), QStringLiteral("操作提示"),
                       Messages::Icon::Information);
        return;
    }
    const auto [departId, departName] = ChosenEntry(cbbDepart, {"00", QStringLiteral("管理员")});
    const auto [roleId, roleNameChosen] = ChosenEntry(cbbRole, {"00", QStringLiteral("系统管理员")});
    const auto role = TRole::ReadFromDB(frmMain->dba, "RoleId=" + QuotedStr(roleId));
    // Without the role there is no rights string to copy into the operator, so the save stops
    // before anything is written.
    if (!role) {
        Messages::show(this, QStringLiteral("对不起，从数据库中获取权限控制串失败，请稍后再试！"),
                       QStringLiteral("操作提示"), Messages::Icon::Error);
        return;
    }
    // Branch and role go in twice: split into id and name for the operator row, such as "03" and
    // "North", and as the full list text "03-North" for the server account.
    const OperatorEntry entry{account,
                              name,
                              password,
                              departId,
                              departName,
                              roleId,
                              roleNameChosen,
                              role->f_Rights().trimmed(),
                              cbbDepart->currentText(),
                              cbbRole->currentText()};
    TUserManage& users = frmMain->usermanage;
    // Each outcome other than Saved returns without accept(), which keeps the dialog open with the
    // input still in its fields.
    switch (mode == ModeNew ? AddOperator(frmMain->dba, users, entry) : ChangeOperator(frmMain->dba, users, entry)) {
    case OperatorSave::Saved:
        break;
    case OperatorSave::CountFailed:
        Messages::show(this, QStringLiteral("对不起，提交信息到服务器时出现异常，请稍后再试！"), kErrorCaption,
                       Messages::Icon::Error);
        return;
    case OperatorSave::Exists:
        Messages::show(this, QStringLiteral("对不起，指定的人员编号已经存在，不能重复！"), kErrorCaption,
                       Messages::Icon::Error);
        return;
    case OperatorSave::Missing:
        Messages::show(this, QStringLiteral("对不起，当前编辑的人员记录已经不存在，无法保存！"),
                       QStringLiteral("冲突提示"), Messages::Icon::Error);
        return;
    case OperatorSave::WriteFailed:
        Messages::show(this, QStringLiteral("对不起，写入到服务器时出现异常，请稍后再试！"), kErrorCaption,
                       Messages::Icon::Error);
        return;
    }
    // Reached after a successful save, so the opener sees the trimmed values that were written.
    OperatorId = account;
    OperatorName = name;
    DepartId = departId;
    DepartName = departName;
    RoleId = roleId;
    roleName = roleNameChosen;
    Execute = true;
    accept();
}
