// Signing on, changing the own password and the network settings, against a real server.
#include "DeskFixture.h"

#include "admin/PasswordForm.h"
#include "app/LoginForm.h"
#include "app/SetupForm.h"
#include "common/PasswordCipher.h"
#include "core/ServerOptions.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the login, password and setup dialogs by filling their edits and calling their click
// handlers directly, then compares the messages the fixture recorded with the expected texts.
// Cases that sign on through a dialog build it with dialogWith and read the outcome from executed.
// The dialogs share mainWindow: a sign-on leaves the operator in a_Operator, so a password change
// needs a sign-on first. Recorded texts pile up within a case, so the order of an expected list is
// the order of the attempts, and attempts that succeed silently leave no entry.
const QString kInvalidAccount = QStringLiteral("对不起，您输入的用户<帐号>无效，请重新输入！");
const QString kInvalidPassword = QStringLiteral("对不起，您输入的用户<密码>无效，请重新输入！");
const QString kConnectFailed = QStringLiteral("对不起，连接服务器失败，请先配置联网参数后再试！");

class SignOn : public DeskTest {
protected:
    // The dialog as the start-up shows it, with the password typed.
    std::unique_ptr<TLoginForm> dialogWith(const QString& password, const QString& account = {}) {
        auto login = std::make_unique<TLoginForm>(&mainWindow);
        login->show();
        // The test is for null and not for empty: the default argument keeps the dialog's own
        // account, while a case can still type a blank one such as "   ".
        if (!account.isNull()) login->edtUserId->setText(account);
        login->edtPassword->setText(password);
        return login;
    }
};

TEST_F(SignOn, ShowsTheFixedAccountAndHiddenSetupButton) {
    auto login = dialogWith("");
    EXPECT_EQ(login->windowTitle(), QStringLiteral("操作员登录"));
    EXPECT_EQ(login->edtUserId->text(), "zq001");
    EXPECT_TRUE(login->edtUserId->isReadOnly());
    EXPECT_FALSE(login->btnSetup->isVisible());
    EXPECT_FALSE(login->executed);
    // No login.jpg beside the desk: the dialog still works.
    EXPECT_TRUE(login->imgLogin->pixmap().isNull());
}

TEST_F(SignOn, RefusalsThenSuccess) {
    auto login = dialogWith("wrong");
    login->btnLoginClick();
    EXPECT_FALSE(login->executed);
    login->edtPassword->setText("  test-pass  ");  // outer blanks do not count
    login->btnLoginClick();
    EXPECT_TRUE(login->executed);
    // Two clicks but one message: a successful sign-on says nothing, so the list holds just the
    // refusal of "wrong".
    EXPECT_EQ(texts(), std::vector<QString>{kInvalidPassword});
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("操作提示"));
    EXPECT_EQ(messages.shown[0].icon, Messages::Icon::Error);
    // ASSERT stops the case here, because the next two lines dereference the operator.
    ASSERT_NE(mainWindow.a_Operator, nullptr);
    EXPECT_EQ(mainWindow.a_Operator->f_RoleId(), "00");
    EXPECT_EQ(mainWindow.a_Operator->f_DepartName(), QStringLiteral("单位本级"));
}

TEST_F(SignOn, EmptyUnknownAndUnreachable) {
    // Three blanks are refused as missing input, with a different text from the one an unknown
    // account such as "nobody" gets.
    auto login = dialogWith("test-pass", "   ");
    login->btnLoginClick();
    login->edtUserId->setText("nobody");
    login->btnLoginClick();
    // The server stops only after the unknown account has been answered. The last try uses an
    // account and password that are otherwise valid, so the lost server is the one thing left to
    // refuse it.
    server.stop();
    login->edtUserId->setText("zq001");
    login->btnLoginClick();
    EXPECT_EQ(texts(),
              (std::vector<QString>{QStringLiteral("参数不全，请重新输入！"), kInvalidAccount, kConnectFailed}));
    EXPECT_EQ(messages.shown[2].caption, QStringLiteral("连接失败"));
    EXPECT_FALSE(login->executed);
}

// The server alone decides: what Operator holds in the old password column is no
// password, whether it is the cipher of another one or nothing that deciphers.
TEST_F(SignOn, TheServerDecidesWhatThePasswordIs) {
    for (const std::string& planted : {quorvel::encryptPassword("planted"), std::string("ZZ")}) {
        sql("update Operator set OperatorPassword='" + planted + "' where OperatorId='zq001'");
        // An empty password is tried as well: a column that deciphers to nothing must not match a
        // password nobody typed.
        for (const QString& typed : {QStringLiteral("planted"), QString()}) {
            auto login = dialogWith(typed);
            login->btnLoginClick();
            EXPECT_FALSE(login->executed) << planted;
        }
        auto login = dialogWith("test-pass");
        login->btnLoginClick();
        EXPECT_TRUE(login->executed) << planted;
    }
    // Two planted values times two typed passwords make four refusals; the sign-on with the real
    // password adds no text in either round.
    EXPECT_EQ(texts(), std::vector<QString>(4, kInvalidPassword));
}

// Repeated wrong passwords: the server makes the next try wait, and the dialog says so.
TEST_F(SignOn, TooManyWrongPasswordsAreExplained) {
    // The clock stands still until the case moves it, so no real waiting is needed. It is declared
    // before the server that reads it by reference and is therefore destroyed after it.
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1000));
    quorvel::testing::TestServer slowed(
        [&](quorvel::server::ServerOptions& o) { o.signOnClock = [&now] { return now; }; });
    // The ports are replaced before ConfigureConnection is called, so that the following sign-ons
    // go to the slowed server and not to the fixture's own.
    mainWindow.s_TaskPort = slowed.taskPort();
    mainWindow.s_MsgPort = slowed.messagePort();
    mainWindow.ConfigureConnection();
    auto login = dialogWith("wrong");
    // These four tries are still answered as wrong passwords. The fifth, made at the same instant
    // with the right password, meets the wait instead, which gives four texts of one kind and then
    // one of the other.
    for (int i = 0; i < 4; ++i) login->btnLoginClick();
    login->edtPassword->setText("test-pass");
    login->btnLoginClick();
    EXPECT_FALSE(login->executed);
    // Moving the clock by exactly the one second named in the message is enough: the same click
    // with the same password now succeeds.
    now += std::chrono::seconds(1);
    login->btnLoginClick();
    EXPECT_TRUE(login->executed);
    std::vector<QString> expected(4, kInvalidPassword);
    expected.push_back(QStringLiteral("密码错误次数过多，请 1 秒后再试！"));
    EXPECT_EQ(texts(), expected);
    // The slowed server is a local of this case, while mainWindow is still there when the case
    // ends, so the connection has to be dropped by hand.
    mainWindow.userconn->Disconnect();  // before its server goes
}

TEST_F(SignOn, EnterMovesOnThenSignsOn) {
    auto login = dialogWith("test-pass");
    login->edtUserId->setFocus();
    // The same key does two things: in the account edit it must not sign on yet, although the
    // password is already filled in.
    QTest::keyClick(login->edtUserId, Qt::Key_Return);
    EXPECT_FALSE(login->executed);
    QTest::keyClick(login->edtPassword, Qt::Key_Return);
    EXPECT_TRUE(login->executed);
}

TEST_F(SignOn, CancelEndsTheDesk) {
    auto login = dialogWith("");
    login->btnCancelClick();
    // Cancel does more than reject the dialog: it also raises the shutdown flag of the main
    // window.
    EXPECT_TRUE(mainWindow.shutdown);
    EXPECT_FALSE(login->executed);
    EXPECT_EQ(login->result(), QDialog::Rejected);
}

TEST_F(SignOn, PasswordChangeOutcomes) {
    auto login = dialogWith("test-pass");
    login->btnLoginClick();
    ASSERT_TRUE(login->executed);
    // Each attempt gets a new form, so no typed text or dialog result carries over from the one
    // before. The form is gone when the lambda returns, and its result is copied out first.
    auto change = [&](const QString& old, const QString& fresh, const QString& repeat) {
        TPasswordForm form(&mainWindow);
        form.show();
        QCoreApplication::processEvents();  // it reads the column size once shown
        form.edtOldPassword->setText(old);
        form.edtNewPassword->setText(fresh);
        form.edtRepeatPassword->setText(repeat);
        form.btnOkClick();
        return form.result();
    };
    EXPECT_EQ(change("nope", "a", "a"), QDialog::Rejected);
    EXPECT_EQ(change("test-pass", "a", "b"), QDialog::Rejected);
    // The outer blanks of the new password are dropped before it is compared with the repeat. The
    // sign-on below, without blanks, shows that the trimmed form is what was stored.
    EXPECT_EQ(change("test-pass", " 新密码 ", "新密码"), QDialog::Accepted);
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("原有密码不正确，拒绝修改！"),
                                             QStringLiteral("两次输入的新密码不符，拒绝修改！"),
                                             QStringLiteral("修改密码成功，请记住并在以后使用新密码！")}));
    // The stored row holds the new password, and signing on again takes it.
    TUserConnection again;
    // A second connection with its own settings has to present the password itself, so it proves
    // what is stored independently of the desk's open session.
    again.UserNodeAddress = QString::fromStdString(server.address());
    again.UserNodeTaskPort = server.taskPort();
    again.UserNodeMsgPort = server.messagePort();
    again.UserId = "zq001";
    again.UserPassword = QStringLiteral("新密码");
    EXPECT_TRUE(again.Connect());

    // The old password is the server's, not whatever the desk's record holds.
    mainWindow.a_Operator->set_f_OperatorPassword(QString::fromStdString(quorvel::encryptPassword("nope")));
    // The desk's own record now agrees with "nope", yet the change is refused. The failed
    // connection with "y" then shows that nothing was written.
    EXPECT_EQ(change("nope", "y", "y"), QDialog::Rejected);
    EXPECT_EQ(texts().back(), QStringLiteral("原有密码不正确，拒绝修改！"));
    again.UserPassword = QStringLiteral("y");
    EXPECT_FALSE(again.Connect());

    // A write the server cannot make is reported as a failure.
    sql("drop table Operator");
    // The form still closes as accepted: its result says that the entries passed the checks, and
    // only the message tells that the write failed. This step comes last because the table is gone
    // afterwards.
    EXPECT_EQ(change(QStringLiteral("新密码"), "x", "x"), QDialog::Accepted);
    EXPECT_EQ(texts().back(), QStringLiteral("写入数据库时发生异常，更改密码失败！"));
}

TEST_F(SignOn, NetworkSettingsAreCheckedAndWritten) {
    TSetupForm setup(&mainWindow);
    setup.show();
    // A click reports one fault and leaves the dialog open, so every repaired field brings up the
    // next complaint: the empty node, then the task port, then the web port.
    setup.edtNodeId->clear();
    setup.btnOkClick();
    setup.edtNodeId->setText("china");
    // 70000 is a number but lies above 65535, the highest port there is.
    setup.edtTaskPort->setText("70000");
    setup.btnOkClick();
    setup.edtTaskPort->setText("6881");
    setup.edtWebPort->setText("web");
    setup.btnOkClick();
    setup.edtWebPort->setText("8080");
    setup.edtNodeAddress->setText(" 10.1.2.3 ");
    setup.btnOkClick();
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("对不起，参数填写不完整，请重新输入！"),
                                             QStringLiteral("对不起，任务端口号无效，请重新输入！"),
                                             QStringLiteral("对不起，Web端口号无效，请重新输入！")}));
    EXPECT_EQ(setup.result(), QDialog::Accepted);
    EXPECT_EQ(mainWindow.s_NodeAddress, "10.1.2.3");
    EXPECT_EQ(mainWindow.s_TaskPort, 6881);
    // The file is opened after the accepted click and read back, which shows that the values were
    // saved and not merely held in mainWindow. The defaults "" and 0 differ from the expected
    // values, so a missing key fails the case.
    const ProfileFile ini(dir.filePath("tovra.ini"));
    EXPECT_EQ(ini.readString("System", "Node Server Address", "", 32), "10.1.2.3");
    EXPECT_EQ(ini.readInteger("System", "Web Port", 0), 8080);
}

}  // namespace
