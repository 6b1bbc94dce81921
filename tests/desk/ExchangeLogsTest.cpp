// The exchange log and the manual points log against the real server: the
// search by card, mobile or gift with any text typed, the branch scope, the
// export and its right, and the points log newest first.
#include "LogFixture.h"
#include "WorksheetCells.h"

#include "logs/AddPointLog.h"
#include "logs/ExchangLog.h"

#include <QLineEdit>

namespace {

using ExchangeLog = Probe<TfrmExchangLog>;
using PointsLog = Probe<TfrmAddPointLog>;

// The tests count on four exchanges already stored by the base fixture: A01 and A02 at branch 00,
// B01 at 01, and one whose text values hold quotes and end in a backslash.
class ExchangeLogs : public LogTest {
protected:
    static void searchFor(ExchangeLog& w, const QString& value) {
        w.edt1->setText(value);
        w.btn1Click();
    }
};

TEST_F(ExchangeLogs, ListsEveryExchangeWithItsMember) {
    auto w = open<TfrmExchangLog>();
    QStringList rows = gridRows(w->ListGrid, 7);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"A01|甲一|13800000001|雨伞|30|2026-06-14 10:00:00|00",
                                 "A02|乙二|13800000002|水杯|20|2026-06-15 11:00:00|00",
                                 "B01|丙三|13900000003|雨伞|30|2026-06-15 12:00:00|01",
                                 "Q'1\\|O'Brien\\|13'\\|伞'\\|10|2026-06-15 13:00:00|9'\\"}));
    EXPECT_EQ(w->AllPagesedt->text(), "1");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExchangeLogs, OneValueSearchesCardMobileAndGiftWhateverIsTyped) {
    struct Case {
        QString typed;
        QStringList cards;
    };
    // Blanks around the typed value are dropped, a gift can match several cards, and an empty box
    // lists all four. Each expected list is in sorted order, since the cards found are sorted
    // before comparing.
    QList<Case> cases = {
        {"A02", {"A02"}},          {" 13900000003 ", {"B01"}}, {"雨伞", {"A01", "B01"}},
        {"", {"A01", "A02", "B01", kOddCard}},
        {kOddCard, {kOddCard}},    {kOddMobile, {kOddCard}},   {kOddGift, {kOddCard}},
        {"没有这个", {}},
    };
    // These texts must find nothing: if one were read as part of the query instead of as a value,
    // rows or an error message would turn up.
    for (const QString& hostile : HostileValues()) cases.push_back({hostile, {}});
    auto w = open<TfrmExchangLog>();
    for (const Case& c : cases) {
        searchFor(*w, c.typed);
        QStringList cards = column(*w, 0);
        // A grid without matches still shows one blank row, which would read back as one empty
        // card; dropping it lets a search without hits equal the empty list.
        cards.removeAll(QString());
        cards.sort();
        EXPECT_EQ(cards, c.cards) << c.typed.toStdString();
        EXPECT_EQ(w->AllPagesedt->text(), c.cards.isEmpty() ? "0" : "1") << c.typed.toStdString();
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

TEST_F(ExchangeLogs, SearchingFromALaterPageShowsPageOneAndPagingKeepsTheBoxsText) {
    QStringList values;
    // With the four stored exchanges this makes 124 rows, three pages. Searching A01 still finds
    // 121, again three pages, so it is CurrentPage11 that shows whether the search went back to
    // page one.
    for (int i = 0; i < 120; ++i) values << QString("('A01','礼%1',1,'00','2026-06-01 08:00:00')").arg(i);
    sql(("insert into ExchangLog(CardId,Gift,Point,shopno,CreateTime) values " + values.join(',')).toStdString());
    auto w = open<TfrmExchangLog>();
    EXPECT_EQ(w->AllPagesedt->text(), "3");
    w->btn8Click();
    ASSERT_EQ(w->CurrentPage11, 3);
    searchFor(*w, "A01");
    EXPECT_EQ(w->CurrentPage11, 1);
    EXPECT_EQ(w->AllPagesedt->text(), "3");
    w->edt1->setText("雨伞");  // typed but not searched: the next page turn reads it
    w->btn7Click();
    EXPECT_EQ(w->AllPagesedt->text(), "1");
    EXPECT_EQ(w->CurrentPageedt->text(), "2") << "the page is not corrected";
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExchangeLogs, BranchOperatorsSearchAndExportTheirBranchOnly) {
    asBranchOperator("00");
    auto w = open<TfrmExchangLog>();
    QStringList cards = column(*w, 0);
    cards.sort();
    EXPECT_EQ(cards, (QStringList{"A01", "A02"}));
    // The gift alone matches A01 and B01; B01 belongs to branch 01, so the search has to narrow
    // the branch's rows, not replace that condition.
    searchFor(*w, "雨伞");
    EXPECT_EQ(column(*w, 0), QStringList{"A01"});
    for (const QString& hostile : HostileValues()) {
        searchFor(*w, hostile);
        EXPECT_EQ(w->AllPagesedt->text(), "0") << hostile.toStdString();
    }

    // The loop left an empty list, so the search is repeated; the export then holds the header and
    // the single match, two rows.
    searchFor(*w, "雨伞");
    w->exportTo = dir.filePath("exchanges.xls");
    w->btn2Click();
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
    const auto rows = Worksheet::Rows(w->exportTo);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"卡号", "姓名", "手机号码", "礼品", "积分", "兑换时间", "分店编号"}));
    EXPECT_EQ(rows[1], (QStringList{"A01", "甲一", "13800000001", "雨伞", "30", "2026-06-14 10:00:00", "00"}));
}

TEST_F(ExchangeLogs, ExportNeedsTheRightAtPosition18) {
    auto w = open<TfrmExchangLog>();
    // Positions count from 1: 17 ones put the 0 at position 18. Further down 18 ones move it to
    // 19, and the export works again, so the neighbouring right plays no part.
    mainWindow.a_Operator->set_f_Rights(QString(17, '1') + "0" + QString(13, '1'));
    w->exportTo = dir.filePath("refused.xls");
    w->btn2Click();
    EXPECT_FALSE(QFile::exists(w->exportTo));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "对不起，您的账号操作权限不足，请联系系统管理员！");

    messages.shown.clear();
    mainWindow.a_Operator->set_f_Rights(QString(18, '1') + "0" + QString(12, '1'));
    w->exportTo = dir.filePath("all.xls");
    w->btn2Click();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Worksheet::Rows(w->exportTo).size(), 5);
}

TEST_F(ExchangeLogs, PointChangesNewestFirstWithTheirKind) {
    auto w = open<TfrmAddPointLog>();
    EXPECT_EQ(gridRows(w->ListGrid, 6), (QStringList{"B01|丙三|13900000003|5|增加|2026-06-16 08:00:00",
                                                     "A02|乙二|13800000002|20|减去|2026-06-15 09:00:00",
                                                     "A01|甲一|13800000001|50|增加|2026-06-14 10:00:00"}));
    asBranchOperator("00");
    w->showSmsLogList();
    EXPECT_EQ(column(*w, 0), (QStringList{"A02", "A01"}));
    asBranchOperator("07");
    w->showSmsLogList();
    // No point changes at branch 07: the grid keeps one blank row and the page count is 0.
    EXPECT_EQ(column(*w, 0), QStringList{""});
    EXPECT_EQ(w->AllPagesedt->text(), "0");
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
