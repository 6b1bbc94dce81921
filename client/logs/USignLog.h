#pragma once
// The sign-in summary: one row per member in scope with the member's sign-ins in
// all and within the last N days, narrowed by the advanced search, exported as a
// worksheet, with the members' sign-ins per day over those days in a chart.
#include "app/PagedGrid.h"

class TSignInChart;

class TfrmSignLog : public TPagedWindow {
    Q_OBJECT
public:
    explicit TfrmSignLog(QWidget* owner);
    TfrmSignLog(QWidget* owner, QWidget* parent);

    int days = 30;       // the day count in force, applied by "查询"
    QString condition1;  // the advanced search's member filter

    QPushButton* btn1;  // Excel导出
    QLineEdit* edt1;    // the day count typed
    QPushButton* btn3;  // 查询
    QPushButton* btn2;  // 高级搜索
    TSignInChart* chtSignIns;

    void FormShow() override;
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void ListGridClick();
    // Redraws the chart from one grouped read.
    void RefreshChart();

protected:
    QString SelectText() override;
    void FillRow(int row, TClientDataSet& page) override;
    QString ReadFailureMessage() const override;
    void RefreshHeader() override;

private:
    void Build();
};
