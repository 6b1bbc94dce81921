#pragma once
// Entering one branch: its two-character code and its name. The opener sets mode
// (and for a change the code and name), opens it modally, and reads Execute and the values.
#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

class TEditDepartmentForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ModeNew = 1;
    static constexpr int ModeChange = 2;

    explicit TEditDepartmentForm(QWidget* parent = nullptr);

    int mode = ModeNew;
    QString DepartId;
    QString DepartName;
    QString OldDepartId;  // the code when the editor opened
    bool Execute = false;

    QLineEdit* edtDepartId;
    QLineEdit* edtDepartName;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    void FormShow();
    void btnSaveClick();
    void btnCancelClick();

private:
    bool Insert();
    bool Update();
    // Whether a branch holds `code`; none when the count cannot be read (already reported).
    std::optional<bool> CodeTaken(const QString& code);
};
