#pragma once
// The member list's gift exchange for one member: the gifts of every branch.
// The opener fills the three labels, shows it modally and reloads when `execute` is set.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmExchangpoint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExchangpoint(QWidget* parent = nullptr);

    bool execute = false;  // a gift was exchanged

    QLabel* lblCardNo;
    QLabel* lblName;
    QLabel* lblPoint;
    QComboBox* cbbGift;
    QLineEdit* edtpoint;
    QPushButton* btn1;
    QPushButton* btn1ModifyEnter;
    QPushButton* btn2Close;

    void FormShow();
    void ShowCbbGift();
    void cbbGiftChange();
    void btn1Click();
    void btn1ModifyEnterClick();
    void btn2CloseClick();
};
