// A fault that escapes a slot reaches the operator as a message, and the desk goes
// on taking events. The test program runs under the desk's application object.
#include "app/MessageBox.h"
#include "data/ClientDataSet.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

namespace {

TEST(DeskApplication, AFaultInASlotIsShownAndTheDeskGoesOn) {
    Messages::Recorder messages;
    QPushButton button("读取");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        TClientDataSet members;
        members.FieldByName("NoSuchColumn");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);

    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const Messages::Shown& shown : messages.shown) {
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("对不起，程序执行时发生错误"))) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains("NoSuchColumn")) << shown.text.toStdString();
        EXPECT_EQ(shown.caption, QStringLiteral("错误信息"));
        EXPECT_EQ(shown.icon, Messages::Icon::Error);
    }
}

}  // namespace
