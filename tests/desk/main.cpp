// Widget tests run without a display unless one is asked for, under the desk's own
// application object. Around every test: the process-wide settings are put back
// afterwards, and a message box nobody answers fails the test instead of waiting
// for a person.
#include "ProcessSettingsGuard.h"
#include "app/DeskApplication.h"
#include "app/MessageBox.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class EveryTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { guard_ = std::make_unique<ProcessSettingsGuard>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { guard_.reset(); }
    std::unique_ptr<ProcessSettingsGuard> guard_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TDeskApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EveryTest);
    Messages::SetUnansweredHandler([](const Messages::Shown& box, const char* why) {
        ADD_FAILURE() << why << ": \"" << box.text.toStdString() << "\" (caption \"" << box.caption.toStdString()
                      << "\")";
    });
    return RUN_ALL_TESTS();
}
