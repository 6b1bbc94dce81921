/*
 * Lets the operator send one text message to a typed or imported list of numbers, or to the
 * members of a chosen category. The pages are built in code; FormShow sets the send times and
 * loads the categories, and choosing a category fills the member grid. btn1Click and btn3Click
 * check their page's input, turn it into recipients and pass them to SendToAll. That method sends
 * in batches or one by one, and keeps the window responsive between recipients, so it has to cope
 * with the window being closed halfway.
 */
#include "reminders/SmsMass.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/PagedGrid.h"
#include "app/ProcessForm.h"
#include "app/StringGrid.h"
#include "app/UGlobalvar.h"
#include "data/DeskClock.h"
#include "platform/SmsGateway.h"
#include "reminders/MobileBatcher.h"
#include "reminders/SmsPlaceholders.h"
#include "reminders/SmsSender.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmSmsMass, 24);

namespace {

const QString kHint = QStringLiteral("提示");
const QString kNoNumbers = QStringLiteral("群发手机号码不能为空，请先输入手机号码！");
// Serves both as the pickers' display and as the text of the send time given to the sender, so
// changing it changes both.
const QString kSendTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
// Checked before the file is read into memory; the message in lbl6Click states the same limit in
// words and must change with it.
constexpr qint64 kMaxNumberFile = 16 * 1024 * 1024;

const QString kTariff = QStringLiteral(
    "<pre>100元           1000条\n400元           5000条\n700元           10000条</pre>"
    "<p>10690短信通道：以10690开头的全国统一短信服务号码发送，移动、联通、电信三网合一，"
    "全国手机用户均可收到，无需区分运营商。</p>"
    "<p>适用行业：会员制俱乐部、连锁门店、培训机构、教育学校、商场超市、物业管理、医院诊所、"
    "政府机关及各类企事业单位的会员通知、活动邀请、生日祝福、节日问候与客户关怀。</p>"
    "<p>通道优势：到达率高、发送速度快、支持定时发送与批量群发、发送记录随时查询、"
    "按实际发送条数计费、余额长期有效。</p>");

QDateTimeEdit* NewSendTimePicker(QWidget* parent, const char* name) {
    auto* picker = new QDateTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(kSendTimeFormat);
    picker->setCalendarPopup(true);
    return picker;
}

QPlainTextEdit* NewMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    return memo;
}

}  // namespace

TfrmSmsMass::TfrmSmsMass(QWidget* owner) : Tmain(owner), gateway(&ProgramSmsGateway()) { Build(); }

TfrmSmsMass::TfrmSmsMass(QWidget* owner, QWidget* parent) : Tmain(owner, parent), gateway(&ProgramSmsGateway()) {
    Build();
}

TfrmSmsMass::~TfrmSmsMass() = default;

// Called once by each constructor. It creates the widgets that the other methods use through
// members, so nothing else may run before it.
void TfrmSmsMass::Build() {
    setWindowTitle(QStringLiteral("短信群发"));
    auto* notice = new QWidget(this);
    auto* declaration = new QLabel(QStringLiteral("特别声明："), notice);
    declaration->setObjectName("lbl1");
    declaration->setStyleSheet("color: maroon; font-weight: bold;");
    auto* text = new QLabel(QStringLiteral("严禁使用此群发功能发送涉及色情、暴力、低俗、反动等言论，一经发现封锁序列号，\n"
                                           "没收余款。由此产生的相关经济纠纷以及法律责任，由发送者全负责！"),
                            notice);
    text->setObjectName("lbl2");
    auto* top = new QHBoxLayout(notice);
    top->setContentsMargins(8, 4, 8, 4);
    top->addWidget(declaration, 0, Qt::AlignTop);
    top->addWidget(text, 1);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName("pgc1");
    pgc1->addTab(BuildFreeListPage(), QStringLiteral("自定义群发"));
    pgc1->addTab(BuildMembersPage(), QStringLiteral("批量学员群发"));
    pgc1->addTab(BuildTariffPage(), QStringLiteral("短信资费"));
    // Opens on the members page; the index follows the order of the addTab calls above.
    pgc1->setCurrentIndex(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(notice);
    layout->addWidget(pgc1, 1);
}

QWidget* TfrmSmsMass::BuildFreeListPage() {
    auto* page = new QWidget(this);
    auto* numbers = new QGroupBox(QStringLiteral("待发送号码"), page);
    mmoMobilelist = NewMemo(numbers, "mmoMobilelist");
    // The text is wrapped in a link because linkActivated, connected below, fires only for links;
    // the href itself is not used.
    lbl6 = new QLabel("<a href=\"#\">" + QStringLiteral("从txt文件导入手机号码") + "</a>", numbers);
    lbl6->setObjectName("lbl6");
    lbl6->setAccessibleName(QStringLiteral("从txt文件导入手机号码"));
    auto* fileNote = new QLabel(QStringLiteral("TXT文件要求一行一个手机号码，自动过滤重复号码。"), numbers);
    fileNote->setStyleSheet("color: red;");
    fileNote->setWordWrap(true);
    auto* numbersLayout = new QVBoxLayout(numbers);
    numbersLayout->addWidget(mmoMobilelist, 1);
    numbersLayout->addWidget(lbl6);
    numbersLayout->addWidget(fileNote);

    auto* message = new QGroupBox(QStringLiteral("待发送短信内容"), page);
    mmoContent = NewMemo(message, "mmoContent");
    // rb1 and rb2 exclude each other because they share the group box as parent. The members page
    // has its own pair in another box, so the two choices stay independent.
    rb1 = new QRadioButton(QStringLiteral("即刻发送"), message);
    rb1->setObjectName("rb1");
    rb1->setChecked(true);
    rb2 = new QRadioButton(QStringLiteral("定时发送"), message);
    rb2->setObjectName("rb2");
    dtp1 = NewSendTimePicker(message, "dtp1");
    btn1 = new QPushButton(QStringLiteral("马上发送"), message);
    btn1->setObjectName("btn1");
    auto* messageLayout = new QGridLayout(message);
    messageLayout->addWidget(new QLabel(QStringLiteral("发送内容："), message), 0, 0, Qt::AlignTop);
    messageLayout->addWidget(mmoContent, 0, 1, 1, 4);
    messageLayout->addWidget(new QLabel(QStringLiteral("发送时间："), message), 1, 0);
    messageLayout->addWidget(rb1, 1, 1);
    messageLayout->addWidget(rb2, 1, 2);
    messageLayout->addWidget(dtp1, 1, 3);
    messageLayout->addWidget(btn1, 2, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(numbers, 1);
    layout->addWidget(message, 2);
    connect(lbl6, &QLabel::linkActivated, this, &TfrmSmsMass::lbl6Click);
    connect(btn1, &QPushButton::clicked, this, &TfrmSmsMass::btn1Click);
    return page;
}

QWidget* TfrmSmsMass::BuildMembersPage() {
    auto* page = new QWidget(this);
    cbbMeeting = new QComboBox(page);
    cbbMeeting->setObjectName("cbbMeeting");
    cbbMeeting->setMinimumWidth(140);
    lblCount = new QLabel(QStringLiteral("0个"), page);
    lblCount->setObjectName("lblCount");
    lblCount->setStyleSheet("color: red;");
    // The column order is relied on elsewhere: cbbMeetingChange fills card number, name and mobile
    // in this order, and btn3Click reads them back as columns 0, 1 and 2.
    ListGrid = NewStringGrid(page, "ListGrid",
                             {{QStringLiteral("体验者卡号"), 81}, {QStringLiteral("姓名"), 87}, {QStringLiteral("手机号码"), 126}});
    auto* members = new QVBoxLayout;
    auto* choose = new QHBoxLayout;
    choose->addWidget(new QLabel(QStringLiteral("会员类别："), page));
    choose->addWidget(cbbMeeting);
    choose->addWidget(lblCount);
    choose->addStretch();
    members->addLayout(choose);
    members->addWidget(ListGrid, 1);

    auto* message = new QGroupBox(QStringLiteral("待发短信内容"), page);
    // The hint tells the operator which placeholders may be used; they are filled in only for
    // messages sent from this page.
    auto* hint = new QLabel(QStringLiteral("使用 {CardId} 代替编号，   {Name}代替学员姓名。"), message);
    hint->setObjectName("lblHint");
    hint->setStyleSheet("color: blue;");
    mmoContent2 = NewMemo(message, "mmoContent2");
    mmoContent2->setPlainText(QStringLiteral("尊敬的{Name}您好，互联网交流学习大会将于2015年7月10") +
                              QStringLiteral("日8点召开，期待您的光临！"));
    rb3 = new QRadioButton(QStringLiteral("即刻发送"), message);
    rb3->setObjectName("rb3");
    rb3->setChecked(true);
    rb4 = new QRadioButton(QStringLiteral("定时发送"), message);
    rb4->setObjectName("rb4");
    dtp2 = NewSendTimePicker(message, "dtp2");
    btn3 = new QPushButton(QStringLiteral("马上发送"), message);
    btn3->setObjectName("btn3");
    auto* messageLayout = new QGridLayout(message);
    messageLayout->addWidget(hint, 0, 1, 1, 4);
    messageLayout->addWidget(new QLabel(QStringLiteral("发送内容："), message), 1, 0, Qt::AlignTop);
    messageLayout->addWidget(mmoContent2, 1, 1, 1, 4);
    messageLayout->addWidget(new QLabel(QStringLiteral("发送时间："), message), 2, 0);
    messageLayout->addWidget(rb3, 2, 1);
    messageLayout->addWidget(rb4, 2, 2);
    messageLayout->addWidget(dtp2, 2, 3);
    messageLayout->addWidget(btn3, 3, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(members, 1);
    layout->addWidget(message, 1);
    // activated fires on the operator's choice only, not when code sets the index. FillCbbMeeting
    // can therefore select the first category without loading its members.
    connect(cbbMeeting, &QComboBox::activated, this, &TfrmSmsMass::cbbMeetingChange);
    connect(btn3, &QPushButton::clicked, this, &TfrmSmsMass::btn3Click);
    return page;
}

QWidget* TfrmSmsMass::BuildTariffPage() {
    rchTariff = new QTextBrowser(this);
    rchTariff->setObjectName("rchTariff");
    rchTariff->setHtml(kTariff);
    return rchTariff;
}

// Both pickers start at the desk clock's present time on every call, and the categories are read
// again.
void TfrmSmsMass::FormShow() {
    const QDateTime now = DeskClock::Now();
    dtp1->setDateTime(now);
    dtp2->setDateTime(now);
    FillCbbMeeting();
}

void TfrmSmsMass::FillCbbMeeting() {
    TClientDataSet categories;
    if (!frmMain->dba.ReadDataset("select ID,DepName from Department order by Id desc", categories)) {
        Messages::show(this, QStringLiteral("读取分类失败，请稍候再试！"), kHint, Messages::Icon::Information);
        return;
    }
    // Cleared only after the read has succeeded, so a failure leaves the earlier categories in
    // place.
    cbbMeeting->clear();
    for (categories.First(); !categories.Eof(); categories.Next())
        cbbMeeting->addItem(categories.FieldByName("DepName").AsString().trimmed(),
                            categories.FieldByName("ID").AsInteger());
    // With no categories the index stays at -1, which cbbMeetingChange checks before it uses the
    // item's data.
    cbbMeeting->setCurrentIndex(0);
    categories.Close();
}

void TfrmSmsMass::cbbMeetingChange() {
    if (cbbMeeting->currentIndex() < 0) return;
    TClientDataSet members;
    // The item's data holds the category's ID; going through toInt means only a number can enter
    // the SQL text, so no quoting is needed.
    const QString select = "select CardID,Name,Mobile from Employee where DepId=" +
                           QString::number(cbbMeeting->currentData().toInt()) + " order by CardId";
    if (!frmMain->dba.ReadDataset(select, members)) {
        Messages::show(this, QStringLiteral("对不起，读取会员资料失败，请稍后再试！"), kHint,
                       Messages::Icon::Information);
        return;
    }
    // The old rows are cleared before the new count is set, so a shorter category keeps nothing of
    // a longer one shown before.
    ClearRz(ListGrid);
    lblCount->setText(QString::number(members.RecordCount()) + QStringLiteral("个"));
    SetDataRowCount(ListGrid, members.RecordCount());
    int row = 0;
    for (members.First(); !members.Eof(); members.Next())
        SetRowTexts(ListGrid, row++,
                    {members.FieldByName("CardID").AsString().trimmed(), members.FieldByName("Name").AsString().trimmed(),
                     members.FieldByName("Mobile").AsString().trimmed()});
    members.Close();
}

QString TfrmSmsMass::ChooseNumberFile() {
    return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("txt文件 (*.txt)"));
}

void TfrmSmsMass::lbl6Click() {
    const QString fileName = ChooseNumberFile();
    // An empty name means the dialog was cancelled, and the numbers already typed stay.
    if (fileName.isEmpty()) return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxNumberFile) {
        // Size is asked first because a file that is too large may have opened without trouble,
        // leaving errorString with nothing useful to say.
        const QString why = file.size() > kMaxNumberFile ? QStringLiteral("文件超过16MB") : file.errorString();
        Messages::show(this, QStringLiteral("对不起，读取号码文件失败：") + why, QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        return;
    }
    // Replaces whatever was in the box, reading the file as UTF-8. The numbers are not checked
    // here but when they are sent.
    mmoMobilelist->setPlainText(QString::fromUtf8(file.readAll()));
}

void TfrmSmsMass::btn1Click() {
    if (mmoMobilelist->toPlainText().trimmed().isEmpty()) {
        Messages::show(this, kNoNumbers, kHint, Messages::Icon::Information);
        return;
    }
    if (mmoContent->toPlainText().trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("群发内容不能为空，请先输入发送内容！"), kHint, Messages::Icon::Information);
        return;
    }
    QList<Recipient> recipients;
    // Each line becomes a recipient without card number or name. Blank lines and invalid numbers
    // are included; the batcher drops them later, though they still count towards the progress and
    // the pauses.
    for (const QString& line : mmoMobilelist->toPlainText().split('\n')) recipients.push_back({line, {}, {}});
    // An empty send time stands for sending at once. The final false keeps this page to batches
    // with one common text, so placeholders typed here go out as written.
    SendToAll(recipients, mmoContent->toPlainText().trimmed(),
              rb2->isChecked() ? dtp1->dateTime().toString(kSendTimeFormat) : QString(), lineDelayMs, false);
}

void TfrmSmsMass::btn3Click() {
    // An empty card number in the first row is taken as a grid without members, since the grid
    // itself may still have a row.
    if (CellText(ListGrid, 0, 0).isEmpty()) {
        Messages::show(this, kNoNumbers, kHint, Messages::Icon::Information);
        return;
    }
    const QString content = mmoContent2->toPlainText().trimmed();
    if (content.isEmpty()) {
        Messages::show(this, QStringLiteral("群发内容不能为空，请先输入发送短信内容！"), kHint,
                       Messages::Icon::Information);
        return;
    }
    QList<Recipient> recipients;
    for (int row = 0; row < ListGrid->rowCount(); ++row)
        recipients.push_back({CellText(ListGrid, row, 2), CellText(ListGrid, row, 0), CellText(ListGrid, row, 1)});
    // Placeholders make each text personal and force one message per member. For 250 members with
    // distinct valid numbers, a common text takes three calls, of 100, 100 and 50 numbers, while a
    // personal one takes 250.
    SendToAll(recipients, content, rb4->isChecked() ? dtp2->dateTime().toString(kSendTimeFormat) : QString(),
              rowDelayMs, HasSmsPlaceholders(content));
}

void TfrmSmsMass::CreateProcessForm() {
    // An existing form is kept, so calling this again creates no second one.
    if (FProgressForm) return;
    FProgressForm = ShowProcessForm(QStringLiteral("正在发送短信，请稍候......"));
    FProgressForm->layout()->setContentsMargins(0, 0, 0, 0);  // no frame around this one
    FtempGauge = new QProgressBar(FProgressForm.get());
    FtempGauge->setObjectName("FtempGauge");
    // The bar counts in percent, which SendToAll works out from the recipients handled so far.
    FtempGauge->setRange(0, 100);
    FtempGauge->setValue(0);
    FtempGauge->setGeometry(FProgressForm->rect());  // over the text
    FtempGauge->show();
}

// Waits in a local event loop instead of sleeping, so painting and clicks go on. The window may be
// destroyed meanwhile, so nothing after exec touches a member, and callers must check before they
// do.
void TfrmSmsMass::Delay(int MSecs) {
    QEventLoop wait;
    QTimer::singleShot(MSecs, &wait, &QEventLoop::quit);
    wait.exec();
}

// Takes the recipients in order, with a pause of delayMs after each. With oneByOne a valid number
// is sent its own text at once; otherwise numbers gather in the batcher, go out whenever a batch
// is full, and the remainder follows after the loop.
void TfrmSmsMass::SendToAll(const QList<Recipient>& recipients, const QString& content, const QString& sendTime,
                            int delayMs, bool oneByOne) {
    // The waits take the operator's clicks: neither page may start a second send.
    btn1->setEnabled(false);
    btn3->setEnabled(false);
    // Override cursors stack, so this one needs exactly one restore on each way out: in closed()
    // when the window has gone, or after the last send.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CreateProcessForm();
    // The window may be closed during any wait (the pause, the gateway's call, the log's
    // write): the rest is then not sent and nothing of the window is touched again.
    const QPointer<TfrmSmsMass> self(this);
    // Besides testing, it restores the cursor when the window is gone. The caller must therefore
    // return at once on true, as a second call would restore once too often.
    const auto closed = [&] {
        if (self) return false;
        QApplication::restoreOverrideCursor();
        return true;
    };
    const SmsAccount account{UGlobalvar::SmsSerialNumber, UGlobalvar::SmsPassword};
    TMobileBatcher batcher;
    // An error in noGateway ends the loop, since further sends would meet the same trouble. One in
    // notLogged lets the sending go on, and only the latest is kept for the message.
    QString noGateway, notLogged;
    // Uses the window's gateway, so it may be called only while the window exists. After the call
    // returns it writes to locals alone, which are still valid if the window was closed during it.
    auto send = [&](const QString& numbers, const QString& text) {
        const SmsBatchOutcome outcome = sendsyssms(*gateway, frmMain->dba, account, numbers, text, sendTime);
        if (outcome.result == SmsSent::NoGateway) noGateway = outcome.error;
        if (outcome.result == SmsSent::NotLogged) notLogged = outcome.error;
    };
    for (int i = 0; i < recipients.size() && noGateway.isEmpty(); ++i) {
        const Recipient& r = recipients[i];
        std::optional<QString> full;
        // A number that is invalid or already in the batch adds nothing. One by one there is no
        // such check for repeats: two members sharing a number each get their own text.
        if (!oneByOne)
            full = batcher.Add(r.mobile);
        else if (IsMobileNumber(r.mobile))
            send(r.mobile.trimmed(), PersonalSms(content, r.cardId, r.name));
        if (closed()) return;
        // Rounded down to whole percent: after 3 of 8 recipients the bar shows 37, and after the
        // last one 100.
        FtempGauge->setValue(int((i + 1) * 100LL / recipients.size()));
        Delay(delayMs);
        if (closed()) return;
        // The batch filled by this recipient goes out after the pause, once the window is known to
        // exist. The check that follows covers a close during the send itself.
        if (full) send(*full, content);
        if (closed()) return;
    }
    // Sends the last, partly filled batch. When sending one by one the batcher was never used, so
    // Rest returns nothing.
    if (noGateway.isEmpty())
        if (const std::optional<QString> rest = batcher.Rest()) send(*rest, content);
    if (closed()) return;
    // The bar is a child of the form and goes with it, hence the pointer is cleared next. Form,
    // cursor and buttons are put back before the messages below, which would otherwise appear
    // under the wait cursor.
    FProgressForm.reset();
    FtempGauge = nullptr;
    QApplication::restoreOverrideCursor();
    btn1->setEnabled(true);
    btn3->setEnabled(true);
    if (!noGateway.isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，短信接口无法使用，短信没有发送！\n") + noGateway,
                       QStringLiteral("错误信息"), Messages::Icon::Error);
        return;
    }
    // There is no return here: the messages were submitted and only their record failed, so the
    // closing message still follows the warning.
    if (!notLogged.isEmpty())
        Messages::show(this, QStringLiteral("短信已提交，但有发送记录没能保存：") + notLogged,
                       QStringLiteral("错误信息"), Messages::Icon::Warning);
    Messages::show(this, QStringLiteral("短信提交成功，请查询短信发送记录！"), QString(), Messages::Icon::None);
}
