// Spending points on gifts at the sign-in desk and in the member list's dialog,
// against the real server.
#include "DeskFixture.h"

#include "desk/CardSign.h"
#include "shared/Exchangpoint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kDone = QStringLiteral("兑换成功！");
const QString kConfirm = QStringLiteral("确定为该会员兑换礼品吗？");
const QString kTwice = QStringLiteral("对不起，您已经兑换过该礼品，不能再次兑换！");
const QString kNoStock = QStringLiteral("对不起，礼品库存不足，不能兑换！");
const QString kShort = QStringLiteral("对不起，积分数量不足兑换所需礼品！");
const QString kBadPoints = QStringLiteral("对不起，所需积分输入有误，请重新输入！");

class Exchange : public DeskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point,totalPoint) "
            "values('C1','张三',1,1,'00',100,100)");
        gift("G1", "保温杯", 30, 5, "00");
    }

    void gift(const std::string& code, const std::string& name, int points, int stock, const std::string& shop) {
        sql("insert into ExchangGift(GiftCode,GiftName,Point,Number,ExchangNum,ShopNo) values('" + code + "','" + name +
            "'," + std::to_string(points) + "," + std::to_string(stock) + ",0,'" + shop + "')");
    }

    // The dialog for C1 as the member list fills it, its gifts loaded.
    std::unique_ptr<TfrmExchangpoint> dialog(const QString& shownPoints = "100") {
        auto d = std::make_unique<TfrmExchangpoint>();
        d->lblCardNo->setText("C1");
        d->lblName->setText(QStringLiteral("张三"));
        d->lblPoint->setText(shownPoints);
        d->FormShow();
        return d;
    }

    // The sign-in window opened, with C1 in its panel as a card read leaves it.
    std::unique_ptr<TfrmCardSign> desk() {
        auto w = std::make_unique<TfrmCardSign>(nullptr);
        w->show();
        QCoreApplication::processEvents();  // the window reads its lists once shown
        w->lblCardId->setText("C1");
        w->lblpoint->setText("100");
        return w;
    }

    static void choose(QComboBox* gifts, const QString& entry) {
        const int at = gifts->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        gifts->setCurrentIndex(at);
    }

    std::string one(const std::string& query) { return admin.scalar(query); }
};

TEST_F(Exchange, TheDeskSpendsWhatThePointsFieldSays) {
    gift("G2", "雨伞", 50, 2, "00");
    gift("X1", "别店", 10, 2, "07");
    auto w = desk();
    // The branch's own gifts, newest first, the first one's points ready.
    ASSERT_EQ(w->cbbGift->count(), 2);
    EXPECT_EQ(w->cbbGift->itemText(0), QStringLiteral("G2-雨伞"));
    EXPECT_EQ(w->edtPoint->text(), "50");
    choose(w->cbbGift, QStringLiteral("G1-保温杯"));
    EXPECT_EQ(w->edtPoint->text(), "30");

    // Declined at the confirmation: nothing happens.
    messages.answers = {Messages::Answer::Cancel, Messages::Answer::Ok};
    w->btn1Click();
    EXPECT_EQ(messages.shown.back().text, kConfirm);
    EXPECT_EQ(messages.shown.back().buttons, Messages::Buttons::YesNo);
    EXPECT_EQ(one("select count(*) from ExchangLog"), "0");

    // Lowered by the operator: the log and the balance follow the field.
    w->edtPoint->setText("12");
    w->btn1Click();
    EXPECT_EQ(texts().back(), kDone);
    EXPECT_EQ(read("select CardId,Gift,Point,GoodsCode,shopno from ExchangLog"),
              QStringList{QStringLiteral("C1|保温杯|12|G1|00")});
    EXPECT_EQ(one("select Point from Employee where CardId='C1'"), "88");
    EXPECT_EQ(one("select totalPoint from Employee where CardId='C1'"), "100");
    EXPECT_EQ(read("select Number,ExchangNum from ExchangGift where GiftCode='G1'"), QStringList{"4|1"});
    EXPECT_EQ(w->lblpoint->text(), "88");

    // Once per gift and card.
    w->btn1Click();
    EXPECT_EQ(messages.shown.back().text, kTwice);
    EXPECT_EQ(messages.shown.back().caption, QString());
    EXPECT_EQ(one("select count(*) from ExchangLog"), "1");

    w->lblCardId->clear();
    w->btn1Click();
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，请先刷卡！"));
}

TEST_F(Exchange, TheDialogOffersEveryBranchAndTakesCodesWithADash) {
    gift("X", "别店", 10, 3, "07");
    gift("X-1", "杯-大", 10, 1, "07");
    auto d = dialog();
    EXPECT_EQ(d->cbbGift->count(), 3);
    // "X-1-杯-大" is the gift X-1, not the gift X.
    choose(d->cbbGift, QStringLiteral("X-1-杯-大"));
    d->edtpoint->setText("60");  // raised by the operator
    messages.answers = {Messages::Answer::Ok, Messages::Answer::Ok};
    d->btn1Click();
    EXPECT_EQ(texts().back(), kDone);
    EXPECT_TRUE(d->execute);
    EXPECT_EQ(read("select Gift,Point,GoodsCode,shopno from ExchangLog"),
              QStringList{QStringLiteral("杯-大|60|X-1|00")});
    EXPECT_EQ(read("select GiftCode,Number,ExchangNum from ExchangGift where GiftCode like 'X%' order by GiftCode"),
              (QStringList{"X|3|0", "X-1|0|1"}));
    EXPECT_EQ(d->lblPoint->text(), "40");

    // Nothing for a gift at zero points; closing keeps the flag for the opener's reload.
    choose(d->cbbGift, QStringLiteral("G1-保温杯"));
    d->edtpoint->setText("0");
    d->btn1Click();
    EXPECT_EQ(texts().back(), kDone);
    EXPECT_EQ(one("select Point from Employee where CardId='C1'"), "40");
    EXPECT_EQ(one("select count(*) from ExchangLog where GoodsCode='G1' and Point=0"), "1");
    d->btn2CloseClick();
    EXPECT_TRUE(d->execute);
}

TEST_F(Exchange, RefusalsWriteNothing) {
    gift("Z0", "售完", 10, 0, "00");
    sql("insert into ExchangLog(CardId,Gift,Point,GoodsCode,shopno) values('C1','旧','5','OLD','07')");
    gift("OLD", "旧", 5, 9, "07");
    const struct {
        QString entry, points, shown, message;
    } cases[] = {
        {QStringLiteral("G1-保温杯"), "x", "100", kBadPoints},
        {QStringLiteral("G1-保温杯"), "-1", "100", kBadPoints},
        {QStringLiteral("G1-保温杯"), "101", "100", kShort},
        {QStringLiteral("Z0-售完"), "10", "100", kNoStock},
        {QStringLiteral("OLD-旧"), "5", "100", kTwice},  // exchanged at another branch
        // The panel is behind: another desk spent the points meanwhile.
        {QStringLiteral("G1-保温杯"), "30", "100", kShort},
    };
    sql("update Employee set Point=20 where CardId='C1'");
    for (const auto& c : cases) {
        auto d = dialog(c.shown);
        choose(d->cbbGift, c.entry);
        d->edtpoint->setText(c.points);
        messages.answers = {Messages::Answer::Ok};  // for the cases that get as far as the question
        d->btn1Click();
        EXPECT_EQ(texts().back(), c.message) << c.entry.toStdString() << " " << c.points.toStdString();
        EXPECT_FALSE(d->execute);
    }
    EXPECT_EQ(one("select count(*) from ExchangLog"), "1");
    EXPECT_EQ(one("select Point from Employee where CardId='C1'"), "20");
    EXPECT_EQ(one("select sum(Number) from ExchangGift"), "14");

    auto d = dialog();
    d->lblCardNo->setText(" ");
    d->btn1Click();
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，会员卡号不能为空！"));
}

TEST_F(Exchange, FailedReadsAreReported) {
    auto d = dialog();
    sql("drop table ExchangGift");
    messages.answers = {Messages::Answer::Ok};
    d->btn1Click();
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，读取礼品库存失败，请稍后再试！"));
    d->ShowCbbGift();
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，读取礼品列表失败，请稍后再试！"));
    EXPECT_EQ(d->cbbGift->count(), 1);  // the list stays as it was
    sql("drop table ExchangLog");
    d->btn1Click();
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，读取会员兑换记录失败，请稍后再试！"));
    EXPECT_EQ(one("select Point from Employee where CardId='C1'"), "100");
    EXPECT_FALSE(d->execute);
}

TEST_F(Exchange, TheDialogsOwnOkOnlyChecksThePoints) {
    auto d = dialog();
    for (const QString& points : {"0", "abc"}) {
        d->edtpoint->setText(points);
        d->btn1ModifyEnterClick();
        EXPECT_EQ(messages.shown.back().text, QStringLiteral("对不起，输入积分有误，请重新输入！"));
        EXPECT_EQ(messages.shown.back().icon, Messages::Icon::Warning);
    }
    const auto before = messages.shown.size();
    d->edtpoint->setText("30");
    d->btn1ModifyEnterClick();
    EXPECT_EQ(messages.shown.size(), before);
    EXPECT_EQ(one("select count(*) from ExchangLog"), "0");
}

TEST_F(Exchange, OpenedByTheMemberListAsAModalDialog) {
    TfrmExchangpoint d;
    d.lblCardNo->setText("C1");
    d.lblPoint->setText("100");
    whenShown<TfrmExchangpoint>([](TfrmExchangpoint& shown) {
        // The gifts are read right after the showing.
        EXPECT_EQ(shown.edtpoint->text(), "30");
        shown.btn1->click();
        shown.btn2Close->click();
    });
    messages.answers = {Messages::Answer::Ok};
    d.exec();
    EXPECT_TRUE(d.execute);
    EXPECT_EQ(one("select Point from Employee where CardId='C1'"), "70");
}

}  // namespace
