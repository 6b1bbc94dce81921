#pragma once
// The network settings of the connection: shown from the sign-on dialog, written to "tovra.ini".
#include <QDialog>

class QLineEdit;
class QPushButton;

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget* parent = nullptr);

    QLineEdit* edtNodeAddress;
    QLineEdit* edtMsgPort;
    QLineEdit* edtTaskPort;
    QLineEdit* edtNodeId;
    QLineEdit* edtDatabaseId;
    QLineEdit* edtProvinceId;
    QLineEdit* edtWebPort;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();

protected:
    void showEvent(QShowEvent* event) override;
};
