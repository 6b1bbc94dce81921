#pragma once
// Operator sign-on: opens the connection, which the server grants for the right password only.
// The account is "zq001", read-only, unless the settings let it be typed.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    QString UserId;
    bool executed = false;
    bool isconnected = false;

    QLineEdit* edtUserId;
    QLineEdit* edtPassword;
    QPushButton* btnLogin;
    QPushButton* btnCancel;
    QPushButton* btnSetup;
    QLabel* imgLogin;

    void btnLoginClick();
    void btnCancelClick();
    void btnSetupClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
