// Windows and dialogs read what they show once per opening, right after the first
// showing: never inside Qt's showing of the widgets, never again when shown again.
#include "DeskFixture.h"

#include "admin/PasswordForm.h"
#include "app/LoadOnShow.h"
#include "desk/EdtGift.h"
#include "desk/Meeting.h"
#include "members/CustomField.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTreeWidget>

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

class ReadAfterShowing : public DeskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        sql("insert into CustomField(FieldName,Field,FieldType,Info) values('爱好','C_aihao',0,'')");
        sql("Alter Table Employee Add C_aihao Varchar(50)");
    }
};

struct Reader {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<bool(QWidget&)> read;  // whether what it shows has been read
};

TEST_F(ReadAfterShowing, DialogsReadOnceTheyAreShownAndNotAgainWhenShownAgain) {
    const std::vector<Reader> readers = {
        {"meeting list", [] { return std::make_unique<TfrmMeeting>(); },
         [](QWidget& w) { return static_cast<TfrmMeeting&>(w).lv1->topLevelItemCount(); }},
        {"custom fields", [] { return std::make_unique<TfrmCustomField>(); },
         [](QWidget& w) {
             return gridRows(static_cast<TfrmCustomField&>(w).ListGrid, 2).contains(QStringLiteral("爱好|C_aihao"));
         }},
        {"gift editor",
         [] {
             auto editor = std::make_unique<Tfrm_EdtGift>();
             editor->mode = Tfrm_EdtGift::ModeChange;
             editor->GiftCode = "G1";
             return editor;
         },
         [](QWidget& w) { return static_cast<Tfrm_EdtGift&>(w).edtGiftCode->text() == "G1"; }},
        {"password change", [] { return std::make_unique<TPasswordForm>(); },
         [](QWidget& w) { return static_cast<TPasswordForm&>(w).edtNewPassword->maxLength() == 23; }},
    };
    for (const Reader& r : readers) {
        auto window = r.make();
        window->show();
        EXPECT_FALSE(r.read(*window)) << r.what << ": read inside the showing";
        QCoreApplication::processEvents();
        EXPECT_TRUE(r.read(*window)) << r.what;
        auto* load = LoadOnShow::Of(window.get());
        ASSERT_NE(load, nullptr) << r.what;
        int loads = 0;
        QObject::connect(load, &LoadOnShow::Loaded, [&loads] { ++loads; });
        window->hide();
        window->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(loads, 0) << r.what << ": read again when shown again";
    }
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
