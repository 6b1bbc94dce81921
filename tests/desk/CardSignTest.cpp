// The sign-in desk driven like a card reader: digits, then Enter.
#include "DeskFixture.h"
#include "RecordingServices.h"
#include "WireClient.h"

#include "app/LoginForm.h"
#include "app/UGlobalvar.h"
#include "desk/CardSign.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class CardSign : public DeskTest {
protected:
    // C001 holds level 2 and earns 5 points for a sign-in, while the level 1 members earn 1. P001
    // is the privileged card. The added meeting is the one the number rule can move on to.
    CardSign() {
        sql("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(2,'金卡',5,'')");
        sql("insert into Meeting(Title,BeginTime,EndTime) values('下午场','1900-01-01 13:00','1900-01-01 23:59:59')");
        addMember("C001", "13800000001", "F001", "张三", 2, "0");
        addMember("C002", "13800000002", "F002", "李四", 1, "0");
        addMember("P001", "13900000001", "FP01", "特权", 1, "1");
    }

    // `privileged` is pasted into the statement as a number and must be "0" or "1". The three
    // numbers have to differ between members, since a swipe may match any of them.
    void addMember(const std::string& card, const std::string& mobile, const std::string& face, const std::string& name,
                   int level, const std::string& privileged) {
        sql("insert into "
            "Employee(CardId,Mobile,CardFaceNo,Name,Sex,Birthday,DepId,LevelID,ShopNo,IsPrivilege,CreateTime) "
            "values('" +
            card + "','" + mobile + "','" + face + "','" + name + "','男','1990-05-10',1," + std::to_string(level) +
            ",'00'," + privileged + ",'2020-01-01')");
    }

    // A signed-on desk with the sign-in window open, as the operator has it.
    TfrmCardSign& desk() {
        // Runs once per test. Calling it again keeps settings a test has changed since, because
        // the assignments below are not repeated.
        if (!window) {
            EXPECT_TRUE(startDesk());
            // The desk's settings for these tests; a test changes them after opening the desk.
            UGlobalvar::PlaySound = true;
            UGlobalvar::PrintTicket = true;
            UGlobalvar::VoiceWay = 0;
            UGlobalvar::nosignvoince = true;
            UGlobalvar::birthdayvoince = false;
            // Taken from the fixture before the window is created, so that a test can choose them
            // without opening the desk first.
            UGlobalvar::Number = number;
            UGlobalvar::lockdays = lockdays;
            mainWindow.OpenMemu(QStringLiteral("开始签到"), "TfrmCardSign", 0, 15);
            window = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmCardSign*>();
            EXPECT_NE(window, nullptr);
            mainWindow.show();
        }
        return *window;
    }

    // What a card reader does.
    QString swipe(const QString& text) {
        // The keys go to the edit itself, and Enter starts the sign-in. The status is read right
        // after it, so a swipe that leaves the status alone returns the text of the one before.
        TfrmCardSign& w = desk();
        QTest::keyClicks(w.edtCardNo, text);
        QTest::keyClick(w.edtCardNo, Qt::Key_Return);
        return w.lblStation->text();
    }

    // The value comes back as text, which is why counts and points are compared with strings.
    std::string one(const std::string& query) { return admin.scalar(query); }

    // A sign-in days back, as an earlier visit.
    void visited(const std::string& card, int daysBack, int hoursMore = 1) {
        // Counts back from the server's clock: by default one visit is the given days and one hour
        // ago. It adds a log row alone and leaves the member's count and points as they were.
        sql("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values('" + card + "',1,0,'00',0," +
            "dateadd(hh,-" + std::to_string(hoursMore) + ",dateadd(dd,-" + std::to_string(daysBack) + ",getdate())))");
    }

    RecordingServices services;
    // These three refer into `services`, which must therefore be declared before them.
    RecordingSound& sound = services.sound;
    RecordingSpeech& speech = services.speech;
    RecordingTicketPrinter& ticket = services.ticket;
    // Not owned here; null means that the desk has not been opened yet.
    TfrmCardSign* window = nullptr;
    // High enough to keep the number rule out of the other tests, the longest of which signs in 30
    // cards.
    int number = 50;
    int lockdays = 30;
};

// Status texts as swipe() returns them.
const QString kSuccess = QStringLiteral("签到成功！");
const QString kAlready = QStringLiteral("已经签到，不要重复签到！");

TEST_F(CardSign, AnyOfTheThreeNumbersFindsTheMember) {
    EXPECT_EQ(swipe("13800000001"), kSuccess);  // mobile
    EXPECT_EQ(desk().lblCardId->text(), "C001");
    EXPECT_EQ(desk().lblName->text(), QStringLiteral("张三"));
    EXPECT_EQ(swipe("F001"), kAlready);  // card-face number, same member
    EXPECT_EQ(swipe("  C001\t"), kAlready);
    EXPECT_TRUE(desk().edtCardNo->text().isEmpty());
    // Three swipes with three different numbers left one log row, one visit and one award of 5
    // points, so the repeat is recognised by member and not by the text typed.
    EXPECT_EQ(one("select count(*) from SignLog where CardId='C001'"), "1");
    EXPECT_EQ(one("select Num from Employee where CardId='C001'"), "1");
    EXPECT_EQ(one("select Point from Employee where CardId='C001'"), "5");
    EXPECT_EQ(desk().lblpoint->text(), "5");
    EXPECT_EQ(desk().lblSerialNumber->text() + desk().lblNumber->text(), QStringLiteral("签到序号：1"));
    EXPECT_EQ(sound.played, (QStringList{frmMain->s_DefaultDir + "qdcg.wav", frmMain->s_DefaultDir + "yjqd.wav",
                                         frmMain->s_DefaultDir + "yjqd.wav"}));
    EXPECT_EQ(swipe("nobody"), QString(kAlready));  // the status stays; the message says why
    EXPECT_EQ(texts().back(), QStringLiteral("没有该会员信息，请核对会员卡！"));
}

TEST_F(CardSign, FrozenCardsAndIdleDays) {
    // The freeze is already stored, so the swipe has to be turned away before anything is logged.
    sql("update Employee set IsLock=1 where CardId='C002'");
    swipe("C002");
    EXPECT_EQ(texts().back(), QStringLiteral("此会员卡已冻结，请解冻！"));
    EXPECT_EQ(one("select count(*) from SignLog"), "0");

    UGlobalvar::lockdays = 10;
    struct Case {
        const char* card;
        int idle;
        bool prompt, frozen;
    };
    // With a limit of 10, ten idle days still sign in and eleven freeze the card. The spoken
    // reminder is expected after 4 days but not after 3, and not at 10 either.
    const Case cases[] = {
        {"I03", 3, false, false}, {"I04", 4, true, false}, {"I10", 10, false, false}, {"I11", 11, false, true}};
    for (const auto& c : cases) {
        addMember(c.card, std::string("1") + c.card, std::string("F") + c.card, "闲", 1, "0");
        visited(c.card, c.idle);
    }
    addMember("PI11", "1PI11", "FPI11", "闲特", 1, "1");
    visited("PI11", 11);
    for (const auto& c : cases) {
        // Emptied for each card, so that first() cannot be an announcement left by the card
        // before.
        speech.spoken.clear();
        swipe(c.card);
        EXPECT_EQ(!speech.spoken.isEmpty() && speech.spoken.first().contains(QStringLiteral("天未来，请加油")),
                  c.prompt)
            << c.card;
        EXPECT_EQ(one(std::string("select IsLock from Employee where CardId='") + c.card + "'"), c.frozen ? "1" : "0")
            << c.card;
        // The earlier visit is one row already: a sign-in makes it 2, and a card frozen on this
        // swipe stays at 1.
        EXPECT_EQ(one(std::string("select count(*) from SignLog where CardId='") + c.card + "'"), c.frozen ? "1" : "2")
            << c.card;
    }
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，次卡已冻结，请解冻！"));
    EXPECT_EQ(swipe("PI11"), kSuccess);  // privileged cards are never frozen for idleness
    EXPECT_EQ(one("select IsLock from Employee where CardId='PI11'"), "0");
}

TEST_F(CardSign, LockdaysZeroFreezesAfterOneDay) {
    lockdays = 0;
    // About 25 hours ago, which is one full day and so more than the limit of 0.
    visited("C002", 1);
    swipe("C002");
    EXPECT_EQ(one("select IsLock from Employee where CardId='C002'"), "1");
    EXPECT_EQ(swipe("C001"), kSuccess);  // never signed in: nothing to be idle from
}

TEST_F(CardSign, PrivilegedCardsSignInAgainAndCannotBeUndone) {
    // Repeats are accepted for this card, and each takes a new number and earns its point again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(swipe("P001"), kSuccess);
    EXPECT_EQ(desk().lblNumber->text(), "3");
    EXPECT_EQ(one("select Num from Employee where CardId='P001'"), "3");
    EXPECT_EQ(one("select Point from Employee where CardId='P001'"), "3");
    messages.answers = {Messages::Answer::Ok};
    desk().btn4Click();
    // The undo is confirmed and still refused, with the wording for someone who has not signed in,
    // and the three log rows remain.
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，该参会人员还未签到不能撤销！"));
    EXPECT_EQ(one("select count(*) from SignLog where CardId='P001'"), "3");
}

TEST_F(CardSign, UndoTakesBackTheSignInWithItsCount) {
    EXPECT_EQ(swipe("C001"), kSuccess);
    // Declining the question must leave the sign-in where it is.
    messages.answers = {Messages::Answer::Cancel};
    desk().btn4Click();
    EXPECT_EQ(one("select count(*) from SignLog"), "1");
    messages.answers = {Messages::Answer::Ok};
    desk().btn4Click();
    EXPECT_EQ(texts().back(), QStringLiteral("撤销签到成功！"));
    // The log row, the visit count and the points go back together. If one were left, the sign-in
    // that follows would count twice or be taken for a repeat.
    EXPECT_EQ(one("select count(*) from SignLog where CardId='C001'"), "0");
    EXPECT_EQ(one("select Num from Employee where CardId='C001'"), "0");
    EXPECT_EQ(one("select Point from Employee where CardId='C001'"), "0");
    EXPECT_EQ(one("select detail from syslog where area='签到界面' and type=2 and masteraccount='zq001'"),
              "撤销签到卡号:C001,撤销积分:5");
    EXPECT_EQ(swipe("C001"), kSuccess);  // and can sign in again
}

TEST_F(CardSign, TheNumberRuleOpensTheNextMeeting) {
    // Set before the first call of desk(), which is when it is copied into the settings.
    number = 3;
    desk().btn2Click();
    EXPECT_EQ(swipe("C001"), kSuccess);
    EXPECT_EQ(swipe("C002"), kSuccess);
    EXPECT_EQ(desk().cbbMeetingid->currentIndex(), 0);
    EXPECT_EQ(swipe("P001"), kSuccess);  // would be number 3: goes to the next meeting and keeps 3
    EXPECT_EQ(desk().cbbMeetingid->currentIndex(), 1);
    // The log stores the position in the meeting list, counted from 0, whereas the ticket counts
    // from 1. The second meeting is therefore 1 here and 2 on the ticket at the end.
    EXPECT_EQ(one("select MeetingId from SignLog where CardId='P001'"), "1");
    EXPECT_EQ(desk().lblNumber->text(), "3");
    EXPECT_EQ(swipe("P001"), kSuccess);
    // The second meeting holds one sign-in, numbered 3, so the next is its second and gets 2. The
    // one after would be 3 again and becomes 4.
    EXPECT_EQ(desk().lblNumber->text(), "2");
    EXPECT_EQ(swipe("P001"), kSuccess);  // past the last meeting: stays, and steps over the 3 already given
    EXPECT_EQ(desk().cbbMeetingid->currentIndex(), 1);
    EXPECT_EQ(desk().lblNumber->text(), "4");
    EXPECT_EQ(ticket.printed.back().values.value("MeetingId").toInt(), 2);
}

TEST_F(CardSign, TheSerialLineShowsOnlyTheNumberOfTheMemberOnShow) {
    // Reads both labels anew at every call, so it shows the line as it stands after the latest
    // swipe.
    auto line = [&] { return desk().lblSerialNumber->text() + desk().lblNumber->text(); };
    const QString caption = QStringLiteral("签到序号：");
    EXPECT_EQ(swipe("C001"), kSuccess);
    EXPECT_EQ(line(), caption + "1");
    EXPECT_EQ(swipe("C001"), kAlready);
    EXPECT_EQ(line(), caption + "1");
    EXPECT_EQ(swipe("C002"), kSuccess);
    EXPECT_EQ(line(), caption + "2");
    // The latest number given out is 2, but C001 signed in as 1, so the number has to be looked up
    // for the member on show.
    EXPECT_EQ(swipe("C001"), kAlready);
    EXPECT_EQ(line(), caption + "1");
    // Another member on show who is not signed in: no number is his.
    sql("update Employee set IsLock=1 where CardId='P001'");
    swipe("P001");
    // The frozen card shows the caption with no number, which proves that the 1 of the card before
    // was cleared.
    EXPECT_EQ(line(), caption);
    EXPECT_EQ(swipe("C002"), kAlready);
    EXPECT_EQ(line(), caption + "2");
}

TEST_F(CardSign, FiguresOverTheLastDays) {
    // Thirty sign-in days of the branch, five visits of the member within them.
    std::vector<std::string> days;
    // Covers 2026-06-15 back to 2026-05-17, one row per day.
    for (int k = 0; k < 30; ++k)
        days.push_back("insert into SignDay(SignDay,shopno) values('" +
                       QDate(2026, 6, 15).addDays(-k).toString("yyyy-MM-dd").toStdString() + "','00')");
    ASSERT_EQ(admin.batch(days).error().code(), 0);
    // Four earlier visits and the swipe below make five, and 5 of 30 days is 16.67%. No extra hour
    // is taken off, because shortly after midnight that would move a visit to the day before.
    for (int k : {2, 5, 9, 20}) visited("C001", k, 0);
    desk().edtDays->setText("30");
    desk().btn2Click();
    EXPECT_EQ(swipe("C001"), kSuccess);
    EXPECT_EQ(desk().lbl16->text(), QStringLiteral("天签到次数：5次;签到率：16.67%"));
    // The list has one entry more than the days asked for: 31 for 30 here, and 1 for 0 at the end
    // of the test.
    EXPECT_EQ(desk().lv1->count(), 31);
    EXPECT_EQ(desk().lblSignNum->text(), "5");
    int marked = 0;
    // An item whose stored value is 0 marks a day with a sign-in; the comparison adds 1 for each
    // of those.
    for (int i = 0; i < desk().lv1->count(); ++i) marked += desk().lv1->item(i)->data(Qt::UserRole).toInt() == 0;
    EXPECT_EQ(marked, 5);
    EXPECT_TRUE(desk().lv1->item(0)->text().startsWith("2026-06-15 "));
    // The next member's list holds his days alone: the marks of the one before are gone.
    EXPECT_EQ(swipe("C002"), kSuccess);
    ASSERT_EQ(desk().lv1->count(), 31);
    marked = 0;
    for (int i = 0; i < desk().lv1->count(); ++i) marked += desk().lv1->item(i)->data(Qt::UserRole).toInt() == 0;
    EXPECT_EQ(marked, 1);
    // The newest day comes first, so index 2 is two days back. C001 came on that day and C002 did
    // not, hence the bare date and the value 1.
    EXPECT_EQ(desk().lv1->item(2)->text(), "2026-06-13");
    EXPECT_EQ(desk().lv1->item(2)->data(Qt::UserRole).toInt(), 1);

    // With a span of 0 days the rate still has to come out as a plain 0.00%, although the member
    // has signed in today.
    desk().edtDays->setText("0");
    EXPECT_EQ(swipe("C001"), kAlready);
    EXPECT_EQ(desk().lv1->count(), 1);
    EXPECT_EQ(desk().lbl16->text(), QStringLiteral("天签到次数：0次;签到率：0.00%"));
}

TEST_F(CardSign, FailedWriteCreditsNothing) {
    // Opened while the table is intact, so that the missing column is met by the sign-in and not
    // by the opening.
    desk();
    sql("Alter Table SignLog Drop Column signway");
    EXPECT_EQ(swipe("C001"), QStringLiteral("签到失败，请重新刷卡签到！"));
    // The visit count belongs to the same sign-in as the log row and must not go up without it.
    // The ticket likewise comes after a successful write.
    EXPECT_EQ(one("select Num from Employee where CardId='C001'"), "0");
    EXPECT_EQ(sound.played.back(), frmMain->s_DefaultDir + "qdsb.wav");
    EXPECT_TRUE(ticket.printed.empty());
}

TEST_F(CardSign, AnnouncementsAndTicketFollowTheSettings) {
    // Opening the desk assigns the settings, so it has to come before the changes below or it
    // would overwrite them.
    desk();
    UGlobalvar::VoiceWay = 1;
    UGlobalvar::VoiceTemplate = QStringLiteral("欢迎{name}，您是第{Number}位");
    EXPECT_EQ(swipe("C001"), kSuccess);
    EXPECT_EQ(speech.spoken, QStringList{QStringLiteral("欢迎张三，您是第1位")});
    // Asserted before front() is used, which must not be called on an empty list. The ticket then
    // shows the member's figures with this sign-in included: 5 points and 1 visit.
    ASSERT_EQ(ticket.printed.size(), 1);
    const auto& t = ticket.printed.front().values;
    EXPECT_EQ(t.value("EmpNo").toString(), "C001");
    EXPECT_EQ(t.value("Name").toString(), QStringLiteral("张三"));
    EXPECT_EQ(t.value("MeetingId").toInt(), 1);
    EXPECT_EQ(t.value("Number").toString(), "1");
    EXPECT_EQ(t.value("Point").toString(), "5");
    EXPECT_EQ(t.value("Num").toString(), "1");
    EXPECT_EQ(t.value("Days").toString(), "30");
    EXPECT_TRUE(t.value("SignTime").toString().contains(QStringLiteral("年")));

    // A ticket that cannot print is reported after the sign-in, which stands.
    ticket.error = QStringLiteral("打印机不存在");
    const QString status = swipe("C002");
    EXPECT_TRUE(status.startsWith(kSuccess)) << status.toStdString();
    // The printer's own error text is appended to the success status, so the operator sees both in
    // one line.
    EXPECT_TRUE(status.contains(QStringLiteral("打印机不存在")));
    EXPECT_EQ(one("select Num from Employee where CardId='C002'"), "1");

    UGlobalvar::PlaySound = false;
    UGlobalvar::PrintTicket = false;
    const auto spokenBefore = speech.spoken.size();
    EXPECT_EQ(swipe("P001"), kSuccess);
    EXPECT_EQ(speech.spoken.size(), spokenBefore);
    // Still two: the failed ticket of C002 was recorded as well, and P001 added none.
    EXPECT_EQ(ticket.printed.size(), 2);
}

TEST_F(CardSign, CardsInQuickSuccessionAreEachSignedInOnce) {
    std::vector<std::string> members;
    for (int i = 0; i < 30; ++i)
        members.push_back("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('Q" + std::to_string(i) +
                          "','快',1,1,'00')");
    ASSERT_EQ(admin.batch(members).error().code(), 0);
    desk();
    // The reader types the next card while nothing waits in between.
    for (int i = 0; i < 30; ++i) {
        // No delay between the keys. A sign-in that finished late would mix its digits with those
        // of the next card or clear them from the edit.
        QTest::keyClicks(desk().edtCardNo, QString("Q%1").arg(i), Qt::NoModifier, 0);
        QTest::keyClick(desk().edtCardNo, Qt::Key_Return);
    }
    EXPECT_EQ(one("select count(*) from SignLog"), "30");
    EXPECT_EQ(one("select count(distinct CardId) from SignLog"), "30");
    // Together with the 30 rows this shows that the numbering ran up to the count without jumping,
    // and it stays below the 50 at which the number rule would apply.
    EXPECT_EQ(one("select max(number) from SignLog"), "30");
}

TEST_F(CardSign, PhotoOrPlaceholder) {
    // An unusual size, so that the picture on show can be recognised by its dimensions. The
    // members here are stored without a photo.
    QImage placeholder(24, 30, QImage::Format_RGB32);
    placeholder.fill(Qt::gray);
    // Written to the test's directory before the first swipe opens the desk.
    ASSERT_TRUE(placeholder.save(dir.filePath("timg.jpg"), "JPG"));
    EXPECT_EQ(swipe("C001"), kSuccess);
    EXPECT_EQ(desk().img1->pixmap().size(), QSize(24, 30));
}

}  // namespace
