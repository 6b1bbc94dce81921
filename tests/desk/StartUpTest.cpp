// The start-up from settings to a ready main window, against a real server.
#include "DeskFixture.h"

#include "app/LoginForm.h"
#include "app/UGlobalvar.h"
#include "common/BuildSettings.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QTimer>
#include <QLineEdit>

namespace {

using StartUp = DeskTest;

// FormCreate shows the login form itself, so the cancel handler is registered before the call. A
// cancelled login makes FormCreate return false with exit code 0, an ordinary end and not an
// error.
TEST_F(StartUp, WithoutSettingsFileUsesBuiltInValues) {
    // Nothing is read: the variables keep whatever they held (zero at a real start).
    UGlobalvar::PlaySound = false;
    // These variables are global to the process, so a test that ran earlier could have left a
    // value such as 50 in Number. Setting them first lets the checks below show that the start did
    // not touch them.
    UGlobalvar::PrintTicket = false;
    UGlobalvar::Number = 0;
    UGlobalvar::lockdays = 0;
    whenShown<TLoginForm>([](TLoginForm& login) { login.btnCancelClick(); });
    EXPECT_FALSE(mainWindow.FormCreate());
    EXPECT_EQ(mainWindow.exitCode, 0);
    EXPECT_TRUE(mainWindow.shutdown);
    EXPECT_EQ(mainWindow.s_DatabaseId, "Quorvel");
    EXPECT_EQ(mainWindow.s_NodeAddress, QUORVEL_SERVER_ADDRESS);
    EXPECT_EQ(mainWindow.s_TaskPort, 5881);
    EXPECT_EQ(mainWindow.s_NodeId, "china");
    EXPECT_EQ(mainWindow.s_UpdateUrl, QStringLiteral("http://" QUORVEL_SERVER_ADDRESS ":1880/update/Update.ini"));
    EXPECT_FALSE(UGlobalvar::PlaySound);
    EXPECT_FALSE(UGlobalvar::PrintTicket);
    EXPECT_EQ(UGlobalvar::Number, 0);
    EXPECT_EQ(UGlobalvar::lockdays, 0);
}

TEST_F(StartUp, TheFileNamesNoOtherDatabaseOrServer) {
    writeSettings();
    ProfileFile ini(dir.filePath("tovra.ini"));
    // The file names another database and server, yet the expected values are the built-in ones,
    // so these two keys have no effect on the start.
    ini.writeString("System", "Database Id", "tovra");
    ini.writeString("System", "Node Server Address", "10.9.9.9");
    whenShown<TLoginForm>([](TLoginForm& login) { login.btnCancelClick(); });
    EXPECT_FALSE(mainWindow.FormCreate());
    EXPECT_EQ(mainWindow.s_DatabaseId, "Quorvel");
    EXPECT_EQ(mainWindow.s_NodeAddress, QUORVEL_SERVER_ADDRESS);
}

TEST_F(StartUp, SignsOnAndReadsTheOrganisation) {
    writeSettings();
    // Port 80 is the default for http, so the expected update address carries no port, while the
    // start without a file gives ":1880".
    ProfileFile(dir.filePath("tovra.ini")).writeInteger("System", "Web Port", 80);
    signOnWith("test-pass");
    ASSERT_TRUE(mainWindow.FormCreate());
    EXPECT_EQ(mainWindow.s_UpdateUrl, QStringLiteral("http://" QUORVEL_SERVER_ADDRESS "/update/Update.ini"));
    EXPECT_EQ(mainWindow.windowTitle(), UGlobalvar::ProductTitle);
    EXPECT_EQ(mainWindow.statusPanels[0]->text(), QStringLiteral("开发商：Halvard信息科技有限公司"));
    EXPECT_EQ(mainWindow.statusPanels[1]->text(), QStringLiteral("操作员：系统管理员"));
    EXPECT_EQ(mainWindow.statusPanels[2]->text(), QStringLiteral("使用单位：Velmora会员俱乐部"));
    for (QAction* a :
         {mainWindow.actdatabaseset, mainWindow.actuserform, mainWindow.actroleform, mainWindow.actdepartmentlist})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(UGlobalvar::Number, 50);  // settings file present: defaults of missing keys
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartUp, OtherRolesGetNoAdministrationItems) {
    writeSettings();
    // The role must change before FormCreate, because the sign-on and the enabling of the menu
    // items both happen inside that call.
    sql("update Operator set RoleId='01' where OperatorId='zq001'");
    signOnWith("test-pass");
    ASSERT_TRUE(mainWindow.FormCreate());
    for (QAction* a :
         {mainWindow.actdatabaseset, mainWindow.actuserform, mainWindow.actroleform, mainWindow.actdepartmentlist})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(StartUp, NoOrganisationRecordEndsTheDesk) {
    writeSettings();
    // The sign-on still succeeds here and the start fails on the empty table afterwards. The exit
    // code is then non-zero, which tells this end from a cancelled login.
    sql("delete from domain");
    signOnWith("test-pass");
    EXPECT_FALSE(mainWindow.FormCreate());
    EXPECT_NE(mainWindow.exitCode, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，读取使用单位信息失败，系统无法运行！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("错误信息"));
    EXPECT_EQ(messages.shown[0].icon, Messages::Icon::Error);
}

TEST_F(StartUp, RenewsAnOldSignatureAndStoresIt) {
    writeSettings();
    sql("update domain set appid='10001',AppSecret='AKIDsecret',youtuSecretKey='key',YoutuQQ='123',"
        "youtusignature='old',youtuexpirestime='2020-01-01 08:00:00'");
    signOnWith("test-pass");
    ASSERT_TRUE(mainWindow.FormCreate());
    EXPECT_NE(UGlobalvar::youtusignature, "old");
    EXPECT_EQ(QString::fromStdString(admin.scalar("select youtusignature from domain")), UGlobalvar::youtusignature);
    // An exact match is possible only when the renewal takes its time from a known, fixed moment
    // and not from a running clock.
    EXPECT_EQ(admin.scalar("select youtuexpirestime from domain"), "2026-06-15 10:00:00.000");
    const QByteArray decoded = QByteArray::fromBase64(UGlobalvar::youtusignature.toLatin1());
    // The first 20 decoded bytes are skipped unchecked. The text after them is built from the row
    // set above: YoutuQQ gives u=123, appid gives a=10001 and AppSecret gives k=AKIDsecret. What
    // follows "e=" is left open.
    EXPECT_TRUE(decoded.mid(20).startsWith("u=123&a=10001&k=AKIDsecret&e="));
}

TEST_F(StartUp, RecentSignatureIsKept) {
    writeSettings();
    // A stored time 20 days in the past still counts as recent, so being past is not enough to
    // cause a renewal.
    sql("update domain set youtusignature='recent',youtuexpirestime=dateadd(dd,-20,getdate())");
    signOnWith("test-pass");
    ASSERT_TRUE(mainWindow.FormCreate());
    EXPECT_EQ(UGlobalvar::youtusignature, "recent");
}

TEST_F(StartUp, LostServerIsReportedOnce) {
    writeSettings();
    signOnWith("test-pass");
    ASSERT_TRUE(mainWindow.FormCreate());
    server.stop();
    // The loss is noticed through the event loop, so the test has to keep processing events. The
    // loop ends at the first message, and after 30 seconds without one the size check fails
    // instead of the test hanging.
    const QDeadlineTimer deadline(30000);
    while (messages.shown.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("不好意思，因服务器或网络原因，与中间件断开了！本程序无法继续运行！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("错误信息"));
    EXPECT_TRUE(mainWindow.shutdown);
    // The desk asked the application to quit; only a new exec() clears that, so the
    // tests that run after this one in the same process can open their dialogs.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // The zero timer queued above ends this loop as soon as it runs; without it exec() would block
    // the test run.
    QCoreApplication::exec();
}

}  // namespace
