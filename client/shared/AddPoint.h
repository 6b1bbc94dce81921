#pragma once
// The member list's manual change of one member's points, up or down.
// The opener fills the two labels, shows it modally and reloads when `execute` is set.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAddPoint : public QDialog {
    Q_OBJECT
public:
    enum Choice { Add = 0, Subtract = 1 };  // ids of rg1's items

    explicit TfrmAddPoint(QWidget* parent = nullptr);

    bool execute = false;  // the points were changed

    QLabel* lblCardNo;
    QLabel* lblName;
    QGroupBox* rg1;
    QButtonGroup* rg1Items;
    QLineEdit* edtpoint;
    QPushButton* btn1ModifyEnter;
    QPushButton* btn2Close;

    void btn1ModifyEnterClick();
    void btn2CloseClick();
};
