// The card level window in its tab against the real server: new ids from the
// key generator, levels in use kept, every write audited in the same transaction.
#include "DeskFixture.h"
#include "WireClient.h"

#include "members/CardLevel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using Messages::Answer;
using Messages::Icon;
using quorvel::testing::WireClient;

// Opens the card level window through the main menu, works its edits and buttons, and compares the
// grid, the CardLevel table and the audit rows in syslog. The window has two modes: in mode 1
// saving inserts a level, while btn2Click loads the current row and switches to mode 2, where
// saving updates. A successful save returns it to mode 1. Dropping syslog is how the tests make a
// write fail, since a level and its audit row must be stored together or not at all.
const QString kNotice = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误信息");
const QString kSelectToChange = QStringLiteral("对不起，请先选中需要修改的会员等级记录！");

class CardLevel : public DeskTest {
protected:
    // Id 7 leaves a gap after the level with Id 1 that the database brings along. The next
    // generated key is then 8, which cannot be confused with a row count or a counter that starts
    // from the existing row.
    CardLevel() { sql("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(7,'金卡',5,'贵宾')"); }

    // Opens the window from the main window's menu, as the operator does, once its levels are read.
    TfrmCardLevel& open() {
        EXPECT_TRUE(startDesk());
        // The menu entry places the window in a tab, so it is looked up beneath the current page.
        // Showing the main window comes last because that is what queues the reading of the
        // levels.
        mainWindow.OpenMemu(QStringLiteral("会员等级设置"), "TfrmCardLevel", 0, 13);
        auto* window = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmCardLevel*>();
        EXPECT_NE(window, nullptr);
        mainWindow.show();
        QCoreApplication::processEvents();  // the read queued by the showing
        return *window;
    }

    // Has the same name as the fixture base's helper and hides it, so the call must be qualified.
    // The 4 is the number of columns, which gives rows in the same form as stored().
    static QStringList gridRows(const TfrmCardLevel& w) { return DeskTest::gridRows(w.rzstrngrd1, 4); }

    QStringList stored() { return read("select Id,LevelName,GetPoint,Remark from CardLevel order by Id"); }
    // Limited to this window's area, so other entries in the log do not disturb the comparison.
    // The tests expect type 1 for an insert, 2 for a delete and 3 for a change.
    QStringList audit() { return read("select type,detail from syslog where area='会员等级管理' order by Id"); }

    static void enter(TfrmCardLevel& w, const QString& name, const QString& points, const QString& remark = {}) {
        w.edtLevelName->setText(name);
        w.edtGetPoint->setText(points);
        w.mmo1->setPlainText(remark);
    }

    // The level is what counts here: a member holding it blocks its deletion. The card-face number
    // is derived from the card id, while the mobile number is the same for every member added.
    void addMember(const std::string& card, int level) {
        sql("insert into "
            "Employee(CardId,Mobile,CardFaceNo,Name,Sex,Birthday,DepId,LevelID,ShopNo,IsPrivilege,CreateTime) "
            "values('" +
            card + "','138','F" + card + "','张三','男','1990-05-10',1," + std::to_string(level) +
            ",'00',0,'2020-01-01')");
    }
};

TEST_F(CardLevel, ShowsTheStoredLevelsInIdOrderUnderItsHeaders) {
    TfrmCardLevel& w = open();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("会员等级"));
    QStringList headers;
    for (int c = 0; c < w.rzstrngrd1->columnCount(); ++c) headers << w.rzstrngrd1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"编号", "等级名称", "所得积分", "备注"}));
    EXPECT_EQ(w.rzstrngrd1->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(gridRows(w), (QStringList{QStringLiteral("1|普通卡|1|每次签到积1分"), QStringLiteral("7|金卡|5|贵宾")}));
    EXPECT_EQ(w.mode, 1);
}

TEST_F(CardLevel, NewLevelTakesTheGeneratedKeyAndIsAuditedWithIt) {
    TfrmCardLevel& w = open();
    // Zero points are valid, and the apostrophes in name and remark must reach both the level and
    // its audit row unchanged.
    enter(w, QStringLiteral("O'Neil卡"), "0", QStringLiteral("不积分's"));
    w.btn4Click();
    EXPECT_TRUE(messages.shown.empty());
    // The key generator continues after the highest Id, whatever the database's own counter.
    EXPECT_EQ(stored().last(), QStringLiteral("8|O'Neil卡|0|不积分's"));
    EXPECT_EQ(gridRows(w).last(), stored().last());
    // LevelList is the window's own copy of the levels and has to keep step with the grid and the
    // table.
    EXPECT_EQ(w.LevelList->Count(), 3);
    EXPECT_EQ(audit(), QStringList{QStringLiteral("1|新增会员等级（名称O'Neil卡：所得积分0")});
    // Back in new mode with empty edits.
    EXPECT_EQ(w.mode, 1);
    EXPECT_TRUE(w.edtLevelName->text().isEmpty() && w.edtGetPoint->text().isEmpty() && w.mmo1->toPlainText().isEmpty());
}

TEST_F(CardLevel, SaveRefusesMissingOrInvalidPoints) {
    TfrmCardLevel& w = open();
    struct Case {
        QString name, points, message;
    };
    // A field of blanks counts as missing, just like an empty one, whereas -1 and 3a are present
    // but invalid and get the other message. With 0 accepted in the test above, the limit lies
    // between -1 and 0.
    const Case cases[] = {
        {"", "3", QStringLiteral("对不起，数据根据说明请填写完整！")},
        {QStringLiteral("银卡"), "  ", QStringLiteral("对不起，数据根据说明请填写完整！")},
        {QStringLiteral("银卡"), "-1", QStringLiteral("所得积分无效，请重新填写！")},
        {QStringLiteral("银卡"), "3a", QStringLiteral("所得积分无效，请重新填写！")},
    };
    const QStringList before = stored();
    for (const Case& c : cases) {
        messages.shown.clear();
        enter(w, c.name, c.points);
        w.btn4Click();
        ASSERT_EQ(messages.shown.size(), 1u) << c.points.toStdString();
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, kNotice);
        EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    }
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(audit().isEmpty());
}

TEST_F(CardLevel, ChangeWritesTheLevelOfTheRowCurrentWhenSaving) {
    TfrmCardLevel& w = open();
    w.btn2Click();  // nothing current yet
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kSelectToChange);

    w.rzstrngrd1->selectRow(0);
    // Copies row 0 into the edits and enters mode 2. The selection then moves to row 1 before
    // saving, and it is level 7 that must change while level 1 keeps its values.
    w.btn2Click();
    EXPECT_EQ(w.mode, 2);
    EXPECT_EQ(w.edtLevelName->text(), QStringLiteral("普通卡"));
    EXPECT_EQ(w.edtGetPoint->text(), "1");
    EXPECT_EQ(w.mmo1->toPlainText(), QStringLiteral("每次签到积1分"));
    w.rzstrngrd1->selectRow(1);
    enter(w, QStringLiteral("钻石卡"), "9", QStringLiteral("至尊"));
    w.btn4Click();
    // Still the one message from the first click, so the save raised none.
    EXPECT_EQ(messages.shown.size(), 1u);
    const QStringList expected{QStringLiteral("1|普通卡|1|每次签到积1分"), QStringLiteral("7|钻石卡|9|至尊")};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(gridRows(w), expected);
    EXPECT_EQ(audit(), QStringList{QStringLiteral("3|编辑会员等级（名称钻石卡：所得积分9")});
    EXPECT_EQ(w.mode, 1);
}

TEST_F(CardLevel, LevelHeldByAMemberIsKeptUntilItsMembersMove) {
    // Added before the window opens. The refusal comes without a question first, as the message
    // count of one shows.
    addMember("C001", 7);
    TfrmCardLevel& w = open();
    w.rzstrngrd1->selectRow(1);
    w.btn3Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("对不起，在您指定要删除的会员等级下已经存在会员记录，不能删除该等级！"));
    EXPECT_EQ(stored().size(), 2);

    // The window is not reopened after this, so the next click succeeds only if it asks the
    // database again who holds the level.
    sql("update Employee set LevelID=1 where CardId='C001'");
    // One answer for each of the next two clicks, used in this order.
    messages.answers = {Answer::Cancel, Answer::Ok};
    w.btn3Click();
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("是否确认删除当前选中的会员等级记录？"));
    EXPECT_EQ(messages.shown.back().buttons, Messages::Buttons::OkCancel);
    EXPECT_EQ(stored().size(), 2);  // cancelled

    w.btn3Click();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("1|普通卡|1|每次签到积1分")});
    EXPECT_EQ(gridRows(w), stored());
    EXPECT_EQ(w.LevelList->Count(), 1);
    // The audit text carries the id, name and points of the deleted level, so they have to be
    // taken before the row is gone.
    EXPECT_EQ(audit(), QStringList{QStringLiteral("2|删除会员等级（ID：7名称：金卡所得积分：5")});
}

TEST_F(CardLevel, DeletingTheLastLevelLeavesOneEmptyRow) {
    sql("delete from CardLevel where Id=7");
    TfrmCardLevel& w = open();
    w.rzstrngrd1->selectRow(0);
    messages.answers = {Answer::Ok};
    w.btn3Click();
    EXPECT_TRUE(stored().isEmpty());
    // Four empty cells joined by three separators: the grid keeps one blank row instead of
    // shrinking to none. Selecting that row must count as having no record, which the click below
    // checks.
    EXPECT_EQ(gridRows(w), QStringList{"|||"});
    messages.shown.clear();
    w.rzstrngrd1->selectRow(0);
    w.btn2Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kSelectToChange);
}

TEST_F(CardLevel, FailedDeleteIsReportedAndTheLevelStays) {
    TfrmCardLevel& w = open();
    // The audit row cannot be written, so the delete that goes with it is undone.
    sql("drop table syslog");
    w.rzstrngrd1->selectRow(1);
    messages.answers = {Answer::Ok};
    w.btn3Click();
    // The confirmation comes first and the failure second. Grid and LevelList may drop the level
    // only once the database has, so both still hold two.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("对不起，删除会员等级失败，请稍后再试！"));
    EXPECT_EQ(messages.shown[1].caption, kError);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(gridRows(w), stored());
    EXPECT_EQ(w.LevelList->Count(), 2);
}

TEST_F(CardLevel, RefusedInsertShowsTheServersErrorAndWritesNothing) {
    TfrmCardLevel& w = open();
    sql("drop table syslog");
    enter(w, QStringLiteral("银卡"), "2");
    w.btn4Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(
        messages.shown[0].text.startsWith(QStringLiteral("对不起，增加会员等级失败，请检查数据的有效性！Error=")));
    // Longer than the prefix with a zero code, so an actual error text must follow it.
    EXPECT_GT(messages.shown[0].text.size(),
              QStringLiteral("对不起，增加会员等级失败，请检查数据的有效性！Error=0-").size());
    EXPECT_EQ(messages.shown[0].caption, kError);
    // CardLevel itself was writable, so two rows mean the insert was undone when its audit row
    // failed.
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(w.rzstrngrd1->rowCount(), 2);
}

}  // namespace
