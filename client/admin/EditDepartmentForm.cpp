/*
 * Edits one branch and stores it in OperatorClass. The opener sets mode, and for a change DepartId
 * and DepartName, after construction and before exec; FormShow then fills the boxes. btnSaveClick
 * reads the boxes back into the same members and calls Insert or Update, both of which use
 * CodeTaken to look before they write. A refusal or failure is reported where it occurs and keeps
 * the editor open; only a stored branch sets Execute and closes it.
 */
#include "admin/EditDepartmentForm.h"

#include "app/ColumnLengths.h"
#include "app/DialogLayout.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/Entity_OperatorClass.h"
#include "data/QuotedStr.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kNotice = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误信息");
const QString kAccessFailed = QStringLiteral("对不起，访问数据库失败，请稍后再试！");

}  // namespace

TEditDepartmentForm::TEditDepartmentForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EditDepartmentForm");
    setWindowTitle(QStringLiteral("分店记录编辑"));
    auto* form = new QFormLayout;
    edtDepartId = AddFormRow<QLineEdit>(this, form, "edtDepartId", QStringLiteral("分店代码"));
    edtDepartId->setMaxLength(2);
    edtDepartName = AddFormRow<QLineEdit>(this, form, "edtDepartName", QStringLiteral("分店名称"));
    edtDepartName->setMaxLength(32);
    edtDepartName->setMinimumWidth(200);
    // btnSave and btnCancel receive their buttons in this call, so the lines that use btnSave have
    // to follow it.
    LayOutFormDialog(this, form, btnSave, QStringLiteral("保存"), btnCancel, QStringLiteral("取消"), "btnSave",
                     "btnCancel");
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TEditDepartmentForm::btnSaveClick);
    // FormShow cannot be called directly here: the opener has not yet set mode, code and name.
    new LoadOnShow(this, [this] { FormShow(); });
}

void TEditDepartmentForm::FormShow() {
    LimitToColumns(frmMain->dba, "OperatorClass", {{edtDepartId, "DepartId"}, {edtDepartName, "DepartName"}});
    if (mode == ModeChange) {
        edtDepartId->setText(DepartId);
        edtDepartName->setText(DepartName);
        // Saving overwrites DepartId with the input, so the code by which the row is found has to
        // be kept apart.
        OldDepartId = DepartId;
    } else {
        edtDepartId->clear();
        edtDepartName->clear();
    }
}

// The trimmed input lands in DepartId and DepartName before it is checked or stored, so after a
// refused save followed by a cancel they hold unsaved text. Openers must test Execute before using
// them. Only the code is required.
void TEditDepartmentForm::btnSaveClick() {
    DepartId = edtDepartId->text().trimmed();
    DepartName = edtDepartName->text().trimmed();
    if (DepartId.isEmpty()) {
        Messages::show(this, QStringLiteral("必须输入合适的分店代码（两位字符），请重新输入！"), kNotice,
                       Messages::Icon::Information);
        return;
    }
    if (!(mode == ModeChange ? Update() : Insert())) return;
    Execute = true;
    accept();
}

void TEditDepartmentForm::btnCancelClick() { reject(); }

// The result has three states, so callers must test for none before using the value. Treating none
// as false would let Insert go on after a failed read.
std::optional<bool> TEditDepartmentForm::CodeTaken(const QString& code) {
    QVariant count;
    if (!frmMain->dba.ReadSimpleResult("SELECT COUNT(*) FROM OperatorClass WHERE DepartID=" + QuotedStr(code), count)) {
        Messages::show(this, kAccessFailed, kError, Messages::Icon::Error);
        return std::nullopt;
    }
    return count.toInt() > 0;
}

bool TEditDepartmentForm::Insert() {
    const auto taken = CodeTaken(DepartId);
    // CodeTaken has already told the user, so no second message is given.
    if (!taken) return false;
    if (*taken) {
        Messages::show(this, QStringLiteral("对不起，指定的分店代码已经存在，请重新输入！"), kError,
                       Messages::Icon::Error);
        return false;
    }
    TOperatorClass branch;
    branch.set_f_DepartId(DepartId);
    branch.set_f_DepartName(DepartName);
    if (!branch.InsertToDB(frmMain->dba)) {
        Messages::show(this, kAccessFailed, kNotice, Messages::Icon::Information);
        return false;
    }
    return true;
}

// Requires the old code to exist still and, if the code really changes, the new one to be free.
// Going from "01" to "02" counts both codes; changing only the name of "01" counts just that one.
bool TEditDepartmentForm::Update() {
    // A failed read is no proof that another desk deleted the branch: only a count of 0 is.
    const auto stillThere = CodeTaken(OldDepartId);
    if (!stillThere) return false;
    if (!*stillThere) {
        Messages::show(this, QStringLiteral("对不起，正在编辑的记录被其他操作员删除，无法保存！"),
                       QStringLiteral("冲突提示"), Messages::Icon::Error);
        return false;
    }
    // The database compares codes without regard to case: "ab" to "AB" is no new code,
    // and testing it would find the branch itself.
    if (DepartId.compare(OldDepartId, Qt::CaseInsensitive) != 0) {
        const auto taken = CodeTaken(DepartId);
        if (!taken) return false;
        if (*taken) {
            Messages::show(this, QStringLiteral("对不起，重新指定的分店代码已经存在，请重新输入！"), kError,
                           Messages::Icon::Error);
            return false;
        }
    }
    TOperatorClass branch;
    branch.set_f_DepartId(DepartId);
    branch.set_f_DepartName(DepartName);
    // The row still carries the old code at this point, so the condition must use OldDepartId;
    // DepartId is the new value being written.
    if (!branch.UpdateToDB(frmMain->dba, "DepartId=" + QuotedStr(OldDepartId))) {
        Messages::show(this, QStringLiteral("对不起，更新到数据库失败，请稍后再试！"), kError, Messages::Icon::Error);
        return false;
    }
    return true;
}
