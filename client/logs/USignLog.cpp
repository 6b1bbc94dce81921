/*
 * Shows one row per member with a count of recent sign-ins, and below it a chart of sign-ins per
 * day. The filter condition1 and the day count days drive everything: the grid's select, the
 * chart's select and the export are each built from these two and the operator's scope. A handler
 * therefore changes the state first, then rereads the grid through showSmsLogList and the chart
 * through RefreshChart. Text typed into the day box has no effect until btn3Click accepts it.
 */
#include "logs/USignLog.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/DeskClock.h"
#include "logs/SignInChart.h"
#include "logs/SignLogQueries.h"
#include "logs/USearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmSignLog, 16);

namespace {

// This column's heading is empty in kColumns because it depends on the day count; RefreshHeader
// fills it in.
constexpr int kRecentColumn = 5;
constexpr int kCreateTimeColumn = 11;
const GridColumn kColumns[] = {{"卡号", 64},  {"姓名", 64},      {"类别", 64},    {"手机号码", 100}, {"签到次数", 64},
                               {"", 100},     {"GJ", 64},        {"现住址", 140}, {"籍贯", 140},     {"介绍人", 64},
                               {"病情", 140}, {"办卡日期", 130}, {"分店编号", 64}};

PagedWindowStyle SummaryStyle() {
    PagedWindowStyle style;
    style.withTotalRecord = true;
    return style;
}

// The operator is read afresh for each statement, and the branch rule itself is applied in the
// query builder.
SignLogScope Scope() { return {frmMain->a_Operator->f_RoleId(), frmMain->a_Operator->f_DepartId()}; }

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog push buttons are auto-default, so Enter in the day box could press one of them;
    // this turns that off.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfrmSignLog::TfrmSignLog(QWidget* owner) : TPagedWindow(owner, kColumns, SummaryStyle()) { Build(); }

TfrmSignLog::TfrmSignLog(QWidget* owner, QWidget* parent) : TPagedWindow(owner, parent, kColumns, SummaryStyle()) {
    Build();
}

void TfrmSignLog::Build() {
    setObjectName("frmSignLog");
    setWindowTitle(QStringLiteral("签到综合统计"));
    btn1 = NewButton(pnl1, "btn1", QStringLiteral("Excel导出"));
    edt1 = new QLineEdit(QStringLiteral("30"), pnl1);
    edt1->setObjectName("edt1");
    edt1->setMaximumWidth(50);
    btn3 = NewButton(pnl1, "btn3", QStringLiteral("查询"));
    btn2 = NewButton(pnl1, "btn2", QStringLiteral("高级搜索"));
    auto* title = new QLabel(QStringLiteral("签到综合统计报表"), pnl1);
    title->setObjectName("lblTitle");
    title->setStyleSheet("font-family: '微软雅黑'; font-size: 16px; font-weight: bold;");
    auto* bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(btn1);
    bar->addWidget(new QLabel(QStringLiteral("查询最近"), pnl1));
    bar->addWidget(edt1);
    bar->addWidget(new QLabel(QStringLiteral("天签到统计"), pnl1));
    bar->addWidget(btn3);
    bar->addWidget(btn2);
    bar->addStretch();
    bar->addWidget(title);
    bar->addStretch();

    // The chart sits under the grid; the operator moves the border between them.
    chtSignIns = new TSignInChart(this);
    chtSignIns->setMinimumHeight(240);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // The cast is not checked at run time: the base class must have given the window a
    // QVBoxLayout. The grid leaves that layout before the splitter takes it over as a child, and
    // the splitter then goes in at index 1.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->removeWidget(ListGrid);
    splitter->addWidget(ListGrid);
    splitter->addWidget(chtSignIns);
    // Extra height is shared three to two between grid and chart.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    column->insertWidget(1, splitter, 1);

    connect(btn1, &QPushButton::clicked, this, &TfrmSignLog::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmSignLog::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmSignLog::btn3Click);
    connect(ListGrid, &QTableWidget::cellClicked, this, &TfrmSignLog::ListGridClick);
    // Needed here because the column would otherwise keep its empty heading.
    RefreshHeader();
}

void TfrmSignLog::FormShow() {
    // The box and days are set together so that what the operator sees matches what is counted.
    // Both, and the cleared filter, come before the base class call, which may already read the
    // list.
    edt1->setText(QStringLiteral("30"));
    days = 30;
    condition1.clear();
    TPagedWindow::FormShow();
    RefreshChart();
}

// The table owns its header items and deletes the old one when a new one is set, so repeated calls
// leave nothing behind.
void TfrmSignLog::RefreshHeader() {
    // The heading names the day count the column was counted with, not whatever
    // the box holds since.
    ListGrid->setHorizontalHeaderItem(kRecentColumn, new QTableWidgetItem(RecentSignInsHeading(QString::number(days))));
}

QString TfrmSignLog::SelectText() { return SignLogSelect(Scope(), condition1, days); }

void TfrmSignLog::FillRow(int row, TClientDataSet& page) {
    const TField created = page.FieldByName("Createtime");
    const QString recent = page.FieldByName("num2").AsString().trimmed();
    // The texts follow the order of kColumns, as the loop below uses the index as the column
    // number. Members without a sign-in in the window have no num2 in the select, and the empty
    // text becomes 0.
    const QStringList cells = {
        page.FieldByName("cardid").AsString(),
        page.FieldByName("Name").AsString(),
        page.FieldByName("DepName").AsString().trimmed(),
        page.FieldByName("Mobile").AsString(),
        page.FieldByName("Num").AsString(),
        recent.isEmpty() ? QStringLiteral("0") : recent,
        page.FieldByName("IsBuy").AsBoolean() ? QStringLiteral("是") : QStringLiteral("否"),
        page.FieldByName("address").AsString(),
        page.FieldByName("Hometown").AsString(),
        page.FieldByName("Reference").AsString(),
        page.FieldByName("His").AsString(),
        created.IsNull() ? QString() : created.AsDateTime().toString("yyyy-MM-dd HH:mm:ss"),
        page.FieldByName("shopno").AsString(),
    };
    for (int c = 0; c < cells.size(); ++c) ListGrid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

QString TfrmSignLog::ReadFailureMessage() const {
    return QStringLiteral("从服务器读取签到记录失败，请检查应用服务器是否正常，稍后再试！");
}

void TfrmSignLog::RefreshChart() {
    // A dataset of its own keeps this read apart from the page the grid is filled from.
    TClientDataSet perDay;
    if (!frmMain->dba.ReadDataset(SignInsPerDaySelect(Scope(), condition1, days), perDay)) {
        // The grid has already told the operator the server failed.
        chtSignIns->ShowUnavailable(QStringLiteral("读取每日签到人次失败"));
        return;
    }
    // Days without a sign-in have no row and so no entry; the chart takes them as 0. With days = 3
    // and the rows 0: 12 and 2: 5, it draws 5, 0, 12 from left to right.
    QMap<int, int> counts;
    for (perDay.First(); !perDay.Eof(); perDay.Next())
        counts.insert(perDay.FieldByName("daysago").AsInteger(), perDay.FieldByName("num").AsInteger());
    perDay.Close();
    chtSignIns->Show(counts, days, DeskClock::Today());
}

void TfrmSignLog::btn3Click() {
    bool ok = false;
    // Blanks around the number are allowed. Letters, an empty box or a number too large for an int
    // fail to convert and count as 0, so they get the same message as 0 or -3, and days keeps its
    // last valid value.
    int typed = edt1->text().trimmed().toInt(&ok);
    if (!ok) typed = 0;
    if (typed <= 0) {
        Messages::show(this, QStringLiteral("对不起，输入查询天数错误，应该大于0的整数！"), QString(),
                       Messages::Icon::None);
        return;
    }
    // The member set stays, so does the page.
    days = typed;
    showSmsLogList();
    RefreshChart();
}

void TfrmSignLog::btn2Click() {
    Tfrm_Search dialog(this);
    // Cancelling leaves filter, page and chart untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    condition1 = dialog.SearchCondition;
    // The new filter may match fewer members than the current page needs, so the list starts at
    // page 1. The chart is read again too, since it counts the same members.
    CurrentPage11 = 1;
    showSmsLogList();
    RefreshChart();
}

void TfrmSignLog::ListGridClick() {
    // item() returns null for a cell without an item and when no row is current; the tooltip is
    // then emptied rather than left at the last number.
    const QTableWidgetItem* mobile = ListGrid->item(ListGrid->currentRow(), 3);
    ListGrid->setToolTip(mobile ? mobile->text() : QString());
}

void TfrmSignLog::btn1Click() {
    // The export goes by the accepted filter and day count, as the grid does, not by a number
    // typed into the box since.
    ExportToFile(18, QStringLiteral("签到综合统计报表"), SignLogExportSelect(Scope(), condition1, days));
}
