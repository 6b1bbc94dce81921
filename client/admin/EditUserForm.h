#pragma once
// Entering one operator: account, password, name, branch and role. The opener sets
// mode (and for a change the operator's values), opens it modally and reads
// Execute and the values. A change shows no password: the password box starts
// empty and left empty keeps the stored one.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TEditUserForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ModeNew = 1;
    static constexpr int ModeChange = 2;
    static inline const QString Undecided = QStringLiteral("*未确定*");

    explicit TEditUserForm(QWidget* parent = nullptr);

    int mode = ModeNew;
    QString OperatorId;
    QString OperatorName;
    QString DepartId;
    QString DepartName;
    QString RoleId;
    QString roleName;
    bool Execute = false;

    QLineEdit* edtOperatorId;
    QLineEdit* edtPassword;
    QLineEdit* edtOperatorName;
    QComboBox* cbbDepart;
    QComboBox* cbbRole;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void FormShow();
    void btnOkClick();
};
