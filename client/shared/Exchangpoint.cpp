/*
 * Lets an operator spend one member's points on a gift picked from a list. The constructor builds
 * the form and wires the signals; FormShow fills cbbGift through LoadGiftList, and a change of
 * choice puts that gift's points into edtpoint. A click on btn1 passes the card, the choice and
 * the balance label to ExchangeGift, which checks, asks and writes. The card number and balance
 * are read back from the labels' text, so the opener must fill them first.
 */
#include "shared/Exchangpoint.h"

#include "app/DialogLayout.h"
#include "app/LoadOnShow.h"
#include "app/MessageBox.h"
#include "shared/GiftExchange.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmExchangpoint::TfrmExchangpoint(QWidget* parent) : QDialog(parent) {
    setObjectName("frmExchangpoint");
    setWindowTitle(QStringLiteral("修改积分"));
    auto* form = new QFormLayout;
    auto label = [&](const char* name, const QString& caption) {
        return AddFormRow<QLabel>(this, form, name, caption);
    };
    lblCardNo = label("lblCardNo", QStringLiteral("会员卡号："));
    lblName = label("lblName", QStringLiteral("会员姓名："));
    lblPoint = label("lblPoint", QStringLiteral("会员积分："));
    cbbGift = new QComboBox(this);
    cbbGift->setObjectName("cbbGift");
    cbbGift->setMinimumWidth(200);
    form->addRow(QStringLiteral("选择兑换礼品："), cbbGift);
    edtpoint = new QLineEdit(this);
    edtpoint->setObjectName("edtpoint");
    btn1 = new QPushButton(QStringLiteral("立即兑换"), this);
    btn1->setObjectName("btn1");
    btn1->setAutoDefault(false);
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(edtpoint);
    pointsRow->addWidget(btn1);
    form->addRow(QStringLiteral("所需积分："), pointsRow);
    // This call sets both button members, so the lines that use them must come after it.
    LayOutFormDialog(this, form, btn1ModifyEnter, QStringLiteral("确 定"), btn2Close, QStringLiteral("关  闭"));
    btn1ModifyEnter->setObjectName("btn1ModifyEnter");
    btn2Close->setObjectName("btn2Close");
    // Buttons in a QDialog are auto-default: Enter typed in edtpoint could otherwise click one of
    // them.
    for (QPushButton* b : {btn1ModifyEnter, btn2Close}) b->setAutoDefault(false);

    connect(cbbGift, &QComboBox::currentIndexChanged, this, &TfrmExchangpoint::cbbGiftChange);
    connect(btn1, &QPushButton::clicked, this, &TfrmExchangpoint::btn1Click);
    connect(btn1ModifyEnter, &QPushButton::clicked, this, &TfrmExchangpoint::btn1ModifyEnterClick);
    // Removes a direct link from the click to reject, so that closing goes through btn2CloseClick
    // alone.
    disconnect(btn2Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn2Close, &QPushButton::clicked, this, &TfrmExchangpoint::btn2CloseClick);
    new LoadOnShow(this, [this] { FormShow(); });
}

void TfrmExchangpoint::FormShow() { ShowCbbGift(); }

void TfrmExchangpoint::ShowCbbGift() {
    // The highest Id comes first, and LoadGiftList preselects that entry.
    LoadGiftList(this, "select GiftCode,GiftName,Point from ExchangGift order by Id desc", cbbGift, edtpoint);
}

void TfrmExchangpoint::cbbGiftChange() { ShowGiftPoints(cbbGift, edtpoint); }

void TfrmExchangpoint::btn1Click() {
    const QString card = lblCardNo->text().trimmed();
    if (card.isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，会员卡号不能为空！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    // Set on success and not cleared on failure: a refused second exchange must not hide the first
    // from the opener.
    if (ExchangeGift(this, card, cbbGift, edtpoint, lblPoint)) execute = true;
}

void TfrmExchangpoint::btn1ModifyEnterClick() {
    bool ok = false;
    const int points = edtpoint->text().trimmed().toInt(&ok);
    if (!ok || points == 0)
        Messages::show(this, QStringLiteral("对不起，输入积分有误，请重新输入！"), QStringLiteral("提示"),
                       Messages::Icon::Warning);
}

void TfrmExchangpoint::btn2CloseClick() {
    // Leaves `execute` as it is: an exchange made before closing still tells the opener to reload.
    reject();
}
