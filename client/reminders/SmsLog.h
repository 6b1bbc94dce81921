#pragma once
// The message batches the gateway accepted, newest first, fifty a page; a click
// on a row puts its whole message into the grid's hint.
#include "app/PagedGrid.h"

class TfrmSmsLog : public TPagedWindow {
    Q_OBJECT
public:
    explicit TfrmSmsLog(QWidget* owner);
    TfrmSmsLog(QWidget* owner, QWidget* parent);

    void ListGridClick();

protected:
    QString SelectText() override;
    void FillRow(int row, TClientDataSet& page) override;
    QString ReadFailureMessage() const override;

private:
    void Build();
};
