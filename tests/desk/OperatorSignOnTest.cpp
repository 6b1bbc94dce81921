// Other operators sign on when the settings let the account be typed: the roles and
// operators an administrator keeps at the desk are then the ones that work, and a
// signed-on operator's role decides what opens.
#include "DeskFixture.h"

#include "admin/EditRoleForm.h"
#include "admin/EditUserForm.h"
#include "admin/RightsTree.h"
#include "admin/RoleForm.h"
#include "admin/UserForm.h"
#include "desk/Gift.h"
#include "members/EmpList.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kRefusal = QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！");

// The fixture's mainWindow is the administrator's desk. Operators and roles are made there, and a
// second TfrmMain on the same server and directory then signs on as the new operator.
class OperatorSignOn : public DeskTest {
protected:
    // A desk notices the change when it reads the settings file, so call this before ReadSysSetIni
    // or before another desk is started.
    void allowOtherAccounts(bool editable) {
        writeSettings();
        ProfileFile(dir.filePath("tovra.ini"))
            .writeString("System", "Operator Account Editable", editable ? "true" : "false");
    }

    // The administrator's desk adds an operator through the operator list's editor.
    void addOperatorAtTheDesk(const QString& id, const QString& password, const QString& roleEntry) {
        // The handlers are nested in the order the windows open. The one for the list is set
        // before the action is triggered, and the one for the editor before btnAddClick opens it.
        whenShown<TUserForm>([=, this](TUserForm& list) {
            whenShown<TEditUserForm>([=](TEditUserForm& editor) {
                editor.edtOperatorId->setText(id);
                editor.edtPassword->setText(password);
                editor.edtOperatorName->setText(QStringLiteral("新人"));
                const int role = editor.cbbRole->findText(roleEntry);
                // findText gives -1 for an unknown entry, and entry 0 is the undecided one, which
                // would make the operator an administrator. Requiring more than 0 rules out both.
                EXPECT_GT(role, 0) << roleEntry.toStdString();
                editor.cbbRole->setCurrentIndex(role);
                editor.btnOkClick();
                EXPECT_TRUE(editor.Execute);
            });
            list.btnAddClick();
            list.reject();
        });
        mainWindow.findChild<QAction*>("actuserform")->trigger();
    }

    // A second desk started from the same settings, signed on as `id`.
    std::unique_ptr<TfrmMain> signOnAnotherDesk(const QString& id, const QString& password) {
        auto desk = std::make_unique<TfrmMain>(dir.path());
        // The desk has to know its server before FormCreate, because the sign-on takes place
        // inside that call. The login handler must be waiting by then too.
        PointDeskAt(*desk, server, dir.path());
        whenShown<TLoginForm>([=](TLoginForm& login) {
            // With the account open to typing, the box must also start empty and not offer the
            // fixed account.
            EXPECT_FALSE(login.edtUserId->isReadOnly());
            EXPECT_TRUE(login.edtUserId->text().isEmpty());
            login.edtUserId->setText(id);
            login.edtPassword->setText(password);
            login.btnLoginClick();
        });
        EXPECT_TRUE(desk->FormCreate());
        return desk;
    }

    // The captions of the desk's tabs.
    static QStringList tabs(TfrmMain& desk) {
        QStringList captions;
        for (int i = 0; i < desk.rzpgcntrl1->count(); ++i) captions << desk.rzpgcntrl1->tabText(i);
        return captions;
    }

    // Stands in for a double-click by emitting the tree's signal. The node is made current first,
    // as a real click would do, so a handler may use either the current item or the one passed.
    // The first node with the caption is taken, and a caption not found fails the test.
    static void openFromTree(TfrmMain& desk, const QString& caption) {
        for (QTreeWidgetItemIterator it(desk.tv1); *it; ++it) {
            if ((*it)->text(0) != caption) continue;
            desk.tv1->setCurrentItem(*it);
            emit desk.tv1->itemDoubleClicked(*it, 0);
            return;
        }
        ADD_FAILURE() << "no tree node " << caption.toStdString();
    }

    // Counts all refusals since messages.shown was last cleared, so the expected numbers add up
    // through a test.
    int refusals() const {
        const std::vector<QString> shown = texts();
        return int(std::count(shown.begin(), shown.end(), kRefusal));
    }
};

TEST_F(OperatorSignOn, TheAccountIsFixedUnlessTheSettingsSayOtherwise) {
    for (const bool editable : {false, true}) {
        allowOtherAccounts(editable);
        mainWindow.ReadSysSetIni();
        TLoginForm login(&mainWindow);
        login.show();
        EXPECT_EQ(login.edtUserId->isReadOnly(), !editable);
        // A fixed account is already filled in for the operator; an editable one starts blank.
        EXPECT_EQ(login.edtUserId->text(), editable ? QString() : QStringLiteral("zq001"));
    }
}

TEST_F(OperatorSignOn, TheFirstSettingsFileKeepsTheAccountFixed) {
    const ProfileFile shipped(QStringLiteral(DESK_ASSETS_DIR "/tovra.ini"));
    ASSERT_TRUE(shipped.exists());
    // "missing" is the value returned if the key is absent, so a settings file without the key
    // fails here and is not taken for "false".
    EXPECT_EQ(shipped.readString("System", "Operator Account Editable", "missing", 32), "false");
}

TEST_F(OperatorSignOn, AnOperatorOfANewRoleGetsOnlyItsRights) {
    ASSERT_TRUE(startDesk());
    // The administrator defines a role with a few rights ...
    whenShown<TRoleForm>([this](TRoleForm& list) {
        whenShown<TEditRoleForm>([](TEditRoleForm& editor) {
            editor.edtRoleName->setText(QStringLiteral("收银"));
            editor.edtRoleNote->setText(QStringLiteral("签到与会员查询"));
            for (int p : {9, 15}) editor.tvRights->Node(p)->setCheckState(0, Qt::Checked);
            editor.btnOkClick();
            EXPECT_TRUE(editor.Execute);
        });
        list.btnAddClick();
        list.reject();
    });
    mainWindow.findChild<QAction*>("actroleform")->trigger();
    // ... and an operator of it.
    addOperatorAtTheDesk("cashier", "pw-cashier", QStringLiteral("05-收银"));
    // The string has one character per right, counted from 1. Positions 9 and 15 were ticked, and
    // 7 is set along with them although the test never ticks it.
    ASSERT_EQ(read("select RoleId,Rights from Operator where OperatorId='cashier'"),
              QStringList{"05|0000001010000010000000000000000"});

    allowOtherAccounts(true);
    // The recorder also holds what the administrator's desk showed; clearing it starts the count
    // of refusals at zero.
    messages.shown.clear();
    const auto desk = signOnAnotherDesk("cashier", "pw-cashier");
    EXPECT_EQ(desk->a_Operator->f_OperatorId(), "cashier");
    // These four are disabled on the desk, not answered with a message, so they are checked by
    // their state and add nothing to refusals().
    for (const char* administration : {"actdatabaseset", "actdepartmentlist", "actroleform", "actuserform"})
        EXPECT_FALSE(desk->findChild<QAction*>(administration)->isEnabled()) << administration;

    // Refused from the menus, the toolbar and the tree alike.
    for (const char* refused : {"actpasswordform", "act4addemp", "act9signlog", "act12smsmass", "act1Gift"})
        desk->findChild<QAction*>(refused)->trigger();
    openFromTree(*desk, QStringLiteral("今日提醒"));
    // Five actions and one tree node make six. The tab list shows that no window opened behind a
    // refusal.
    EXPECT_EQ(refusals(), 6);
    EXPECT_EQ(tabs(*desk), QStringList{QStringLiteral("首页")});

    desk->findChild<QAction*>("act8cardsign")->trigger();
    desk->findChild<QAction*>("act5emplist")->trigger();
    EXPECT_EQ(tabs(*desk), (QStringList{"首页", "开始签到", "会员信息列表"}));
    // Still six: the two granted windows opened without a message, each adding its tab in the
    // order triggered.
    EXPECT_EQ(refusals(), 6);
    // Inside a window its own functions are tested too: the list opens, adding to it does not.
    auto* members = desk->findChild<TfrmEmpList*>();
    ASSERT_NE(members, nullptr);
    // The refused button adds the seventh refusal and no fourth tab.
    members->BitBtn1Click();
    EXPECT_EQ(refusals(), 7);
    EXPECT_EQ(tabs(*desk).size(), 3);
}

TEST_F(OperatorSignOn, TheFrontDeskRoleOpensWhatItGrants) {
    ASSERT_TRUE(startDesk());
    // Here the role is one the database already has, so its rights come from there and not from
    // the role editor.
    addOperatorAtTheDesk("clerk", "pw-clerk", QStringLiteral("02-前台接待"));
    allowOtherAccounts(true);
    messages.shown.clear();
    const auto desk = signOnAnotherDesk("clerk", "pw-clerk");
    EXPECT_EQ(desk->a_Operator->f_RoleId(), "02");

    // The front desk's role grants 1, 7, 8, 9, 15, 21, 22 and 28.
    const std::pair<const char*, bool> functions[] = {
        {"act9signlog", false},       {"act10exchanglog", false}, {"act12smsmass", false},    {"act13smslog", false},
        {"act1SignDetailLog", false}, {"act6cardlevel", false},   {"act11todayremind", true}, {"act1Gift", true},
    };
    for (const auto& [action, granted] : functions) {
        // Taking the count before each action judges every function by itself, so one wrong result
        // does not upset those after it.
        const int before = refusals();
        desk->findChild<QAction*>(action)->trigger();
        EXPECT_EQ(refusals() - before, granted ? 0 : 1) << action;
    }
    // Of the eight functions tried, the two granted ones leave a tab, in the order they were
    // triggered.
    EXPECT_EQ(tabs(*desk), (QStringList{"首页", "今日提醒", "礼品设置"}));
    auto* gifts = desk->findChild<TfrmGift*>();
    ASSERT_NE(gifts, nullptr);
    // The gift window is open by right, so the one new refusal must come from its add button.
    const int before = refusals();
    gifts->btn1Click();  // 新增: position 29, not granted
    EXPECT_EQ(refusals() - before, 1);
}

}  // namespace
