#pragma once
// Every sign-in with its member, fifty a page: sorted by a header click, filtered
// through the advanced search, a member's photo on a double-click, exported whole.
#include "app/PagedGrid.h"

class TfrmSignDetailLog : public TPagedWindow {
    Q_OBJECT
public:
    explicit TfrmSignDetailLog(QWidget* owner);
    TfrmSignDetailLog(QWidget* owner, QWidget* parent);

    QString condition;       // the advanced search's terms, each closed by "and"
    QString conditionorder;  // the header ordering in force
    bool okorder = false;    // the next sortable header click sorts ascending

    QPushButton* btn1;  // Excel导出
    QPushButton* btn2;  // 高级搜索

    void FormShow() override;
    // A click on the header of column `column`.
    void ListGridMouseDown(int column);
    void ListGridDblClick();
    void ListGridClick();
    void btn1Click();
    void btn2Click();

protected:
    QString SelectText() override;
    void FillRow(int row, TClientDataSet& page) override;
    QString ReadFailureMessage() const override;

private:
    void Build();
    // Role "00" sees every branch, any other role its own.
    QString Scope() const;
};
