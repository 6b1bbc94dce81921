#pragma once
// The day's meetings in the order of their Id: listed, added, changed and deleted.
#include "data/Entity_Meeting.h"

#include <QDialog>
#include <memory>

class QPushButton;
class QTreeWidget;

class TfrmMeeting : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMeeting(QWidget* parent = nullptr);

    QTreeWidget* lv1;
    QPushButton* btn8;   // 新 增
    QPushButton* btn9;   // 修 改
    QPushButton* btn10;  // 删 除

    // Row i of lv1 shows MeetingList->Get(i).
    std::unique_ptr<TMeetingList> MeetingList;

    void FormShow();
    void ShowMeeting();
    void btn8Click();
    void btn9Click();
    void btn10Click();

private:
    // Index of the selected row; -1 when none is.
    int SelectedIndex() const;
};
