/*
 * Decides from one character of a rights string whether a function may be used; CheckRight joins
 * that test on the signed-on operator with the refusal message.
 */
#include "app/Rights.h"

#include "app/Main.h"
#include "app/MessageBox.h"

bool RightGranted(const QString& rights, int position) {
    if (position < 1 || position > rights.size()) return true;
    return rights.at(position - 1) != '0';
}

void ShowRightsRefusal(QWidget* parent) {
    Messages::show(parent, QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！"), QString(),
                   Messages::Icon::None);
}

bool CheckRight(QWidget* parent, int position) {
    if (RightGranted(frmMain->a_Operator->f_Rights(), position)) return true;
    ShowRightsRefusal(parent);
    return false;
}
