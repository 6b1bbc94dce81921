// The system parameters window at a signed-on desk: what a save takes into the
// running desk and writes to "tovra.ini", what it refuses, the SMS account with its
// balance through the real gateway library, and the SQL console.
#include "DeskFixture.h"
#include "ProcessSettingsGuard.h"
#include "RecordingServices.h"
#include "ReferenceSmsGateway.h"
#include "SyssetDesk.h"
#include "TestFiles.h"

#include "admin/Sysset.h"
#include "app/UGlobalvar.h"
#include "core/SmsAccounts.h"
#include "desk/CardSign.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

namespace {

// The file's permission bits, as ls shows them.
int Mode(const QString& path) {
    struct stat st {};
    // The mask drops the file type bits, so a regular file with mode 0100600 gives 0600. A failed
    // stat gives -1, which equals no real mode and so fails any comparison with one.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Takes a fresh copy of the settings variables and compares it with an earlier one, so a single
// changed variable makes the result false.
bool SameSettings(const process_settings::Values& a) { return process_settings::Copy(process_settings::Variables()) == a; }

using Sysset = SyssetDesk;

TEST_F(Sysset, ASignInNumberOfZeroOrLettersIsRefusedAndNothingIsTakenOrWritten) {
    TfrmSysset& s = window();
    // Both snapshots are taken after window(), which writes keys to the file and starts the desk.
    // Taken earlier, they could differ from the later state without any save.
    const QByteArray file = FileBytes(iniPath());
    const process_settings::Values memory = process_settings::Copy(process_settings::Variables());
    // Each text fails in its own way: "0" and "-5" are whole numbers below 1, "abc" and "" hold no
    // number, and "12x" would pass as 12 if only its leading digits were read.
    for (const char* text : {"0", "abc", "-5", "", "12x"}) {
        SCOPED_TRACE(text);
        messages.shown.clear();
        s.edtNumber->setText(text);
        // The other two inputs are valid and differ from the 30 and false that window() put in the
        // file, so a save that took over part of the window before refusing would show up in the
        // comparisons below.
        s.edtLockDays->setText("61");
        s.chkIsPlaySound->setChecked(true);
        s.btn2Click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，签到序号设置错误，应该大于0的整数！"));
        EXPECT_EQ(messages.shown[0].caption, "");
        EXPECT_EQ(FileBytes(iniPath()), file);
        EXPECT_TRUE(SameSettings(memory));
    }
}

TEST_F(Sysset, AnotherBoxWithoutAWholeNumberIsNamedAndNothingIsTakenOrWritten) {
    TfrmSysset& s = window();
    const QByteArray file = FileBytes(iniPath());
    const process_settings::Values memory = process_settings::Copy(process_settings::Variables());
    struct Case {
        QLineEdit* box;
        const char* text;
        QString field;
    };
    // The faulty texts are a letter o in place of a zero, a fraction, plain letters and an empty
    // box. The third member is the wording by which the message must name the box.
    const Case cases[] = {
        {s.edtLockDays, "6o", QStringLiteral("超过多少天未来店里刷卡，此卡将被冻结")},
        {s.edtCameraWidth, "640.5", QStringLiteral("摄像头区域宽度")},
        {s.edtPhotoSpace, "abc", QStringLiteral("头像间隔")},
        {s.edtPhotoNum, "", QStringLiteral("显示签到人员头像个数")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        // FormShow refills the boxes from the running settings and so removes the fault of the
        // previous case. Without it "640.5" would still stand in the camera width box during the
        // "abc" case, and the message could name the wrong box.
        s.FormShow();
        // Boxes before and after the faulty one hold good, changed values.
        s.edtNumber->setText("77");
        s.edtLockDays->setText("61");
        s.edtPhotoTop->setText("9");
        // This must follow the good values: in the first case the box is edtLockDays itself, and
        // setting 61 afterwards would wipe out the faulty "6o".
        c.box->setText(c.text);
        messages.shown.clear();
        s.btn2Click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains(c.field)) << messages.shown[0].text.toStdString();
        EXPECT_EQ(FileBytes(iniPath()), file);
        EXPECT_TRUE(SameSettings(memory));
    }
}

TEST_F(Sysset, ASaveTakesEverySettingIntoTheDeskAndTheFileUnderItsSectionAndKey) {
    TfrmSysset& s = window();
    s.chk1->setChecked(true);
    s.chkIsPlaySound->setChecked(true);
    s.rgVoinceItems->button(1)->setChecked(true);
    // The blanks and the line break around the text are there to be trimmed: the file, the
    // variable and the reopened window must all hold the text without them, while the inner
    // characters stay as typed.
    s.mmoVoiceTemplate->setPlainText(QStringLiteral("  欢迎{Name}，第{Number}位  \n"));
    s.edtNumber->setText("120");
    s.chkBirthdayVoince->setChecked(true);
    s.chkNoSignVoince->setChecked(false);
    s.edtLockDays->setText(" 45 ");
    s.edtCameraLeft->setText("11");
    s.edtCameraTop->setText("12");
    s.edtCameraWidth->setText("1280");
    s.edtCameraHeight->setText("720");
    s.rgSignWayItems->button(1)->setChecked(true);
    s.edtPhotoNum->setText("7");
    s.edtphotowidth->setText("90");
    s.edtphotoheight->setText("110");
    // A negative position is valid here, unlike a negative sign-in number, and must come back from
    // the file with its sign.
    s.edtPhotoLeft->setText("-20");
    s.edtPhotoTop->setText("330");
    s.edtPhotoSpace->setText("15");
    s.rgPhotoArrangeWayItems->button(0)->setChecked(true);
    s.btn2Click();
    ASSERT_EQ(texts(), std::vector<QString>{QStringLiteral("参数设置保存完成！")});
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));

    const QString voice = QStringLiteral("欢迎{Name}，第{Number}位");
    struct Entry {
        const char *section, *key;
        QString value;
    };
    const Entry written[] = {
        {"Sys", "PrintTicket", "true"},     {"Sys", "PlaySound", "true"},       {"Sys", "VoiceWay", "1"},
        {"Sys", "VoiceTemplate", voice},    {"Sys", "Number", "120"},           {"Sys", "birthdayvoince", "true"},
        {"Sys", "nosignvoince", "false"},   {"Sys", "lockdays", "45"},          {"sys", "cameraleft", "11"},
        {"sys", "cameratop", "12"},         {"sys", "camerawidth", "1280"},     {"sys", "cameraheight", "720"},
        {"sys", "photonum", "7"},           {"sys", "photowidth", "90"},        {"sys", "photoheight", "110"},
        {"sys", "photoleft", "-20"},        {"sys", "phototop", "330"},         {"sys", "photospace", "15"},
        {"sys", "photoarrangeway", "0"},    {"sys", "signway", "1"},
    };
    const ProfileFile ini(iniPath());
    // The default "(missing)" makes an absent key fail visibly and keeps it apart from a key
    // stored with an empty value.
    for (const Entry& e : written)
        EXPECT_EQ(ini.readString(e.section, e.key, "(missing)"), e.value) << e.section << "/" << e.key;

    using namespace UGlobalvar;
    EXPECT_TRUE(PrintTicket);
    EXPECT_TRUE(PlaySound);
    EXPECT_EQ(VoiceWay, 1);
    EXPECT_EQ(VoiceTemplate, voice);
    EXPECT_EQ(Number, 120);
    EXPECT_TRUE(birthdayvoince);
    EXPECT_FALSE(nosignvoince);
    EXPECT_EQ(lockdays, 45);
    // The tuples compare by position, so the order of the variables must match the order of the
    // numbers. The values differ from one another within each camera and photo group, so two
    // swapped settings would be noticed.
    EXPECT_EQ(std::tie(cameraleft, cameratop, camerawidth, cameraheight, signway), std::make_tuple(11, 12, 1280, 720, 1));
    EXPECT_EQ(std::tie(photonum, photowidth, photoheight, photoleft, phototop, photospace, photoarrangeway),
              std::make_tuple(7, 90, 110, -20, 330, 15, 0));

    // The next start reads back what the desk runs with now.
    const process_settings::Values running = process_settings::Copy(process_settings::Variables());
    // The copy above is taken first, then four variables are spoiled. Only a real read from the
    // file can restore them; without this step the comparison would pass even if ReadSysSetIni did
    // nothing. For the remaining variables it shows just that reading leaves them at the same
    // values.
    Number = 0;
    lockdays = 0;
    photoleft = 0;
    VoiceTemplate.clear();
    ReadSysSetIni(ini);
    EXPECT_TRUE(SameSettings(running));

    // Shown again, the window holds the saved values.
    s.FormShow();
    EXPECT_EQ(s.edtLockDays->text(), "45");
    EXPECT_EQ(s.edtPhotoLeft->text(), "-20");
    EXPECT_EQ(s.rgSignWayItems->checkedId(), 1);
    EXPECT_EQ(s.mmoVoiceTemplate->toPlainText(), voice);
}

TEST_F(Sysset, LockDaysOf60AreUsedByTheSignInDeskAtOnce) {
    RecordingServices services;
    // Adds a member whose last sign-in lies the given number of days back. The prefixes keep the
    // card, mobile and face numbers of one member apart, for example D45, 1D45 and FD45.
    const auto member = [&](const std::string& card, int idleDays) {
        sql("insert into Employee(CardId,Mobile,CardFaceNo,Name,Sex,Birthday,DepId,LevelID,ShopNo,CreateTime) "
            "values('" + card + "','1" + card + "','F" + card + "','闲','男','1990-05-10',1,1,'00','2020-01-01')");
        // The extra hour puts the sign-in clearly beyond the full number of days: 45 days and one
        // hour ago for D45.
        sql("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values('" + card +
            "',1,0,'00',0,dateadd(hh,-1,dateadd(dd,-" + std::to_string(idleDays) + ",getdate())))");
    };
    // One card lies between the old and the new limit and the other beyond both: 30 < 45 < 60 <
    // 61. Only the new limit gives the two cards different results.
    member("D45", 45);
    member("D61", 61);
    TfrmSysset& s = window();
    ASSERT_EQ(UGlobalvar::lockdays, 30);
    s.edtLockDays->setText("60");
    s.btn2Click();
    ASSERT_EQ(texts(), std::vector<QString>{QStringLiteral("参数设置保存完成！")});
    EXPECT_EQ(ProfileFile(iniPath()).readString("Sys", "lockdays", ""), "60");

    // The sign-in window is opened in the same running desk after the save, so the new limit must
    // come from the variables in memory, with no restart in between.
    mainWindow.OpenMemu(QStringLiteral("开始签到"), "TfrmCardSign", 0, 15);
    auto* desk = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmCardSign*>();
    ASSERT_NE(desk, nullptr);
    const auto swipe = [&](const QString& card) {
        // The card number is typed and ended with Return, as an operator would enter it. The label
        // is read straight afterwards, so the sign-in has to finish while the Return key is being
        // handled.
        QTest::keyClicks(desk->edtCardNo, card);
        QTest::keyClick(desk->edtCardNo, Qt::Key_Return);
        return desk->lblStation->text();
    };
    // 45 days idle was past the old 30 days; under 60 the card signs in.
    EXPECT_EQ(swipe("D45"), QStringLiteral("签到成功！"));
    EXPECT_EQ(one("select IsLock from Employee where CardId='D45'"), "0");
    // The returned text is not checked, because what counts is the side effect: swiping a card
    // that is past the limit sets IsLock in the database.
    swipe("D61");
    EXPECT_EQ(one("select IsLock from Employee where CardId='D61'"), "1");
}

TEST_F(Sysset, TheConsoleReadsWritesAndShowsTheServersReasonForAFailure) {
    TfrmSysset& s = window();
    sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('Q1','甲',1,1,'00')");
    sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('Q2','乙',1,1,'00')");

    // The blanks and the line break around the statement must not disturb it. Point is not given
    // in the inserts and starts at 0, so Q2 ends with 0 + 7 = 7 and Q1 keeps 0.
    s.mmo1->setPlainText("  update Employee set Point=Point+7 where CardId='Q2'  \n");
    s.btn7Click();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("执行成功！")});
    EXPECT_EQ(one("select Point from Employee where CardId='Q2'"), "7");

    messages.shown.clear();
    s.mmo1->setPlainText("select CardId,Name,Point from Employee where CardId like 'Q%' order by CardId");
    s.btn8Click();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("执行查询成功！")});
    // The extra parentheses are needed because the macro would otherwise take the comma inside the
    // braces as a separator between its arguments.
    EXPECT_EQ(gridRows(s.dbgrd1, 3), (QStringList{QStringLiteral("Q1|甲|0"), QStringLiteral("Q2|乙|7")}));
    EXPECT_EQ(s.dbgrd1->horizontalHeaderItem(1)->text(), "Name");

    struct Case {
        QPushButton* button;
        const char* statement;
        QString message;
    };
    const Case failures[] = {
        {s.btn7, "update NoSuchTable set x=1", QStringLiteral("对不起，执行失败，请稍后再试！")},
        {s.btn8, "select * from NoSuchTable", QStringLiteral("对不起，执行查询失败，请稍后再试！")},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.statement);
        messages.shown.clear();
        s.mmo1->setPlainText(c.statement);
        // click() goes through the button's signal, so this also covers the connection to the
        // handler, which the direct calls above bypass.
        c.button->click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(c.message)) << messages.shown[0].text.toStdString();
        // The fixed sentence alone is not enough: the table name has to appear as well, which
        // shows that the server's own reason was passed on. Its upper and lower case may differ
        // from the statement.
        EXPECT_TRUE(messages.shown[0].text.contains("NoSuchTable", Qt::CaseInsensitive))
            << messages.shown[0].text.toStdString();
        EXPECT_EQ(messages.shown[0].caption, "");
    }
    // A failed query leaves the last result in the grid.
    EXPECT_EQ(gridRows(s.dbgrd1, 1), (QStringList{"Q1", "Q2"}));
}

// The SMS account, saved from the window, and its balance through the real
// libwinsms against the server's reference gateway.
constexpr const char* kAccount = "shop-07";
// The space and the quotes must survive both the settings file and the request to the gateway.
constexpr const char* kPassword = "pw 'seven'";

class SyssetSms : public SyssetDesk {
protected:
    // The gateway is switched on through the base constructor, since the server's options have to
    // be known before SetUp asks the server for its port and directories.
    SyssetSms() : SyssetDesk([](quorvel::server::ServerOptions& options) { options.smsGateway = true; }) {}
    void SetUp() override {
        quorvel::server::SmsAccounts(server.dataDir()).set(kAccount, kPassword, 9990, 1);
        // The library is pointed at the test server through a configuration file in the scratch
        // directory, written at run time because it contains the server's port.
        quorvel::testing::useSmsGateway(server.scratchDir() / "winsms.ini",
                                        "http://127.0.0.1:" + std::to_string(server.webPort()) + "/sms/");
    }
    // An environment variable outlives the fixture, so it is removed to keep later tests in the
    // same process away from this gateway configuration.
    void TearDown() override { ::unsetenv("WINSMS_CONFIG"); }
};

TEST_F(SyssetSms, TheAccountIsSavedOwnerOnlyAndTheBalanceIsAskedWithTheSavedOne) {
    // The old account is written before window() starts the desk, because the box is expected to
    // show what the start read from the file.
    ProfileFile(iniPath()).writeString("Sms", "SmsSerialNumber", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0644), 0);
    TfrmSysset& s = window();
    EXPECT_EQ(s.edtSmsAccount->text(), "old");
    EXPECT_EQ(s.edtSmspassword->echoMode(), QLineEdit::Password);

    s.edtSmsAccount->setText(kAccount);
    s.edtSmspassword->setText(kPassword);
    s.btn1Click();
    ASSERT_EQ(texts(), std::vector<QString>{QStringLiteral("保存完成！")});
    EXPECT_EQ(UGlobalvar::SmsSerialNumber, kAccount);
    EXPECT_EQ(UGlobalvar::SmsPassword, kPassword);
    const ProfileFile ini(iniPath());
    EXPECT_EQ(ini.readString("Sms", "SmsSerialNumber", ""), kAccount);
    EXPECT_EQ(ini.readString("Sms", "SmsPassword", ""), kPassword);
    EXPECT_EQ(Mode(iniPath()), 0600);

    // 99.90 yuan at 0.10 a message; the box's unsaved text is not what is asked with.
    s.edtSmspassword->setText("typed, not saved");
    messages.shown.clear();
    s.btn4Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    // The 9990 set for the account is in hundredths of a yuan, so 99.90 / 0.10 gives 999 messages.
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("短信余额:999条"));
    EXPECT_EQ(messages.shown[0].caption, "");

    // Only the variable is changed, and the file still holds the right password. The refusal
    // therefore shows that the query uses the value in memory. The message joins the gateway's
    // code and its text with a slash.
    UGlobalvar::SmsPassword = "wrong";
    messages.shown.clear();
    s.btn4Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，查询短信余额失败：-101/账号或密码错误"));
}

TEST_F(Sysset, AnySaveLeavesTheSettingsFileReadableByItsOwnerOnly) {
    TfrmSysset& s = window();
    // The mode is loosened after window(), whose own writes could already have tightened it. The
    // 0600 below can then only come from the save.
    ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0644), 0);
    s.btn2Click();
    ASSERT_EQ(texts(), std::vector<QString>{QStringLiteral("参数设置保存完成！")});
    EXPECT_EQ(Mode(iniPath()), 0600);

    // A file the desk creates is owner-only from the start.
    const QString fresh = dir.filePath("fresh.ini");
    // The write has to succeed before the mode is looked at, since Mode gives -1 for a file that
    // does not exist.
    ASSERT_TRUE(ProfileFile(fresh).writeString("Sms", "SmsPassword", "secret"));
    EXPECT_EQ(Mode(fresh), 0600);
}

}  // namespace
