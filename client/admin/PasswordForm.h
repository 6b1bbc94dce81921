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

    // Empties the fields and caps the new password at what the column can hold.
    void FormShow();
    void btnOkClick();
};
