/*
 * Checks what the desk says aloud and which service says it. The first tests call the text
 * functions directly, with a table of inputs and expected texts or dates. The fixture then runs
 * whole announcements against recording services, and compares what was played with what was
 * spoken. Which of the two happens depends on settings in UGlobalvar, which are global and outlive
 * a test, so tests set the ones they rely on before announcing.
 */
#include "RecordingServices.h"
#include "app/UGlobalvar.h"
#include "desk/VoicePrompts.h"

#include <gtest/gtest.h>

namespace {

// An opening brace without its closing one is no placeholder, so "{Name" is spoken as it stands.
TEST(VoiceTemplate, PlaceholdersReplacedInOrderEverywhereAnyCase) {
    struct Case {
        QString tpl, name, mobile, number, spoken;
    };
    const Case cases[] = {
        {"欢迎光临", "张三", "13800000000", "5", "欢迎光临"},
        {"尊敬的{Name}您好，签到成功", "张三", "13800000000", "5", "尊敬的张三您好，签到成功"},
        {"尊敬的{NAME}您好", "张三", "138", "5", "尊敬的张三您好"},
        {"{name}{Name}，第{Number}号，{number}", "李四", "138", "7", "李四李四，第7号，7"},
        {"{mobile}尾号", "王五", "13912345678", "1", "13912345678尾号"},
        // The name's own "{Mobile}" and "{Number}" are replaced by the later steps...
        {"{Name}好", "{Mobile}/{Number}", "139", "8", "139/8好"},
        // ...but a mobile holding "{Name}" comes after the name's turn and stays.
        {"{Mobile}", "赵六", "{Name}", "2", "{Name}"},
        {"{Name", "赵六", "139", "2", "{Name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyVoiceTemplate(c.tpl, c.name, c.mobile, c.number), c.spoken) << c.tpl.toStdString();
}

// The age in whole years is the time since birth divided by 365.25 days, cut down; the birthday
// moved on by that many years must then be less than a day away. From 1 March 2003, 365.25 days
// end on 29 February 2004 at 06:00, 18 hours before the birthday. From 1 March 2001 they end at
// 06:00 on the birthday itself, so before that the age is still 0.
TEST(BirthdayGreeting, DueWithinADayOfTheAnniversaryIn365Point25DayYears) {
    // The milliseconds let a case sit just short of a limit: 5:59 plus 59'999 is 05:59:59.999, one
    // millisecond before 06:00.
    const auto at = [](int y, int m, int d, int h, int min, int ms = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min).addMSecs(ms));
    };
    struct Case {
        QDate birthday;
        QDateTime now;
        bool due;
    };
    const Case cases[] = {
        // One leap day more than the 365.25-day years allow: fires the day before.
        {QDate(2003, 3, 1), at(2004, 2, 29, 5, 59, 59'999), false},
        {QDate(2003, 3, 1), at(2004, 2, 29, 6, 0), true},
        // Fewer leap days: the first six hours of the birthday are missed.
        {QDate(2001, 3, 1), at(2002, 3, 1, 5, 59), false},
        {QDate(2001, 3, 1), at(2002, 3, 1, 6, 0), true},
        // Less than a whole day, on either side.
        {QDate(1990, 6, 15), at(2024, 6, 15, 12, 0), true},
        {QDate(1990, 6, 15), at(2024, 6, 15, 23, 59), true},
        {QDate(1990, 6, 15), at(2024, 6, 16, 0, 0), false},
        {QDate(1990, 6, 15), at(2024, 6, 13, 12, 0), false},
        {QDate(1990, 6, 15), at(2024, 12, 1, 9, 0), false},
        // Born on 29 February: the anniversary is cut back to the 28th.
        {QDate(2000, 2, 29), at(2001, 2, 28, 12, 0), true},
        // No birthday on record: never greeted.
        {QDate(), at(2024, 6, 15, 12, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BirthdayGreetingDue(c.birthday, c.now), c.due)
            << c.birthday.toString(Qt::ISODate).toStdString() << " at " << c.now.toString(Qt::ISODate).toStdString();
}

TEST(VoiceTexts, FixedTextsAroundNameAndDays) {
    EXPECT_EQ(BirthdayGreeting("张三"), "张三，今天是您的生日，祝您生日快乐");
    EXPECT_EQ(IdlePrompt("张三", 12), "尊敬的张三您已连续超过12天未来，请加油");
}

TEST(VoiceTexts, TicketSignTimeHasTwoDigitFieldsAndA24HourClock) {
    // Seconds are cut off, not rounded: 07:08:59 is still minute 08.
    EXPECT_EQ(TicketSignTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 59))), "2024年03月05日07时08分");
    EXPECT_EQ(TicketSignTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59))), "2023年12月31日23时59分");
}

class VoicePromptsTest : public ::testing::Test {
protected:
    // Set anew for each test, since the template is global and would otherwise carry over.
    VoicePromptsTest() { UGlobalvar::VoiceTemplate = "尊敬的{Name}您好，{Number}号"; }

    void announce(const QDate& birthday) { PlayVoince("/opt/desk/", "张三", "13800000000", "9", birthday, now); }

    // A fixed moment keeps the result independent of the machine's clock: at 10:00 on 15 June the
    // first birthday below is due and the one in September is not.
    const QDateTime now{QDate(2024, 6, 15), QTime(10, 0)};
    const QDate birthdayToday{1990, 6, 15};
    const QDate birthdayElsewhen{1990, 9, 1};
    RecordingServices services;
};

TEST_F(VoicePromptsTest, AnnouncementIsGreetingSoundOrTemplate) {
    const QString greeting = "张三，今天是您的生日，祝您生日快乐";
    const QString spokenTemplate = "尊敬的张三您好，9号";
    struct Case {
        bool birthdayVoice;
        int voiceWay;
        QDate birthday;
        QStringList played, spoken;
    };
    // A birthday that is due wins over VoiceWay, provided birthdayvoince is on. Otherwise VoiceWay
    // 0 plays the sound, while 1 and 2 speak the template. In each row one of the two lists is
    // empty: an announcement is either played or spoken, not both.
    const Case cases[] = {
        {true, 0, birthdayToday, {}, {greeting}},
        {true, 1, birthdayToday, {}, {greeting}},
        {false, 0, birthdayToday, {"/opt/desk/qdcg.wav"}, {}},
        {false, 1, birthdayToday, {}, {spokenTemplate}},
        {true, 0, birthdayElsewhen, {"/opt/desk/qdcg.wav"}, {}},
        {true, 2, birthdayElsewhen, {}, {spokenTemplate}},
        {true, 1, QDate(), {}, {spokenTemplate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "birthdayvoince " << c.birthdayVoice << ", VoiceWay " << c.voiceWay
                                        << ", born " << c.birthday.toString(Qt::ISODate).toStdString());
        // The recorders add to their lists, so both are emptied to compare this row alone.
        services.sound.played.clear();
        services.speech.spoken.clear();
        UGlobalvar::birthdayvoince = c.birthdayVoice;
        UGlobalvar::VoiceWay = c.voiceWay;
        announce(c.birthday);
        EXPECT_EQ(services.sound.played, c.played);
        EXPECT_EQ(services.speech.spoken, c.spoken);
    }
}

TEST_F(VoicePromptsTest, OutcomeSoundAndIdlePromptGoToTheirServices) {
    // The folder is passed with its trailing slash, and the file name follows it directly in the
    // path that is played.
    PlayOutcomeSound("/opt/desk/", "yjqd.wav");
    SpeakIdlePrompt("李四", 5);
    EXPECT_EQ(services.sound.played, QStringList{"/opt/desk/yjqd.wav"});
    EXPECT_EQ(services.speech.spoken, QStringList{"尊敬的李四您已连续超过5天未来，请加油"});
}

TEST_F(VoicePromptsTest, MissingSpeechIsSkippedWhileSoundStillPlays) {
    // Takes speech away from the code under test while the sound recorder stays in place.
    CurrentDeskServices().speech = nullptr;
    UGlobalvar::birthdayvoince = true;
    UGlobalvar::VoiceWay = 1;
    // These two would speak the greeting and the template; without a speech service both must
    // return quietly.
    announce(birthdayToday);
    announce(birthdayElsewhen);
    SpeakIdlePrompt("李四", 5);
    // With VoiceWay 0 the same announcement needs no speech, so this is the one call that leaves
    // an entry.
    UGlobalvar::VoiceWay = 0;
    announce(birthdayElsewhen);
    // Nothing to speak with is no reason to fall back on the sound.
    EXPECT_EQ(services.sound.played, QStringList{"/opt/desk/qdcg.wav"});
}

}  // namespace
