// Today's reminders against the real server: birthdays today, tomorrow and within
// 3 and 7 days across month and year ends and for 29 February members, the range
// of the year, the members not seen for a while, the branch scope, the exports
// and their right, and typed values that must never reach the SQL as text.
#include "DeskFixture.h"
#include "ExportProbe.h"
#include "WorksheetCells.h"

#include "app/FormRegistry.h"
#include "reminders/TodayRemind.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using Reminders = Probe<TfrmTodayRemind>;

// A member whose every text holds a quote and a backslash, in a branch named likewise.
const QString kOddCard = QStringLiteral("Q'1\\");
// Three characters: 9, a quote and a backslash. Pasted into a statement as text, the quote would
// end the literal early, so finding this branch's member shows that the value travelled as a
// value.
const QString kOddShop = QStringLiteral("9'\\");

// Puts members around the dates where day counting is hardest and then starts the desk on them.
// The tests set the clock or the pickers, work the window and compare card numbers, so a new
// member here also changes what they expect.
class TodayRemind : public DeskTest {
protected:
    void SetUp() override {
        // The DepId of the Employee rows below refers to this row's Id, 2, and not to its DepId
        // text '02'.
        sql("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");  // Id 2
        // Birthdays around month and year ends and 29 February; one member has none.
        sql("insert into Employee(CardId,Name,Mobile,Birthday,DepId,LevelID,ShopNo,Num,Point) values "
            "('B0101','元旦','13800000101','1990-01-01',1,1,'00',3,30),"
            "('B0102','初二','13800000102','1985-01-02',1,1,'00',0,0),"
            "('B1230','岁末','13800001230','1980-12-30',2,1,'00',1,5),"
            "('B1231','除夕','13800001231','1992-12-31',1,1,'00',0,0),"
            "('B0228','二八','13800000228','1999-02-28',1,1,'00',0,0),"
            "('B0229','闰日','13800000229','2000-02-29',1,1,'00',7,70),"
            "('B0301','三一','13800000301','1970-03-01',1,1,'00',0,0),"
            "('B0630','月末','13800000630','1988-06-30',1,1,'00',0,0),"
            "('B0701','月初','13800000701','1988-07-01',1,1,'00',0,0),"
            "('NONE','无生日','13800000000',NULL,1,1,'00',0,0),"
            "('C0101','分店元旦','13900000101','1991-01-01',2,1,'01',2,20),"
            "('Q''1\\','O''Brien\\','13''\\','1990-01-01',2,1,'9''\\',0,0)");
        // A fatal failure in SetUp keeps the test body from running, so no test works on a desk
        // that did not start. Messages from the start are then dropped, so tests can demand that
        // none were shown.
        ASSERT_TRUE(startDesk());
        messages.shown.clear();
    }

    std::unique_ptr<Reminders> open() {
        auto w = std::make_unique<Reminders>();
        w->show();
        QApplication::processEvents();  // it reads what it shows once shown
        return w;
    }

    // Changes the operator of the running main window, so a reminder window already open follows
    // the new scope at its next search.
    void asBranchOperator(const QString& shop) {
        mainWindow.a_Operator->set_f_RoleId("02");
        mainWindow.a_Operator->set_f_DepartId(shop);
    }

    // Column 0 of a list, sorted, without the empty row of an empty list.
    static QStringList cards(const QTableWidget* grid) {
        // Sorting leaves the order of the rows out of the comparison. It sorts as text, so
        // expected lists must put N10 before N9.
        QStringList all;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && !grid->item(r, 0)->text().isEmpty()) all << grid->item(r, 0)->text();
        all.sort();
        return all;
    }
    // Readable when a comparison fails.
    static std::string joined(const QStringList& list) { return list.join(' ').toStdString(); }
};

TEST_F(TodayRemind, OpensOnTodaysBirthdaysWithTheCategoriesAndTodayInBothPickers) {
    // Set before the window opens, because the window reads today's list as soon as it is shown.
    clock.set(2026, 12, 30, 9, 0);
    auto w = open();
    EXPECT_EQ(FormRegistry::Program().Find("TfrmTodayRemind")->rights, 21);
    EXPECT_EQ(w->pgc1->currentIndex(), 0);
    EXPECT_EQ(w->pgc1->tabText(0), "会员生日提醒");
    EXPECT_EQ(w->pgc1->tabText(1), "查询最近几天未来会员");
    EXPECT_EQ(gridRows(w->ListGrid1, 7), QStringList{"B1230|岁末|13800001230|1.00|5|1980-12-30|00"});
    EXPECT_EQ(w->ListGrid1->horizontalHeaderItem(3)->text(), "次数");
    EXPECT_EQ(w->ListGrid2->horizontalHeaderItem(4)->text(), "最后一次签到日期");
    EXPECT_EQ(cards(w->ListGrid2), QStringList{}) << "page 2 waits for its search";
    QStringList categories;
    // Each entry joins the caption and the id behind it; -1 stands for all categories. value()
    // below gives an empty string for a missing index, so a short list fails the comparison
    // instead of ending the run.
    for (int i = 0; i < w->cbbDepName->count(); ++i)
        categories << w->cbbDepName->itemText(i) + "=" + w->cbbDepName->itemData(i).toString();
    EXPECT_EQ(categories.value(0), "所有类别=-1");
    EXPECT_EQ(categories.value(2), "黄金会员=2");
    EXPECT_EQ(w->cbbDepName->currentIndex(), 0);
    EXPECT_EQ(w->dtp1->date(), QDate(2026, 12, 30));
    EXPECT_EQ(w->dtp2->date(), QDate(2026, 12, 30));
    // The pickers hide the year but still hold one, which the range has to allow for.
    EXPECT_EQ(w->dtp1->displayFormat(), "MM-dd");
    EXPECT_TRUE(messages.shown.empty());
}

// Each link counts to every member's next birthday, this year's or next year's.
TEST_F(TodayRemind, TheLinksListBirthdaysAcrossMonthAndYearEndsAnd29February) {
    enum Link { Today, Tomorrow, Within3, Within7 };
    struct Case {
        QDate today;
        Link link;
        QStringList cards;
    };
    // From 30 December, "within 3" includes both ends: 30, 31, 1 and 2, which covers six members.
    // Counting starts at 0 for today, so from 24 June the 7th day is 1 July, and from 23 June it
    // is 30 June.
    const QStringList newYear{"B0101", "B0102", "B1230", "B1231", "C0101", kOddCard};
    // A member born on 29 February counts on the 28th in a year without a 29th: on 28 February
    // 2027 both B0228 and B0229 are listed, while in 2028 each has a day of their own. The years
    // of the cases matter for that reason.
    const QList<Case> cases = {
        {{2026, 12, 30}, Today, {"B1230"}},
        {{2026, 12, 30}, Tomorrow, {"B1231"}},
        {{2026, 12, 30}, Within3, newYear},  // 30 December to 2 January
        {{2026, 12, 30}, Within7, newYear},
        {{2026, 12, 31}, Tomorrow, {"B0101", "C0101", kOddCard}},
        {{2026, 12, 31}, Within3, {"B0101", "B0102", "B1231", "C0101", kOddCard}},
        {{2027, 1, 1}, Within3, {"B0101", "B0102", "C0101", kOddCard}},  // last year's end has passed
        {{2026, 6, 26}, Within3, {}},                          // 30 June is 4 days off
        {{2026, 6, 26}, Within7, {"B0630", "B0701"}},
        {{2026, 6, 28}, Within3, {"B0630", "B0701"}},
        {{2026, 6, 30}, Tomorrow, {"B0701"}},
        {{2026, 6, 24}, Within7, {"B0630", "B0701"}},  // 1 July is the 7th day
        {{2026, 6, 23}, Within7, {"B0630"}},
        {{2027, 2, 27}, Tomorrow, {"B0228", "B0229"}},  // no 29th in 2027
        {{2027, 2, 28}, Today, {"B0228", "B0229"}},
        {{2027, 2, 28}, Tomorrow, {"B0301"}},
        {{2027, 3, 1}, Today, {"B0301"}},
        {{2027, 2, 27}, Within3, {"B0228", "B0229", "B0301"}},
        {{2028, 2, 28}, Today, {"B0228"}},  // 2028 has its 29th
        {{2028, 2, 28}, Tomorrow, {"B0229"}},
        {{2028, 2, 29}, Today, {"B0229"}},
        {{2028, 2, 26}, Within3, {"B0228", "B0229"}},
    };
    // One window serves all cases while the clock moves under it, so each link must read the clock
    // when clicked and not keep the day the window was opened on.
    auto w = open();
    for (const Case& c : cases) {
        for (int hour : {0, 23}) {  // the time of day does not move a birthday
            clock.set(c.today.year(), c.today.month(), c.today.day(), hour, 59, 59);
            switch (c.link) {
                case Today: w->btn1Click(); break;
                case Tomorrow: w->btn2Click(); break;
                case Within3: w->btn3Click(); break;
                case Within7: w->btn4Click(); break;
            }
            EXPECT_EQ(joined(cards(w->ListGrid1)), joined(c.cards)) << c.today.toString(Qt::ISODate).toStdString() << " link "
                                                    << c.link << " at " << hour << ":59:59";
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TodayRemind, TheRangeListsBirthdaysFromTheFirstDayToTheLastAcrossNewYear) {
    struct Case {
        QDate first, last;
        QStringList cards;
    };
    const QStringList newYear{"B0101", "B0102", "B1230", "B1231", "C0101", kOddCard};
    QStringList everyone{"B0101", "B0102", "B0228", "B0229", "B0301", "B0630", "B0701", "B1230", "B1231", "C0101", kOddCard};
    everyone.sort();
    // A last day earlier than the first means that the range runs over New Year: 12-30 to 01-02,
    // both in 2026, gives the same six members as the range ending in 2027. NONE has no birthday
    // and is missing even from the whole year.
    const QList<Case> cases = {
        {{2026, 12, 30}, {2027, 1, 2}, newYear},
        {{2026, 12, 30}, {2026, 1, 2}, newYear},  // both pickers in this year: "12-30 至 01-02"
        {{2026, 12, 31}, {2026, 1, 1}, {"B0101", "B1231", "C0101", kOddCard}},
        {{2026, 6, 30}, {2026, 7, 1}, {"B0630", "B0701"}},
        {{2026, 7, 1}, {2026, 7, 1}, {"B0701"}},
        {{2026, 7, 2}, {2026, 12, 29}, {}},
        {{2027, 2, 28}, {2027, 2, 28}, {"B0228", "B0229"}},
        {{2028, 2, 29}, {2028, 3, 1}, {"B0229", "B0301"}},
        {{2026, 1, 1}, {2026, 12, 31}, everyone},  // never the member without a birthday
    };
    auto w = open();
    for (const Case& c : cases) {
        w->dtp1->setDate(c.first);
        w->dtp2->setDate(c.last);
        w->btn5Click();
        EXPECT_EQ(joined(cards(w->ListGrid1)), joined(c.cards))
            << c.first.toString(Qt::ISODate).toStdString() << " to " << c.last.toString(Qt::ISODate).toStdString();
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TodayRemind, BranchOperatorsSeeTheirBranchsBirthdaysAndExportThem) {
    clock.set(2026, 12, 30, 9, 0);
    auto w = open();
    w->btn3Click();
    EXPECT_EQ(cards(w->ListGrid1).size(), 6);
    asBranchOperator("01");
    w->btn3Click();
    EXPECT_EQ(gridRows(w->ListGrid1, 7), QStringList{"C0101|分店元旦|13900000101|2.00|20|1991-01-01|01"});
    asBranchOperator(kOddShop);
    w->btn3Click();
    EXPECT_EQ(gridRows(w->ListGrid1, 7), QStringList{kOddCard + "|O'Brien\\|13'\\|0.00|0|1990-01-01|" + kOddShop});
    asBranchOperator("07");
    w->btn3Click();
    // An empty list still has one row, of seven empty cells, which join to six bars. cards() skips
    // that row for the same reason.
    EXPECT_EQ(gridRows(w->ListGrid1, 7), QStringList{"||||||"});

    asBranchOperator("01");
    w->btn3Click();
    w->exportTo = dir.filePath("birthdays.xls");
    QString busyText;
    // The progress window is there only while the export runs. A timer of 0 ms fires whenever
    // events are processed, so it can read the label from within the export; this depends on the
    // export letting events run.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* busy = mainWindow.ProgressForm()) busyText = busy->findChild<QLabel*>()->text();
    });
    watch.start(0);
    w->btn6Click();
    watch.stop();
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
    EXPECT_TRUE(w->proposed.startsWith("会员生日统计报表2026123009"));
    EXPECT_EQ(busyText, "正在导出，请稍候......");
    EXPECT_EQ(mainWindow.ProgressForm(), nullptr);
    const auto rows = Worksheet::Rows(w->exportTo);
    ASSERT_EQ(rows.size(), 2);
    // The file's columns are not in the grid's order: points come before the count, so the grid's
    // 2.00 and 20 appear here as 20 and 2.
    EXPECT_EQ(rows[0], (QStringList{"卡号", "姓名", "手机号码", "积分", "签到次数", "生日", "分店编号"}));
    EXPECT_EQ(rows[1].mid(0, 5), (QStringList{"C0101", "分店元旦", "13900000101", "20", "2"}));
    EXPECT_TRUE(rows[1].value(5).startsWith("1991-01-01"));
    EXPECT_EQ(rows[1].value(6), "01");
}

// Signed in last: N0 today, N1 yesterday, N9 nine days ago and N10 ten days ago
// (a second before midnight); NR long ago but also today; NN never.
class NotSeen : public TodayRemind {
protected:
    void SetUp() override {
        TodayRemind::SetUp();
        sql("insert into Employee(CardId,Name,Mobile,DepId,LevelID,ShopNo,Num,Point) values "
            "('N0','零','13700000000',1,1,'00',1,10),('N1','一','13700000001',1,1,'00',2,11),"
            "('N9','九','13700000009',2,1,'01',3,19),('N10','十','13700000010',2,1,'00',4,20),"
            "('NR','常来','13700000077',1,1,'00',9,90),('NN','未来过','13700000099',1,1,'00',0,0)");
        // Days are counted by date, not by hours: N9 at 00:00:00 on 6 June is 9 days before 15
        // June, and N10, one second earlier, is 10. Where a member has two rows the latest
        // decides: N1 counts from 14 June, and NR, seen today, counts as 0.
        sql("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values "
            "('N0',1,0,'00',0,'2026-06-15 00:00:00'),"
            "('N1',1,0,'00',0,'2026-06-10 08:00:00'),('N1',1,0,'00',0,'2026-06-14 23:59:00'),"
            "('N9',1,0,'01',0,'2026-06-06 00:00:00'),"
            "('N10',1,0,'00',0,'2026-06-05 23:59:59'),"
            "('NR',1,0,'00',0,'2026-05-01 08:00:00'),('NR',1,0,'00',0,'2026-06-15 09:59:00'),"
            "('Q''1\\',1,0,'9''\\',0,'2026-06-12 08:00:00')");
        // 2026-06-15 10:00, as the fixture's clock stands.
    }

    // Sets both boxes and the category each time, so nothing stays from the search before.
    // category is a position in the combo box, not an id; 0 is all categories.
    void search(Reminders& w, const QString& from, const QString& to, int category = 0) {
        w.edt1->setText(from);
        w.edt2->setText(to);
        w.cbbDepName->setCurrentIndex(category);
        w.btn9Click();
    }
};

TEST_F(NotSeen, ListsMembersWhoseLatestSignInLiesStrictlyInsideTheDayWindow) {
    struct Case {
        QString from, to;
        int category;
        QStringList cards;
    };
    // Both limits are excluded. From 0 to 10 takes N1 (1 day), the odd card (3) and N9 (9) but not
    // N10 (10); from 9 to 10 no whole day is left. Limits in reverse order are not swapped and
    // give an empty list.
    const QList<Case> cases = {
        {"0", "10", 0, {"N1", "N9", kOddCard}},
        {"0", "1", 0, {}},  // no whole day lies between 0 and 1
        {"0", "2", 0, {"N1"}},
        {"1", "10", 0, {"N9", kOddCard}},
        {"0", "11", 0, {"N1", "N10", "N9", kOddCard}},
        {"9", "10", 0, {}},
        {"8", "10", 0, {"N9"}},
        {"0", "100", 0, {"N1", "N10", "N9", kOddCard}},  // never NR (today) nor NN (never)
        {"0", "10", 1, {"N1"}},
        {"0", "10", 2, {"N9", kOddCard}},
        {"0", "11", 2, {"N10", "N9", kOddCard}},
        {"10", "0", 0, {}},
    };
    auto w = open();
    w->pgc1->setCurrentIndex(1);
    for (const Case& c : cases) {
        search(*w, c.from, c.to, c.category);
        EXPECT_EQ(joined(cards(w->ListGrid2)), joined(c.cards)) << c.from.toStdString() << " to " << c.to.toStdString()
                                                << " category " << c.category;
    }
    search(*w, "0", "2");
    EXPECT_EQ(gridRows(w->ListGrid2, 7), QStringList{"N1|一|13700000001|11|2026-06-14 23:59:00|普通会员|00"});
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

TEST_F(NotSeen, BranchOperatorsSeeTheirBranchOnlyWithOrWithoutACategory) {
    auto w = open();
    asBranchOperator("01");
    search(*w, "0", "10");
    EXPECT_EQ(cards(w->ListGrid2), QStringList{"N9"});
    // N9 belongs to category 2, so category 1 must empty the list. A category has to narrow the
    // branch's members, not replace the branch condition.
    search(*w, "0", "10", 1);
    EXPECT_EQ(cards(w->ListGrid2), QStringList{});
    search(*w, "0", "10", 2);
    EXPECT_EQ(cards(w->ListGrid2), QStringList{"N9"});
    asBranchOperator(kOddShop);
    search(*w, "0", "10", 2);
    EXPECT_EQ(cards(w->ListGrid2), QStringList{kOddCard});
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(NotSeen, DayBoxesTakeWholeNumbersOnlyAndNothingElseReachesTheServer) {
    auto w = open();
    search(*w, "0", "10");
    const QStringList shown = gridRows(w->ListGrid2, 7);
    const QStringList hostile{"'", "\\", "' or '1'='1", QStringLiteral("x'\\").repeated(100), "-1", "1.5", "",
                              "99999999999"};
    for (const QString& text : hostile) {
        messages.shown.clear();
        // setText goes past the key filter of the first box, so the search's own check is what is
        // tested.
        search(*w, text, "10");
        ASSERT_EQ(messages.shown.size(), 1u) << text.toStdString();
        EXPECT_EQ(messages.shown[0].text, "查询天数1输入有误，请重新输入！");
        EXPECT_EQ(messages.shown[0].caption, "提示");
        messages.shown.clear();
        search(*w, "0", text);
        ASSERT_EQ(messages.shown.size(), 1u) << text.toStdString();
        EXPECT_EQ(messages.shown[0].text, "查询天数2输入有误，请重新输入！");
        EXPECT_EQ(gridRows(w->ListGrid2, 7), shown) << "the list keeps what it showed";
        messages.shown.clear();
        w->exportTo = dir.filePath("hostile.xls");
        w->edt1->setText(text);
        w->btn7Click();
        // The second box still holds the same bad text from the search before, yet just one
        // message is expected: checking stops at the first bad box.
        EXPECT_EQ(texts(), std::vector<QString>{"查询天数1输入有误，请重新输入！"});
        EXPECT_FALSE(QFile::exists(w->exportTo));
    }
    messages.shown.clear();

    // Typed into the first box: letters and signs go nowhere, Enter searches.
    w->edt1->clear();
    w->edt2->setText("4");
    QTest::keyClicks(w->edt1, "a'1-\\8x");
    EXPECT_EQ(w->edt1->text(), "18");
    w->edt1->setText("0");
    QTest::keyClick(w->edt1, Qt::Key_Return);
    EXPECT_EQ(cards(w->ListGrid2), (QStringList{"N1", kOddCard}));
    QTest::keyClicks(w->edt2, "x");  // the second box takes anything; the search refuses it
    w->btn9Click();
    EXPECT_EQ(texts(), std::vector<QString>{"查询天数2输入有误，请重新输入！"});
}

TEST_F(NotSeen, ExportTakesTheBoxesAndCategoryAsTheyStandAndNeedsPosition23) {
    auto w = open();
    w->edt1->setText("0");
    w->edt2->setText("11");
    w->cbbDepName->setCurrentIndex(2);
    w->exportTo = dir.filePath("notseen.xls");
    // No search comes first: the export reads the boxes and the category itself, so it does not
    // depend on what the list shows.
    w->btn7Click();
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
    EXPECT_TRUE(w->proposed.startsWith("最近几天未来统计报表20260615"));
    auto rows = Worksheet::Rows(w->exportTo);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"卡号", "姓名", "类别", "手机号码", "积分", "分店编号"}));
    // The header has been checked and is removed before sorting, or it would be sorted in among
    // the members. The order of the rows in the file is not tested; as text, N10 again precedes
    // N9.
    rows.removeFirst();
    std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) { return a[0] < b[0]; });
    EXPECT_EQ(rows[0], (QStringList{"N10", "十", "黄金会员", "13700000010", "20", "00"}));
    EXPECT_EQ(rows[1], (QStringList{"N9", "九", "黄金会员", "13700000009", "19", "01"}));
    EXPECT_EQ(rows[2].value(0), kOddCard);

    // Rights are a string with one character per position. The 22 ones put the 0 at position 23
    // and the 8 after it leave the others granted, so that position alone must stop both exports.
    mainWindow.a_Operator->set_f_Rights(QString(22, '1') + "0" + QString(8, '1'));
    for (QPushButton* exportButton : {w->btn6, w->btn7}) {
        messages.shown.clear();
        w->exportTo = dir.filePath("refused.xls");
        exportButton->click();
        EXPECT_FALSE(QFile::exists(w->exportTo));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "对不起，您的账号操作权限不足，请联系系统管理员！");
    }
}

}  // namespace
