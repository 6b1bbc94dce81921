/*
 * Shows a long select one page at a time in a grid with a navigation bar. FormShow resets the page
 * state and calls showSmsLogList, which asks the derived window for its select, fetches the
 * current page and hands each row back to the window to be written. The navigation buttons change
 * CurrentPage11 and then run showSmsLogList again, so a page is always read afresh from the
 * server. The limits they test against come from the record count of the last successful read.
 */
#include "app/PagedGrid.h"

#include "app/DigitsOnly.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/DbAccessor.h"
#include "data/QBParcel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

// The procedure cuts the page out of the select and returns the full row count through
// @allrecords, which is therefore passed as input and output. The page itself is taken from
// dataset index 1. When the procedure fails, AllRecords becomes 0 and aCds is left as it was.
bool FetchDataPage(TDBAccessor& dba, const QString& aSQL, int PageNo, int NumberPerPage, int& AllRecords,
                   TClientDataSet& aCds) {
    TQBParcel params;
    params.PutStringGoods("@sqlstr", aSQL);
    params.PutIntegerGoods("@currentpage", PageNo);
    params.PutIntegerGoods("@pagesize", NumberPerPage);
    params.PutIntegerGoods("@allrecords", 0, gdInputOutput);
    if (!dba.ReadStoredProcDataset("PagingQuery", params)) {
        AllRecords = 0;
        return false;
    }
    AllRecords = params.GetIntegerGoods("@allrecords");
    return dba.GetStoredProcDataset(1, aCds);
}

// Row 0 survives the change of row count, so its cells must be emptied first or the old text would
// stay in the blank row.
void ClearRz(QTableWidget* grid) {
    grid->clearContents();
    grid->setRowCount(1);
}

TPagedWindow::TPagedWindow(QWidget* owner, std::span<const GridColumn> columns, PagedWindowStyle style)
    : TExportWindow(owner), columns_(columns), style_(std::move(style)) {
    Build();
}

TPagedWindow::TPagedWindow(QWidget* owner, QWidget* parent, std::span<const GridColumn> columns,
                           PagedWindowStyle style)
    : TExportWindow(owner, parent), columns_(columns), style_(std::move(style)) {
    Build();
}

// Runs inside the constructor, where the derived window does not exist yet, so nothing here may
// call SelectText, FillRow or the other virtual methods. The first read waits for FormShow.
void TPagedWindow::Build() {
    pnl1 = new QWidget(this);
    pnl1->setObjectName("pnl1");
    pnl1->setFixedHeight(41);
    pnl1->setAutoFillBackground(true);
    pnl1->setStyleSheet("QWidget#pnl1 { background: rgb(166, 202, 240); }");

    ListGrid = new QTableWidget(1, int(columns_.size()), this);
    ListGrid->setObjectName("ListGrid");
    SetColumns(ListGrid, columns_);
    ListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListGrid->setShowGrid(true);
    ListGrid->verticalHeader()->setVisible(false);
    ListGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    pnl2 = new QWidget(this);
    pnl2->setObjectName("pnl2");
    pnl2->setFixedHeight(35);
    auto readOnly = [&](const char* name) {
        auto* edit = new QLineEdit("1", pnl2);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setMaximumWidth(60);
        return edit;
    };
    AllPagesedt = readOnly("AllPagesedt");
    CurrentPageedt = readOnly("CurrentPageedt");
    auto glyph = [&](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
        auto* button = new QPushButton(pnl2);
        button->setObjectName(name);
        button->setFlat(true);
        button->setFixedSize(22, 22);
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(tip);
        return button;
    };
    btn5 = glyph("btn5", QStyle::SP_MediaSkipBackward, QStringLiteral("第一页"));
    btn6 = glyph("btn6", QStyle::SP_MediaSeekBackward, QStringLiteral("上一页"));
    btn7 = glyph("btn7", QStyle::SP_MediaSeekForward, QStringLiteral("下一页"));
    btn8 = glyph("btn8", QStyle::SP_MediaSkipForward, QStringLiteral("最后一页"));
    edtPageNo = new QLineEdit("1", pnl2);
    edtPageNo->setObjectName("edtPageNo");
    edtPageNo->setMaximumWidth(60);
    if (style_.digitsOnlyPageNo) AcceptDigitsOnly(edtPageNo);
    btn9 = new QPushButton(QStringLiteral("GO"), pnl2);
    btn9->setObjectName("btn9");
    btn9->setFlat(true);

    auto* bar = new QHBoxLayout(pnl2);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(new QLabel(QStringLiteral("总共："), pnl2));
    bar->addWidget(AllPagesedt);
    bar->addWidget(new QLabel(QStringLiteral("页 当前："), pnl2));
    bar->addWidget(CurrentPageedt);
    bar->addWidget(new QLabel(QStringLiteral("页"), pnl2));
    for (QPushButton* b : {btn5, btn6, btn7, btn8}) bar->addWidget(b);
    bar->addWidget(new QLabel(QStringLiteral("跳转到："), pnl2));
    bar->addWidget(edtPageNo);
    bar->addWidget(btn9);
    // Without this style lblTotalRecord stays null, which ShowTotal tests for.
    if (style_.withTotalRecord) {
        lblTotalRecord = new QLabel(pnl2);
        lblTotalRecord->setObjectName("lblTotalRecord");
        lblTotalRecord->setStyleSheet("color: red; font-weight: bold;");
        bar->addWidget(lblTotalRecord);
    }
    bar->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl1);
    // The stretch factor gives the grid all spare height; the two panels have fixed heights.
    layout->addWidget(ListGrid, 1);
    layout->addWidget(pnl2);

    connect(btn5, &QPushButton::clicked, this, &TPagedWindow::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &TPagedWindow::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &TPagedWindow::btn7Click);
    connect(btn8, &QPushButton::clicked, this, &TPagedWindow::btn8Click);
    connect(btn9, &QPushButton::clicked, this, &TPagedWindow::btn9Click);
}

// Call this at most once per window, and only if pnl1 has no layout yet: a widget accepts a single
// layout.
void TPagedWindow::ShowPanelTitle(const QString& title) {
    auto* label = new QLabel(title, pnl1);
    label->setObjectName("lbl1");
    label->setStyleSheet("font-weight: bold;");
    auto* bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(label);
    bar->addStretch();
}

void TPagedWindow::FormShow() {
    SetColumns(ListGrid, columns_);
    RowsPerPage11 = 50;
    AllPages11 = 0;
    CurrentPage11 = 1;
    showSmsLogList();
}

// Clears the grid and page boxes before reading, so a failed read leaves them blank instead of
// showing the previous page as if it were current. AllPages11 changes only after a successful
// read.
void TPagedWindow::showSmsLogList() {
    ClearRz(ListGrid);
    AllPagesedt->clear();
    CurrentPageedt->clear();
    RefreshHeader();
    if (!FetchDataPage(frmMain->dba, SelectText(), CurrentPage11, RowsPerPage11, AllRecords, Cds)) {
        Messages::show(this, ReadFailureMessage(), style_.readFailureCaption, style_.readFailureIcon);
        return;
    }
    // Rounds up to whole pages. With 50 rows per page, 101 records give 2, and since 100 is less
    // than 101 the result is 3; 100 records give exactly 2, and none give 0.
    AllPages11 = AllRecords / RowsPerPage11;
    if (AllPages11 * RowsPerPage11 < AllRecords) ++AllPages11;
    AllPagesedt->setText(QString::number(AllPages11));
    CurrentPageedt->setText(QString::number(CurrentPage11));
    ShowTotal();
    // An empty page keeps the one blank row left by ClearRz.
    if (Cds.RecordCount() > 0) ListGrid->setRowCount(Cds.RecordCount());
    int row = 0;
    for (Cds.First(); !Cds.Eof(); Cds.Next()) FillRow(row++, Cds);
    // The dataset is closed once the grid is filled, so FillRow has to copy whatever the window
    // needs later.
    Cds.Close();
}

void TPagedWindow::ShowTotal() {
    if (lblTotalRecord) lblTotalRecord->setText(QStringLiteral("总记录数：%1条").arg(AllRecords));
}

void TPagedWindow::btn5Click() {
    if (CurrentPage11 <= 1) return;
    CurrentPage11 = 1;
    showSmsLogList();
}

void TPagedWindow::btn6Click() {
    if (CurrentPage11 <= 1) return;
    --CurrentPage11;
    showSmsLogList();
}

// Also does nothing when the select found no records, because page 1 is then already past the page
// count of 0.
void TPagedWindow::btn7Click() {
    if (CurrentPage11 >= AllPages11) return;
    ++CurrentPage11;
    showSmsLogList();
}

void TPagedWindow::btn8Click() {
    if (CurrentPage11 >= AllPages11) return;
    CurrentPage11 = AllPages11;
    showSmsLogList();
}

// Text that is not a number becomes -1 and so fails the same range test as a page out of range.
// With 3 pages, "3" is read, while "4", "0" and "abc" bring up the message and leave CurrentPage11
// alone.
void TPagedWindow::btn9Click() {
    bool ok = false;
    int page = edtPageNo->text().toInt(&ok);
    if (!ok) page = -1;
    if (page < 1 || page > AllPages11) {
        Messages::show(this, QStringLiteral("输入页码无效，请重新输入！"), style_.goToCaption,
                       Messages::Icon::Information);
        return;
    }
    CurrentPage11 = page;
    showSmsLogList();
}
