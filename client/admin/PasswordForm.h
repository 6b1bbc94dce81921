#pragma once
// The signed-on operator changes the own password.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordForm(QWidget* parent = nullptr);

    QLineEdit* edtOldPassword;
    QLineEdit* edtNewPassword;
    QLineEdit* edtRepeatPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();

protected:
    void showEvent(QShowEvent* event) override;
};
