// The main window after sign-on: rights, tabs, the function tree, closing.
#include "DeskFixture.h"
#include "WireClient.h"

#include "admin/PasswordForm.h"
#include "admin/RoleForm.h"
#include "admin/UserForm.h"
#include "app/LoginForm.h"
#include "app/Rights.h"
#include "app/UBaseForm.h"
#include "data/AuditRow.h"
#include "data/Entity_Operator.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Triggers the main window's actions, tree rows and tab signals as a user would, and checks which
// tabs, dialogs and messages follow. Most tests sign on first, since the operator, the rights and
// the function tree come with it; those that need another tree change `funtree` before signing on,
// because it is read then. Messages pile up within a test, so their counts are running totals. The
// picture and busy window tests need no operator and skip the sign-on.
const QString kRefusal = QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！");

// Stands for a module window in tests of opening by class name.
class TProbeWindow : public Tmain {
public:
    using Tmain::Tmain;
};

TEST(RightsString, PositionsGrantAndDeny) {
    struct Case {
        QString rights;
        int position;
        bool granted;
    };
    // Positions count from 1: in "1011" position 2 is the "0" and is denied. A string shorter than
    // the position grants, so an empty one grants everything.
    const Case cases[] = {
        {"1011", 1, true},
        {"1011", 2, false},
        {"1011", 3, true},
        {"1011", 4, true},
        {"1111111111111111111", 19, true},
        {"0000000000000000000", 19, false},
        {"0000000000000000000", 20, true},
        {"0000000000000000000", 31, true},  // past the end grants
        {"0x0", 2, true},                   // anything but "0" grants
        {"", 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightGranted(c.rights, c.position), c.granted) << c.rights.toStdString() << "@" << c.position;
    EXPECT_TRUE(IsAdministrator("00"));
    EXPECT_FALSE(IsAdministrator("01"));
}

class MainWindow : public DeskTest {
protected:
    // Left to each test and not done in SetUp, so that a test can change the database before the
    // window reads it.
    void signOn() { ASSERT_TRUE(startDesk()); }

    QAction* action(const char* name) { return mainWindow.findChild<QAction*>(name); }
    QStringList tabs() {
        QStringList captions;
        for (int i = 0; i < mainWindow.rzpgcntrl1->count(); ++i) captions << mainWindow.rzpgcntrl1->tabText(i);
        return captions;
    }
    QTreeWidgetItem* node(const QString& caption) {
        // Walks all levels and answers the first row with the caption, or null when the tree does
        // not show it; the tests rely on both.
        for (QTreeWidgetItemIterator it(mainWindow.tv1); *it; ++it)
            if ((*it)->text(0) == caption) return *it;
        return nullptr;
    }
};

TEST_F(MainWindow, MenusToolbarAndTreeAfterSignOn) {
    signOn();
    QStringList menus;
    for (QAction* a : mainWindow.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"系统设置", "人员信息", "会员签到", "提醒信息", "关于我们"}));
    QStringList buttons;
    // A separator is written as "|", so one comparison covers the buttons, their order and their
    // grouping.
    for (QAction* a : mainWindow.tlb1->actions()) buttons << (a->isSeparator() ? "|" : a->iconText());
    EXPECT_EQ(buttons.join(" "),
              QStringLiteral("| 会员类别 新增会员 会员信息 | 开始签到 明细统计 综合统计 礼品设置 兑换统计 | "
                             "今日提醒 短信群发 发送记录 | 参数设置 | 退出系统 |"));
    for (QAction* a : mainWindow.tlb1->actions())
        if (!a->isSeparator()) EXPECT_FALSE(a->icon().isNull()) << a->iconText().toStdString();
    // Headings at the top, windows under them.
    EXPECT_EQ(mainWindow.tv1->topLevelItemCount(), 4);
    // Stops the test here if the row is missing, since the next line goes through it to its
    // parent.
    ASSERT_NE(node(QStringLiteral("开始签到")), nullptr);
    EXPECT_EQ(node(QStringLiteral("开始签到"))->parent()->text(0), QStringLiteral("会员签到"));
    EXPECT_EQ(tabs(), QStringList{QStringLiteral("首页")});
    EXPECT_TRUE(mainWindow.statusPanels[3]->text().startsWith(QStringLiteral("系统时间：")));
}

TEST_F(MainWindow, RightsDecideWhatOpens) {
    signOn();
    // The branch list is not built yet; a stand-in registers its right as it will.
    mainWindow.forms.RegisterDialog<QDialog>("TDepartmentListForm", 2);
    // 31 positions, of which only the second is denied, so the refusal can come from the branch
    // list alone.
    mainWindow.a_Operator->set_f_Rights("1011" + QString(27, '1'));
    action("actdepartmentlist")->trigger();
    EXPECT_EQ(texts(), std::vector<QString>{kRefusal});
    EXPECT_TRUE(messages.shown[0].caption.isEmpty());
    EXPECT_EQ(messages.shown[0].icon, Messages::Icon::None);
    // Positions 3 and 4 granted: the role and operator lists open.
    whenShown<TRoleForm>([](TRoleForm& form) { form.reject(); });
    action("actroleform")->trigger();
    whenShown<TUserForm>([](TUserForm& form) { form.reject(); });
    action("actuserform")->trigger();
    // Set inside the dialog, because the absence of a message would not tell an opened dialog from
    // an action that did nothing.
    bool passwordShown = false;
    whenShown<TPasswordForm>([&](TPasswordForm& form) {
        passwordShown = true;
        form.reject();
    });
    action("actpasswordform")->trigger();
    EXPECT_TRUE(passwordShown);
    // Still the one refusal from the branch list; the three dialogs opened without a message.
    EXPECT_EQ(messages.shown.size(), 1u);

    // Nineteen characters: everything past them is granted.
    mainWindow.a_Operator->set_f_Rights(QString(19, '0'));
    action("act1AddPointLog")->trigger();  // position 20
    action("act1Gift")->trigger();         // position 28
    action("act8cardsign")->trigger();     // position 15: denied
    // Only position 15 lies within the nineteen zeros and adds a refusal. Positions 20 and 28 are
    // past the end and open their tabs.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(tabs(), (QStringList{"首页", "手工添加积分记录", "礼品设置"}));
}

TEST_F(MainWindow, TabsOpenOnceAndHomeStays) {
    signOn();
    action("act8cardsign")->trigger();
    // The second trigger goes to the tab that is already there and adds none.
    action("act8cardsign")->trigger();
    EXPECT_EQ(tabs(), (QStringList{"首页", "开始签到"}));
    EXPECT_EQ(mainWindow.rzpgcntrl1->currentIndex(), 1);
    // Neither the close button nor a double click closes the home tab.
    mainWindow.rzpgcntrl1->setCurrentIndex(0);
    // The signals are sent directly, since the home tab has no close button to press. The window
    // itself has to ignore index 0.
    emit mainWindow.rzpgcntrl1->tabCloseRequested(0);
    emit mainWindow.rzpgcntrl1->tabBarDoubleClicked(0);
    EXPECT_EQ(tabs(), (QStringList{"首页", "开始签到"}));
    EXPECT_EQ(mainWindow.rzpgcntrl1->tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
    mainWindow.rzpgcntrl1->setCurrentIndex(1);
    emit mainWindow.rzpgcntrl1->tabBarDoubleClicked(1);
    EXPECT_EQ(tabs(), QStringList{"首页"});
    // -1 stands for a caption without a tab, so closing has really removed the page and not just
    // hidden it.
    EXPECT_EQ(mainWindow.findpage(QStringLiteral("开始签到")), -1);
    // With true an unknown caption is only looked up and answers false; with false the tab is
    // created. An empty caption is refused either way, so just one tab is added.
    EXPECT_FALSE(mainWindow.gotopage(QStringLiteral("新页"), true));
    EXPECT_TRUE(mainWindow.gotopage(QStringLiteral("新页"), false));
    EXPECT_FALSE(mainWindow.gotopage(QString(), false));
    EXPECT_EQ(tabs(), (QStringList{"首页", "新页"}));
}

TEST_F(MainWindow, ClassesAreFoundWithoutRegardToCase) {
    signOn();
    // Differs from the action's spelling in the case of one letter, and the lookup must still find
    // it.
    mainWindow.forms.RegisterModule<TProbeWindow>("TfrmSysset");
    action("actsysset")->trigger();  // names "TfrmSysSet"
    ASSERT_EQ(tabs(), (QStringList{"首页", "系统参数设置"}));
    auto* window = mainWindow.rzpgcntrl1->widget(1)->findChild<TProbeWindow*>();
    ASSERT_NE(window, nullptr);
    // The object name follows the spelling the action uses, without the leading T, and not the
    // spelling it was registered under.
    EXPECT_EQ(window->objectName(), "frmSysSet");
    EXPECT_TRUE(window->AsChild());
    // Inside a tab the module has to be an ordinary child widget; as a window of its own it would
    // float outside the page.
    EXPECT_FALSE(window->isWindow());
    // A window that closes itself takes its tab with it.
    window->close();
    // Deletion after a close is deferred, and no event loop runs here to carry it out, so it is
    // delivered by hand before the tabs are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabs(), QStringList{"首页"});
}

TEST_F(MainWindow, TreeRowsOpenTheirWindowsAndOrderDecidesWhatShows) {
    // Row 902 has order 0 and its parent 903 has order 99, so the child is read before the heading
    // it belongs under. Row 901 names a window class for which no module is registered here.
    ASSERT_EQ(admin
                  .execute("insert into funtree(id,parentid,funname,funtype,fundoc,Rights,OrderNumber) values"
                           "(901,3,'人脸签到',0,'TfrmYouTuFaceSign',15,50),"
                           "(902,903,'早于上级',0,'TfrmGift',28,0),"
                           "(903,0,'后来的标题',0,'',0,99)")
                  .error()
                  .code(),
              0);
    signOn();
    // A row that comes before its parent has nowhere to hang and is left out, while the parent
    // itself still appears.
    EXPECT_EQ(node(QStringLiteral("早于上级")), nullptr);
    ASSERT_NE(node(QStringLiteral("后来的标题")), nullptr);
    QTreeWidgetItem* face = node(QStringLiteral("人脸签到"));
    ASSERT_NE(face, nullptr);
    mainWindow.tv1->setCurrentItem(face);
    emit mainWindow.tv1->itemDoubleClicked(face, 0);
    EXPECT_EQ(tabs(), (QStringList{"首页", "人脸签到"}));
    // A class that cannot be found still gets its tab under the row's caption, but nothing is put
    // inside it.
    EXPECT_EQ(mainWindow.rzpgcntrl1->widget(1)->findChildren<QWidget*>().size(), 0);  // empty tab
    // Headings open nothing.
    QTreeWidgetItem* heading = node(QStringLiteral("会员签到"));
    mainWindow.tv1->setCurrentItem(heading);
    emit mainWindow.tv1->itemDoubleClicked(heading, 0);
    // Still the home tab and the one opened above.
    EXPECT_EQ(tabs().size(), 2);
}

TEST_F(MainWindow, UnreadableTreeIsReportedAndLeftEmpty) {
    // Dropped before the sign-on, which must succeed all the same: an unreadable tree costs one
    // message and the navigation, not the session.
    ASSERT_EQ(admin.execute("drop table funtree").error().code(), 0);
    signOn();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("读不起，读取分类树失败，请稍后再试！")});
    EXPECT_EQ(mainWindow.tv1->topLevelItemCount(), 0);
}

TEST_F(MainWindow, ExitAsksFirst) {
    signOn();
    mainWindow.show();
    // The first close is cancelled and must change nothing: the window, the connection and the
    // operator stay. The second is confirmed and ends all three.
    messages.answers = {Messages::Answer::Cancel, Messages::Answer::Ok};
    EXPECT_FALSE(mainWindow.close());
    EXPECT_FALSE(mainWindow.shutdown);
    EXPECT_TRUE(mainWindow.userconn->Connected());
    EXPECT_TRUE(mainWindow.close());
    EXPECT_TRUE(mainWindow.shutdown);
    EXPECT_FALSE(mainWindow.userconn->Connected());
    // The operator is gone after a confirmed exit, so nothing may use it from here on.
    EXPECT_EQ(mainWindow.a_Operator, nullptr);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("是否确认退出Velmora会员积分签到管理软件？"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("退出确认"));
    EXPECT_EQ(messages.shown[0].buttons, Messages::Buttons::OkCancel);
}

TEST_F(MainWindow, PicturesFromColumns) {
    TClientDataSet ds;
    ds.AddFieldDef("Photo", TFieldType::Blob);
    ds.CreateDataSet();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    // One row for each outcome: a picture that decodes, bytes that do not, and an empty column.
    for (const QByteArray& bytes : {jpeg, QByteArray("not a picture"), QByteArray()}) {
        ds.Append();
        ds.FieldByName("Photo").SetAsBytes(bytes);
        ds.Post();
    }
    QLabel picture;
    ds.First();
    EXPECT_TRUE(mainWindow.ShowImage(ds, "Photo", &picture, nullptr));
    EXPECT_EQ(picture.pixmap().size(), QSize(8, 8));
    ds.Next();
    // Bytes that are no picture answer false and leave the label alone, so it still holds the
    // picture of the row before.
    EXPECT_FALSE(mainWindow.ShowImage(ds, "Photo", &picture, nullptr));
    EXPECT_FALSE(picture.pixmap().isNull());  // left as it was
    ds.Next();
    // An empty column counts as success and clears the label. Otherwise a record without a photo
    // would show the one before it.
    EXPECT_TRUE(mainWindow.ShowImage(ds, "Photo", &picture, nullptr));
    EXPECT_TRUE(picture.pixmap().isNull());
    EXPECT_FALSE(mainWindow.ShowImage(ds, "NoSuchColumn", &picture, nullptr));
}

TEST_F(MainWindow, BusyWindowAndModuleBase) {
    mainWindow.CreateProcessForm(nullptr, QStringLiteral("正在导出，请稍候......"));
    QWidget* busy = mainWindow.ProgressForm();
    ASSERT_NE(busy, nullptr);
    // The second call must neither replace the window nor change its text, which is compared with
    // the first one's below.
    mainWindow.CreateProcessForm(nullptr, "again");
    EXPECT_EQ(mainWindow.ProgressForm(), busy);  // one at a time
    EXPECT_EQ(busy->size(), QSize(300, 30));
    EXPECT_TRUE(busy->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(busy->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(busy->findChild<QLabel*>()->text(), QStringLiteral("正在导出，请稍候......"));
    mainWindow.FreeProcessForm();
    EXPECT_EQ(mainWindow.ProgressForm(), nullptr);

    // A QPointer turns null when its object is destroyed, which lets the end of the test ask about
    // the window after it has been freed.
    QPointer<Tmain> alone = new Tmain(nullptr);
    EXPECT_TRUE(alone->isWindow());
    EXPECT_EQ(alone->windowTitle(), "main");
    EXPECT_EQ(alone->size(), QSize(688, 447));
    alone->show();
    alone->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alone.isNull());  // closing frees it
}

TEST_F(MainWindow, AuditRowGoesWithItsAction) {
    signOn();
    const QString audit = AuditRowStatement(*mainWindow.a_Operator, QStringLiteral("签到界面"), 2,
                                            QStringLiteral("撤销签到卡号:O'1,撤销积分:5"));
    // The audit row comes first and the second statement fails, so the count of 0 shows that the
    // batch was undone as a whole.
    EXPECT_FALSE(mainWindow.dba.ExecuteBatchSql({audit, "update NoSuchTable set x=1"}));
    EXPECT_EQ(admin.scalar("select count(*) from syslog"), "0");
    // The update matches no row but does not fail, so the batch goes through and the audit row is
    // kept.
    EXPECT_TRUE(mainWindow.dba.ExecuteBatchSql({"update Employee set Num=Num where 1=0", audit}));
    const auto row = admin.read("select masteraccount,mastername,area,type,detail,shopno from syslog");
    ASSERT_EQ(row.dataset().rows_size(), 1);
    EXPECT_EQ(quorvel::testing::WireClient::text(row.dataset().rows(0).values(0)), "zq001");
    // The quote in the card number comes back unchanged, so the statement escaped it. The indexes
    // follow the select: 4 is the detail, 5 the branch.
    EXPECT_EQ(quorvel::testing::WireClient::text(row.dataset().rows(0).values(4)), "撤销签到卡号:O'1,撤销积分:5");
    EXPECT_EQ(quorvel::testing::WireClient::text(row.dataset().rows(0).values(5)), "00");
}

}  // namespace
