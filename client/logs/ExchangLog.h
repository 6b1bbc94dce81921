#pragma once
// The gift exchanges, fifty a page in the server's order, searched by one value
// matching a card number, a mobile number or a gift name; exported whole.
#include "app/PagedGrid.h"

class TfrmExchangLog : public TPagedWindow {
    Q_OBJECT
public:
    explicit TfrmExchangLog(QWidget* owner);
    TfrmExchangLog(QWidget* owner, QWidget* parent);

    QLineEdit* edt1;
    QPushButton* btn1;  // 查询
    QPushButton* btn2;  // 导出Excel

    void btn1Click();
    void btn2Click();

protected:
    QString SelectText() override;
    void FillRow(int row, TClientDataSet& page) override;
    QString ReadFailureMessage() const override;

private:
    void Build();
    // The branch scope and the search box's value, read at every fill.
    QString Filter() const;
};
