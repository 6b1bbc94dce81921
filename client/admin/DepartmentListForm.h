#pragma once
// The branches (shops) and their codes, each code the branch number of what the
// branch writes. Branch "00" is the organisation itself and stays as it is.
#include "admin/RecordListDialog.h"

class TDepartmentListForm : public TRecordListDialog {
    Q_OBJECT
public:
    explicit TDepartmentListForm(QWidget* parent = nullptr);

    void FormShow();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();

private:
    // Whether a branch other than the organisation's own is selected; otherwise
    // says why not, with builtInMessage for the organisation's own.
    bool SelectedOtherBranch(const QString& noSelectionMessage, const QString& builtInMessage);
};
