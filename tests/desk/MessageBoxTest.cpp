// Every box that would wait for a person: questions take the scripted answers in
// order, and an unscripted one fails the test instead of being answered for it.
#include "app/MessageBox.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using Messages::Answer;
using Messages::Buttons;
using Messages::Icon;

Answer ask(Buttons buttons) {
    return Messages::show(nullptr, QStringLiteral("确定删除吗？"), "删除确认", Icon::Question, buttons);
}

TEST(MessageBox, QuestionsTakeTheScriptedAnswersInOrder) {
    Messages::Recorder messages;
    messages.answers = {Answer::Cancel, Answer::Ok};
    EXPECT_EQ(Messages::show(nullptr, QStringLiteral("保存成功！"), "提示", Icon::Information), Answer::Ok);
    EXPECT_EQ(ask(Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(ask(Buttons::YesNo), Answer::Ok);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("确定删除吗？"));
    EXPECT_EQ(messages.shown[2].buttons, Buttons::YesNo);
}

TEST(MessageBox, AnUnscriptedQuestionFailsTheTestAndIsDeclined) {
    Messages::Recorder messages;
    for (Buttons buttons : {Buttons::OkCancel, Buttons::YesNo}) {
        Answer answer = Answer::Ok;
        EXPECT_NONFATAL_FAILURE(answer = ask(buttons), "确定删除吗？");
        EXPECT_EQ(answer, Answer::Cancel);
    }
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST(MessageBox, ABoxWithoutARecorderFailsTheTestInsteadOfWaiting) {
    EXPECT_NONFATAL_FAILURE(Messages::show(nullptr, QStringLiteral("保存成功！"), "提示", Icon::Information),
                            "保存成功！");
    EXPECT_NONFATAL_FAILURE(ask(Buttons::OkCancel), "确定删除吗？");
}

}  // namespace
