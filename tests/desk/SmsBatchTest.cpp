// The SMS window's rules without a window: which numbers are mobile numbers, how
// they gather into batches, what the gateway's replies say and the per-member text.
#include "platform/SmsBalance.h"
#include "reminders/MobileBatcher.h"
#include "reminders/SmsPlaceholders.h"
#include "reminders/SmsReply.h"

#include <gtest/gtest.h>

namespace {

// Runs the SMS rules as plain functions over tables of input and expected result. The batching
// cases go through Batches, which acts as a caller would: it feeds lines one by one, takes each
// batch that Add hands back and fetches the remainder with Rest. Number supplies distinct valid
// numbers, so the size of a batch tells how many different numbers went into it. The tables print
// the failing input, since one loop covers many rows.
TEST(SmsNumbers, OnlyElevenDigitMobileNumbersOfTheKnownPrefixesPass) {
    // Blanks and tabs around a number are forgiven, but inside it they are not. Length alone does
    // not decide: "13-12345678" and "13800 00001" have eleven characters and still fail, and a
    // digit must be an ASCII one.
    const std::pair<QString, bool> cases[] = {
        {"13800000001", true},   {" 13800000001\t", true}, {"14700000001", true},  {"15000000001", true},
        {"17100000001", true},   {"18912345678", true},    {"12800000001", false}, {"16800000001", false},
        {"19800000001", false},  {"1380000000", false},    {"138000000012", false}, {"138 0000 0001", false},
        {"13800 00001", false},  {"13-12345678", false},   {"13+12345678", false}, {"", false},
        {"1380000000x", false},  {QStringLiteral("1380000000１"), false},  // a full-width digit
        {"'3800000001", false},
    };
    for (const auto& [number, valid] : cases) EXPECT_EQ(IsMobileNumber(number), valid) << number.toStdString();
}

// Feeds every line and returns the batches, each as its numbers.
QList<QStringList> Batches(const QStringList& lines) {
    TMobileBatcher batcher;
    QList<QStringList> batches;
    // Add yields a value only when a batch is complete; for other lines, rejected ones included,
    // it yields nothing.
    for (const QString& line : lines)
        if (auto full = batcher.Add(line)) batches << full->split(',');
    // Rest is asked once, after the last line; without it the final 50 of 250 numbers would be
    // lost. It yields nothing when no number is waiting, so useless input gives an empty list and
    // not one empty batch.
    if (auto rest = batcher.Rest()) batches << rest->split(',');
    return batches;
}

// Pads i to four digits, so Number(7) is "13800000007". The result has eleven digits for i from 0
// to 9999.
QString Number(int i) { return QString("1380000%1").arg(i, 4, 10, QChar('0')); }

TEST(SmsNumbers, BatchesHoldAtMostAHundredDistinctNumbers) {
    QStringList lines;
    for (int i = 0; i < 250; ++i) lines << Number(i);
    const auto batches = Batches(lines);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].size(), 100);
    EXPECT_EQ(batches[1].size(), 100);
    EXPECT_EQ(batches[2].size(), 50);
    EXPECT_EQ(batches[0].front(), Number(0));
    EXPECT_EQ(batches[2].back(), Number(249));

    EXPECT_EQ(Batches({}), QList<QStringList>{});
    // An empty line, an unknown prefix and a number one digit short: none is kept, so no batch
    // arises.
    EXPECT_EQ(Batches({"", "12800000001", "1380000000"}), QList<QStringList>{});
    EXPECT_EQ(Batches({" 13800000001 "}), QList<QStringList>{{"13800000001"}});
}

TEST(SmsNumbers, ADuplicateGoesOncePerBatchAndAgainInTheNext) {
    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        lines << Number(i);
        // The second copy has a leading blank, so duplicates must be recognised after trimming.
        // The 102 lines up to Number(99) still fill exactly one batch, because repeats take up no
        // room.
        if (i == 10) lines << Number(3) << " " + Number(3);  // twice more among the first hundred
    }
    for (int i = 100; i < 150; ++i) lines << Number(i);
    lines << Number(3);  // 150 lines later: the next batch has not had it
    const auto batches = Batches(lines);
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0].size(), 100);
    EXPECT_EQ(batches[0].count(Number(3)), 1);
    // Numbers 100 to 149 and the repeated Number(3) make 51.
    EXPECT_EQ(batches[1].size(), 51);
    EXPECT_EQ(batches[1].back(), Number(3));
}

TEST(SmsReplies, AcceptedWhenTheReplyBeginsWith000CountedBetweenTheMarkers) {
    struct Case {
        QString reply;
        bool accepted;
        int count;
    };
    // Only the first three characters decide acceptance, so "0001" passes and " 000" does not. A
    // count that is missing, negative, not a number or too large for an int becomes 0 without
    // undoing the acceptance, and a refused reply has count 0 even if it says Send:3.
    const Case cases[] = {
        {"000/Send:3/Consumption:0.3/Tmoney:99.70", true, 3},
        {"000/Send:100/Consumption:10/Tmoney:0", true, 100},
        {"0001/Send:7/Consumption", true, 7},
        {"000", true, 0},                            // no markers: logged with 0
        {"000/Send:/Consumption", true, 0},
        {"000/Send:x3/Consumption", true, 0},
        {"000/Send:-4/Consumption", true, 0},
        {"000/Consumption:1/Send:3", true, 0},       // the markers the wrong way round
        {"000/Send:99999999999/Consumption", true, 0},
        {"001/Send:3/Consumption", false, 0},
        {" 000/Send:3/Consumption", false, 0},
        {"-1 wrong password", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        const SmsReply r = ParseSmsReply(c.reply);
        EXPECT_EQ(r.accepted, c.accepted) << c.reply.toStdString();
        EXPECT_EQ(r.count, c.count) << c.reply.toStdString();
    }
    // The first closing marker after the opening one ends the text, hence "b" and not "b]c". A
    // closing marker that stands before the opening one does not count.
    EXPECT_EQ(GetStringBetween("a[b]c]", "[", "]"), "b");
    EXPECT_EQ(GetStringBetween("]a[b", "[", "]"), "");
    EXPECT_EQ(GetStringBetween("abc", "[", "]"), "");
}

TEST(SmsReplies, OnlyAPlainDecimalAmountIsABalance) {
    // Digits, optionally followed by a dot and at least one more digit. Unlike a mobile number,
    // the reply is not trimmed; the trailing newline has its own row because a pattern ending in $
    // would let it through.
    const std::pair<QString, bool> cases[] = {
        {"12.30", true},  {"0", true},      {"0.00", true},    {"100000", true},  {"7.5", true},
        {"", false},      {"-101/账号或密码错误", false},      {"-1.00", false},  {"+5", false},
        {"12.", false},   {".5", false},    {"1.2.3", false},  {" 12.30", false}, {"12.30\n", false},
        {"1e5", false},   {"12,30", false}, {"９.9", false},   {"000/Send:1", false},
    };
    for (const auto& [reply, balance] : cases) EXPECT_EQ(IsSmsBalance(reply), balance) << reply.toStdString();
}

TEST(SmsPlaceholders, EachMemberGetsTheirCardNumberAndName) {
    struct Case {
        QString message, card, name, personal;
    };
    // Both placeholders must be filled in a single pass. Replacing the name first and the card
    // number afterwards would turn the member named "{CardId}" into "A01". Quotes and backslashes
    // go through unchanged, and the spelling of a placeholder is case-sensitive.
    const Case cases[] = {
        {"尊敬的{Name}您好", "A01", "甲一", "尊敬的甲一您好"},
        {"{CardId}:{Name}/{Name}", "A01", "甲一", "A01:甲一/甲一"},
        {"卡{CardId}", "Q'1\\", "O'Brien", "卡Q'1\\"},
        {"您好{Name}", "A01", "{CardId}", "您好{CardId}"},  // a name is not read for placeholders
        {"{name}{cardid}{Name", "A01", "甲一", "{name}{cardid}{Name"},
        {"没有占位符", "A01", "甲一", "没有占位符"},
    };
    for (const Case& c : cases) EXPECT_EQ(PersonalSms(c.message, c.card, c.name), c.personal) << c.message.toStdString();
    EXPECT_TRUE(HasSmsPlaceholders("x{Name}"));
    EXPECT_TRUE(HasSmsPlaceholders("{CardId}"));
    EXPECT_FALSE(HasSmsPlaceholders("{name} {CARDID}"));
}

}  // namespace
