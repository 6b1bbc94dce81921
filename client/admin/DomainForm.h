#pragma once
// The using organisation's one record: its name and contact data and its face
// service account. A save is stored first and then taken into the main window's
// record; what else reads the record at start-up sees it at the next start.
#include <QDialog>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TDomainForm : public QDialog {
    Q_OBJECT
public:
    explicit TDomainForm(QWidget* parent = nullptr);

    bool execute = false;

    QLineEdit* edtDomainCode;
    QLineEdit* edtDomainName;
    QLineEdit* edtAddress;
    QLineEdit* edtTelephone;
    QLineEdit* edtContact;
    QComboBox* cbbManageMode;  // hidden while it holds the stored mode
    QGroupBox* grpFace;
    QLineEdit* edtAppId;
    QLineEdit* edtAppSecret;
    QLineEdit* edtSecretKey;
    QLineEdit* edtYoutuQQ;
    QLineEdit* edtScore;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    void FormShow();
    void btnSaveClick();

private:
    QFormLayout* form_;
    void ShowManageMode(const QString& stored);
};
