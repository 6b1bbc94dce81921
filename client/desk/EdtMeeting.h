#pragma once
// Edits one meeting's title and times for the meeting list. The caller sets
// Mode (and for a change Title and the times), opens it, and reads Execute.
#include "data/Entity_Meeting.h"

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class Tfrm_EdtMeeting : public QDialog {
    Q_OBJECT
public:
    static constexpr int ModeNew = 1;
    static constexpr int ModeChange = 0;

    explicit Tfrm_EdtMeeting(QWidget* parent = nullptr);

    QLineEdit* edtTitle;
    QDateTimeEdit* dtp1;  // start
    QDateTimeEdit* dtp2;  // end
    QPushButton* btn3;
    QPushButton* btn4;

    int Mode = ModeNew;
    const TMeetingList* MeetingList = nullptr;  // for the duplicate test; none counts as empty
    QString OldTitle;
    QString Title;
    QDateTime BeginTime;
    QDateTime EndTime;
    bool Execute = false;

    void FormShow();
    void btn3Click();
    void btn4Click();

private:
    bool TitleTaken(const QString& title) const;
};
