#pragma once
// The manual point changes, newest first, fifty a page.
#include "app/PagedGrid.h"

class TfrmAddPointLog : public TPagedWindow {
    Q_OBJECT
public:
    explicit TfrmAddPointLog(QWidget* owner);
    TfrmAddPointLog(QWidget* owner, QWidget* parent);


protected:
    QString SelectText() override;
    void FillRow(int row, TClientDataSet& page) override;
    QString ReadFailureMessage() const override;

private:
    void Build();
};
