#pragma once
// Sending one text message to many mobile numbers through the gateway library: a
// free list typed or loaded from a text file, or the members of one category. The
// numbers go in batches of at most 100; on the category page a message naming
// "{CardId}" or "{Name}" goes to each member in the member's own words. Every batch
// the gateway accepts is one row of the SMS log.
#include "app/UBaseForm.h"

#include <QList>
#include <memory>

class ISmsGateway;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;

class TfrmSmsMass : public Tmain {
    Q_OBJECT
public:
    explicit TfrmSmsMass(QWidget* owner);
    TfrmSmsMass(QWidget* owner, QWidget* parent);
    ~TfrmSmsMass() override;

    // Where the batches go: the library beside the program unless a test says otherwise.
    ISmsGateway* gateway;
    // The pause after each number, which paces the run and lets the window repaint.
    int lineDelayMs = 500;
    int rowDelayMs = 50;

    QTabWidget* pgc1;
    QPlainTextEdit* mmoMobilelist;
    QLabel* lbl6;  // 从txt文件导入手机号码
    QPlainTextEdit* mmoContent;
    QRadioButton* rb1;  // 即刻发送
    QRadioButton* rb2;  // 定时发送
    QDateTimeEdit* dtp1;
    QPushButton* btn1;  // 马上发送

    QComboBox* cbbMeeting;  // the member categories
    QLabel* lblCount;
    QTableWidget* ListGrid;
    QPlainTextEdit* mmoContent2;
    QRadioButton* rb3;
    QRadioButton* rb4;
    QDateTimeEdit* dtp2;
    QPushButton* btn3;

    QTextBrowser* rchTariff;

    std::unique_ptr<QWidget> FProgressForm;
    QProgressBar* FtempGauge = nullptr;

    void FormShow() override;
    void FillCbbMeeting();
    void cbbMeetingChange();
    void lbl6Click();
    void btn1Click();
    void btn3Click();

protected:
    // Asks for the text file of numbers; empty when the operator cancels. Tests answer it.
    virtual QString ChooseNumberFile();

private:
    struct Recipient {
        QString mobile, cardId, name;
    };

    void Build();
    QWidget* BuildFreeListPage();
    QWidget* BuildMembersPage();
    QWidget* BuildTariffPage();
    void CreateProcessForm();
    // Handles the window's events for MSecs; the window may be closed meanwhile.
    void Delay(int MSecs);
    // Sends `content` to every recipient, batched or one by one, under the busy window.
    void SendToAll(const QList<Recipient>& recipients, const QString& content, const QString& sendTime, int delayMs,
                   bool oneByOne);
};
