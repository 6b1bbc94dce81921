// The desk's windows and writers unchanged for an operator of the administrator
// role and one of the front desk: the daily work succeeds for both, and an
// administrator's window refused by the server says it failed.
#include "DeskFixture.h"

#include "admin/PasswordForm.h"
#include "desk/SignInWriter.h"
#include "members/AddEmp.h"
#include "members/CustomField.h"
#include "shared/AddPoint.h"
#include "shared/ExchangeWriter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The desk signed on with its first operator given the role under test.
class RoleDesk : public DeskTest {
protected:
    explicit RoleDesk(const char* role) : role_(role) {}

    // The role is written before signOnWith(), so the operator the desk signs on with already
    // carries it. The member C1 starts at Num 0 and Point 100, and the gift G1 costs 30 points;
    // the sums in dailyWorkSucceeds() start from these values.
    void SetUp() override {
        // The sign-on dialog always signs on the first operator: its role is the one under test.
        sql("update Operator set RoleId='" + role_ + "' where OperatorId='zq001'");
        sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,Num,Point,totalPoint) "
            "values('C1','张三',1,1,'00',0,100,100)");
        sql("insert into ExchangGift(GiftCode,GiftName,Point,Number,ExchangNum) values('G1','雨伞',30,5,0)");
        writeSettings();
        signOnWith("test-pass");
        ASSERT_TRUE(mainWindow.FormCreate());
        // Drops what the sign-on may have shown, so that lastMessage() reports only what the
        // scenario itself provokes.
        messages.shown.clear();
    }

    // Null when nothing was shown, so a missing message fails the comparison instead of reading
    // back() of an empty list.
    QString lastMessage() const { return messages.shown.empty() ? QString() : messages.shown.back().text; }

    void dailyWorkSucceeds();
    void operatorsChangeTheirOwnPassword();
    void customFieldsAreTheAdministrators();

    std::string role_;
};

// The scenarios live in RoleDesk and the two derived fixtures differ only in the role id, so both
// roles go through identical steps.
class AdministratorDesk : public RoleDesk {
protected:
    AdministratorDesk() : RoleDesk("00") {}
};

class FrontDesk : public RoleDesk {
protected:
    FrontDesk() : RoleDesk("02") {}
};

// One chain of steps on the same member, each starting from the balance the last one left: Point
// goes 100, 101 after the sign-in, 100 after its undo, 120 after the added 20, 90 after the gift.
// Moving or dropping a step shifts the later expectations.
void RoleDesk::dailyWorkSucceeds() {
    const SignInOutcome signIn = AttemptSignIn(mainWindow.dba, SignInRequest{"C1", "00", 0, 1, 30, 50});
    EXPECT_EQ(signIn.status, SignInStatus::SignedIn);
    EXPECT_TRUE(signIn.counted);
    // Asserted rather than expected, because the undo below needs a sign-in that was really
    // counted.
    ASSERT_EQ(read("select Num,Point from Employee where CardId='C1'"), QStringList{"1|101"});

    // The audit row names the signed-on operator, as the server stamps it.
    ASSERT_TRUE(UndoSignIn(mainWindow.dba, *mainWindow.a_Operator, "C1", 1));
    EXPECT_EQ(read("select Num,Point from Employee where CardId='C1'"), QStringList{"0|100"});
    // The query has no filter, so it also shows that the undo left exactly one audit row and that
    // the sign-in before it left none.
    EXPECT_EQ(read("select masteraccount,mastername from syslog"), QStringList{QStringLiteral("zq001|系统管理员")});

    TfrmAddPoint points;
    points.lblCardNo->setText("C1");
    points.lblName->setText(QStringLiteral("张三"));
    points.rg1Items->button(TfrmAddPoint::Add)->setChecked(true);
    points.edtpoint->setText("20");
    points.btn1ModifyEnterClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改积分成功！"));
    EXPECT_EQ(read("select Point from Employee where CardId='C1'"), QStringList{"120"});

    // The gift's 30 points come off the 120 left by the step above, giving 90.
    const GiftExchangeResult exchange =
        WriteGiftExchange(mainWindow.dba, GiftExchangeRequest{"C1", "00", "G1", QStringLiteral("雨伞"), 30});
    EXPECT_EQ(exchange.outcome, GiftExchangeOutcome::Written);
    EXPECT_EQ(read("select Point from Employee where CardId='C1'"), QStringList{"90"});

    TfrmAddEmp editor(nullptr);
    editor.show();
    QApplication::processEvents();  // it reads what it shows once shown
    editor.edtCardId->setText("C2");
    editor.edtName->setText(QStringLiteral("李四"));
    editor.BitBtn1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("添加会员信息成功！"));
    // The same editor is turned from adding to modifying: CardId and mode are set first, then
    // ShowEmpInfo() loads C2 so that only the name differs when it is saved.
    editor.CardId = "C2";
    editor.mode = 1;
    editor.ShowEmpInfo("C2");
    editor.edtName->setText(QStringLiteral("李四改"));
    editor.BitBtn1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改会员信息成功！"));
    EXPECT_EQ(read("select Name from Employee where CardId='C2'"), QStringList{QStringLiteral("李四改")});
}

void RoleDesk::operatorsChangeTheirOwnPassword() {
    TPasswordForm form;
    form.show();
    QCoreApplication::processEvents();
    form.edtOldPassword->setText("test-pass");
    form.edtNewPassword->setText("pw2");
    form.edtRepeatPassword->setText("pw2");
    form.btnOkClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改密码成功，请记住并在以后使用新密码！"));
    // The message alone would not prove the change, so a separate connection logs on to the server
    // with the new password.
    quorvel::testing::WireClient again(server.address(), server.taskPort());
    EXPECT_EQ(again.connect("zq001", "pw2", server.transferKey()).outcome(), quorvel::mw::CONNECTED);
}

void RoleDesk::customFieldsAreTheAdministrators() {
    TfrmCustomField fields;
    fields.show();
    QCoreApplication::processEvents();  // the read queued by the showing
    fields.edt1->setText(QStringLiteral("会员地址"));
    fields.edt2->setText("C_dizhi");
    fields.cbb1->setCurrentIndex(0);
    fields.btn1Click();
    // The only expectation that depends on the role: for "00" the field is saved, for any other
    // role the form reports a failed write and nothing may remain of it.
    const bool administrator = role_ == "00";
    EXPECT_EQ(lastMessage(), administrator
                                 ? QStringLiteral("自定义字段保存成功！")
                                 : QStringLiteral("对不起，写入数据库时发生异常，未能正确写入，请稍候再试！"));
    EXPECT_EQ(read("select count(*) from CustomField"), QStringList{administrator ? "1" : "0"});
    // Saving a custom field also adds a column to Employee. Selecting that column gives error code
    // 0 only if it exists, so a refusal that left the column behind would show here.
    EXPECT_EQ(admin.read("select C_dizhi from Employee").error().code() == 0, administrator);
}

TEST_F(AdministratorDesk, DailyWorkSucceeds) { dailyWorkSucceeds(); }
TEST_F(FrontDesk, DailyWorkSucceeds) { dailyWorkSucceeds(); }
TEST_F(AdministratorDesk, OperatorsChangeTheirOwnPassword) { operatorsChangeTheirOwnPassword(); }
TEST_F(FrontDesk, OperatorsChangeTheirOwnPassword) { operatorsChangeTheirOwnPassword(); }
TEST_F(AdministratorDesk, CustomFieldsAreTheAdministrators) { customFieldsAreTheAdministrators(); }
TEST_F(FrontDesk, CustomFieldsAreTheAdministrators) { customFieldsAreTheAdministrators(); }

}  // namespace
