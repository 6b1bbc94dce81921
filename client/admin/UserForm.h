#pragma once
// The operators: listed with account, name, branch and role (each row keeps the
// branch and role ids, never a password); added, changed and deleted through the
// operator editor. The built-in super administrator "ADMIN", in any case, is
// neither changed nor deleted here.
#include "admin/RecordListDialog.h"

class TUserForm : public TRecordListDialog {
    Q_OBJECT
public:
    enum Column { ColOperatorId, ColOperatorName, ColDepartName, ColRoleName };
    static constexpr int DepartIdRole = Qt::UserRole;
    static constexpr int RoleIdRole = Qt::UserRole + 1;

    explicit TUserForm(QWidget* parent = nullptr);

    void FormShow();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();

private:
    // Refuses the super administrator with `refusal`.
    bool Protected(const QString& operatorId, const QString& refusal);
};
