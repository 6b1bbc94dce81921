// Windows and dialogs read what they show once per opening, right after the first
// showing: never inside Qt's showing of the widgets, never again when shown again.
#include "app/LoadOnShow.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <functional>

namespace {

// A dialog that counts its loads; `during` runs inside each load.
struct CountingDialog : QDialog {
    CountingDialog() {
        load = new LoadOnShow(this, [this] {
            ++loads;
            if (during) during();
        });
        connect(load, &LoadOnShow::Loaded, this, [this] { ++finished; });
    }
    LoadOnShow* load;
    int loads = 0;
    int finished = 0;
    std::function<void()> during;
};

TEST(LoadOnShow, OncePerOpeningRightAfterTheFirstShowing) {
    CountingDialog d;
    QCoreApplication::processEvents();
    EXPECT_EQ(d.loads, 0) << "loaded before it was shown";
    d.show();
    EXPECT_EQ(d.loads, 0) << "loaded inside the showing";
    QCoreApplication::processEvents();
    EXPECT_EQ(d.loads, 1);
    EXPECT_EQ(d.finished, 1);
    // Hidden and shown again, as a tab switch does: the same opening.
    d.hide();
    d.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.loads, 1);
    // Closed and opened again: a new opening.
    d.accept();
    d.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.loads, 2);
    EXPECT_EQ(d.finished, 2);
}

TEST(LoadOnShow, AnActionThatNeedsTheDataLoadsAtOnce) {
    CountingDialog d;
    d.show();
    d.load->Ensure();
    EXPECT_EQ(d.loads, 1);
    QCoreApplication::processEvents();  // the queued call finds it done
    EXPECT_EQ(d.loads, 1);
}

TEST(LoadOnShow, TheQueuedCallComingWhileTheLoadWaitsLoadsNothingMore) {
    CountingDialog d;
    // A server read waits in an event loop, which delivers the queued call meanwhile.
    d.during = [] { QCoreApplication::processEvents(); };
    d.show();
    d.load->Ensure();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.loads, 1);
    EXPECT_EQ(d.finished, 1);
}

}  // namespace
