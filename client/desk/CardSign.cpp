/*
 * Signs members in from a card field and shows the member, the recent days and a sign-in rate.
 * Return in the field starts SignInAttempt: Sign does the database work, ShowEmpInfo fills the
 * panel and decides whether to go on, and the outcome is then told by label, ticket and sound. The
 * labels double as state: undo, gift exchange and the ticket read the member back from them, so
 * they must be filled first. Pressing btn2 fixes the day window, records the day and starts the
 * timer that moves on through the meetings.
 */
#include "desk/CardSign.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/UGlobalvar.h"
#include "common/SignInStatements.h"
#include "data/DateFormats.h"
#include "data/DeskClock.h"
#include "data/QuotedStr.h"
#include "desk/VoicePrompts.h"
#include "platform/DeskServices.h"
#include "platform/TicketLayout.h"
#include "shared/GiftExchange.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmCardSign, 15);

namespace {

const QString kInfo = QStringLiteral("提示");

// Strips both ends and leaves the inside alone. A control character, 1234 and a carriage return
// make six characters: `from` stops at 1, `to` at 5, and the four digits remain. Input of nothing
// but blanks gives an empty string.
QString Trimmed(const QString& s) {
    // Card readers may add control characters around the number.
    int from = 0, to = int(s.size());
    while (from < to && (s[from].isSpace() || s[from].category() == QChar::Other_Control)) ++from;
    while (to > from && (s[to - 1].isSpace() || s[to - 1].category() == QChar::Other_Control)) --to;
    return s.mid(from, to - from);
}

// The caller picks the answer for text that is not a whole number or does not fit an int: "7 "
// gives 7, while "7.5" and "" give `invalid`.
int ToInt(const QString& text, int invalid) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : invalid;
}

QLabel* ValueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// SQL Server's datediff counts the midnights crossed, not spans of 24 hours, so today is 0 and
// yesterday 1 whatever the hour. With 30 days the differences 0 to 29 pass. Newest rows come
// first, which ShowIsSign depends on.
QString SignInsWithinSelect(const QString& cardId, int days) {
    return "select CreateTime from SignLog where Cardid=" + QuotedStr(cardId) +
           " and datediff(day,CreateTime,getdate())<" + QString::number(days) + " order by Id desc ";
}

QString RegisteredAtSelect(const QString& branch, const QString& cardId) {
    return "select CreateTime from employee where shopno=" + QuotedStr(branch) + " and cardid=" + QuotedStr(cardId) +
           " ";
}

// Counts the branch's rows in Signday, both end dates included. SaveSignDay writes those rows, and
// the count becomes the divisor of the sign-in rate.
QString SignDaysSelect(const QString& branch, const QDate& firstDay) {
    return "select count(*) as num from Signday where shopno=" + QuotedStr(branch) + " and Signday between " +
           QuotedStr(DateFormats::DateToStr(firstDay)) + " and " + QuotedStr(DateFormats::DateToStr(DeskClock::Today())) +
           " ";
}

}  // namespace

TfrmCardSign::TfrmCardSign(QWidget* owner) : Tmain(owner) { Build(); }

TfrmCardSign::TfrmCardSign(QWidget* owner, QWidget* parent) : Tmain(owner, parent) { Build(); }

// Creates the widgets and connects them; no data is read until FormShow. Layouts made without a
// parent get their owner when they are added to another layout.
void TfrmCardSign::Build() {
    setWindowTitle(QStringLiteral("人员签到"));
    // Kept as members because the day list sets these icons again at each attempt.
    signedIcon_ = style()->standardIcon(QStyle::SP_DialogApplyButton);
    notSignedIcon_ = style()->standardIcon(QStyle::SP_DialogCancelButton);
    QFont big;
    big.setPointSize(12);

    // The top row: card field, outcome, meeting and the day window.
    edtCardNo = new QLineEdit(this);
    edtCardNo->setObjectName("edtCardNo");
    edtCardNo->setFont(big);
    edtCardNo->setMinimumWidth(220);
    // Lets eventFilter see the key presses of the card field before the field does.
    edtCardNo->installEventFilter(this);
    lblStation = new QLabel(this);
    lblStation->setObjectName("lblStation");
    lblStation->setStyleSheet("color: red; font-weight: bold;");
    lblStation->setFont(big);
    cbbMeetingid = new QComboBox(this);
    cbbMeetingid->setObjectName("cbbMeetingid");
    cbbMeetingid->setMinimumWidth(140);
    edtDays = new QLineEdit("30", this);
    edtDays->setObjectName("edtDays");
    edtDays->setMaximumWidth(50);
    btn2 = new QPushButton(QStringLiteral("开始签到"), this);
    btn2->setObjectName("btn2");
    btn4 = new QPushButton(QStringLiteral("撤销签到"), this);
    btn4->setObjectName("btn4");
    // In a Qt dialog an auto-default button can be pressed by Return, the key that ends a card
    // number here.
    for (QPushButton* b : {btn2, btn4}) b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("读卡："), this));
    top->addWidget(edtCardNo);
    top->addWidget(new QLabel(QStringLiteral("场次："), this));
    top->addWidget(cbbMeetingid);
    top->addWidget(new QLabel(QStringLiteral("最近"), this));
    top->addWidget(edtDays);
    top->addWidget(new QLabel(QStringLiteral("天签到次数"), this));
    top->addWidget(btn2);
    top->addWidget(btn4);
    top->addStretch();

    // The member panel.
    pnl3 = new QWidget(this);
    pnl3->setObjectName("pnl3");
    auto* grid = new QGridLayout(pnl3);
    lblDepName = ValueLabel(pnl3, "lblDepName");
    lblCardId = ValueLabel(pnl3, "lblCardId");
    lblName = ValueLabel(pnl3, "lblName");
    lblName->setStyleSheet("color: red; font-size: 20pt; font-weight: bold;");
    lblSex = ValueLabel(pnl3, "lblSex");
    lblAge = ValueLabel(pnl3, "lblAge");
    lblAddress = ValueLabel(pnl3, "lblAddress");
    lblMobile = ValueLabel(pnl3, "lblMobile");
    lblNum = ValueLabel(pnl3, "lblNum");
    lblCardFaceNo = ValueLabel(pnl3, "lblCardFaceNo");
    lblpoint = ValueLabel(pnl3, "lblpoint");
    lblBirthday = ValueLabel(pnl3, "lblBirthday");
    mmoRemark = new QPlainTextEdit(pnl3);
    mmoRemark->setObjectName("mmoRemark");
    mmoRemark->setReadOnly(true);
    mmo1 = new QPlainTextEdit(pnl3);
    mmo1->setObjectName("mmo1");
    mmo1->setReadOnly(true);
    for (QPlainTextEdit* memo : {mmoRemark, mmo1}) memo->setMaximumHeight(60);
    img1 = new QLabel(pnl3);
    img1->setObjectName("img1");
    img1->setFixedSize(160, 200);
    img1->setScaledContents(true);
    img1->setFrameShape(QFrame::StyledPanel);
    // The table's order is the order on screen. The captions are plain char literals, hence the
    // fromUtf8 below.
    const std::pair<const char*, QWidget*> rows[] = {
        {"类别：", lblDepName},   {"卡号：", lblCardId},         {"姓名：", lblName},        {"性别：", lblSex},
        {"年龄：", lblAge},       {"生日：", lblBirthday},       {"家庭住址：", lblAddress}, {"手机号：", lblMobile},
        {"签到次数：", lblNum},   {"会员编号：", lblCardFaceNo}, {"积分：", lblpoint},       {"备注：", mmoRemark},
        {"身体情况描述：", mmo1},
    };
    int r = 0;
    for (const auto& [caption, widget] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), pnl3), r, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(widget, r++, 1);
    }
    // Covers rows 0 to 7 in a third column, so the tall photo does not stretch a single row.
    grid->addWidget(img1, 0, 2, 8, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);

    lblSerialNumber = new QLabel(QStringLiteral("签到序号："), this);
    lblSerialNumber->setObjectName("lblSerialNumber");
    lblNumber = new QLabel(this);
    lblNumber->setObjectName("lblNumber");
    for (QLabel* l : {lblSerialNumber, lblNumber}) l->setStyleSheet("color: red; font-size: 26pt; font-weight: bold;");
    auto* serial = new QHBoxLayout;
    serial->addWidget(lblSerialNumber);
    serial->addWidget(lblNumber);
    serial->addStretch();

    // Gift exchange at the desk.
    grp1 = new QGroupBox(QStringLiteral("礼品兑换"), this);
    grp1->setObjectName("grp1");
    cbbGift = new QComboBox(grp1);
    cbbGift->setObjectName("cbbGift");
    edtPoint = new QLineEdit("100", grp1);
    edtPoint->setObjectName("edtPoint");
    btn1 = new QPushButton(QStringLiteral("立即兑换"), grp1);
    btn1->setObjectName("btn1");
    btn1->setAutoDefault(false);
    auto* gifts = new QHBoxLayout(grp1);
    gifts->addWidget(cbbGift, 1);
    gifts->addWidget(edtPoint);
    gifts->addWidget(btn1);

    // The day list and the figures.
    lv1 = new QListWidget(this);
    lv1->setObjectName("lv1");
    lv1->setViewMode(QListView::IconMode);
    lv1->setResizeMode(QListView::Adjust);
    lv1->setGridSize(QSize(150, 56));
    lv1->setToolTip(QStringLiteral("签到时间(本月签到数据)"));
    lbl16 = new QLabel(QStringLiteral("天签到次数"), this);
    lbl16->setObjectName("lbl16");
    lblSignNum = new QLabel(this);
    lblSignNum->setObjectName("lblSignNum");
    // Never shown: it holds the count written by ShowIsSign until the ticket asks for "Num".
    lblSignNum->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(pnl3);
    left->addLayout(serial);
    left->addWidget(grp1);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("签到时间(本月签到数据)"), this));
    right->addWidget(lv1, 1);
    right->addWidget(lbl16);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblStation);
    layout->addLayout(body, 1);

    // Checks the meeting every 10 seconds once started, which btn2Click does.
    tmr1.setInterval(10000);
    connect(&tmr1, &QTimer::timeout, this, &TfrmCardSign::tmr1Timer);
    connect(btn2, &QPushButton::clicked, this, &TfrmCardSign::btn2Click);
    connect(btn4, &QPushButton::clicked, this, &TfrmCardSign::btn4Click);
    connect(btn1, &QPushButton::clicked, this, &TfrmCardSign::btn1Click);
    // Qt raises this signal for changes made by code as well, so filling the list can also update
    // the points field.
    connect(cbbGift, &QComboBox::currentIndexChanged, this, &TfrmCardSign::cbbGiftChange);
}

QString TfrmCardSign::BranchNumber() const { return frmMain->a_Operator->f_DepartId(); }

// lblInit leaves the serial number and the birthday alone, so both are set here.
void TfrmCardSign::FormShow() {
    lblInit();
    ShowCbbRemark();
    ShowCbbMeeting();
    lblNumber->clear();
    lblBirthday->setText(DateFormats::DateToStr(DeskClock::Today()));
    edtCardNo->setFocus();
}

void TfrmCardSign::lblInit() {
    for (QLabel* l :
         {lblCardId, lblDepName, lblName, lblSex, lblMobile, lblAge, lblAddress, lblNum, lblCardFaceNo, lblpoint})
        l->clear();
}

void TfrmCardSign::ShowCbbMeeting() {
    TClientDataSet ds;
    if (!frmMain->dba.ReadDataset("select Title from Meeting order by Id", ds)) {
        Messages::show(this, QStringLiteral("对不起，读取场次列表失败，请稍后再试！"), kInfo,
                       Messages::Icon::Information);
        return;
    }
    // The old list is dropped after the new one has been read, so a failed read keeps the choices.
    // The order by Id matches the one in ReadMeetingInfo, which lets tmr1Timer use a position in
    // this list as a record number.
    cbbMeetingid->clear();
    for (ds.First(); !ds.Eof(); ds.Next()) cbbMeetingid->addItem(ds.FieldByName("Title").AsString().trimmed());
    cbbMeetingid->setCurrentIndex(cbbMeetingid->count() > 0 ? 0 : -1);
}

void TfrmCardSign::ShowCbbRemark() {
    LoadGiftList(this,
                 "select GiftCode,GiftName,Point from ExchangGift where shopno=" + QuotedStr(BranchNumber()) +
                     " order by Id desc",
                 cbbGift, edtPoint);
}

void TfrmCardSign::cbbGiftChange() { ShowGiftPoints(cbbGift, edtPoint); }

void TfrmCardSign::btn1Click() {
    EnsureOpened();
    // The exchange goes to the member on show, whose card number stays in the label after the card
    // field has been cleared.
    const QString card = lblCardId->text().trimmed();
    if (card.isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，请先刷卡！"), kInfo, Messages::Icon::Information);
        return;
    }
    ExchangeGift(this, card, cbbGift, edtPoint, lblpoint);
}

// Fills the copy of the meetings that tmr1Timer reads at every tick, so the timer itself makes no
// database call.
void TfrmCardSign::ReadMeetingInfo() {
    if (!frmMain->dba.ReadDataset("select * from Meeting order by id", cdsMeeting))
        Messages::show(this, QStringLiteral("对不起，读取场次信息失败，请稍后再试！"), QString(), Messages::Icon::None);
}

// The day count is checked before anything starts; 0 is accepted, while a negative number or other
// text is refused. A failure in the later reads is reported but does not stop the timer or the
// desk.
void TfrmCardSign::btn2Click() {
    EnsureOpened();
    days = ToInt(edtDays->text(), -1);
    if (days < 0) {
        Messages::show(this, QStringLiteral("对不起，输入最近天数错误，请重新输入！"), QString(), Messages::Icon::None);
        return;
    }
    ReadMeetingInfo();
    tmr1.start();
    SaveSignDay();
    edtCardNo->setFocus();
}

// Keeps one row per branch and day: the first press inserts it, a second press on the same day
// counts 1 and returns. A repeated row would raise the divisor and lower the members' rates.
void TfrmCardSign::SaveSignDay() {
    const QString shop = QuotedStr(BranchNumber());
    QVariant count;
    if (!frmMain->dba.ReadSimpleResult(
            "select Count(*) as num from Signday where shopno=" + shop + " and DateDiff(dd,SignDay,getdate())=0",
            count)) {
        Messages::show(this, QStringLiteral("对不起，读取签到日期失败，请稍后再试！"), QString(), Messages::Icon::None);
        return;
    }
    if (count.toInt() != 0) return;
    if (!frmMain->dba.ExecuteCommand("insert into SignDay(SignDay,shopno) values(" +
                                     QuotedStr(DateFormats::DateToStr(DeskClock::Today())) + "," + shop + ")"))
        Messages::show(this, QStringLiteral("对不起，保存签到日期失败，请稍后再试！"), QString(), Messages::Icon::None);
}

void TfrmCardSign::MoveToNextMeeting() {
    // Past the last meeting the desk stays on the last one.
    if (cbbMeetingid->currentIndex() + 1 < cbbMeetingid->count())
        cbbMeetingid->setCurrentIndex(cbbMeetingid->currentIndex() + 1);
}

// Moves on when the chosen meeting's end has passed. With an end at 10:00, a tick at 10:00:05
// selects the next one. A tick moves by one meeting at most, so passing two finished meetings
// takes two ticks.
void TfrmCardSign::tmr1Timer() {
    const int position = cbbMeetingid->currentIndex();
    // Covers an empty list, where the index is -1, and meetings not read yet or fewer than the
    // list shows.
    if (position < 0 || position >= cdsMeeting.RecordCount()) return;
    cdsMeeting.First();
    for (int i = 0; i < position; ++i) cdsMeeting.Next();
    // Compares the time of day and ignores the date. A missing end time is invalid and leaves the
    // meeting as it is.
    const QTime end = cdsMeeting.FieldByName("EndTime").AsDateTime().time();
    if (end.isValid() && end < DeskClock::Now().time()) MoveToNextMeeting();
}

bool TfrmCardSign::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtCardNo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SignInAttempt();
            // True ends the handling of this key here, so neither the field nor the form acts on
            // it. Key_Enter is the keypad's key.
            return true;
        }
    }
    return Tmain::eventFilter(watched, event);
}

// Each way out of SignInAttempt after Sign passes through here. The member's labels stay filled,
// so undo and gift exchange still work on that member.
void TfrmCardSign::EndAttempt() {
    // A read made ahead for this attempt never serves the next one.
    frmMain->dba.DropReadAhead();
    edtCardNo->clear();
    edtCardNo->setFocus();
}

// Carries one card from reading to result. The order matters: ShowEmpInfo must fill the labels
// before the card, points and count are read back from them, and the ticket and the voice come
// last because they use the finished labels.
void TfrmCardSign::SignInAttempt() {
    EnsureOpened();
    const QString typed = Trimmed(edtCardNo->text());
    if (typed.isEmpty()) return;
    SignInOutcome outcome = Sign(typed);
    if (!ShowEmpInfo(outcome)) return EndAttempt();
    // Taken from the member's record, as the number typed may be another of the member's numbers.
    const QString card = lblCardId->text();
    // Whether the member signed in today could not be read, so neither success nor a repeat is
    // claimed.
    if (outcome.status == SignInStatus::TodayUnread) return EndAttempt();
    if (outcome.status == SignInStatus::SignedInToday) {
        ShowIsSign(card);
        ShowSerialNumber(card);
        lblStation->setText(QStringLiteral("已经签到，不要重复签到！"));
        if (UGlobalvar::PlaySound) PlayOutcomeSound(frmMain->s_DefaultDir, "yjqd.wav");
        return EndAttempt();
    }
    if (!outcome.counted)
        Messages::show(this, QStringLiteral("对不起，读取签到人数失败，请稍后再试！"), QString(), Messages::Icon::None);
    // The attempt may answer with another meeting than the one sent. An empty list has index -1
    // but position 0, and an answer of 0 then leaves it alone.
    if (outcome.meeting != MeetingPosition()) cbbMeetingid->setCurrentIndex(outcome.meeting);
    ShowSerialLine(QString(), QString::number(outcome.serial));
    if (outcome.status != SignInStatus::SignedIn) {
        lblStation->setText(QStringLiteral("签到失败，请重新刷卡签到！"));
        // Replaces the large number just shown by the one logged today, if there is one.
        ShowSerialNumber(card);
        if (UGlobalvar::PlaySound) PlayOutcomeSound(frmMain->s_DefaultDir, "qdsb.wav");
        return EndAttempt();
    }
    ShowIsSign(card);
    // The panel holds the figures read with the member, so this sign-in is added by hand: 120
    // points with a `getpoint` of 10 show as 130, and the count rises by one. An empty label
    // counts as 0.
    lblpoint->setText(QString::number(lblpoint->text().toInt() + getpoint));
    lblNum->setText(QString::number(lblNum->text().toInt() + 1));
    QString status = QStringLiteral("签到成功！");
    // The sign-in is written already: a ticket that fails is only reported.
    if (UGlobalvar::PrintTicket) {
        // The ticket's values come from the labels, among them the count ShowIsSign has just set,
        // so printing cannot move above those steps.
        const QString ticketError = PrintTicket();
        if (!ticketError.isEmpty()) status += QStringLiteral("（小票未打印：%1）").arg(ticketError);
    }
    lblStation->setText(status);
    if (UGlobalvar::PlaySound)
        PlayVoince(frmMain->s_DefaultDir, lblName->text(), lblMobile->text(), lblNumber->text(),
                   QDate::fromString(lblBirthday->text(), DateFormats::ShortDate), DeskClock::Now());
    EndAttempt();
}

// Gathers the desk's state into one request and leaves the form as it is; SignInAttempt shows
// whatever comes back.
SignInOutcome TfrmCardSign::Sign(const QString& typed) {
    SignInRequest request;
    request.card = typed;
    request.branch = BranchNumber();
    request.meeting = MeetingPosition();
    request.meetingCount = cbbMeetingid->count();
    request.lockDays = UGlobalvar::lockdays;
    request.nextMeetingAt = UGlobalvar::Number;
    // A card read is most often the card number itself: the reads after the sign-in go
    // with it, for that number. A member found by another number reads them itself.
    request.readsAfter = DayReads(typed);
    return AttemptSignIn(frmMain->dba, request);
}

// Answers whether the attempt may go on. When the lookup fails or finds nobody, it returns before
// touching a label; for a frozen card the panel is filled first, so the operator sees whose card
// it is.
bool TfrmCardSign::ShowEmpInfo(SignInOutcome& outcome) {
    if (outcome.status == SignInStatus::Unanswered || outcome.status == SignInStatus::LookupFailed) {
        // The attempt ends here, as for the other lookup failures.
        Messages::show(this, QStringLiteral("对不起，读取人员信息失败，请稍后再试！"), QString(), Messages::Icon::None);
        return false;
    }
    if (outcome.status == SignInStatus::NoMember) {
        Messages::show(this, QStringLiteral("没有该会员信息，请核对会员卡！"), kInfo, Messages::Icon::Information);
        return false;
    }
    TClientDataSet& cds = outcome.member;
    cds.First();
    auto text = [&](const char* column) { return cds.FieldByName(column).AsString().trimmed(); };
    lblCardId->setText(text("CardId"));
    lblDepName->setText(text("DepName"));
    lblName->setText(text("Name"));
    lblSex->setText(text("Sex"));
    lblMobile->setText(text("Mobile"));
    lblAge->setText(text("Age"));
    const QDateTime birthday = cds.FieldByName("Birthday").AsDateTime();
    lblBirthday->setText(birthday.isValid() ? DateFormats::DateToStr(birthday.date()) : QString());
    lblNum->setText(text("Num"));
    // Outlives this attempt: SignInAttempt adds it to the points shown, and btn4Click hands it to
    // UndoSignIn.
    getpoint = cds.FieldByName("getpoint").AsInteger();
    lblpoint->setText(text("Point"));
    lblAddress->setText(text("Address"));
    lblCardFaceNo->setText(text("CardFaceNo"));
    ShowMemo(mmo1, text("his"));
    ShowMemo(mmoRemark, text("remark"));
    ShowImage(cds);
    ShowSerialLine(QString(), QString());  // the number on show was the previous member's
    if (outcome.status == SignInStatus::CardFrozen) {
        Messages::show(this, QStringLiteral("此会员卡已冻结，请解冻！"), kInfo, Messages::Icon::Information);
        return false;
    }
    return VoiceWarning(outcome);
}

void TfrmCardSign::ShowMemo(QPlainTextEdit* memo, const QString& text) {
    // Setting a text lays the document out anew, even the same (often empty) text.
    if (memo->toPlainText() != text) memo->setPlainText(text);
}

bool TfrmCardSign::ShowImage(TClientDataSet& dataSet) {
    if (dataSet.FieldByName("Photo").AsBytes().isEmpty()) {
        // Loaded at the first member without a photo and then reused. A failed load leaves
        // `placeholder_` null, so the next such member tries again.
        if (placeholder_.isNull() && !placeholder_.load(frmMain->s_DefaultDir + "timg.jpg")) return false;
        img1->setPixmap(placeholder_);
        return true;
    }
    return frmMain->ShowImage(dataSet, "Photo", img1, pnl3);
}

// Answers false just for a card frozen for idling. An unreadable last sign-in date is reported and
// the attempt goes on.
bool TfrmCardSign::VoiceWarning(const SignInOutcome& outcome) {
    if (outcome.latestUnread)
        Messages::show(this, QStringLiteral("读取会员最近签到日期失败，请稍候再试！"), kInfo,
                       Messages::Icon::Information);
    const int idle = outcome.idleDays;
    // With `lockdays` at 30 the prompt is spoken for 4 to 29 idle days; a shorter gap is passed
    // over in silence.
    if (idle > 3 && idle < UGlobalvar::lockdays && UGlobalvar::nosignvoince) SpeakIdlePrompt(lblName->text(), idle);
    if (outcome.status == SignInStatus::FrozenForIdling) {
        Messages::show(this, QStringLiteral("对不起，次卡已冻结，请解冻！"), QString(), Messages::Icon::None);
        return false;
    }
    return true;
}

// Three answers: signed in today, not signed in, or no value when the read failed, so the caller
// can tell a failure from a no.
std::optional<bool> TfrmCardSign::IsSign(const QString& cardId) {
    QVariant num;
    if (!frmMain->dba.ReadSimpleResult(QString::fromStdString(quorvel::signedTodayStatement(cardId.toStdString())),
                                       num))
        return std::nullopt;
    return num.toInt() > 0;
}

// A combo box without a choice has index -1, which is raised to 0 so that the request always
// carries a usable position.
int TfrmCardSign::MeetingPosition() const { return qMax(0, cbbMeetingid->currentIndex()); }

// Puts today's logged number into the caption and clears the large one. No row today empties both;
// a failed read leaves the line as it was.
void TfrmCardSign::ShowSerialNumber(const QString& cardId) {
    TClientDataSet cds;
    if (!frmMain->dba.ReadDataset("select Number from SignLog where shopno=" + QuotedStr(BranchNumber()) +
                                      " and Cardid=" + QuotedStr(cardId) + " and DateDiff(dd,CreateTime,getdate())=0 ",
                                  cds))
        return;
    cds.First();
    ShowSerialLine(cds.IsEmpty() ? QString() : cds.FieldByName("Number").AsString(), QString());
}

// The line reads as one: the caption's number and the large number are never both
// filled, so it only ever shows the number of the member on show.
void TfrmCardSign::ShowSerialLine(const QString& captionNumber, const QString& number) {
    lblSerialNumber->setText(QStringLiteral("签到序号：") + captionNumber);
    lblNumber->setText(number);
}

// Lists today and the `n` days before it, newest first: 2 gives three entries, and unreadable text
// gives -1 and an empty list. The user data marks an entry as plain (1) or signed (0).
void TfrmCardSign::FillDay() {
    const int n = ToInt(edtDays->text(), -1);
    // Read once: every reading of the local date looks up the time zone again.
    const QDate today = DeskClock::Today();
    // Every attempt fills the list: the same days as before only lose the last member's marks.
    if (today == dayListFilledFor_ && lv1->count() == qMax(0, n + 1)) {
        for (int k = 0; k < lv1->count(); ++k) {
            QListWidgetItem* entry = lv1->item(k);
            if (entry->data(Qt::UserRole).toInt() == 1) continue;
            // ShowIsSign put date and time here; the bare date has to return, or the next member's
            // sign-in on that day would find no match.
            entry->setText(DateFormats::DateToStr(today.addDays(-k)));
            entry->setIcon(notSignedIcon_);
            entry->setData(Qt::UserRole, 1);
        }
        return;
    }
    lv1->clear();
    // Remembered so that the first attempt after midnight rebuilds the list instead of reusing
    // yesterday's dates.
    dayListFilledFor_ = today;
    for (int k = 0; k <= n; ++k) {
        auto* entry = new QListWidgetItem(notSignedIcon_, DateFormats::DateToStr(today.addDays(-k)), lv1);
        entry->setData(Qt::UserRole, 1);
    }
}

int TfrmCardSign::DayWindow() const {
    // The day field is read as a whole number; anything else counts as 0 days.
    return qMax(0, ToInt(edtDays->text(), 0));
}

// Marks the member's sign-ins in the day list and works out the rate. The list must be reset by
// FillDay before marking, and the count is stored in lblSignNum for the ticket.
void TfrmCardSign::ShowIsSign(const QString& cardId) {
    // What GetSigndays reads goes in the same call, unless the sign-in brought it all.
    frmMain->dba.ReadAhead(DayReads(cardId));
    TClientDataSet cds;
    if (!frmMain->dba.ReadDataset(SignInsWithinSelect(cardId, DayWindow()), cds)) {
        Messages::show(this, QStringLiteral("读取会员签到数据失败，请稍候再试！"), kInfo, Messages::Icon::Information);
        return;
    }
    FillDay();
    const int count = cds.RecordCount();
    for (cds.First(); !cds.Eof(); cds.Next()) {
        const QDateTime at = cds.FieldByName("CreateTime").AsDateTime();
        // Matching is by the bare date text. Of two sign-ins on one day the newest comes first and
        // changes the entry's text, so the older finds no match and the entry keeps the latest
        // time. Both still count.
        const auto matches = lv1->findItems(DateFormats::DateToStr(at.date()), Qt::MatchExactly);
        if (matches.isEmpty()) continue;
        matches.first()->setText(DateFormats::DateTimeToStr(at));
        matches.first()->setIcon(signedIcon_);
        matches.first()->setData(Qt::UserRole, 0);
    }
    lblSignNum->setText(QString::number(count));
    // Zero and the -2 of a failed read both lead to a rate of zero. Otherwise 12 sign-ins over 24
    // sign-in days give 50.00.
    const int divisor = GetSigndays(cardId);
    // Without sign-in days to divide by (none yet, or unreadable) the rate reads zero.
    const double rate = divisor > 0 ? double(count) / divisor * 100.0 : 0.0;
    lbl16->setText(QStringLiteral("天签到次数：%1次;签到率：%2%").arg(count).arg(rate, 0, 'f', 2));
}

// Uses the same statement builders as the reads that follow, so what is fetched ahead is exactly
// what ShowIsSign and GetSigndays ask for.
QStringList TfrmCardSign::DayReads(const QString& cardId) const {
    // The sign-in days are counted from the window's start unless the member registered
    // within the window: that count is read again then.
    return {SignInsWithinSelect(cardId, DayWindow()), RegisteredAtSelect(BranchNumber(), cardId),
            SignDaysSelect(BranchNumber(), WindowStart().date())};
}

// Midnight at the start of the day `days` days back, `days` being the number btn2Click accepted:
// with 30 on 31 March this is 1 March.
QDateTime TfrmCardSign::WindowStart() const { return QDateTime(DeskClock::Today().addDays(-days), QTime(0, 0)); }

// Finds the day from which the member is measured. With a window from 1 March, a member registered
// on 20 March is counted from the 20th, so earlier days do not lower the rate; one registered
// before March is counted from the 1st. A failed read answers -2.
int TfrmCardSign::GetSigndays(const QString& cardId) {
    TClientDataSet cds;
    if (!frmMain->dba.ReadDataset(RegisteredAtSelect(BranchNumber(), cardId), cds))
        return -2;
    const QDateTime windowStart = WindowStart();
    QDateTime first = windowStart;
    if (!cds.IsEmpty()) {
        cds.First();
        const QDateTime registered = cds.FieldByName("CreateTime").AsDateTime();
        if (registered.isValid() && registered >= windowStart) first = registered;
    }
    return Getdays(first);
}

// Uses the date part alone, so the day of registration counts in full whatever the hour.
int TfrmCardSign::Getdays(const QDateTime& firstDay) {
    QVariant num;
    if (!frmMain->dba.ReadSimpleResult(SignDaysSelect(BranchNumber(), firstDay.date()), num)) return -2;
    return num.toInt();
}

// Undoes today's sign-in of the member on show, after a confirmation and a fresh check in the
// database.
void TfrmCardSign::btn4Click() {
    EnsureOpened();
    if (Messages::show(this, QStringLiteral("您确定撤销当前用户签到吗？"), kInfo, Messages::Icon::Warning,
                       Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    const QString cardId = lblCardId->text().trimmed();
    const std::optional<bool> signedToday = IsSign(cardId);
    // A failed check is handled like no sign-in: nothing is undone unless today's sign-in was
    // confirmed.
    if (!signedToday || !*signedToday) {
        Messages::show(this, QStringLiteral("对不起，该参会人员还未签到不能撤销！"), kInfo,
                       Messages::Icon::Information);
        return;
    }
    if (!UndoSignIn(frmMain->dba, *frmMain->a_Operator, cardId, getpoint)) {
        Messages::show(this, QStringLiteral("对不起，撤销签到失败，请稍后再试！"), kInfo, Messages::Icon::Information);
        return;
    }
    // Reads the days again, so the removed sign-in loses its mark and the rate follows.
    ShowIsSign(cardId);
    Messages::show(this, QStringLiteral("撤销签到成功！"), kInfo, Messages::Icon::Information);
}

// Answers the ticket's named values, mostly from the labels as they stand at that moment. An
// unknown name gives an invalid variant.
QVariant TfrmCardSign::frxrprt1GetValue(const QString& VarName) const {
    if (VarName == "EmpNo") return lblCardId->text();
    if (VarName == "Name") return lblName->text();
    if (VarName == "SignTime") return TicketSignTime(DeskClock::Now());
    // Positions start at 0, so the ticket shows 1 for the first meeting, and 0 when none is
    // chosen.
    if (VarName == "MeetingId") return cbbMeetingid->currentIndex() + 1;
    if (VarName == "Number") return lblNumber->text();
    if (VarName == "Point") return lblpoint->text();
    if (VarName == "Num") return lblSignNum->text();
    if (VarName == "Days") return edtDays->text();
    return {};
}

// Answers an error text, which SignInAttempt adds to the status line; an empty one means success.
// The callback reads the form while the ticket is being laid out, so the labels must still show
// this member.
QString TfrmCardSign::PrintTicket() {
    ITicketPrinter* printer = CurrentDeskServices().ticket;
    if (!printer) return QStringLiteral("没有可用的小票打印机");
    return printer->Print(frmMain->s_DefaultDir + kTicketLayoutFile, UGlobalvar::ticketprinter,
                          [this](const QString& name) { return frxrprt1GetValue(name); });
}
