// The paged list machinery against the real paging procedure.
#include "DeskFixture.h"

#include "app/PagedGrid.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Column 0 is the card and column 1 the number. FillRow and cell() address cells by these
// positions, so the order here must match both.
const GridColumn kColumns[] = {{"卡号", 64}, {"序号", 64}};

// A list of today's sign-in numbers, in order.
class TProbeLog : public TPagedWindow {
public:
    TProbeLog() : TPagedWindow(nullptr, kColumns, {.withTotalRecord = true}) {}
    QString select = "select CardId,number from SignLog order by number";
    // SelectText raises this count, so a test that compares it before and after a click learns
    // whether the click read a page or was ignored.
    int fetches = 0;
    QString exportTo;          // what the save dialog answers; empty: cancelled
    QString proposed, filter;  // what it was shown

protected:
    QString ChooseExportFile(const QString& proposedName, const QString& shownFilter) override {
        proposed = proposedName;
        filter = shownFilter;
        return exportTo;
    }
    QString SelectText() override {
        ++fetches;
        return select;
    }
    void FillRow(int row, TClientDataSet& page) override {
        ListGrid->setItem(row, 0, new QTableWidgetItem(page.FieldByName("CardId").AsString()));
        ListGrid->setItem(row, 1, new QTableWidgetItem(page.FieldByName("number").AsString()));
    }
    QString ReadFailureMessage() const override {
        return QStringLiteral("从服务器读取签到记录失败，请检查应用服务器是否正常，稍后再试！");
    }
};

class PagedGrid : public DeskTest {
protected:
    void SetUp() override { ASSERT_TRUE(startDesk()); }

    // Numbers run from 1 to count, so under the default select a row's number is also its position
    // in the whole list: the first row of page 2 shows 51.
    void signIns(int count) {
        std::vector<std::string> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back("insert into SignLog(CardId,number,MeetingId,shopno,signway) values('C" + std::to_string(i) +
                           "'," + std::to_string(i) + ",0,'00',0)");
        ASSERT_EQ(admin.batch(rows).error().code(), 0);
    }

    QString cell(int row, int column) {
        // A cell that was never filled has no item. It reads as an empty string, just like a blank
        // one, so the checks for an empty grid need not tell them apart.
        const QTableWidgetItem* item = log.ListGrid->item(row, column);
        return item ? item->text() : QString();
    }

    TProbeLog log;
};

TEST_F(PagedGrid, EmptyResult) {
    log.FormShow();
    EXPECT_EQ(log.AllPagesedt->text(), "0");
    EXPECT_EQ(log.CurrentPageedt->text(), "1");
    // An empty grid still has one row, so a row count of 1 can mean no records or one. The blank
    // cell below settles which.
    EXPECT_EQ(log.ListGrid->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), "");
    const int fetches = log.fetches;
    log.btn7Click();
    log.btn8Click();
    EXPECT_EQ(log.fetches, fetches);
    // Page 1 is the page on display, yet with 0 pages in total no number is in range and even 1 is
    // refused.
    log.edtPageNo->setText("1");
    log.btn9Click();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("输入页码无效，请重新输入！")});
}

TEST_F(PagedGrid, PagesAndNavigation) {
    // 101 records at 50 a page make pages of 50, 50 and 1, so the last page differs from a full
    // one.
    signIns(101);
    log.FormShow();
    EXPECT_EQ(log.AllPagesedt->text(), "3");
    EXPECT_EQ(log.lblTotalRecord->text(), QStringLiteral("总记录数：101条"));
    EXPECT_EQ(log.ListGrid->rowCount(), 50);
    EXPECT_EQ(cell(49, 1), "50");
    int fetches = log.fetches;
    log.btn5Click();  // first and previous do nothing on page 1
    log.btn6Click();
    EXPECT_EQ(log.fetches, fetches);
    log.btn8Click();
    EXPECT_EQ(log.CurrentPageedt->text(), "3");
    EXPECT_EQ(log.ListGrid->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "101");
    fetches = log.fetches;
    log.btn7Click();  // next and last do nothing on the last page
    log.btn8Click();
    EXPECT_EQ(log.fetches, fetches);
    log.btn6Click();
    EXPECT_EQ(cell(0, 1), "51");
    // Going to the page shown fetches it again; the typed text stays.
    log.edtPageNo->setText("2");
    log.btn9Click();
    // The two fetches are the step back to page 2 and the jump to page 2. The clicks on the last
    // page added none after the count was taken.
    EXPECT_EQ(log.fetches, fetches + 2);
    EXPECT_EQ(log.edtPageNo->text(), "2");
    // Below the range, above the three pages, and no number at all: each gives one message and
    // leaves page 2 current.
    for (const QString bad : {"0", "4", ""}) {
        log.edtPageNo->setText(bad);
        log.btn9Click();
    }
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(log.CurrentPage11, 2);
}

TEST_F(PagedGrid, AFullLastPageAddsNoEmptyOne) {
    // 100 records fill exactly two pages. A page count taken as 100 / 50 + 1 would show 3 and send
    // the last-page button to an empty page.
    signIns(100);
    log.FormShow();
    EXPECT_EQ(log.AllPagesedt->text(), "2");
    log.btn8Click();
    EXPECT_EQ(log.ListGrid->rowCount(), 50);
    EXPECT_EQ(cell(49, 1), "100");
}

TEST_F(PagedGrid, RowsThatVanishLeaveAnEmptyPage) {
    signIns(120);
    log.FormShow();
    log.btn8Click();
    ASSERT_EQ(log.CurrentPage11, 3);
    // 60 records remain, which is two pages, while the window still stands on page 3, whose rows
    // would start at 101. The refresh therefore finds nothing to show.
    sql("delete from SignLog where number>60");
    log.showSmsLogList();
    EXPECT_EQ(log.AllPagesedt->text(), "2");
    EXPECT_EQ(log.CurrentPageedt->text(), "3");  // not corrected
    EXPECT_EQ(log.ListGrid->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), "");
}

TEST_F(PagedGrid, ReadFailureEmptiesTheGrid) {
    signIns(3);
    log.FormShow();
    // The select breaks only after a good load, so the three rows already shown have to be cleared
    // by the failed read.
    log.select = "select NoSuchColumn from SignLog";
    log.showSmsLogList();
    EXPECT_EQ(texts().back(), QStringLiteral("从服务器读取签到记录失败，请检查应用服务器是否正常，稍后再试！"));
    EXPECT_EQ(messages.shown.back().caption, QStringLiteral("错误信息"));
    EXPECT_TRUE(log.AllPagesedt->text().isEmpty());
    EXPECT_TRUE(log.CurrentPageedt->text().isEmpty());
    EXPECT_EQ(log.ListGrid->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), "");
}

TEST_F(PagedGrid, ExportWritesTheWholeSelect) {
    signIns(120);
    const QString select = QStringLiteral("select CardId as 卡号,number as 序号 from SignLog order by number");
    const QString file = dir.filePath("export.xls");

    // Seventeen ones and a zero: only the 18th right is withheld, the one ExportToFile is asked to
    // check. The dialog's answer is already set, so a missing file is due to the refusal and not
    // to a cancel.
    mainWindow.a_Operator->set_f_Rights(QString(17, '1') + "0");
    log.exportTo = file;
    log.ExportToFile(18, QStringLiteral("签到明细"), select);
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！")});
    EXPECT_FALSE(QFile::exists(file));

    mainWindow.a_Operator->set_f_Rights(QString(31, '1'));
    log.exportTo.clear();  // cancelled
    log.ExportToFile(18, QStringLiteral("签到明细"), select);
    // The name was proposed although the dialog was cancelled, so the rights check passed this
    // time. Only the start is compared, which leaves the rest of the name open.
    EXPECT_TRUE(log.proposed.startsWith(QStringLiteral("签到明细20260615100000")));
    EXPECT_EQ(log.filter, "All Excel files (*.xls)*.xls");
    EXPECT_FALSE(QFile::exists(file));

    log.exportTo = file;
    log.ExportToFile(18, QStringLiteral("签到明细"), select);
    EXPECT_EQ(mainWindow.ProgressForm(), nullptr);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Beginning, code page, 2 headings and 120 rows of 2 cells, end: every row went out.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("0908080000001000")));
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0a000000")));
    // 120 is more than one page of 50, and FormShow was never called, so the rows come from the
    // select passed in and not from the grid.
    EXPECT_EQ(bytes.count(QByteArray::fromHex("7e020a00")), 120);  // one RK cell per row

    // exportTo still names a file, so the call gets past the dialog and fails at the read. The
    // progress window must be gone on this path too.
    log.ExportToFile(18, QStringLiteral("签到明细"), "select NoSuchColumn from SignLog");
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，读取统计报表数据集失败，请稍后再试！"));
    EXPECT_EQ(mainWindow.ProgressForm(), nullptr);
}

TEST_F(PagedGrid, PageFieldTakesDigitsOnly) {
    log.edtPageNo->clear();
    // The text goes in as key presses because setText would bypass a check made on typing. The
    // letter, hyphen and blank are dropped and the digits close up to 123.
    QTest::keyClicks(log.edtPageNo, "1a2-3 ");
    EXPECT_EQ(log.edtPageNo->text(), "123");
    // Backspace is no digit, but the filter must still let it through for editing.
    QTest::keyClick(log.edtPageNo, Qt::Key_Backspace);
    EXPECT_EQ(log.edtPageNo->text(), "12");
}

}  // namespace
