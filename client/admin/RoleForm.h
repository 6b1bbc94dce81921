#pragma once
// The roles: listed with their ids, names and notes (each row keeps its rights
// string); added, changed and deleted through the role editor. Roles "00" to
// "04" are built in: none of them is deleted, and "00" and "01" are not changed.
#include "admin/RecordListDialog.h"
#include "data/DbAccessor.h"

class TRoleForm : public TRecordListDialog {
    Q_OBJECT
public:
    enum Column { ColRoleId, ColRoleName, ColRoleNote };
    static constexpr int RightsRole = Qt::UserRole;  // the row's rights string

    explicit TRoleForm(QWidget* parent = nullptr);

    void FormShow();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();

private:
    TDBAccessor dba_;  // the list's own, with a shorter time-out
};
