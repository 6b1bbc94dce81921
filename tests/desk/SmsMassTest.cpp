// The SMS window against the real server, with a gateway that records each call and
// answers as told: what the real gateway cannot show (the busy window while batches go
// out, timed and immediate sends, a refusal of one member among many, a marker-less
// acceptance) and the library missing. The real library and gateway end to end:
// SmsGatewayEndToEndTest.cpp.
#include "DeskFixture.h"

#include "app/FormRegistry.h"
#include "app/StringGrid.h"
#include "app/UGlobalvar.h"
#include "platform/SmsGateway.h"
#include "reminders/SmsMass.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Puts a scripted gateway in place of the library, so that a case can choose each reply and look
// at the window in the middle of a send. SetUp creates categories and members, starts the desk and
// hands the gateway to the window before showing it. A case fills the edits, calls a click handler
// and compares gateway.calls, the rows of SmsLog and the messages shown: what was sent, what was
// accepted and what the operator was told. The reply runs inside the click handler, so what it
// changes or closes affects the send in progress.
class RecordingGateway : public ISmsGateway {
public:
    struct Call {
        QString account, password, mobiles, message, sendTime;
    };
    QList<Call> calls;
    // The reply to a batch; by default accepted with one message charged per number.
    std::function<QString(const Call&)> reply = [](const Call& c) {
        // The count is taken from the comma-separated list, so three numbers are answered with
        // Send:3.
        return QString("000/Send:%1/Consumption:0.1/Tmoney:9.9").arg(c.mobiles.split(',').size());
    };

    std::optional<QString> Sendsms(const QString& account, const QString& password, const QString& mobiles,
                                   const QString& message, const QString& sendTime, QString&) override {
        // The call is recorded before the reply is made, so it counts even when the reply closes
        // the window. The reply receives a reference into calls and must not alter that list while
        // it runs.
        calls.push_back({account, password, mobiles, message, sendTime});
        return reply(calls.back());
    }
    std::optional<QString> Remoney(const QString&, const QString&, QString&) override { return "9.9"; }
};

class SmsWindow : public TfrmSmsMass {
public:
    SmsWindow() : TfrmSmsMass(nullptr) {
        // Without pauses the long lists finish at once.
        lineDelayMs = 0;
        rowDelayMs = 0;
    }
    QString numberFile;  // what the open dialog answers

protected:
    // Stands in for the file dialog, which would otherwise wait for a person.
    QString ChooseNumberFile() override { return numberFile; }
};

// Four padded digits after a fixed start: Number(2) is "13800000002", a valid number of eleven
// digits.
QString Number(int i) { return QString("1380000%1").arg(i, 4, 10, QChar('0')); }

class SmsMass : public DeskTest {
protected:
    void SetUp() override {
        sql("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");  // Id 2
        sql("insert into Department(DepId,DepName,PY,Password) values('03','单人类别','drlb','')");  // Id 3
        // The employee's DepId refers to the Id noted above and not to the two-digit code; 1 is
        // the category 普通会员, which this setup does not insert. A03, A04 and S02 have an unknown
        // prefix, no number and one digit too few: they are members, but no message can go to
        // them.
        sql("insert into Employee(CardId,Name,Mobile,DepId,LevelID,ShopNo) values "
            "('A02','乙二','13800000002',1,1,'00'),('A01','甲一','13800000001',1,1,'01'),"
            "('A03','丙三','12800000003',1,1,'00'),('A04','丁四','',1,1,'00'),"
            "('Q''1','O''Brien','13900000009',1,1,'00'),"
            "('S01','独一','15000000001',3,1,'00'),('S02','无号','1500000000',3,1,'00')");
        ASSERT_TRUE(startDesk());
        UGlobalvar::SmsSerialNumber = "acct-1";
        UGlobalvar::SmsPassword = "pw'1";
        // Removes what the start-up may have shown, so that a case sees only its own messages.
        messages.shown.clear();
        w = std::make_unique<SmsWindow>();
        // The gateway is set before the window is shown and before any click, so no case reaches
        // the real library by accident.
        w->gateway = &gateway;
        w->show();
        QApplication::processEvents();  // it reads what it shows once shown
    }

    void chooseCategory(const QString& name) {
        w->cbbMeeting->setCurrentIndex(w->cbbMeeting->findText(name));
        // The handler is called explicitly after the selection, because it is what lists the
        // members of the category.
        w->cbbMeetingChange();
    }

    // Ordered by Id, the rows come in the order in which the batches were logged.
    QStringList logged() { return read("select CardId,Name,Mobile,Content,Num from SmsLog order by Id"); }

    // Declared before the window, so it is destroyed after it: the window keeps a bare pointer to
    // this object.
    RecordingGateway gateway;
    std::unique_ptr<SmsWindow> w;
};

TEST_F(SmsMass, OpensOnTheMembersPageWithTheCategoriesHighestFirstAndNobodyListed) {
    EXPECT_EQ(FormRegistry::Program().Find("TfrmSmsMass")->rights, 24);
    EXPECT_EQ(w->pgc1->currentIndex(), 1);
    EXPECT_EQ(w->pgc1->tabText(0), "自定义群发");
    EXPECT_EQ(w->pgc1->tabText(2), "短信资费");
    EXPECT_TRUE(w->rchTariff->toPlainText().contains("400元           5000条"));
    EXPECT_TRUE(w->rchTariff->isReadOnly());
    QStringList categories;
    for (int i = 0; i < w->cbbMeeting->count(); ++i) categories << w->cbbMeeting->itemText(i);
    // The last created category stands first, by Id 3, 2, 1 and not by name.
    EXPECT_EQ(categories, (QStringList{"单人类别", "黄金会员", "普通会员"}));
    EXPECT_EQ(w->lblCount->text(), "0个");
    EXPECT_EQ(CellText(w->ListGrid, 0, 0), "");
    EXPECT_EQ(w->dtp1->dateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    EXPECT_TRUE(w->rb1->isChecked());
    EXPECT_TRUE(w->rb3->isChecked());

    chooseCategory("普通会员");  // every branch's members
    // Members with unusable mobile numbers are listed and counted too; they are left out only when
    // sending. A01 belongs to another branch than the rest and still appears.
    EXPECT_EQ(w->lblCount->text(), "5个");
    EXPECT_EQ(gridRows(w->ListGrid, 3), (QStringList{"A01|甲一|13800000001", "A02|乙二|13800000002",
                                                     "A03|丙三|12800000003", "A04|丁四|", "Q'1|O'Brien|13900000009"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SmsMass, TwoHundredFiftyNumbersGoAsBatchesOf100_100And50EachLogged) {
    QStringList lines;
    for (int i = 0; i < 250; ++i) lines << Number(i);
    // Three useless lines are slipped in near the start: an unknown prefix, an empty line and a
    // repeat. The list has 253 lines, but the batches must still be cut as if it had 250.
    lines.insert(5, "12800000001");
    lines.insert(6, "");
    lines.insert(7, Number(2));  // again within the first hundred
    w->pgc1->setCurrentIndex(0);
    w->mmoMobilelist->setPlainText(lines.join('\n'));
    w->mmoContent->setPlainText("  周六活动，欢迎光临  ");
    // The -1 would remain if no reply ran or no gauge existed, and so cannot be mistaken for a
    // real position.
    int progressSeen = -1;
    QString busyText;
    // The busy state exists only while the handler runs, so it has to be looked at from within the
    // reply. Both buttons must be off, because a second start would mix two sends.
    gateway.reply = [&](const RecordingGateway::Call& c) {
        progressSeen = w->FtempGauge ? w->FtempGauge->value() : -1;
        if (w->FProgressForm) busyText = w->FProgressForm->findChild<QLabel*>()->text();
        EXPECT_FALSE(w->btn1->isEnabled()) << "no second start while sending";
        EXPECT_FALSE(w->btn3->isEnabled()) << "nor a start from the other page";
        return QString("000/Send:%1/Consumption").arg(c.mobiles.split(',').size());
    };
    w->btn1Click();

    ASSERT_EQ(gateway.calls.size(), 3);
    EXPECT_EQ(gateway.calls[0].mobiles.split(',').size(), 100);
    EXPECT_EQ(gateway.calls[1].mobiles.split(',').size(), 100);
    EXPECT_EQ(gateway.calls[2].mobiles.split(',').size(), 50);
    EXPECT_EQ(gateway.calls[0].mobiles.split(',').mid(0, 3), (QStringList{Number(0), Number(1), Number(2)}));
    for (const auto& call : gateway.calls) {
        EXPECT_EQ(call.account, "acct-1");
        EXPECT_EQ(call.password, "pw'1");
        EXPECT_EQ(call.message, "周六活动，欢迎光临");
        EXPECT_EQ(call.sendTime, "");
    }
    // Every reply overwrites the value, so this is the position at the third batch, when all lines
    // have been read.
    EXPECT_EQ(progressSeen, 100);
    EXPECT_EQ(busyText, "正在发送短信，请稍候......");
    const QStringList rows = logged();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "会员群发|会员群发|" + gateway.calls[0].mobiles + "|周六活动，欢迎光临|100");
    EXPECT_EQ(rows[2], "会员群发|会员群发|" + gateway.calls[2].mobiles + "|周六活动，欢迎光临|50");
    EXPECT_EQ(texts(), std::vector<QString>{"短信提交成功，请查询短信发送记录！"});
    EXPECT_EQ(messages.shown[0].caption, "");
    EXPECT_TRUE(w->btn1->isEnabled());
    EXPECT_TRUE(w->btn3->isEnabled());
    // The progress form must be gone and both buttons back on, or the window could not be used for
    // the next send.
    EXPECT_EQ(w->FProgressForm, nullptr);
}

// The waits take the operator's clicks, a click on the tab's close button too.
TEST_F(SmsMass, ClosingTheWindowDuringASendStopsTheRest) {
    QStringList lines;
    for (int i = 0; i < 250; ++i) lines << Number(i);
    w->mmoMobilelist->setPlainText(lines.join('\n'));
    w->mmoContent->setPlainText("hi");
    gateway.reply = [&](const RecordingGateway::Call&) {
        // This destroys the window while its own click handler is still on the stack, so after the
        // gateway returns the handler must not touch its members.
        w.reset();  // closed while the gateway's call runs its event loop
        return QString("000/Send:100/Consumption");
    };
    // The handler is started through a plain pointer, since w is emptied during the call. The
    // pointer dangles afterwards and is not used again.
    SmsWindow* window = w.get();
    window->btn1Click();
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(gateway.calls.size(), 1);
    // The first batch was accepted before the handler noticed the closing, so it is logged; the
    // other two are never sent.
    EXPECT_EQ(logged().size(), 1);
    // The busy cursor is set for the whole application and would stay on if the closed window did
    // not give it back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SmsMass, ATimedSendPassesThePickersMinuteAnImmediateOneNoTime) {
    w->mmoMobilelist->setPlainText("13800000001");
    w->mmoContent->setPlainText("今晚见");
    w->rb2->setChecked(true);
    // The 45 seconds are there to be cut: the gateway gets "2026-07-01 08:30".
    w->dtp1->setDateTime(QDateTime(QDate(2026, 7, 1), QTime(8, 30, 45)));
    w->btn1Click();
    // The picker still holds the July date, so the empty time shows that the radio button decides
    // and not the picker.
    w->rb1->setChecked(true);
    w->btn1Click();
    chooseCategory("单人类别");
    w->mmoContent2->setPlainText("明早见");
    w->rb4->setChecked(true);
    w->dtp2->setDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    w->btn3Click();
    w->rb3->setChecked(true);
    w->btn3Click();
    ASSERT_EQ(gateway.calls.size(), 4);
    EXPECT_EQ(gateway.calls[0].sendTime, "2026-07-01 08:30");
    EXPECT_EQ(gateway.calls[1].sendTime, "");
    EXPECT_EQ(gateway.calls[2].sendTime, "2026-12-31 23:59");
    EXPECT_EQ(gateway.calls[3].sendTime, "");
}

TEST_F(SmsMass, ACategoryWithOneValidMobileSendsOneMessageToThatMember) {
    // One of the two members has a number with ten digits, which leaves a single recipient. A lone
    // number must go out although its batch is far from full.
    chooseCategory("单人类别");
    w->mmoContent2->setPlainText("通知：明天停课");
    w->btn3Click();
    ASSERT_EQ(gateway.calls.size(), 1);
    EXPECT_EQ(gateway.calls[0].mobiles, "15000000001");
    EXPECT_EQ(logged(), QStringList{"会员群发|会员群发|15000000001|通知：明天停课|1"});
}

TEST_F(SmsMass, PlaceholdersGiveEachMemberTheirOwnMessageEachLoggedWhenAccepted) {
    chooseCategory("普通会员");
    w->mmoContent2->setPlainText("尊敬的{Name}（卡号{CardId}）您好");
    gateway.reply = [](const RecordingGateway::Call& c) {
        // The refusal hits the member in the middle, which shows that the send goes on to the next
        // one and that only the refused message is missing from the log.
        return c.mobiles == "13800000002" ? QString("101 refused") : QString("000/Send:1/Consumption:0.1");
    };
    w->btn3Click();
    QStringList sent;
    for (const auto& call : gateway.calls) sent << call.mobiles + "|" + call.message;
    EXPECT_EQ(sent, (QStringList{"13800000001|尊敬的甲一（卡号A01）您好", "13800000002|尊敬的乙二（卡号A02）您好",
                                 "13900000009|尊敬的O'Brien（卡号Q'1）您好"}));
    EXPECT_EQ(logged(), (QStringList{"会员群发|会员群发|13800000001|尊敬的甲一（卡号A01）您好|1",
                                     "会员群发|会员群发|13900000009|尊敬的O'Brien（卡号Q'1）您好|1"}));
    EXPECT_EQ(texts(), std::vector<QString>{"短信提交成功，请查询短信发送记录！"});

    // Without placeholders the category goes as one batch.
    gateway.calls.clear();
    // The scripted refusal is still in place but compares the whole list of numbers, so it does
    // not match a batch of three. A03 and A04 are left out of it for want of a usable number.
    w->mmoContent2->setPlainText("全体会员：周日休息");
    w->btn3Click();
    ASSERT_EQ(gateway.calls.size(), 1);
    EXPECT_EQ(gateway.calls[0].mobiles, "13800000001,13800000002,13900000009");
}

TEST_F(SmsMass, AMarkerlessAcceptanceLogsZeroAndTheMessageKeepsItsQuotes) {
    w->mmoMobilelist->setPlainText("13800000001\n13800000002");
    // The text holds a backslash, quotes and something that looks like the end of a statement. It
    // has to arrive in the Content column as plain text; pasted into the SQL unescaped, it would
    // end the literal early.
    w->mmoContent->setPlainText("It's O'Brien's day \\o/ '); drop table SmsLog; --");
    // A bare "000" is an acceptance without a count, so the row is written with 0 although two
    // numbers were sent.
    gateway.reply = [](const RecordingGateway::Call&) { return QString("000"); };
    w->btn1Click();
    EXPECT_EQ(texts(), std::vector<QString>{"短信提交成功，请查询短信发送记录！"});
    EXPECT_EQ(logged(), QStringList{"会员群发|会员群发|13800000001,13800000002|It's O'Brien's day \\o/ '); drop "
                                    "table SmsLog; --|0"});
}

TEST_F(SmsMass, EmptyNumbersOrContentAreRefusedBeforeAnythingIsSent) {
    // Blanks and line breaks alone count as empty, for the numbers here and for the content below.
    w->mmoMobilelist->setPlainText("  \n ");
    w->mmoContent->setPlainText("x");
    w->btn1Click();
    w->mmoMobilelist->setPlainText("13800000001");
    w->mmoContent->setPlainText(" \n");
    w->btn1Click();
    w->btn3Click();  // nobody listed yet
    chooseCategory("单人类别");
    w->mmoContent2->setPlainText("  ");
    w->btn3Click();
    EXPECT_EQ(texts(), (std::vector<QString>{"群发手机号码不能为空，请先输入手机号码！", "群发内容不能为空，请先输入发送内容！",
                                             "群发手机号码不能为空，请先输入手机号码！",
                                             "群发内容不能为空，请先输入发送短信内容！"}));
    // All four clicks end at their check, so the gateway is never asked.
    EXPECT_TRUE(gateway.calls.isEmpty());
}

TEST_F(SmsMass, NumbersLoadFromATextFileOneALine) {
    const QString file = dir.filePath("numbers.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Windows line ends and a repeated number: the edit shows plain line breaks and keeps the
    // repeat, and the send drops it later. The text from the file replaces "old" and is not added
    // to it.
    out.write("13800000001\r\n13800000002\r\n13800000001\r\n");
    out.close();
    w->mmoMobilelist->setPlainText("old");
    w->numberFile = file;
    w->lbl6Click();
    EXPECT_EQ(w->mmoMobilelist->toPlainText(), "13800000001\n13800000002\n13800000001\n");
    w->mmoContent->setPlainText("hi");
    w->btn1Click();
    ASSERT_EQ(gateway.calls.size(), 1);
    EXPECT_EQ(gateway.calls[0].mobiles, "13800000001,13800000002");

    messages.shown.clear();
    w->numberFile = dir.filePath("missing.txt");
    w->lbl6Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    // Only the beginning is compared, because the reason that follows depends on the system.
    EXPECT_TRUE(messages.shown[0].text.startsWith("对不起，读取号码文件失败"));
    // A failed read must leave the list as it was, so that the operator does not lose the numbers
    // already loaded.
    EXPECT_EQ(w->mmoMobilelist->toPlainText(), "13800000001\n13800000002\n13800000001\n");
}

// The real loader with no library to load: the operator is told, nothing is logged.
TEST_F(SmsMass, WithoutTheGatewayLibraryNothingIsSentOrLoggedAndTheOperatorIsTold) {
    TWinSmsLibrary missing(QStringLiteral("no-such-winsms"));
    w->gateway = &missing;
    QStringList lines;
    // 150 numbers would make two batches. One message is expected all the same, so the send has to
    // stop at the first failure and not report each batch.
    for (int i = 0; i < 150; ++i) lines << Number(i);
    w->mmoMobilelist->setPlainText(lines.join('\n'));
    w->mmoContent->setPlainText("hi");
    w->btn1Click();
    EXPECT_EQ(logged(), QStringList{});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("对不起，短信接口无法使用，短信没有发送！"));
    EXPECT_TRUE(messages.shown[0].text.contains("no-such-winsms")) << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].caption, "错误信息");
    // The failure path must tidy up like the normal one: the button is on again and the progress
    // form is gone.
    EXPECT_TRUE(w->btn1->isEnabled());
    EXPECT_EQ(w->FProgressForm, nullptr);

    QString error;
    // A balance query fails in the same manner, with no value and the library's name in the error
    // text.
    EXPECT_FALSE(missing.Remoney("acct-1", "pw", error).has_value());
    EXPECT_TRUE(error.contains("no-such-winsms"));
}

// A library beside the program that cannot be loaded says why, rather than being
// hidden behind a search elsewhere that finds nothing.
TEST_F(SmsMass, ABrokenGatewayLibraryBesideTheProgramIsNamedWithItsOwnFault) {
    // The loader is given the bare name; on Linux the matching file has "lib" in front and ".so"
    // behind. It must lie in the program's directory, as that is the place under test.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("libbroken-winsms-probe.so");
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists but is no library, so loading fails for another reason than a missing file.
    file.write("not a shared library");
    file.close();
    TWinSmsLibrary broken(QStringLiteral("broken-winsms-probe"));
    QString error;
    EXPECT_FALSE(broken.Remoney("acct-1", "pw", error).has_value());
    // Deleted before the last check and after one that does not abort, so the probe file does not
    // stay beside the program when an expectation fails.
    QFile::remove(beside);
    // The full path must appear: it proves that the error concerns this file and not a later
    // search under the bare name.
    EXPECT_TRUE(error.contains(beside)) << error.toStdString();
}

}  // namespace
