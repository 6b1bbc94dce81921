// The SMS log against the real server: newest batch first, every branch's, and a
// click puts the whole message into the hint.
#include "LogFixture.h"

#include "reminders/SmsLog.h"

namespace {

using SmsLog = Probe<TfrmSmsLog>;

// Writes rows straight into SmsLog, opens the window and reads back its grid, its page edits and
// the hint a click leaves. The rows have to exist before the window opens, as it is not refreshed
// here.
class SmsLogWindow : public LogTest {};

TEST_F(SmsLogWindow, NoBatchesShowAnEmptyRowAndNoPages) {
    auto w = open<TfrmSmsLog>();
    // The grid keeps one row even without data.
    EXPECT_EQ(w->ListGrid->rowCount(), 1);
    EXPECT_EQ(w->AllPagesedt->text(), "0");
    EXPECT_EQ(w->CurrentPageedt->text(), "1");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SmsLogWindow, NewestBatchFirstAndTheHintHoldsTheWholeMessage) {
    // Sixty repeats of six characters make 360, so a shortened text in the grid or hint would be
    // noticed.
    const QString longMessage = QStringLiteral("尊敬的会员：").repeated(60);
    // The times deliberately disagree with the order of writing, so sorting by SendTime would give
    // another result.
    sql("insert into SmsLog(CardId,Name,Mobile,Content,Num,SendTime) values "
        "('会员群发','','13800000001,13800000002','第一批',2,'2026-06-15 09:00:00'),"
        "('A01','甲一','13800000001','" + longMessage.toStdString() + "',1,'2026-06-14 08:00:00'),"
        "('会员群发','','13900000003','第三批',1,'2026-06-15 09:30:00')");
    asBranchOperator("01");  // the log is every branch's
    auto w = open<TfrmSmsLog>();
    EXPECT_EQ(gridRows(w->ListGrid, 6),
              (QStringList{"会员群发||13900000003|第三批|2026-06-15 09:30:00|1",
                           "A01|甲一|13800000001|" + longMessage + "|2026-06-14 08:00:00|1",
                           "会员群发||13800000001,13800000002|第一批|2026-06-15 09:00:00|2"}))
        << "the last written comes first, whatever its time";
    w->ListGrid->setCurrentCell(1, 0);
    w->ListGridClick();
    EXPECT_EQ(w->ListGrid->toolTip(), longMessage);
    // A click in another column still yields the row's message.
    w->ListGrid->setCurrentCell(2, 4);
    w->ListGridClick();
    EXPECT_EQ(w->ListGrid->toolTip(), "第一批");
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
