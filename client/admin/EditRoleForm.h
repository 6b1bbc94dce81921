#pragma once
// Defining one role: its name, note and rights. The opener sets mode (and for a
// change the role's values), opens it modally and reads Execute and the values.
#include <QDialog>

class QLineEdit;
class QPushButton;
class TRightsTree;

class TEditRoleForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ModeNew = 1;
    static constexpr int ModeChange = 2;

    explicit TEditRoleForm(QWidget* parent = nullptr);

    int mode = ModeNew;
    QString RoleId;
    QString RoleName;
    QString RoleNote;
    QString Rights;
    bool Execute = false;

    QLineEdit* edtRoleId;
    QLineEdit* edtRoleName;
    QLineEdit* edtRoleNote;
    TRightsTree* tvRights;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void FormShow();
    void btnOkClick();

private:
    bool AppendRole(const QString& name, const QString& note);
    bool UpdateRole(const QString& name, const QString& note);
};
