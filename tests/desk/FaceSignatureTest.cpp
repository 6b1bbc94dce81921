#include "app/FaceSignature.h"
#include "app/UGlobalvar.h"

#include <gtest/gtest.h>

namespace {

TEST(FaceSignature, HmacThenTextInBase64OnOneLine) {
    // HMAC-SHA1 of a well-known pair, then the text itself.
    const QString text = "The quick brown fox jumps over the lazy dog";
    const QByteArray decoded = QByteArray::fromBase64(GenerateSignature(text, "key").toLatin1());
    EXPECT_EQ(decoded.left(20).toHex(), "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9");
    EXPECT_EQ(decoded.mid(20), text.toUtf8());
    EXPECT_FALSE(GenerateSignature(QString(300, 'x'), "k").contains('\n'));
}

TEST(FaceSignature, TextHoldsTheMembersInOrder) {
    UGlobalvar::YoutuQQ = "123";
    UGlobalvar::appid = "10001";
    UGlobalvar::AppSecret = "AKID";
    const QDateTime now(QDate(2024, 5, 1), QTime(8, 0));
    // 2024-05-01 08:00 read as UTC is 1714550400; less eight hours.
    EXPECT_EQ(ServiceSeconds(now), 1714550400 - 28800);
    EXPECT_EQ(
        SignatureText(now, 42),
        QString("u=123&a=10001&k=AKID&e=%1&t=%2&r=42&f=").arg(1714550400 - 28800 + 2592000).arg(1714550400 - 28800));
}

TEST(FaceSignature, DueAfterMoreThan28WholeDays) {
    const QDateTime now(QDate(2024, 5, 31), QTime(12, 0));
    struct Case {
        QDateTime renewed;
        bool due;
    };
    const Case cases[] = {
        {now.addDays(-28), false}, {now.addDays(-29).addSecs(60), false},  // 28 whole days and a bit
        {now.addDays(-29), true},  {now.addDays(29), true},                // a clock set back counts the same
        {QDateTime(), true},                                               // never renewed
    };
    for (const auto& c : cases) EXPECT_EQ(SignatureDue(c.renewed, now), c.due) << c.renewed.toString().toStdString();
}

}  // namespace
