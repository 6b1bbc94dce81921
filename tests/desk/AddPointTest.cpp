// Changing a member's points by hand, against the real server.
#include "DeskFixture.h"

#include "shared/AddPoint.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fills in the points dialog, runs its confirm handler against a real database and compares the
// dialog's result, the message raised and the stored rows. SetUp starts the desk before it seeds
// two members; dialog() prepares an unshown dialog for C1, and member() reads a balance back. The
// first three tests call the handler directly, while the last runs exec() and clicks the buttons.
// C2 is a control row that changes to C1 must leave alone.
class AddPoint : public DeskTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so the assertions
        // do not run against a desk that failed to start.
        ASSERT_TRUE(startDesk());
        sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point,totalPoint) "
            "values('C1','张三',1,1,'00',100,100)");
        sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Point,totalPoint) values('C2','李四',1,1,'00',7,7)");
    }

    // The dialog for C1 as the member list fills it.
    std::unique_ptr<TfrmAddPoint> dialog(TfrmAddPoint::Choice choice, const QString& amount) {
        auto d = std::make_unique<TfrmAddPoint>();
        d->lblCardNo->setText("C1");
        d->lblName->setText(QStringLiteral("张三"));
        d->rg1Items->button(choice)->setChecked(true);
        d->edtpoint->setText(amount);
        return d;
    }

    // The columns come back joined with '|', and value(0) takes the first row. A card that is not
    // stored gives an empty string instead of an index error.
    QString member(const std::string& card) {
        return read("select point,totalPoint from Employee where CardId='" + card + "'").value(0);
    }
};

TEST_F(AddPoint, UpAndDownAsEntered) {
    const struct {
        TfrmAddPoint::Choice choice;
        QString amount;
        QString balance;  // point|totalPoint, from 100|100
        QString logged;   // cardid|point|isadd|shopno
    } cases[] = {
        {TfrmAddPoint::Add, "20", "120|120", "C1|20|1|00"},
        {TfrmAddPoint::Subtract, "30", "70|70", "C1|30|0|00"},
        {TfrmAddPoint::Add, "-5", "95|95", "C1|-5|1|00"},           // a negative amount added lowers
        {TfrmAddPoint::Subtract, "-5", "105|105", "C1|-5|0|00"},    // and taken away raises
        {TfrmAddPoint::Subtract, "150", "-50|-50", "C1|150|0|00"},  // below zero is allowed
    };
    for (const auto& c : cases) {
        // Resetting the balance and emptying the log makes the cases independent of their order.
        // Subtracting -5 then gives 100 - (-5) = 105, while the log keeps the amount as typed and
        // puts the direction in isadd.
        sql("update Employee set point=100,totalPoint=100 where CardId='C1'");
        sql("delete from AddPoint");
        auto d = dialog(c.choice, c.amount);
        d->btn1ModifyEnterClick();
        EXPECT_TRUE(d->execute) << c.amount.toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(messages.shown.back().text, QStringLiteral("修改积分成功！"));
        EXPECT_EQ(messages.shown.back().caption, QStringLiteral("修改成功"));
        EXPECT_EQ(member("C1"), c.balance) << c.amount.toStdString();
        EXPECT_EQ(read("select cardid,point,isadd,shopno from AddPoint"), QStringList{c.logged});
        EXPECT_EQ(member("C2"), "7|7");
    }
}

TEST_F(AddPoint, RefusedAndFailedChangesKeepTheDialogOpen) {
    // Zero is refused although the negative amounts above pass. The last amount is numeric but
    // beyond 2147483647, so it must be turned away before it reaches the database.
    for (const QString& amount : {"0", "abc", "", "99999999999"}) {
        auto d = dialog(TfrmAddPoint::Add, amount);
        d->btn1ModifyEnterClick();
        EXPECT_EQ(messages.shown.back().text, QStringLiteral("对不起，输入积分有误，请重新输入！"))
            << amount.toStdString();
        EXPECT_EQ(messages.shown.back().icon, Messages::Icon::Warning);
        EXPECT_FALSE(d->execute);
    }
    // With the log table gone the write fails while Employee could still be updated, so an
    // unchanged balance shows that the two writes stand or fall together.
    sql("drop table AddPoint");
    auto d = dialog(TfrmAddPoint::Add, "10");
    d->btn1ModifyEnterClick();
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("写入数据库时发生异常，修改积分失败！"));
    EXPECT_EQ(messages.shown.back().caption, QStringLiteral("错误信息"));
    EXPECT_EQ(messages.shown.back().icon, Messages::Icon::Error);
    EXPECT_FALSE(d->execute);
    EXPECT_EQ(member("C1"), "100|100");  // the batch is all or nothing
}

TEST_F(AddPoint, ABalanceBeyondTheColumnIsRefusedAndKept) {
    auto first = dialog(TfrmAddPoint::Add, "2147483547");  // 100 + this is the largest int
    first->btn1ModifyEnterClick();
    EXPECT_TRUE(first->execute);
    EXPECT_EQ(member("C1"), "2147483647|2147483647");
    // The balance is already at the limit, so one more would need 2147483648. The single log row
    // checked at the end belongs to the first change.
    auto second = dialog(TfrmAddPoint::Add, "1");
    second->btn1ModifyEnterClick();
    EXPECT_FALSE(second->execute);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("写入数据库时发生异常，修改积分失败！"));
    EXPECT_EQ(member("C1"), "2147483647|2147483647");
    EXPECT_EQ(read("select count(*) from AddPoint"), QStringList{"1"});
}

TEST_F(AddPoint, OpenedByTheMemberListAsAModalDialog) {
    TfrmAddPoint d;
    d.lblCardNo->setText("C1");
    // Registered before exec(), which blocks until the dialog closes. The refused "x" must leave
    // it open so that the second amount can be entered in the same dialog.
    whenShown<TfrmAddPoint>([](TfrmAddPoint& shown) {
        shown.edtpoint->setText("x");
        shown.btn1ModifyEnter->click();
        EXPECT_TRUE(shown.isVisible());
        shown.edtpoint->setText("8");
        shown.btn1ModifyEnter->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(d.execute);
    EXPECT_EQ(member("C1"), "108|108");

    TfrmAddPoint closed;
    whenShown<TfrmAddPoint>([](TfrmAddPoint& shown) { shown.btn2Close->click(); });
    EXPECT_EQ(closed.exec(), QDialog::Rejected);
    EXPECT_FALSE(closed.execute);
}

}  // namespace
