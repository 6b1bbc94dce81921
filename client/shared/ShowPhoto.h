#pragma once
// Shows one member's stored photo; "(无照片)" when there is none or it is not a
// JPEG. A click on the photo closes it. The caller fills it before showing it.
#include <QDialog>

class QLabel;
class TClientDataSet;

class TfrmShowPhoto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowPhoto(QWidget* parent = nullptr);

    // Puts the photo column FieldName of the dataset's current row into img1.
    void ShowPhoto(TClientDataSet& DataSet, const QString& FieldName);
    void img1Click();

    QLabel* pnl1;
    QLabel* img1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
