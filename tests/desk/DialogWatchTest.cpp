// The fixture's answer to a modal dialog comes once the dialog can be answered,
// and a dialog that never opens fails the test.
#include "DialogWatch.h"

#include "app/LoadOnShow.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>

namespace {

// Reads what it shows the way a server read does: waiting in an event loop.
struct ReadingDialog : QDialog {
    ReadingDialog() {
        new LoadOnShow(this, [this] {
            QCoreApplication::processEvents();
            read = true;
        });
    }
    bool read = false;
};

TEST(DialogWatch, AnswersADialogThatReadsWhatItShowsOnceItHasRead) {
    ReadingDialog d;
    bool answered = false;
    const auto watch = WatchFor<ReadingDialog>([&](ReadingDialog& shown) {
        answered = true;
        EXPECT_TRUE(shown.read) << "answered before the dialog read what it shows";
        EXPECT_EQ(QApplication::activeModalWidget(), &shown);
        shown.accept();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(answered);
}

TEST(DialogWatch, ADialogThatNeverOpensFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(WatchFor<QDialog>([](QDialog&) {}), "the expected dialog is not opening");
    EXPECT_NONFATAL_FAILURE(
        {
            const auto watch = WatchFor<QDialog>([](QDialog&) {}, QDeadlineTimer(0));
            QCoreApplication::processEvents();
        },
        "the expected dialog is not opening");
}

}  // namespace
