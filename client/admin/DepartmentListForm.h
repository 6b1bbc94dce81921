#pragma once
// The branches (shops) and their codes, each code the branch number of what the
// branch writes. Branch "00" is the organisation itself and stays as it is.
#include <QDialog>

class QPushButton;
class QTreeWidget;

class TDepartmentListForm : public QDialog {
    Q_OBJECT
public:
    explicit TDepartmentListForm(QWidget* parent = nullptr);

    QTreeWidget* lvDepart;
    QPushButton* btnAdd;
    QPushButton* btnModify;
    QPushButton* btnDelete;
    QPushButton* btnClose;

    void FormShow();
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnCloseClick();

private:
    // Whether a branch other than the organisation's own is selected; otherwise
    // says why not, with builtInMessage for the organisation's own.
    bool SelectedOtherBranch(const QString& noSelectionMessage, const QString& builtInMessage);
};
