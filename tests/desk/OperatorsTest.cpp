// Operators: the list and the editor, the row and the server account kept in
// step, the super administrator protected and passwords never shown.
#include "DeskFixture.h"
#include "RecordListProbe.h"
#include "OperatorAccounts.h"

#include "admin/EditUserForm.h"
#include "admin/UserForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

namespace mw = quorvel::mw;

// Each operator is kept twice, as a row in Operator and as an account on the server. The tests
// therefore read the row by SQL and check the account by really signing on, since either could be
// right without the other.
class Operators : public DeskTest {
protected:
    // Branch 01 gives the branch list a second real entry to choose. The messages are cleared
    // last, so that lastMessage() does not return one from starting the desk.
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        sql("insert into OperatorClass(DepartId,DepartName) values('01','东门店')");
        messages.shown.clear();
    }

    // The editor opened for a new operator, filled in; the lists left as given.
    TEditUserForm& newOperator(TEditUserForm& editor, const QString& id, const QString& password, int branch = 0,
                               int role = 0) {
        editor.mode = TEditUserForm::ModeNew;
        editor.show();
        // The branch and role lists must be loaded before an index is set below, because
        // setCurrentIndex cannot select an entry that is not there yet. Index 0 in both lists
        // stands for undecided.
        LoadOnShow::Of(&editor)->Ensure();
        editor.edtOperatorId->setText(id);
        editor.edtPassword->setText(password);
        editor.edtOperatorName->setText(QStringLiteral("新人"));
        editor.cbbDepart->setCurrentIndex(branch);
        editor.cbbRole->setCurrentIndex(role);
        return editor;
    }

    // Opens a new connection every time and returns the server's own verdict, so an earlier
    // sign-on has no effect on the result.
    mw::ConnectOutcome signOn(const std::string& id, const std::string& password) {
        quorvel::testing::WireClient desk(server.address(), server.taskPort());
        return desk.connect(id, password, server.transferKey()).outcome();
    }

    // Gives an empty text when nothing was shown, so a comparison fails cleanly where back() on an
    // empty vector would be undefined.
    QString lastMessage() const { return messages.shown.empty() ? QString() : messages.shown.back().text; }
};

TEST_F(Operators, AnUndecidedRoleAndBranchGiveTheAdministrators) {
    TEditUserForm editor;
    newOperator(editor, "op7", "pw7").btnOkClick();
    ASSERT_TRUE(editor.Execute) << lastMessage().toStdString();
    // The empty second field is the password column: the row never holds the password. Undecided
    // lists give role 00 and branch 00 with all 31 rights set.
    EXPECT_EQ(read("select OperatorName,OperatorPassword,RoleId,RoleName,DepartId,DepartName,Rights from Operator "
                   "where OperatorId='op7'"),
              QStringList{QStringLiteral("新人||00|系统管理员|00|管理员|") + QString(31, '1')});
    // The password typed in the editor did reach the account, although the row shows none.
    EXPECT_EQ(signOn("op7", "pw7"), mw::CONNECTED);
}

TEST_F(Operators, TheChosenBranchAndRoleAreCopied) {
    TEditUserForm editor;
    newOperator(editor, "op8", "pw8", 2, 3);  // "01-东门店", "02-前台接待"
    EXPECT_EQ(editor.cbbDepart->currentText(), QStringLiteral("01-东门店"));
    editor.btnOkClick();
    ASSERT_TRUE(editor.Execute);
    EXPECT_EQ(read("select RoleId,RoleName,DepartId,DepartName from Operator where OperatorId='op8'"),
              QStringList{QStringLiteral("02|前台接待|01|东门店")});
    // The rights are compared with the role's own row and not with a fixed string, so the test
    // still holds if the role's rights are changed.
    EXPECT_EQ(read("select Rights from Operator where OperatorId='op8'"),
              read("select Rights from Role where RoleId='02'"));

    // The same account once more is refused.
    TEditUserForm again;
    newOperator(again, "op8", "other").btnOkClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，指定的人员编号已经存在，不能重复！"));
    // The refused attempt carried the password "other". That "pw8" still signs on shows the
    // existing account was not touched.
    EXPECT_EQ(signOn("op8", "pw8"), mw::CONNECTED);
}

TEST_F(Operators, TheSuperAdministratorIsProtectedInAnyCase) {
    for (const char* id : {"admin", "Admin", "ADMIN"}) {
        SCOPED_TRACE(id);
        // The database compares these ids without regard to case, so this removes whichever
        // spelling the pass before inserted. The query further down finds "Admin" under 'admin'
        // for the same reason.
        sql("delete from Operator where OperatorId='admin'");
        sql("insert into Operator(OperatorId,OperatorName,RoleId,DepartId,Rights) values('" + std::string(id) +
            "','超级管理员','00','00','1')");
        TUserForm form;
        OpenList(form, TUserForm::ColOperatorId, id);
        form.btnModifyClick();
        EXPECT_EQ(lastMessage(), QStringLiteral("对不起，选中的人员为内置的超级管理员记录，不用修改！"));
        // With a yes waiting, a form that asked for confirmation would go on to delete. The row
        // can then survive only through the protection, not through a declined question.
        messages.answers.push_back(Messages::Answer::Ok);
        form.btnDeleteClick();
        EXPECT_EQ(lastMessage(), QStringLiteral("对不起，选中的人员为内置的超级管理员记录，不能删除！"));
        EXPECT_EQ(read("select OperatorId from Operator where OperatorId='admin'"), QStringList{id});
        // The answer may not have been used, and one left over would be taken by a question in the
        // next pass.
        messages.answers.clear();
    }
}

TEST_F(Operators, AFailedAccountCallRollsTheRowBack) {
    // An account left without its operator: the server refuses a second one of that id.
    ASSERT_EQ(admin.userCall(&mw::Task::Stub::AddUser, "ghost").error().code(), 0);
    TEditUserForm adding;
    newOperator(adding, "ghost", "pw").btnOkClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，写入到服务器时出现异常，请稍后再试！"));
    EXPECT_FALSE(adding.Execute);
    EXPECT_EQ(read("select count(*) from Operator where OperatorId='ghost'"), QStringList{"0"});

    // An operator without an account: changing or deleting it fails on the account and changes nothing.
    sql("insert into Operator(OperatorId,OperatorName,RoleId,DepartId,Rights) values('orphan','旧名','02','00','1')");
    TUserForm form;
    OpenList(form, TUserForm::ColOperatorId, "orphan");
    whenShown<TEditUserForm>([](TEditUserForm& editor) {
        editor.edtOperatorName->setText(QStringLiteral("新名"));
        editor.btnOkClick();
        EXPECT_FALSE(editor.Execute);
        // A failed save leaves the editor open with Execute false, so the test has to close it.
        editor.reject();
    });
    form.btnModifyClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，写入到服务器时出现异常，请稍后再试！"));
    EXPECT_EQ(read("select OperatorName from Operator where OperatorId='orphan'"), QStringList{QStringLiteral("旧名")});
    // The list must keep the old name as well; showing the new one would disagree with the row
    // that was rolled back.
    EXPECT_EQ(RowOf(form, TUserForm::ColOperatorId, "orphan")->text(TUserForm::ColOperatorName), QStringLiteral("旧名"));

    // Confirms the deletion, so that it gets as far as the account call that fails.
    messages.answers.push_back(Messages::Answer::Ok);
    form.btnDeleteClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，从数据库删除人员记录时出现异常，请稍后再试！"));
    EXPECT_EQ(read("select count(*) from Operator where OperatorId='orphan'"), QStringList{"1"});
    EXPECT_NE(RowOf(form, TUserForm::ColOperatorId, "orphan"), nullptr);
}

TEST_F(Operators, PasswordsAreNeverShownAndAnEmptyBoxKeepsTheStoredOne) {
    quorvel::testing::addOperator(admin, "op1", "甲", "02", "secret-1");
    TUserForm form;
    OpenList(form, TUserForm::ColOperatorId, "op1");
    QTreeWidgetItem* row = RowOf(form, TUserForm::ColOperatorId, "op1");
    // Looks through every column, and beyond the visible text through data stored under other
    // roles, where a password could sit in the item without being displayed.
    for (int column = 0; column < form.lvList->columnCount(); ++column)
        for (int role : {int(Qt::DisplayRole), TUserForm::DepartIdRole, TUserForm::RoleIdRole, Qt::UserRole + 2})
            EXPECT_NE(row->data(column, role).toString(), "secret-1");

    // A change with the password box left empty.
    whenShown<TEditUserForm>([](TEditUserForm& editor) {
        // Changing an operator starts with an empty password box and a locked account id, while
        // both lists stand at the stored role and branch.
        EXPECT_TRUE(editor.edtPassword->text().isEmpty());
        EXPECT_TRUE(editor.edtOperatorId->isReadOnly());
        EXPECT_EQ(editor.cbbRole->currentText(), QStringLiteral("02-前台接待"));
        EXPECT_EQ(editor.cbbDepart->currentText(), QStringLiteral("00-单位本级"));
        editor.edtOperatorName->setText(QStringLiteral("甲改"));
        editor.btnOkClick();
    });
    form.btnModifyClick();
    EXPECT_EQ(read("select OperatorName,OperatorPassword from Operator where OperatorId='op1'"),
              QStringList{QStringLiteral("甲改|")});
    // The item found before the change is used again here, so the list must update it in place;
    // rebuilding the list would leave this pointer dangling.
    EXPECT_EQ(row->text(TUserForm::ColOperatorName), QStringLiteral("甲改"));
    // The empty box was not taken for a new, empty password.
    EXPECT_EQ(signOn("op1", "secret-1"), mw::CONNECTED);

    // A new password typed replaces it.
    whenShown<TEditUserForm>([](TEditUserForm& editor) {
        editor.edtPassword->setText("secret-2");
        editor.btnOkClick();
    });
    form.btnModifyClick();
    // WRONG_PASSWORD and not UNKNOWN_ACCOUNT: the account is still there and only its password
    // changed.
    EXPECT_EQ(signOn("op1", "secret-1"), mw::WRONG_PASSWORD);
    EXPECT_EQ(signOn("op1", "secret-2"), mw::CONNECTED);
    EXPECT_EQ(read("select OperatorPassword from Operator where OperatorId='op1'"), QStringList{""});
}

TEST_F(Operators, ANewOperatorNeedsAPassword) {
    TEditUserForm editor;
    newOperator(editor, "op9", "").btnOkClick();
    // An empty box means "keep the old one" only when changing an operator. A new operator has
    // nothing to keep, so the input counts as incomplete and no row is written.
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，操作员信息输入不完整，请重新输入！"));
    EXPECT_EQ(read("select count(*) from Operator where OperatorId='op9'"), QStringList{"0"});
}

TEST_F(Operators, DeletingRemovesRowAndAccount) {
    quorvel::testing::addOperator(admin, "op1", "甲", "02", "pw1");
    TUserForm form;
    OpenList(form, TUserForm::ColOperatorId, "op1");
    // The answer has to be queued before the click, since an unscripted question fails the test
    // and is declined.
    messages.answers.push_back(Messages::Answer::Ok);
    form.btnDeleteClick();
    EXPECT_EQ(RowOf(form, TUserForm::ColOperatorId, "op1"), nullptr);
    EXPECT_EQ(read("select count(*) from Operator where OperatorId='op1'"), QStringList{"0"});
    // UNKNOWN_ACCOUNT proves the account itself is gone; a wrong password would give a different
    // outcome.
    EXPECT_EQ(signOn("op1", "pw1"), mw::UNKNOWN_ACCOUNT);
}

}  // namespace
