/*
 * Asks for a number of points to add to or take from one member, then records the change and
 * updates the member's totals in one batch. The card number is read from the dialog's own label,
 * so that label must be filled before confirming. The execute field tells whether the batch
 * succeeded.
 */
#include "shared/AddPoint.h"

#include "app/DialogLayout.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/QuotedStr.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A negative amount in parentheses: after a "-" it would open a "--" comment.
QString Term(int amount) { return amount < 0 ? "(" + QString::number(amount) + ")" : QString::number(amount); }

}  // namespace

TfrmAddPoint::TfrmAddPoint(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAddPoint");
    setWindowTitle(QStringLiteral("修改积分"));
    auto* form = new QFormLayout;
    lblCardNo = AddFormRow<QLabel>(this, form, "lblCardNo", QStringLiteral("会员卡号："));
    lblName = AddFormRow<QLabel>(this, form, "lblName", QStringLiteral("会员姓名："));
    rg1 = new QGroupBox(this);
    rg1->setObjectName("rg1");
    rg1Items = new QButtonGroup(rg1);
    auto* choices = new QHBoxLayout(rg1);
    for (const auto& [id, caption] :
         {std::pair{Add, QStringLiteral("增加积分")}, std::pair{Subtract, QStringLiteral("减去积分")}}) {
        auto* item = new QRadioButton(caption, rg1);
        // The ids Add and Subtract let the click handler read the choice from the group.
        rg1Items->addButton(item, id);
        choices->addWidget(item);
    }
    rg1Items->button(Add)->setChecked(true);
    form->addRow(rg1);
    edtpoint = new QLineEdit(this);
    edtpoint->setObjectName("edtpoint");
    form->addRow(QStringLiteral("积分数量："), edtpoint);
    LayOutFormDialog(this, form, btn1ModifyEnter, QStringLiteral("确 定"), btn2Close, QStringLiteral("关  闭"));
    btn1ModifyEnter->setObjectName("btn1ModifyEnter");
    btn2Close->setObjectName("btn2Close");
    connect(btn1ModifyEnter, &QPushButton::clicked, this, &TfrmAddPoint::btn1ModifyEnterClick);
    // Closing must go through btn2CloseClick, which clears execute before rejecting; the direct
    // link to reject would skip that.
    disconnect(btn2Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn2Close, &QPushButton::clicked, this, &TfrmAddPoint::btn2CloseClick);
}

void TfrmAddPoint::btn1ModifyEnterClick() {
    bool ok = false;
    int amount = edtpoint->text().trimmed().toInt(&ok);
    // Unreadable text is treated as zero, so one test turns away both.
    if (!ok) amount = 0;
    if (amount == 0) {
        Messages::show(this, QStringLiteral("对不起，输入积分有误，请重新输入！"), QStringLiteral("提示"),
                       Messages::Icon::Warning);
        return;
    }
    const bool adding = rg1Items->checkedId() != Subtract;
    const QString card = QuotedStr(lblCardNo->text().trimmed());
    const QString sign = adding ? "+" : "-";
    const QString term = Term(amount);
    // Adding 5 logs 5 with isadd 1 and runs point=point+5. Subtracting 5 logs 5 with isadd 0 and
    // runs point=point-5. The sign and term are shared, so point and totalPoint move by the same
    // amount.
    execute = frmMain->dba.ExecuteBatchSql({"insert into addpoint(cardid,point,isadd,shopno) values(" + card + "," +
                                                QString::number(amount) + "," + (adding ? "1" : "0") + "," +
                                                QuotedStr(frmMain->a_Operator->f_DepartId()) + ")",
                                            "update employee set point=point" + sign + term + ",totalPoint=totalPoint" +
                                                sign + term + " where cardid=" + card + " "});
    // The dialog stays open after a failure, with the input kept for another try.
    if (!execute) {
        Messages::show(this, QStringLiteral("写入数据库时发生异常，修改积分失败！"), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        return;
    }
    Messages::show(this, QStringLiteral("修改积分成功！"), QStringLiteral("修改成功"), Messages::Icon::Information);
    accept();
}

void TfrmAddPoint::btn2CloseClick() {
    execute = false;
    reject();
}
