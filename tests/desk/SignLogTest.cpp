// The sign-in summary against the real server: recent counts by day window,
// branch scope, the advanced search (hostile texts too), the export and the chart.
#include "DeskFixture.h"
#include "ExportProbe.h"
#include "WorksheetCells.h"

#include "logs/SignInChart.h"
#include "logs/USearch.h"
#include "logs/USignLog.h"

#include <QAction>
#include <QComboBox>
#include <QLineSeries>
#include <QPushButton>

namespace {

const QString kRefused = QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！");
const QString kBadDays = QStringLiteral("对不起，输入查询天数错误，应该大于0的整数！");

using ProbeSummary = Probe<TfrmSignLog>;

// Today is 2026-06-15. Two branches ("00" and "03"), two categories, sign-ins in
// two meetings on days 0, 1, 5, 29, 30 and 45 before today, and a member of a
// category that no longer exists. The second member's texts hold a quote and a backslash.
class SignInSummary : public DeskTest {
protected:
    void SetUp() override {
        sql("insert into Department(DepName,PY) values('黄金会员','hjhy')");  // Id 2
        sql("insert into Employee(CardId,CardFaceNo,Name,Mobile,DepId,LevelID,ShopNo,Num,IsBuy,Address,Hometown,"
            "Reference,His,CreateTime) values "
            "('A01','F01','张三','13800000001',1,1,'00',5,1,'杭州','宁波','李','无','2024-01-01 08:30:00'),"
            "('A''0\\2','F''\\','O''Neil\\','139''\\',2,1,'00',0,0,'','','','','2024-01-02 09:00:00'),"
            "('B01','F03','李四','13800000003',1,1,'03',2,0,'','','','','2024-01-03 10:00:00'),"
            "('B02','F04','王五','13800000004',2,1,'03',1,0,'','','','','2024-01-04 11:00:00'),"
            "('X01','F05','赵六','13800000005',99,1,'00',1,0,'','','','','2023-12-31 00:00:00')");
        sql("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values "
            "('A01',1,0,'00',0,'2026-06-15 09:00:00'),"
            "('A01',1,1,'00',0,'2026-06-14 18:00:00'),"
            "('A01',1,0,'00',0,'2026-05-17 00:00:01'),"
            "('A01',1,0,'00',0,'2026-05-16 23:59:59'),"
            "('B01',1,0,'03',0,'2026-06-15 08:00:00'),"
            "('B01',2,1,'03',0,'2026-06-10 12:00:00'),"
            "('B02',1,0,'03',0,'2026-05-01 12:00:00'),"
            "('X01',2,0,'00',0,'2026-06-15 09:30:00')");
        ASSERT_TRUE(startDesk());
    }

    ProbeSummary& open() {
        summary = std::make_unique<ProbeSummary>();
        summary->show();
        QApplication::processEvents();  // it reads what it shows once shown
        return *summary;
    }

    void asBranchOperator(const QString& branch) {
        mainWindow.a_Operator->set_f_RoleId("02");
        mainWindow.a_Operator->set_f_DepartId(branch);
    }

    // Card and recent count of every row shown.
    QStringList recent() const {
        QStringList rows;
        for (const QString& row : gridRows(summary->ListGrid, 6))
            if (!row.startsWith('|')) rows << row.section('|', 0, 0) + ":" + row.section('|', 5, 5);
        return rows;
    }

    QString heading() const { return summary->ListGrid->horizontalHeaderItem(5)->text(); }

    // The chart's days as "MM-dd=count", only days with sign-ins, and how many days it draws.
    QStringList chartDays() const {
        QStringList days;
        for (const QPointF& p : summary->chtSignIns->series->points())
            if (p.y() != 0)
                days << QDateTime::fromMSecsSinceEpoch(qint64(p.x())).toString("MM-dd") + "=" +
                            QString::number(int(p.y()));
        return days;
    }
    qsizetype chartLength() const { return summary->chtSignIns->series->count(); }
    QDate chartFirstDay() const {
        return QDateTime::fromMSecsSinceEpoch(qint64(summary->chtSignIns->series->at(0).x())).date();
    }

    // Runs the advanced search with the dialog filled by `fill`.
    void search(std::function<void(Tfrm_Search&)> fill) {
        whenShown<Tfrm_Search>([fill](Tfrm_Search& dialog) {
            fill(dialog);
            dialog.btn1->click();
        });
        summary->btn2->click();
    }

    std::unique_ptr<ProbeSummary> summary;
};

TEST_F(SignInSummary, ListsEveryMemberOfAKnownCategoryWithTheLastThirtyDays) {
    ProbeSummary& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("签到综合统计"));
    EXPECT_EQ(heading(), QStringLiteral("近30天签到次数"));
    EXPECT_EQ(w.edt1->text(), "30");
    // Days 0, 1 and 29 count; day 30 does not. Members without sign-ins show 0.
    EXPECT_EQ(recent(), (QStringList{"A01:3", "A'0\\2:0", "B01:2", "B02:0"}));
    EXPECT_EQ(gridRows(w.ListGrid, 13).first(), QStringLiteral("A01|张三|普通会员|13800000001|5|3|是|杭州|宁波|李|无|"
                                                                "2024-01-01 08:30:00|00"));
    EXPECT_EQ(gridRows(w.ListGrid, 13)[1].section('|', 6, 6), QStringLiteral("否"));
    EXPECT_EQ(w.lblTotalRecord->text(), QStringLiteral("总记录数：4条"));
    EXPECT_EQ(w.AllPagesedt->text(), "1");
    EXPECT_EQ(w.ListGrid->columnWidth(10), 140);

    w.ListGrid->setCurrentCell(2, 0);
    w.ListGridClick();
    EXPECT_EQ(w.ListGrid->toolTip(), "13800000003");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SignInSummary, TheDayCountDecidesWhatCounts) {
    ProbeSummary& w = open();
    struct Case {
        QString typed;
        QString heading;
        QStringList rows;
    };
    const Case cases[] = {
        {"1", QStringLiteral("近1天签到次数"), {"A01:1", "A'0\\2:0", "B01:1", "B02:0"}},
        {" 2 ", QStringLiteral("近2天签到次数"), {"A01:2", "A'0\\2:0", "B01:1", "B02:0"}},
        {"31", QStringLiteral("近31天签到次数"), {"A01:4", "A'0\\2:0", "B01:2", "B02:0"}},
        {"46", QStringLiteral("近46天签到次数"), {"A01:4", "A'0\\2:0", "B01:2", "B02:1"}},
    };
    for (const Case& c : cases) {
        w.edt1->setText(c.typed);
        w.btn3->click();
        EXPECT_EQ(heading(), c.heading) << c.typed.toStdString();
        EXPECT_EQ(recent(), c.rows) << c.typed.toStdString();
    }
    EXPECT_TRUE(messages.shown.empty());
}

// A count that is not a whole number above 0 is refused, and the column keeps the
// heading it was counted with, also when the page is filled again later.
TEST_F(SignInSummary, AnInvalidDayCountChangesNothing) {
    ProbeSummary& w = open();
    w.edt1->setText("1");
    w.btn3->click();
    for (const QString typed : {"0", "-3", "abc", "", "1' or 1=1", "99999999999"}) {
        messages.shown.clear();
        w.edt1->setText(typed);
        w.btn3->click();
        ASSERT_EQ(texts(), std::vector<QString>{kBadDays}) << typed.toStdString();
        EXPECT_TRUE(messages.shown[0].caption.isEmpty());
        EXPECT_EQ(messages.shown[0].icon, Messages::Icon::None);
        w.btn9->click();  // the same page again
        EXPECT_EQ(heading(), QStringLiteral("近1天签到次数")) << typed.toStdString();
        EXPECT_EQ(recent(), (QStringList{"A01:1", "A'0\\2:0", "B01:1", "B02:0"}));
    }
    // Typed but not applied: still counted over one day.
    w.edt1->setText("30");
    w.showSmsLogList();
    EXPECT_EQ(heading(), QStringLiteral("近1天签到次数"));
}

TEST_F(SignInSummary, ABranchSeesOnlyItsOwnMembersWhateverTheSearchSays) {
    asBranchOperator("03");
    ProbeSummary& w = open();
    EXPECT_EQ(recent(), (QStringList{"B01:2", "B02:0"}));
    EXPECT_EQ(chartDays(), (QStringList{"06-10=1", "06-15=1"}));

    search([](Tfrm_Search& s) { s.edtShopNo->setText("00"); });
    EXPECT_EQ(recent(), QStringList());
    EXPECT_EQ(w.ListGrid->rowCount(), 1);
    EXPECT_EQ(w.lblTotalRecord->text(), QStringLiteral("总记录数：0条"));
    EXPECT_EQ(chartDays(), QStringList());

    search([](Tfrm_Search& s) { s.edtShopNo->setText("03"); });
    EXPECT_EQ(recent(), (QStringList{"B01:2", "B02:0"}));

    // The administrator role sees every branch, and the search narrows to one.
    mainWindow.a_Operator->set_f_RoleId("00");
    search([](Tfrm_Search& s) { s.edtShopNo->setText("00"); });
    EXPECT_EQ(recent(), (QStringList{"A01:3", "A'0\\2:0"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SignInSummary, TheAdvancedSearchReplacesTheFilterAndStartsAtPageOne) {
    QStringList fillers;
    for (int i = 1; i <= 60; ++i)
        fillers << QString("('Z%1','填充',1,1,'00','2025-01-01 00:00:00')").arg(i, 2, 10, QChar('0'));
    sql(("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,CreateTime) values " + fillers.join(','))
            .toStdString());
    ProbeSummary& w = open();
    EXPECT_EQ(w.AllPagesedt->text(), "2");
    w.btn7->click();
    // A new day count keeps the page: the members stay the same.
    w.edt1->setText("7");
    w.btn3->click();
    EXPECT_EQ(w.CurrentPage11, 2);
    EXPECT_EQ(w.ListGrid->rowCount(), 14);

    bool listed = false;
    search([&](Tfrm_Search& s) {
        listed = s.cbbDep->count() == 3 && s.cbbDep->itemText(0) == QStringLiteral("所有分类") &&
                 s.cbbDep->itemText(2) == QStringLiteral("黄金会员");
        s.cbbDep->setCurrentIndex(2);
    });
    EXPECT_TRUE(listed);
    EXPECT_EQ(w.CurrentPage11, 1);
    EXPECT_EQ(recent(), (QStringList{"A'0\\2:0", "B02:0"}));

    // A new search starts empty: the category is gone, the card is the whole filter.
    search([](Tfrm_Search& s) {
        EXPECT_TRUE(s.edtShopNo->text().isEmpty());
        EXPECT_EQ(s.cbbDep->currentIndex(), 0);
        s.edtCardId->setText(" B01 ");
    });
    EXPECT_EQ(recent(), QStringList{"B01:2"});

    // Cancelling keeps it.
    whenShown<Tfrm_Search>([](Tfrm_Search& s) {
        s.edtCardId->setText("A01");
        s.btn2->click();
    });
    w.btn2->click();
    EXPECT_EQ(recent(), QStringList{"B01:2"});

    // Terms combine: this card is not in that category.
    search([](Tfrm_Search& s) {
        s.cbbDep->setCurrentIndex(2);
        s.edtCardId->setText("B01");
    });
    EXPECT_EQ(recent(), QStringList());
    EXPECT_TRUE(messages.shown.empty());
}

// A quote, a backslash or a long text in any field is looked for as typed.
TEST_F(SignInSummary, HostileTextsInEveryFieldAreValuesToLookFor) {
    ProbeSummary& w = open();
    const QString longText = QString("'\\").repeated(100) + QString(100, QChar(u'长'));
    using Field = QLineEdit* Tfrm_Search::*;
    struct Case {
        Field field;
        QString text;
        QStringList rows;
    };
    const Case cases[] = {
        {&Tfrm_Search::edtCardId, "A'0\\2", {"A'0\\2:0"}},
        {&Tfrm_Search::edtCardFaceNo, "F'\\", {"A'0\\2:0"}},
        {&Tfrm_Search::edtName, "O'Neil\\", {"A'0\\2:0"}},
        {&Tfrm_Search::edtMobile, "139'\\", {"A'0\\2:0"}},
        {&Tfrm_Search::edtShopNo, "00' or '1'='1", {}},
        {&Tfrm_Search::edtCardId, longText, {}},
        {&Tfrm_Search::edtCardFaceNo, longText, {}},
        {&Tfrm_Search::edtName, longText, {}},
        {&Tfrm_Search::edtMobile, longText, {}},
        {&Tfrm_Search::edtShopNo, longText, {}},
    };
    for (const Case& c : cases) {
        search([&](Tfrm_Search& s) { (s.*c.field)->setText(c.text); });
        EXPECT_EQ(recent(), c.rows) << c.text.toStdString();
        EXPECT_EQ(w.lblTotalRecord->text(), QStringLiteral("总记录数：%1条").arg(c.rows.size()));
        // The export and the chart read the same members.
        w.exportTo = dir.filePath("hostile.xls");
        w.btn1Click();
        EXPECT_EQ(Worksheet::Rows(w.exportTo).size(), c.rows.size() + 1) << c.text.toStdString();
        EXPECT_EQ(chartDays(), QStringList()) << c.text.toStdString();
    }
    EXPECT_TRUE(messages.shown.empty()) << texts().front().toStdString();
}

TEST_F(SignInSummary, ExportsTheSummaryUnderTheGridsHeadings) {
    ProbeSummary& w = open();
    w.edt1->setText("2");
    w.btn3->click();
    w.exportTo = dir.filePath("summary.xls");
    w.btn1->click();
    EXPECT_EQ(w.proposed, QStringLiteral("签到综合统计报表20260615100000"));
    const auto rows = Worksheet::Rows(w.exportTo);
    ASSERT_EQ(rows.size(), 5);
    QStringList headings;
    for (int c = 0; c < w.ListGrid->columnCount(); ++c) headings << w.ListGrid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(rows[0], headings);
    // The same rows as the grid, oldest card first.
    const QStringList shown = gridRows(w.ListGrid, 13);
    for (int r = 1; r < rows.size(); ++r) {
        QStringList cells = rows[r];
        cells[11] = cells[11].left(19);  // the worksheet's date text carries the seconds as the grid does
        EXPECT_EQ(cells.join('|'), shown[r - 1]);
    }
    EXPECT_TRUE(messages.shown.empty()) << texts().front().toStdString();

    // Without the right at position 18 nothing is asked and nothing written.
    QFile::remove(w.exportTo);
    mainWindow.a_Operator->set_f_Rights(QString(17, '1') + "0" + QString(13, '1'));
    w.btn1->click();
    EXPECT_EQ(texts(), std::vector<QString>{kRefused});
    EXPECT_FALSE(QFile::exists(w.exportTo));
}

TEST_F(SignInSummary, TheChartCountsSignInsPerDayOfTheWindow) {
    ProbeSummary& w = open();
    // Members of unknown categories are not in scope; day 30 lies outside.
    EXPECT_EQ(chartDays(), (QStringList{"05-17=1", "06-10=1", "06-14=1", "06-15=2"}));
    EXPECT_EQ(chartLength(), 30);
    EXPECT_EQ(chartFirstDay(), QDate(2026, 5, 17));

    w.edt1->setText("1");
    w.btn3->click();
    EXPECT_EQ(chartDays(), QStringList{"06-15=2"});
    EXPECT_EQ(chartLength(), 1);

    // A refused count leaves the chart as it was.
    w.edt1->setText("0");
    w.btn3->click();
    EXPECT_EQ(chartLength(), 1);

    // Years of days draw only back to the oldest sign-in, with a year at least.
    w.edt1->setText("100000");
    w.btn3->click();
    EXPECT_EQ(chartLength(), TSignInChart::kMostDaysDrawn);
    sql("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values "
        "('B02',1,0,'03',0,'2024-06-15 12:00:00')");
    w.btn3->click();
    EXPECT_EQ(chartLength(), 731);
    EXPECT_EQ(chartFirstDay(), QDate(2024, 6, 15));

    search([](Tfrm_Search& s) { s.edtCardId->setText("B02"); });
    EXPECT_EQ(chartDays(), (QStringList{"06-15=1", "05-01=1"}));
}

TEST_F(SignInSummary, OpensFromTheMainWindowUnderItsRight) {
    QAction* function = mainWindow.findChild<QAction*>("act9signlog");
    ASSERT_NE(function, nullptr);
    mainWindow.a_Operator->set_f_Rights(QString(15, '1') + "0" + QString(15, '1'));
    function->trigger();
    EXPECT_EQ(texts(), std::vector<QString>{kRefused});
    EXPECT_EQ(mainWindow.findpage(QStringLiteral("签到综合统计")), -1);

    mainWindow.a_Operator->set_f_Rights(QString(31, '1'));
    mainWindow.show();
    function->trigger();
    const int tab = mainWindow.findpage(QStringLiteral("签到综合统计"));
    ASSERT_GE(tab, 0);
    auto* window = mainWindow.rzpgcntrl1->widget(tab)->findChild<TfrmSignLog*>();
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();  // it reads what it shows once shown
    EXPECT_EQ(window->lblTotalRecord->text(), QStringLiteral("总记录数：4条"));
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
