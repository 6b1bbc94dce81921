/*
 * Fills a gift list and carries out an exchange on behalf of a form that owns the widgets.
 * LoadGiftList stores points, code and name in each entry; ShowGiftPoints and ExchangeGift read
 * them back from the current one. ExchangeGift first makes checks that need no database, then
 * looks for an earlier exchange, asks the operator, and leaves the binding checks to
 * WriteGiftExchange. Database access and the operator's branch come from frmMain, which must be
 * set up before these calls.
 */
#include "shared/GiftExchange.h"

#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/ClientDataSet.h"
#include "shared/ExchangeWriter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using Outcome = GiftExchangeOutcome;

const QString kInfo = QStringLiteral("提示");
// Each entry carries its points (the default data role), code and name.
constexpr int kCodeRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;

void Tell(QWidget* parent, const QString& text) { Messages::show(parent, text, kInfo, Messages::Icon::Information); }

// Blanks around the number are accepted; empty text, "12a" or a number too large for int gives
// `invalid`.
int ToInt(const QString& text, int invalid) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : invalid;
}

void ShowOutcome(QWidget* parent, Outcome outcome) {
    // Without a default label, compilers can warn when a new outcome has no message here.
    switch (outcome) {
    case Outcome::Written:
        return Tell(parent, QStringLiteral("兑换成功！"));
    case Outcome::ExchangedBefore:
        Messages::show(parent, QStringLiteral("对不起，您已经兑换过该礼品，不能再次兑换！"), QString(),
                       Messages::Icon::None);
        return;
    case Outcome::OutOfStock:
        Messages::show(parent, QStringLiteral("对不起，礼品库存不足，不能兑换！"), QString(), Messages::Icon::None);
        return;
    case Outcome::PointsShort:
        return Tell(parent, QStringLiteral("对不起，积分数量不足兑换所需礼品！"));
    case Outcome::ExchangedUnreadable:
        return Tell(parent, QStringLiteral("对不起，读取会员兑换记录失败，请稍后再试！"));
    case Outcome::StockUnreadable:
        return Tell(parent, QStringLiteral("对不起，读取礼品库存失败，请稍后再试！"));
    case Outcome::PointsUnreadable:
        return Tell(parent, QStringLiteral("对不起，读取会员积分失败，请稍后再试！"));
    case Outcome::Failed:
        return Tell(parent, QStringLiteral("对不起，兑换失败，请稍后再试！"));
    }
}

}  // namespace

void LoadGiftList(QWidget* parent, const QString& select, QComboBox* gifts, QLineEdit* points) {
    TClientDataSet ds;
    if (!frmMain->dba.ReadDataset(select, ds))
        return Tell(parent, QStringLiteral("对不起，读取礼品列表失败，请稍后再试！"));
    // Clearing and filling a combo box moves its current index, which would run the form's change
    // handler midway. Signals stay blocked until the function returns, so the points are shown by
    // a direct call at the end.
    const QSignalBlocker quiet(gifts);
    gifts->clear();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString code = ds.FieldByName("GiftCode").AsString().trimmed();
        const QString name = ds.FieldByName("GiftName").AsString().trimmed();
        gifts->addItem(code + "-" + name, ds.FieldByName("Point").AsInteger());
        gifts->setItemData(gifts->count() - 1, code, kCodeRole);
        gifts->setItemData(gifts->count() - 1, name, kNameRole);
    }
    // With no gifts the list ends up empty and the points field keeps its text.
    if (gifts->count() == 0) return;
    gifts->setCurrentIndex(0);
    ShowGiftPoints(gifts, points);
}

void ShowGiftPoints(const QComboBox* gifts, QLineEdit* points) {
    // The index is -1 when nothing is selected; the field is then left alone.
    if (gifts->currentIndex() >= 0) points->setText(QString::number(gifts->currentData().toInt()));
}

bool ExchangeGift(QWidget* parent, const QString& cardId, const QComboBox* gifts, const QLineEdit* points,
                  QLabel* balance) {
    const QString gift = gifts->currentText().trimmed();
    if (gift.isEmpty()) {
        Tell(parent, QStringLiteral("对不起，请先选择需要兑换的礼品！"));
        return false;
    }
    // Unreadable text becomes -1 and so is refused together with negative numbers.
    const int required = ToInt(points->text(), -1);
    if (required < 0) {
        Tell(parent, QStringLiteral("对不起，所需积分输入有误，请重新输入！"));
        return false;
    }
    // An unreadable balance counts as 0. This compares with the label only, which may be out of
    // date; the transaction reads the stored points again.
    if (required > ToInt(balance->text(), 0)) {
        ShowOutcome(parent, Outcome::PointsShort);
        return false;
    }
    // Code and name come with the entry: cutting its text at a "-" would take a code
    // holding one for another gift's.
    GiftExchangeRequest request;
    request.cardId = cardId;
    request.branch = frmMain->a_Operator->f_DepartId();
    request.giftCode = gifts->currentData(kCodeRole).toString();
    request.giftName = gifts->currentData(kNameRole).toString();
    request.points = required;

    // Asked early to spare the operator a pointless question. WriteGiftExchange repeats it, since
    // another desk may write while the question is open.
    const std::optional<bool> exchanged = IsExchangGift(frmMain->dba, request.cardId, request.giftCode);
    if (!exchanged || *exchanged) {
        ShowOutcome(parent, exchanged ? Outcome::ExchangedBefore : Outcome::ExchangedUnreadable);
        return false;
    }
    if (Messages::show(parent, QStringLiteral("确定为该会员兑换礼品吗？"), kInfo, Messages::Icon::Information,
                       Messages::Buttons::YesNo) != Messages::Answer::Ok)
        return false;
    const GiftExchangeResult result = WriteGiftExchange(frmMain->dba, request);
    // Other outcomes carry the default balance of 0, which must not reach the label.
    if (result.outcome == Outcome::Written) balance->setText(QString::number(result.balance));
    ShowOutcome(parent, result.outcome);
    return result.outcome == Outcome::Written;
}
