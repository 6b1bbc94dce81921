#pragma once
// What every paged list window shares: the page state, fetching one page through
// the paging procedure, the grid, the navigation bar and clearing the grid.
// A window supplies its select, its columns and its read-failure message.
#include "app/MessageBox.h"
#include "app/ExportWindow.h"
#include "app/StringGrid.h"
#include "data/ClientDataSet.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TDBAccessor;

// One page of aSQL and the number of rows the whole select yields.
bool FetchDataPage(TDBAccessor& dba, const QString& aSQL, int PageNo, int NumberPerPage, int& AllRecords,
                   TClientDataSet& aCds);

// Empties the grid down to its header and one blank row.
void ClearRz(QTableWidget* grid);

// Where the paged windows differ in their page bar and messages.
struct PagedWindowStyle {
    bool withTotalRecord = false;  // the bar shows "总记录数：…条"
    bool digitsOnlyPageNo = true;  // otherwise any text typed is taken, and a non-number is invalid
    QString readFailureCaption = QStringLiteral("错误信息");
    Messages::Icon readFailureIcon = Messages::Icon::Error;
    QString goToCaption = QStringLiteral("操作提示");
};

class TPagedWindow : public TExportWindow {
    Q_OBJECT
public:
    // The column tables are the windows' static ones; every show restores their widths.
    TPagedWindow(QWidget* owner, std::span<const GridColumn> columns, PagedWindowStyle style);
    TPagedWindow(QWidget* owner, QWidget* parent, std::span<const GridColumn> columns, PagedWindowStyle style);

    int RowsPerPage11 = 50;
    int AllPages11 = 0;
    int CurrentPage11 = 1;
    int AllRecords = 0;
    TClientDataSet Cds;

    QWidget* pnl1;
    QTableWidget* ListGrid;
    QWidget* pnl2;
    QLineEdit* AllPagesedt;
    QLineEdit* CurrentPageedt;
    QPushButton* btn5;
    QPushButton* btn6;
    QPushButton* btn7;
    QPushButton* btn8;
    QLineEdit* edtPageNo;
    QPushButton* btn9;
    QLabel* lblTotalRecord = nullptr;

    // Restores the column captions and widths, resets the page state and fills the grid.
    void FormShow() override;
    // Rebuilds the grid from the current filters and page.
    void showSmsLogList();
    void btn5Click();
    void btn6Click();
    void btn7Click();
    void btn8Click();
    void btn9Click();

protected:
    // The top panel holding nothing but the list's title (object name "lbl1").
    void ShowPanelTitle(const QString& title);
    virtual QString SelectText() = 0;
    virtual void FillRow(int row, TClientDataSet& page) = 0;
    virtual QString ReadFailureMessage() const = 0;
    // Before each fill: windows whose headers follow their filters refresh them here.
    virtual void RefreshHeader() {}
    // After a page was read: the total in the window's own words.
    virtual void ShowTotal();

private:
    std::span<const GridColumn> columns_;
    PagedWindowStyle style_;
    void Build();
};
