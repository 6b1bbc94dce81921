// Roles: the rights check tree, the built-in roles' protection, role ids from the
// key generator and the operators' copies of a changed role's rights.
#include "DeskFixture.h"
#include "RecordListProbe.h"
#include "OperatorAccounts.h"

#include "admin/EditRoleForm.h"
#include "admin/RightsTree.h"
#include "admin/RoleForm.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

// A rights string granting exactly `positions`.
QString Granting(std::initializer_list<int> positions) {
    // Positions count from 1 and characters from 0, hence p - 1: Granting({1}) is a "1" followed
    // by zeros up to RightsLength. Positions must lie between 1 and RightsLength.
    QString rights(TRightsTree::RightsLength, '0');
    for (int p : positions) rights[p - 1] = '1';
    return rights;
}

// Positions run down the tree with a parent directly before its children, as 7 before 8 or 28
// before 29 to 31. With 19 nodes at the top, the other 12 of the 31 positions lie below them.
TEST(RightsTree, NodesStandInTheOrderOfTheirPositions) {
    TRightsTree tree;
    EXPECT_EQ(tree.topLevelItemCount(), 19);
    const std::pair<int, const char*> nodes[] = {
        {1, "登录密码修改"},  {6, "使用单位设置"}, {7, "会员信息列表"}, {12, "自定义字段"},
        {13, "会员等级设置"}, {17, "报表查看"},    {18, "报表导出"},    {21, "今日提醒"},
        {23, "数据导出"},     {28, "礼品设置"},    {31, "删除"},
    };
    for (const auto& [position, caption] : nodes) {
        // Asserted because the next line dereferences the node, and Node() gives null for a
        // position it does not have.
        ASSERT_NE(tree.Node(position), nullptr) << position;
        EXPECT_EQ(tree.Node(position)->text(0), QString::fromUtf8(caption)) << position;
    }
    EXPECT_EQ(tree.Node(8)->parent(), tree.Node(7));
    EXPECT_EQ(tree.Node(18)->parent(), tree.Node(16));
    EXPECT_EQ(tree.Node(22)->parent(), tree.Node(21));
    EXPECT_EQ(tree.Node(31)->parent(), tree.Node(28));
    EXPECT_EQ(tree.Node(32), nullptr);
}

// GetRight() counts a partly checked node as granted. Checking 8 alone therefore yields 7 and 8;
// if only full checks counted, the action would be granted without the window that holds it.
TEST(RightsTree, APartlyCheckedParentGrantsItsOwnPosition) {
    TRightsTree tree;
    tree.Node(8)->setCheckState(0, Qt::Checked);  // 新增 under the member list
    EXPECT_EQ(tree.Node(7)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(tree.GetRight(), Granting({7, 8}));

    // The parent checks all its children; one cleared leaves it partly checked.
    tree.Node(28)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree.GetRight(), Granting({7, 8, 28, 29, 30, 31}));
    tree.Node(30)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(tree.Node(28)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(tree.GetRight(), Granting({7, 8, 28, 29, 31}));
    // Clearing the parent denies the window and everything in it.
    tree.Node(28)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(tree.GetRight(), Granting({7, 8}));
}

TEST(RightsTree, SetRightShowsWhatAStringGrants) {
    TRightsTree tree;
    // Position 16 comes with both its children 17 and 18 and shows as checked, while 21 comes with
    // 23 but without 22 and shows as partly checked.
    tree.SetRight(Granting({2, 16, 17, 18, 21, 23}));
    EXPECT_EQ(tree.Node(16)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree.Node(21)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(tree.Node(22)->checkState(0), Qt::Unchecked);
    // Reading back the same string proves that setting a parent such as 21 did not leave its
    // missing child 22 checked.
    EXPECT_EQ(tree.GetRight(), Granting({2, 16, 17, 18, 21, 23}));
    // Any character but "0" grants; positions past the end stay unchecked.
    tree.SetRight("1x0");
    // The grants of the earlier call, 16 to 18 among them, must be gone: SetRight() replaces the
    // whole state and does not add to it.
    EXPECT_EQ(tree.GetRight(), Granting({1, 2}));
}

class Roles : public DeskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        messages.shown.clear();
    }

    // Adds a role through the list's editor; the id it got, empty when none.
    QString addRole(TRoleForm& form, const QString& name, std::initializer_list<int> positions) {
        QString rights;
        // The handler is registered before btnAddClick(), since the editor is opened, filled and
        // closed within that click.
        whenShown<TEditRoleForm>([&](TEditRoleForm& editor) {
            // A new role has no id while it is edited; it gets one when it is saved, which is why
            // the caller reads it from the list afterwards.
            EXPECT_EQ(editor.edtRoleId->text(), QStringLiteral("<待定>"));
            editor.edtRoleName->setText(name);
            editor.edtRoleNote->setText(name + QStringLiteral("的说明"));
            for (int p : positions) editor.tvRights->Node(p)->setCheckState(0, Qt::Checked);
            editor.btnOkClick();
        });
        const int rows = form.lvList->topLevelItemCount();
        form.btnAddClick();
        // A refused role adds no row, and the empty result then fails the caller's comparison. On
        // success the new row is the last one, at index `rows`.
        if (form.lvList->topLevelItemCount() != rows + 1) return {};
        return form.lvList->topLevelItem(rows)->text(TRoleForm::ColRoleId);
    }

    QString lastMessage() const { return messages.shown.empty() ? QString() : messages.shown.back().text; }
};

TEST_F(Roles, ListShowsEveryRole) {
    TRoleForm form;
    OpenList(form, TRoleForm::ColRoleId);
    ASSERT_EQ(form.lvList->topLevelItemCount(), 5);
    EXPECT_EQ(form.lvList->topLevelItem(2)->text(TRoleForm::ColRoleName), QStringLiteral("前台接待"));
    // The rights are not a visible column: they hang as item data on the id cell. Role 00 holds
    // all 31.
    EXPECT_EQ(form.lvList->topLevelItem(0)->data(TRoleForm::ColRoleId, TRoleForm::RightsRole).toString(),
              QString(31, '1'));
}

TEST_F(Roles, BuiltInRolesAreProtected) {
    sql("insert into Role(RoleId,RoleName,RoleNote,Rights) values('05','临时','临时角色','" +
        Granting({1}).toStdString() + "')");
    struct Case {
        const char* id;
        bool modifiable;
        bool deletable;
    };
    // Three kinds of role: 00 and 01 can be neither modified nor deleted, 02 to 04 can be modified
    // but not deleted, and the added 05 allows both.
    for (const Case c : {Case{"00", false, false}, Case{"01", false, false}, Case{"02", true, false},
                         Case{"03", true, false}, Case{"04", true, false}, Case{"05", true, true}}) {
        SCOPED_TRACE(c.id);
        TRoleForm form;
        OpenList(form, TRoleForm::ColRoleId, c.id);
        messages.shown.clear();
        // An editor is expected only for a modifiable role; for the others the click must end in
        // the message. Rejecting the editor shows nothing, so the last message stays null.
        if (c.modifiable)
            whenShown<TEditRoleForm>([&](TEditRoleForm& editor) {
                EXPECT_EQ(editor.edtRoleId->text(), c.id);
                editor.reject();
            });
        form.btnModifyClick();
        EXPECT_EQ(lastMessage(),
                  c.modifiable ? QString() : QStringLiteral("对不起，编号01为系统管理员角色，不能修改！"));

        // The answer is for the confirmation of a delete. A protected role is turned down without
        // that question, so the answer stays in the queue.
        messages.answers.push_back(Messages::Answer::Ok);
        form.btnDeleteClick();
        EXPECT_EQ(lastMessage(), c.deletable ? QStringLiteral("是否确认删除当前选中的岗位角色记录？")
                                             : QStringLiteral("对不起，编号00-04为内置角色，不能删除！"));
        EXPECT_EQ(read("select count(*) from Role where RoleId='" + std::string(c.id) + "'"),
                  QStringList{c.deletable ? "0" : "1"});
        // The row must leave the list exactly when it leaves the table, so a list that was not
        // refreshed fails here.
        EXPECT_EQ(RowOf(form, TRoleForm::ColRoleId, c.id) == nullptr, c.deletable);
        // Removes an answer no question used up; otherwise it could answer a question in the next
        // round.
        messages.answers.clear();
    }
}

TEST_F(Roles, ANewRoleTakesTheNextIdAndADeletedIdComesBack) {
    TRoleForm form;
    OpenList(form, TRoleForm::ColRoleId);
    // Checking 8 also brings in its parent 7, so the stored rights are 7, 8 and 15 although only
    // two nodes were clicked.
    EXPECT_EQ(addRole(form, QStringLiteral("收银"), {15, 8}), "05");
    EXPECT_EQ(read("select RoleName,RoleNote,Rights from Role where RoleId='05'"),
              QStringList{QStringLiteral("收银|收银的说明|") + Granting({7, 8, 15})});
    EXPECT_EQ(addRole(form, QStringLiteral("仓管"), {28}), "06");

    form.lvList->setCurrentItem(RowOf(form, TRoleForm::ColRoleId, "05"));
    messages.answers.push_back(Messages::Answer::Ok);
    form.btnDeleteClick();
    EXPECT_EQ(read("select count(*) from Role where RoleId='05'"), QStringList{"0"});
    // With 05 deleted and 06 still present the new role gets 05, not 07: the free id is used again
    // before a higher one is taken.
    EXPECT_EQ(addRole(form, QStringLiteral("前台二"), {1}), "05");
    EXPECT_EQ(read("select RoleId from Role order by RoleId"), (QStringList{"00", "01", "02", "03", "04", "05", "06"}));
}

TEST_F(Roles, IncompleteRolesAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* name;
        const char* note;
        std::initializer_list<int> positions;
        const char* message;
    };
    // A note of nothing but spaces counts as missing, just like an empty name. The third case has
    // complete texts and fails only on the rights.
    const Case cases[] = {
        {"", "说明", {1}, "对不起，角色信息输入不完整，请重新输入！"},
        {"名称", "  ", {1}, "对不起，角色信息输入不完整，请重新输入！"},
        {"名称", "说明", {}, "对不起，未指定角色权限，请至少设置一项权限！"},
    };
    for (const Case& c : cases) {
        TEditRoleForm editor;
        editor.show();
        // Finishes the load that goes with showing, so the input below is set on an editor that
        // has already read its data.
        LoadOnShow::Of(&editor)->Ensure();
        editor.edtRoleName->setText(QString::fromUtf8(c.name));
        editor.edtRoleNote->setText(QString::fromUtf8(c.note));
        for (int p : c.positions) editor.tvRights->Node(p)->setCheckState(0, Qt::Checked);
        editor.btnOkClick();
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        // Execute tells the opener whether the editor saved, so it must stay false after a
        // refusal.
        EXPECT_FALSE(editor.Execute);
    }
    EXPECT_EQ(read("select count(*) from Role"), QStringList{"5"});
}

// Operators carry their own copy of their role's rights. Saving role 02 must rewrite the copies of
// op1 and op2 and leave op3, who has role 03, as it was.
TEST_F(Roles, ChangingARolesRightsRewritesItsOperators) {
    quorvel::testing::addOperator(admin, "op1", "甲", "02", "pw1");
    quorvel::testing::addOperator(admin, "op2", "乙", "02", "pw2");
    quorvel::testing::addOperator(admin, "op3", "丙", "03", "pw3");
    const QStringList untouched = read("select Rights from Operator where OperatorId='op3'");

    TRoleForm form;
    OpenList(form, TRoleForm::ColRoleId, "02");
    whenShown<TEditRoleForm>([](TEditRoleForm& editor) {
        EXPECT_EQ(editor.tvRights->GetRight(), editor.Rights);  // the stored rights shown
        // Starts from no rights at all, so the result depends only on the node checked next and
        // not on what role 02 held before.
        for (int p = 1; p <= TRightsTree::RightsLength; ++p) editor.tvRights->Node(p)->setCheckState(0, Qt::Unchecked);
        // Checking the parent 21 checks its children 22 and 23 as well, which gives the three
        // positions expected below.
        editor.tvRights->Node(21)->setCheckState(0, Qt::Checked);
        editor.edtRoleNote->setText(QStringLiteral("只看提醒"));
        editor.btnOkClick();
    });
    form.btnModifyClick();
    const QString rights = Granting({21, 22, 23});
    EXPECT_EQ(read("select RoleNote,Rights from Role where RoleId='02'"),
              QStringList{QStringLiteral("只看提醒|") + rights});
    // Exactly two equal rows: both operators of the role were rewritten, and no one else holds it.
    EXPECT_EQ(read("select Rights from Operator where RoleId='02' order by OperatorId"), (QStringList{rights, rights}));
    EXPECT_EQ(read("select Rights from Operator where OperatorId='op3'"), untouched);
    // Read from the list still open, without loading it again: both the visible note and the
    // hidden rights must follow the save, or the next edit would start from old values.
    EXPECT_EQ(RowOf(form, TRoleForm::ColRoleId, "02")->text(TRoleForm::ColRoleNote), QStringLiteral("只看提醒"));
    EXPECT_EQ(RowOf(form, TRoleForm::ColRoleId, "02")->data(TRoleForm::ColRoleId, TRoleForm::RightsRole).toString(), rights);
}

}  // namespace
