// Widget tests run without a display unless one is asked for. Around every test
// the process-wide settings are put back afterwards.
#include "ProcessSettingsGuard.h"

#include <QApplication>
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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EveryTest);
    return RUN_ALL_TESTS();
}
