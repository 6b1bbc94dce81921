// The sign-in detail log against the real server: its cells, the header sorting
// and its direction switch, the advanced search (quoted values, the time range
// inclusive at both ends), the branch scope, the photo and the export.
#include "LogFixture.h"
#include "WorksheetCells.h"

#include "logs/SignDetailLogSearch.h"
#include "logs/USignDetailLog.h"
#include "shared/ShowPhoto.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

using DetailLog = Probe<TfrmSignDetailLog>;

// Grid columns counted from 0: the sign-in time and 病情, the column that cannot be sorted.
constexpr int kSignTime = 6, kHis = 10;

class SignDetailLog : public LogTest {
protected:
    // Searches with `fill` applied to the dialog, as the operator would.
    void search(DetailLog& w, std::function<void(TfrmSignDetailLogSearch&)> fill) {
        // Registered before btn2Click(), which opens the dialog. `fill` is captured by value, so
        // the handler has its own copy; btn1Click() then confirms the search.
        whenShown<TfrmSignDetailLogSearch>([fill](TfrmSignDetailLogSearch& dialog) {
            fill(dialog);
            dialog.btn1Click();
        });
        w.btn2Click();
    }

    // The cards of the shown rows in sign-in time order.
    static QStringList cardsByTime(DetailLog& w) {
        // A header click sorts ascending when okorder is true and then flips it. Setting it first
        // gives time order whatever was clicked before.
        w.okorder = true;
        w.ListGridMouseDown(kSignTime);
        return column(w, 0);
    }
};

TEST_F(SignDetailLog, ShowsEachSignInWithItsMemberMeetingAndWay) {
    auto w = open<TfrmSignDetailLog>();
    EXPECT_EQ(w->lblTotalRecord->text(), "总记录数：8条");
    EXPECT_EQ(w->AllPagesedt->text(), "1");
    w->okorder = true;
    w->ListGridMouseDown(kSignTime);
    const QStringList rows = gridRows(w->ListGrid, 16);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[1],
              "A01|甲一|普通会员|13800000001|3|第1场|2026-06-14 09:00:00|东街|杭州|老王|无|是|2025-01-02 08:00:00|1|00|刷卡");
    EXPECT_EQ(rows[2],
              "A02|乙二|黄金会员|13800000002|1|第1场|2026-06-14 09:05:00|西街|宁波|老李|咳|否|2025-02-03 09:00:00|2|00|人脸");
    // Column 5 shows the meeting's name, column 15 the way of signing in, both as texts instead of
    // the stored numbers.
    EXPECT_EQ(column(*w, 5), (QStringList{"第2场", "第1场", "第1场", "第2场", "第1场", "第1场", "第3场", "第1场"}));
    EXPECT_EQ(column(*w, 15), (QStringList{"刷卡", "刷卡", "人脸", "刷卡", "", "刷卡", "人脸", "刷卡"}))
        << "way 2 leaves the cell empty";
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SignDetailLog, HeaderClicksSortDownThenUpAndUnsortableColumnsOnlyFlipTheDirection) {
    auto w = open<TfrmSignDetailLog>();
    const QStringList down{"Q'1\\", "B01", "B01", "A02", "A02", "A01", "A01", "A01"};
    QStringList up = down;
    // Reversing works as the expected ascending order because rows with equal cards look the same
    // in this column.
    std::reverse(up.begin(), up.end());

    w->ListGridMouseDown(0);
    EXPECT_EQ(column(*w, 0), down) << "the first click sorts descending";
    w->ListGridMouseDown(0);
    EXPECT_EQ(column(*w, 0), up);

    // okorder is false again after the two card clicks, so this sorts descending and sets it to
    // true. The 病情 click leaves the order alone but flips it to false; the next name click thus
    // sorts descending once more, and only the one after it ascends.
    w->ListGridMouseDown(1);  // by name, descending
    const QStringList byNameDown = column(*w, 1);
    w->ListGridMouseDown(kHis);  // keeps the name order, refills, flips
    EXPECT_EQ(column(*w, 1), byNameDown);
    EXPECT_TRUE(w->okorder == false) << "the 病情 click flipped the switch back: the next sortable click sorts descending";
    w->ListGridMouseDown(1);
    EXPECT_EQ(column(*w, 1), byNameDown);
    w->ListGridMouseDown(1);
    QStringList byNameUp = byNameDown;
    std::reverse(byNameUp.begin(), byNameUp.end());
    EXPECT_EQ(column(*w, 1), byNameUp);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SignDetailLog, SortingKeepsThePageShown) {
    QStringList values;
    // With the 8 rows already there this makes 68, enough for a second page.
    for (int i = 0; i < 60; ++i) values << QString("('A02',%1,0,'00',0,'2026-06-10 08:00:00')").arg(i + 10);
    sql(("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values " + values.join(','))
            .toStdString());
    auto w = open<TfrmSignDetailLog>();
    w->btn7Click();
    ASSERT_EQ(w->CurrentPage11, 2);
    w->ListGridMouseDown(0);  // descending: page 2 ends with the A01 rows
    EXPECT_EQ(w->CurrentPage11, 2);
    EXPECT_EQ(w->CurrentPageedt->text(), "2");
    // Descending, the 68 rows are one Q'1\, two B01, 62 A02 and three A01. Page 2 holds the last
    // 18, so after 15 rows of A02 the three A01 remain. Jumping back to page 1 would show none of
    // them.
    EXPECT_EQ(column(*w, 0).mid(15), (QStringList{"A01", "A01", "A01"}));
}

TEST_F(SignDetailLog, AdvancedSearchMatchesEachField) {
    struct Case {
        const char* what;
        std::function<void(TfrmSignDetailLogSearch&)> fill;
        QStringList cards;  // in sign-in time order
    };
    // Each case starts from an empty dialog, so no field lingers from the one before. The blanks
    // around " A02 " must be trimmed, and several filled fields must all match.
    const Case cases[] = {
        {"card", [](auto& d) { d.edtCardId->setText(" A02 "); }, {"A02", "A02"}},
        {"card face", [](auto& d) { d.edtcardfaceno->setText("F03"); }, {"B01", "B01"}},
        {"category", [](auto& d) { d.cbbDep->setCurrentIndex(2); }, {"A02", "Q'1\\", "A02"}},
        {"mobile", [](auto& d) { d.edtMobile->setText("13800000001"); }, {"A01", "A01", "A01"}},
        {"name", [](auto& d) { d.edtName->setText("丙三"); }, {"B01", "B01"}},
        {"branch", [](auto& d) { d.edtShopNo->setText("00"); }, {"A01", "A02", "A01", "A02", "A01"}},
        {"today, both ends included",
         [](auto& d) { d.chk1->setChecked(true); },
         {"A01", "B01", "Q'1\\", "A02"}},
        {"a range over days",
         [](auto& d) {
             // dtp1 and dtp3 give the start, dtp2 and dtp4 the end: 13 June 18:30:00 to 15 June
             // 00:00:00. The last A01 found is also the first row of the "today" case, which
             // starts on 15 June, so it is stamped exactly at midnight. It would drop out of one
             // of the two if an end were exclusive.
             d.chk1->setChecked(true);
             d.dtp1->setDate(QDate(2026, 6, 13));
             d.dtp3->setTime(QTime(18, 30, 0));
             d.dtp4->setTime(QTime(0, 0, 0));
             d.dtp2->setDate(QDate(2026, 6, 15));
         },
         {"B01", "A01", "A02", "A01"}},
        {"the range unchecked counts for nothing",
         [](auto& d) {
             // The start date of 2030 would exclude every row if the unchecked box did not switch
             // the range off.
             d.dtp1->setDate(QDate(2030, 1, 1));
             d.edtCardId->setText("B01");
         },
         {"B01", "B01"}},
        {"fields together", [](auto& d) {
             d.edtShopNo->setText("00");
             d.cbbDep->setCurrentIndex(1);
             d.chk1->setChecked(true);
         },
         {"A01"}},
    };
    auto w = open<TfrmSignDetailLog>();
    for (const Case& c : cases) {
        search(*w, c.fill);
        EXPECT_EQ(cardsByTime(*w), c.cards) << c.what;
        EXPECT_EQ(w->lblTotalRecord->text(), QStringLiteral("总记录数：%1条").arg(c.cards.size())) << c.what;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SignDetailLog, QuotesBackslashesAndLongTextsInEveryFieldListTheRightRows) {
    using Field = QLineEdit* TfrmSignDetailLogSearch::*;
    // A pointer to member lets one loop put the same values into each of the five text fields.
    const std::pair<Field, QString> fields[] = {{&TfrmSignDetailLogSearch::edtCardId, kOddCard},
                                                {&TfrmSignDetailLogSearch::edtcardfaceno, kOddFace},
                                                {&TfrmSignDetailLogSearch::edtMobile, kOddMobile},
                                                {&TfrmSignDetailLogSearch::edtName, kOddName},
                                                {&TfrmSignDetailLogSearch::edtShopNo, kOddShop}};
    auto w = open<TfrmSignDetailLog>();
    for (const auto& [field, oddValue] : fields) {
        search(*w, [&](TfrmSignDetailLogSearch& d) { (d.*field)->setText(oddValue); });
        // Each odd value belongs to one member only, so exactly that card must come back: the
        // quotes and backslashes are searched for as plain text.
        EXPECT_EQ(column(*w, 0), QStringList{kOddCard}) << oddValue.toStdString();
        // None of these values matches a member, so the list must be empty. Text that leaked into
        // the statement would list other rows or raise an error message.
        for (const QString& value : HostileValues()) {
            search(*w, [&](TfrmSignDetailLogSearch& d) { (d.*field)->setText(value); });
            EXPECT_EQ(w->AllPagesedt->text(), "0") << value.toStdString();
            EXPECT_EQ(w->lblTotalRecord->text(), "总记录数：0条") << value.toStdString();
        }
    }
    // gtest evaluates the streamed text only on failure, when the list is not empty, so front()
    // has an element to read.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

TEST_F(SignDetailLog, SearchKeepsTheOrderAndCancelKeepsTheFilter) {
    auto w = open<TfrmSignDetailLog>();
    w->ListGridMouseDown(0);  // card descending
    search(*w, [](auto& d) { d.edtShopNo->setText("00"); });
    // Branch 00 has five sign-ins, still sorted by card descending: the search replaces the filter
    // but not the order.
    EXPECT_EQ(column(*w, 0), (QStringList{"A02", "A02", "A01", "A01", "A01"}));
    // Registered by hand because search() would confirm the dialog, while this one is to be
    // cancelled with btn2Click().
    whenShown<TfrmSignDetailLogSearch>([](TfrmSignDetailLogSearch& d) {
        EXPECT_TRUE(d.edtShopNo->text().isEmpty()) << "every opening starts empty";
        EXPECT_EQ(d.cbbDep->itemText(0), "所有分类");
        EXPECT_EQ(d.dtp1->date(), QDate(2026, 6, 15));
        EXPECT_EQ(d.dtp4->time(), QTime(23, 59, 59));
        d.edtCardId->setText("B01");
        d.btn2Click();
    });
    w->btn2Click();
    // Still the five rows of branch 00. The card B01 typed before cancelling would have left none
    // of them.
    EXPECT_EQ(w->lblTotalRecord->text(), "总记录数：5条");
}

TEST_F(SignDetailLog, BranchOperatorsSeeTheirBranchOnly) {
    asBranchOperator("01");
    auto w = open<TfrmSignDetailLog>();
    EXPECT_EQ(cardsByTime(*w), (QStringList{"B01", "B01"}));
    // The typed branch is combined with the operator's own: no row belongs to both 00 and 01, so
    // nothing is found.
    search(*w, [](auto& d) { d.edtShopNo->setText("00"); });
    EXPECT_EQ(w->lblTotalRecord->text(), "总记录数：0条") << "a branch number typed does not widen the scope";
    // The scope must also hold against quoted text in a field; a condition that broke out of its
    // quotes could bring rows of other branches into the count.
    for (const QString& value : HostileValues()) {
        search(*w, [&](auto& d) { d.edtName->setText(value); });
        EXPECT_EQ(w->lblTotalRecord->text(), "总记录数：0条") << value.toStdString();
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SignDetailLog, ClickShowsTheMobileAsHint) {
    auto w = open<TfrmSignDetailLog>();
    cardsByTime(*w);
    // In time order row 2 is A02's sign-in, whose mobile number is the hint expected below.
    w->ListGrid->setCurrentCell(2, 0);
    w->ListGridClick();
    EXPECT_EQ(w->ListGrid->toolTip(), "13800000002");
}

TEST_F(SignDetailLog, DoubleClickShowsTheMembersPhotoOrTheEmptyPanel) {
    giveA01APhoto();
    auto w = open<TfrmSignDetailLog>();
    cardsByTime(*w);
    struct Case {
        int row;
        bool photo;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        // The expectations inside the handler run only if the viewer opens. The flag catches a
        // double click that opens nothing, which would otherwise pass unnoticed.
        bool shown = false;
        whenShown<TfrmShowPhoto>([&](TfrmShowPhoto& viewer) {
            shown = true;
            EXPECT_EQ(viewer.img1->pixmap().isNull(), !c.photo) << c.row;
            // The caption stays set even when a photo is shown; the picture merely covers it.
            EXPECT_EQ(viewer.pnl1->text(), "(无照片)");
            viewer.close();
        });
        w->ListGrid->setCurrentCell(c.row, 0);
        w->ListGridDblClick();
        EXPECT_TRUE(shown) << c.row;
    }
    EXPECT_TRUE(messages.shown.empty());

    // A search without matches leaves no member to select, so the double click must give a message
    // instead of a viewer.
    search(*w, [](auto& d) { d.edtName->setText("nobody"); });
    w->ListGrid->setCurrentCell(0, 0);
    w->ListGridDblClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "请先选中需要查看的会员！");
    EXPECT_EQ(messages.shown[0].caption, "提示");
}

TEST_F(SignDetailLog, ExportWritesSeventeenColumnsInTheListsOrderAndFilter) {
    auto w = open<TfrmSignDetailLog>();
    w->ListGridMouseDown(kSignTime);  // newest first
    // The export has to follow both the order clicked above and this filter, just as the list
    // does.
    search(*w, [](auto& d) { d.edtShopNo->setText("00"); });
    w->exportTo = dir.filePath("detail.xls");
    w->btn1Click();
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
    EXPECT_TRUE(w->proposed.startsWith("签到明细统计报表20260615100000")) << w->proposed.toStdString();
    const auto rows = Worksheet::Rows(w->exportTo);
    // One heading row and the five sign-ins of branch 00.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], (QStringList{"卡号", "姓名", "类别", "手机号码", "签到次数", "GJ", "住址", "籍贯", "介绍人",
                                    "病史", "办卡日期", "签到时间", "签到序号", "签到场次", "备注", "签到序号",
                                    "分店编号"}));
    QStringList times, cards;
    for (int r = 1; r < rows.size(); ++r) {
        times << rows[r].value(11);
        cards << rows[r].value(0);
    }
    EXPECT_EQ(cards, (QStringList{"A01", "A02", "A01", "A02", "A01"}));
    // Read backwards the times must ascend, so they descend in the file; equal times are allowed.
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << times.join(',').toStdString();
    // Row 2 is the second newest sign-in, A02's. The first six cells run from card to the 否 under
    // GJ, with the sign-in count before it.
    EXPECT_EQ(rows[2].mid(0, 6), (QStringList{"A02", "乙二", "黄金会员", "13800000002", "1", "否"}));
    EXPECT_EQ(rows[2].value(12), "1");
    EXPECT_EQ(rows[2].value(13), "3") << "the meeting's position counted from 1";
    EXPECT_EQ(rows[2].value(15), "1") << "the sign-in number again";
    EXPECT_EQ(rows[2].value(16), "00");
}

TEST_F(SignDetailLog, ExportKeepsTheBranchScopeAndNeedsItsRight) {
    asBranchOperator("01");
    auto w = open<TfrmSignDetailLog>();
    w->exportTo = dir.filePath("branch.xls");
    w->btn1Click();
    const auto rows = Worksheet::Rows(w->exportTo);
    // The heading and the two B01 rows: the operator's branch limits the export although no search
    // was made.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].value(0), "B01");
    EXPECT_EQ(rows[2].value(0), "B01");

    // 17 ones, a zero and 13 ones make the 31 positions, with only position 18 denied. That is
    // 报表导出 in the rights tree, so the list still opens but the export is refused.
    mainWindow.a_Operator->set_f_Rights(QString(17, '1') + "0" + QString(13, '1'));
    // A new name, since the first export's file exists and would defeat the check that nothing was
    // written.
    w->exportTo = dir.filePath("refused.xls");
    w->btn1Click();
    EXPECT_FALSE(QFile::exists(w->exportTo));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "对不起，您的账号操作权限不足，请联系系统管理员！");
}

}  // namespace
