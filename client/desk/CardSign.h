#pragma once
// The sign-in desk: a member's card (or mobile or card-face number) and Enter
// sign the member in, credit the card level's points and answer audibly.
#include "app/UBaseForm.h"
#include "data/ClientDataSet.h"
#include "desk/SignInWriter.h"

#include <QDateTime>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TfrmCardSign : public Tmain {
    Q_OBJECT
public:
    explicit TfrmCardSign(QWidget* owner);
    TfrmCardSign(QWidget* owner, QWidget* parent);

    int getpoint = 0;  // points per sign-in of the member on show
    int days = 0;      // day window taken at the last "开始签到"

    QLineEdit* edtCardNo;
    QLabel* lblStation;
    QComboBox* cbbMeetingid;
    QLineEdit* edtDays;
    QPushButton* btn2;
    QPushButton* btn4;
    QGroupBox* grp1;
    QComboBox* cbbGift;
    QLineEdit* edtPoint;
    QPushButton* btn1;
    QListWidget* lv1;
    QLabel* lbl16;
    QLabel* lblSignNum;
    QWidget* pnl3;
    QLabel* lblDepName;
    QLabel* lblCardId;
    QLabel* lblName;
    QLabel* lblSex;
    QLabel* lblAge;
    QLabel* lblAddress;
    QLabel* lblMobile;
    QLabel* lblNum;
    QLabel* lblCardFaceNo;
    QLabel* lblpoint;
    QLabel* lblBirthday;
    QPlainTextEdit* mmoRemark;
    QPlainTextEdit* mmo1;
    QLabel* img1;
    QLabel* lblSerialNumber;
    QLabel* lblNumber;
    QTimer tmr1;
    TClientDataSet cdsMeeting;

    void FormShow() override;
    void btn2Click();
    void btn4Click();
    void tmr1Timer();
    // One sign-in attempt for what the card field holds.
    void SignInAttempt();

    void lblInit();
    // The attempt for what was typed, as the server ran it: lookup, checks and the sign-in.
    SignInOutcome Sign(const QString& typed);
    // Fills the panel with the member found and reports the lookup's and the checks'
    // refusals; false when the attempt ends there.
    bool ShowEmpInfo(SignInOutcome& outcome);
    // The idle prompt, and the freeze of a card idle too long.
    bool VoiceWarning(const SignInOutcome& outcome);
    // Signed in today and not privileged; nullopt when it cannot be read.
    std::optional<bool> IsSign(const QString& cardId);
    void ShowSerialNumber(const QString& cardId);
    void ShowSerialLine(const QString& captionNumber, const QString& number);
    void ShowIsSign(const QString& cardId);
    void FillDay();
    int GetSigndays(const QString& cardId);
    int Getdays(const QDateTime& firstDay);
    void SaveSignDay();
    void ShowCbbMeeting();
    // The gift panel: the branch's own gifts, exchanged for the member on show.
    void ShowCbbRemark();
    void cbbGiftChange();
    void btn1Click();
    void ReadMeetingInfo();
    void ShowMemo(QPlainTextEdit* memo, const QString& text);
    bool ShowImage(TClientDataSet& dataSet);
    QVariant frxrprt1GetValue(const QString& VarName) const;
    QString PrintTicket();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    QString BranchNumber() const;
    void MoveToNextMeeting();
    void EndAttempt();
    // The current meeting's position; the first when the list is empty.
    int MeetingPosition() const;
    // The days the day list shows back from today, from its field.
    int DayWindow() const;
    // The reads of the day list and the sign-in rate of a card, as ShowIsSign makes them.
    QStringList DayReads(const QString& cardId) const;
    // Where the sign-in rate's window starts: the day window taken at "开始签到".
    QDateTime WindowStart() const;

    // The day list's icons, made once: making one loads its images.
    QIcon signedIcon_, notSignedIcon_;
    // The photo of a member without one, read from its file once it loads.
    QPixmap placeholder_;
    // The day the day list was last filled for: the same days again only lose their marks.
    QDate dayListFilledFor_;
};
