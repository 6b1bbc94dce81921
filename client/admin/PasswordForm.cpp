/*
 * Lets the signed-on operator replace the own password. FormShow empties the fields and limits the
 * length of the new password. btnOkClick compares the two new entries locally and then leaves the
 * check of the old password and the change itself to ChangePassword on the shared user manager,
 * whose result decides which message appears and whether the dialog stays open.
 */
#include "admin/PasswordForm.h"

#include "app/ColumnLengths.h"
#include "app/DialogLayout.h"
#include "app/FormRegistry.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "common/PasswordCipher.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

REGISTER_FORM_CLASS(TPasswordForm, 1);

TPasswordForm::TPasswordForm(QWidget* parent) : QDialog(parent) {
    setObjectName("PasswordForm");
    setWindowTitle(QStringLiteral("登录密码修改"));
    auto* form = new QFormLayout;
    // Creates one labelled row with masked input, so that all three fields hide what is typed.
    auto field = [&](const char* name, const QString& label) {
        auto* edit = AddFormRow<QLineEdit>(this, form, name, label);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    edtOldPassword = field("edtOldPassword", QStringLiteral("原 密 码"));
    edtNewPassword = field("edtNewPassword", QStringLiteral("新 密 码"));
    edtRepeatPassword = field("edtRepeatPassword", QStringLiteral("再输一次"));
    LayOutFormDialog(this, form, btnOk, QStringLiteral("确定(&Y)"), btnCancel, QStringLiteral("取消(&X)"));
    connect(btnOk, &QPushButton::clicked, this, &TPasswordForm::btnOkClick);
    new LoadOnShow(this, [this] { FormShow(); });
}

void TPasswordForm::FormShow() {
    // Emptied on each showing, so that passwords typed earlier do not remain in a dialog object
    // that is shown again.
    edtOldPassword->clear();
    edtNewPassword->clear();
    edtRepeatPassword->clear();
    // Counted in characters, exact for ASCII; the server refuses a longer stored form.
    if (const int stored = DeclaredSize(TableColumns(frmMain->dba, "Operator"), "OperatorPassword"); stored > 0) {
        // The column size limits the stored form, not the typed text, so longestPassword converts
        // one into the other. A declared size of zero or less sets no limit. The old password is
        // left out, since it must be possible to type whatever is in force now.
        for (QLineEdit* edit : {edtNewPassword, edtRepeatPassword})
            edit->setMaxLength(quorvel::longestPassword(stored));
    }
}

void TPasswordForm::btnOkClick() {
    const QString caption = QStringLiteral("操作提示");
    // Trimmed just as the operator editor trims a password, so that one set there also matches
    // when typed here with stray blanks.
    const QString newPassword = edtNewPassword->text().trimmed();
    // Checked here first: a typing slip needs no try at the old password on the server.
    if (newPassword != edtRepeatPassword->text().trimmed()) {
        Messages::show(this, QStringLiteral("两次输入的新密码不符，拒绝修改！"), caption, Messages::Icon::Information);
        return;
    }
    switch (frmMain->usermanage.ChangePassword(edtOldPassword->text().trimmed(), newPassword)) {
    case TUserManage::PasswordChange::Changed:
        Messages::show(this, QStringLiteral("修改密码成功，请记住并在以后使用新密码！"), QStringLiteral("修改成功"),
                       Messages::Icon::Information);
        break;
    // Returning without accept() keeps the dialog and its entries, so the operator can correct the
    // old password and try again.
    case TUserManage::PasswordChange::WrongOldPassword:
        Messages::show(this, QStringLiteral("原有密码不正确，拒绝修改！"), caption, Messages::Icon::Information);
        return;
    case TUserManage::PasswordChange::TooManyAttempts:
        Messages::show(this, QStringLiteral("密码错误次数过多，请稍后再试！"), caption, Messages::Icon::Information);
        return;
    case TUserManage::PasswordChange::Failed:
        Messages::show(this, QStringLiteral("写入数据库时发生异常，更改密码失败！"), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        break;
    }
    accept();
}
