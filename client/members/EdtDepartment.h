#pragma once
// Entering one member category: number, name, and the short code proposed as the
// pinyin initials of the name. The opener sets mode (and for a change the values),
// opens it modally, and reads execute and the values.
#include "data/Entity_Department.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class Tfrm_EdtDepartment : public QDialog {
    Q_OBJECT
public:
    static constexpr int ModeNew = 1;
    static constexpr int ModeChange = 0;

    explicit Tfrm_EdtDepartment(QWidget* parent = nullptr);

    int mode = ModeNew;
    const TDepartmentList* DepList = nullptr;  // for the uniqueness test; none counts as empty
    QString DepName;
    QString Password;  // never filled in: a change writes it empty
    QString PY;
    QString DepId;
    QString OldDepId;  // the number before the change
    bool execute = false;

    QLineEdit* edtDepId;
    QLineEdit* edt1;  // the name
    QLineEdit* edtPY;
    QPushButton* BitBtn2;  // 保存
    QPushButton* BitBtn1;  // 关闭

    void FormShow();
    void edt1Change();
    void BitBtn2Click();
    void BitBtn1Click();

private:
    bool NumberTaken(const QString& depId) const;
};
