/*
 * Collects and checks one gift's code, name, point cost and total quantity for a caller that opens
 * the dialog modally. The caller fills the public fields first; FormShow copies them into the
 * edits for a change, or leaves blanks and zeros for a new gift. Saving copies the entries back
 * into the same fields and accepts only once every check has passed. The fields are to be read
 * only after an accepted result, because a refused save may already have overwritten some of them.
 */
#include "desk/EdtGift.h"

#include "app/ColumnLengths.h"
#include "app/DialogLayout.h"
#include "app/DigitsOnly.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

void Say(QWidget* parent, const QString& text) {
    Messages::show(parent, text, QStringLiteral("提示"), Messages::Icon::Information);
}

}  // namespace

Tfrm_EdtGift::Tfrm_EdtGift(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_EdtGift");
    setWindowTitle(QStringLiteral("礼品编辑"));
    auto* form = new QFormLayout;
    auto field = [&](const char* name, const QString& label) { return AddFormRow<QLineEdit>(this, form, name, label); };
    edtGiftCode = field("edtGiftCode", QStringLiteral("礼品编号："));
    edtGiftName = field("edtGiftName", QStringLiteral("礼品名称："));
    edtGiftPoint = field("edtGiftPoint", QStringLiteral("所需积分："));
    edtNumber = field("edtNumber", QStringLiteral("总数量："));
    // Nine digits always fit the integer columns.
    edtGiftPoint->setMaxLength(9);
    edtNumber->setMaxLength(9);
    AcceptDigitsOnly(edtGiftPoint);
    AcceptDigitsOnly(edtNumber);
    LayOutFormDialog(this, form, btn1, QStringLiteral("保存"), btn2, QStringLiteral("关闭"), "btn1", "btn2");
    connect(btn1, &QPushButton::clicked, this, &Tfrm_EdtGift::btn1Click);
    new LoadOnShow(this, [this] { FormShow(); });
}

// The zeros get past the blank test in btn1Click, but a point cost of 0 is refused there, so a new
// gift needs a real cost. A total of 0 is allowed while MinimumTotal is 0.
void Tfrm_EdtGift::ClearEdit() {
    edtGiftCode->clear();
    edtGiftName->clear();
    edtGiftPoint->setText("0");
    edtNumber->setText("0");
}

void Tfrm_EdtGift::FormShow() {
    LimitToColumns(frmMain->dba, "ExchangGift", {{edtGiftCode, "GiftCode"}, {edtGiftName, "GiftName"}});
    // Clearing comes before the mode test, so a new gift starts from these defaults and a change
    // overwrites all four edits.
    ClearEdit();
    if (mode == ModeChange) {
        edtGiftCode->setText(GiftCode);
        edtGiftName->setText(GiftName);
        edtGiftPoint->setText(QString::number(GiftPoint));
        edtNumber->setText(QString::number(GiftNumber));
    }
}

void Tfrm_EdtGift::btn1Click() {
    for (QLineEdit* edit : {edtGiftCode, edtGiftName, edtGiftPoint, edtNumber}) {
        if (edit->text().trimmed().isEmpty()) return Say(this, QStringLiteral("必填项不能为空，请重新输入！"));
    }
    bool ok = false;
    GiftPoint = edtGiftPoint->text().trimmed().toInt(&ok);
    if (!ok) GiftPoint = 0;
    if (GiftPoint <= 0) return Say(this, QStringLiteral("礼品兑换所需积分输入有误，请重新输入！"));
    GiftNumber = edtNumber->text().trimmed().toInt(&ok);
    // Zero is a valid total, so unreadable text becomes -1 to fail the next test.
    if (!ok) GiftNumber = -1;
    if (GiftNumber < 0) return Say(this, QStringLiteral("礼品库存数量输入有误，请重新输入！"));
    // With 5 already exchanged, a total of 4 is refused, while 5 is accepted and leaves nothing
    // remaining.
    if (GiftNumber < MinimumTotal)
        return Say(this, QStringLiteral("礼品总数量不能少于已兑换的数量（%1），请重新输入！").arg(MinimumTotal));
    GiftCode = edtGiftCode->text().trimmed();
    GiftName = edtGiftName->text().trimmed();
    // A change that keeps its code would find itself in the list, so it skips the test. Without a
    // list no duplicate is looked for here. The comparison is exact, including letter case.
    if (ExchangGiftList && (mode == ModeNew || GiftCode != OldGiftCode)) {
        for (int i = 0; i < ExchangGiftList->Count(); ++i) {
            if (ExchangGiftList->Get(i)->f_GiftCode() == GiftCode)
                return Say(this, QStringLiteral("礼品编号有重复，请重新输入！"));
        }
    }
    accept();
}
