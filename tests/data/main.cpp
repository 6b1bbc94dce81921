// data_tests run with a QCoreApplication, so calls take the same worker-thread
// path they take in the desk, and queued signals can be waited for.
#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
