/*
 * Lets the operator change the desk's settings and run a few maintenance jobs from one tabbed
 * form. FormShow copies the running values in UGlobalvar into the boxes; the two save buttons go
 * the other way, first into UGlobalvar and then into the ini file. Build creates the widgets, so
 * it has to run before other methods touch the members. The remaining handlers query the SMS
 * balance, open the ticket designer, import members from a chosen workbook and run typed SQL. The
 * settings path, the import and the SQL page work through frmMain, which must exist by the time
 * they are used.
 */
#include "admin/Sysset.h"

#include "admin/MemberImport.h"
#include "admin/TicketDesigner.h"
#include "app/FormRegistry.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/ProfileFile.h"
#include "app/UGlobalvar.h"
#include "platform/SmsGateway.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

REGISTER_FORM_CLASS(TfrmSysset, 26);

namespace {

// The owner becomes the Qt parent and so deletes the button. The object name repeats the member's
// name, which lets findChild reach the widget.
QPushButton* NewButton(QWidget* owner, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(name);
    button->setMinimumWidth(90);
    return button;
}

// formText is a starting text: for the settings boxes FormShow replaces it with the running value.
QLineEdit* NewEdit(QWidget* owner, const char* name, const QString& formText) {
    auto* edit = new QLineEdit(formText, owner);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* NewCheck(QWidget* owner, const char* name, const QString& caption) {
    auto* check = new QCheckBox(caption, owner);
    check->setObjectName(name);
    return check;
}

// A titled group of radio buttons whose ids are their positions.
QGroupBox* NewRadioGroup(QWidget* owner, const char* name, const QString& title, const QStringList& items,
                         QButtonGroup*& group) {
    auto* box = new QGroupBox(title, owner);
    box->setObjectName(name);
    // The group is a child of the box and goes with it. The caller gets it through the reference
    // because the checked id is asked of the group, not of the box.
    group = new QButtonGroup(box);
    auto* row = new QHBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], box);
        // The position doubles as the value that is saved. Reordering the captions passed in would
        // give numbers already stored another meaning.
        group->addButton(item, i);
        row->addWidget(item);
    }
    row->addStretch();
    return box;
}

// An id without a button changes nothing: a stored 5 in a group of two leaves the group as it was.
// Checking one button clears the other, since a QButtonGroup is exclusive by default.
void Check(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) button->setChecked(true);
}

// The id of the checked button; 0 when none is.
int Checked(const QButtonGroup* group) { return std::max(group->checkedId(), 0); }

// A label's caption as a message names its box: without the colon.
QString FieldName(const QString& caption) {
    // One trailing colon is cut, full-width or ASCII: "头像间隔：" becomes "头像间隔". A caption without a
    // colon comes back unchanged.
    QString name = caption;
    if (name.endsWith(QStringLiteral("：")) || name.endsWith(':')) name.chop(1);
    return name;
}

// The gateway's amount in messages at 0.10 yuan each: "12.34" is 123.4 (rounded
// to millionths, so the binary error of the multiplication never shows).
QString MessagesFor(const QString& amount) {
    const double messages = amount.toDouble() * 10;
    // Six decimals are written out so that there is a point for the zero-stripping to stop at. An
    // amount of "10" gives "100.000000", then "100.", then "100"; without the point the loop would
    // eat the zeros of the 100 as well.
    QString text = QString::number(std::round(messages * 1e6) / 1e6, 'f', 6);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    return text;
}

}  // namespace

TfrmSysset::TfrmSysset(QWidget* owner) : Tmain(owner) { Build(); }

// Differs from the other constructor just in what it hands to Tmain; the widgets are the same, so
// both leave them to Build.
TfrmSysset::TfrmSysset(QWidget* owner, QWidget* parent) : Tmain(owner, parent) { Build(); }

// Runs once, from the constructor. The page builders assign the widget members, the layout then
// arranges the bar and the tabs, and the connections follow.
void TfrmSysset::Build() {
    setObjectName("frmSysset");
    setWindowTitle(QStringLiteral("系统参数设置"));

    auto* topBar = new QWidget(this);
    topBar->setObjectName("pnlTop");
    // A child widget paints no background of its own unless this is set; without it the sky colour
    // in the palette would not show.
    topBar->setAutoFillBackground(true);
    QPalette sky = topBar->palette();
    sky.setColor(QPalette::Window, QColor(135, 206, 235));
    topBar->setPalette(sky);
    btn2 = NewButton(topBar, "btn2", QStringLiteral("保存"));
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(10, 6, 10, 6);
    top->addWidget(btn2);
    top->addStretch();

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName("pgc1");
    // Each builder returns a page without a parent; addTab takes it over, so the tab widget
    // deletes it.
    pgc1->addTab(BuildParameterPage(), QStringLiteral("参数设置"));
    pgc1->addTab(BuildSqlPage(), QStringLiteral("执行SQL语句"));
    pgc1->addTab(BuildFacePage(), QStringLiteral("人脸识别参数"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    layout->addWidget(pgc1);
    resize(900, 640);

    // The buttons from btn1 on are made inside the page builders, so connecting any earlier would
    // use pointers not yet set.
    connect(btn2, &QPushButton::clicked, this, &TfrmSysset::btn2Click);
    connect(btn1, &QPushButton::clicked, this, &TfrmSysset::btn1Click);
    connect(btn4, &QPushButton::clicked, this, &TfrmSysset::btn4Click);
    connect(btn6, &QPushButton::clicked, this, &TfrmSysset::btn6Click);
    connect(btn5, &QPushButton::clicked, this, &TfrmSysset::btn5Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmSysset::btn3Click);
    connect(btn7, &QPushButton::clicked, this, &TfrmSysset::btn7Click);
    connect(btn8, &QPushButton::clicked, this, &TfrmSysset::btn8Click);
    // Build puts no running values in the boxes. That is FormShow's work, handed over here to be
    // called later.
    new LoadOnShow(this, [this] { FormShow(); });
}

// Builds the first tab and sets its members. The SMS account has its own save button in the group;
// the voice, ticket and number settings below are saved by btn2 on the top bar.
QWidget* TfrmSysset::BuildParameterPage() {
    auto* page = new QWidget;
    page->setObjectName("tsParameters");

    auto* basic = new QGroupBox(QStringLiteral("基本参数"), page);
    basic->setObjectName("grpBasic");
    edtSmsAccount = NewEdit(basic, "edtSmsAccount", {});
    edtSmspassword = NewEdit(basic, "edtSmspassword", {});
    // Hides what is typed on the screen; text() still returns the real characters, which btn1Click
    // saves.
    edtSmspassword->setEchoMode(QLineEdit::Password);
    btn1 = NewButton(basic, "btn1", QStringLiteral("保存"));
    btn4 = NewButton(basic, "btn4", QStringLiteral("查询余额"));
    auto* sms = new QHBoxLayout(basic);
    sms->addWidget(new QLabel(QStringLiteral("短信账号："), basic));
    sms->addWidget(edtSmsAccount);
    sms->addWidget(new QLabel(QStringLiteral("短信密码："), basic));
    sms->addWidget(edtSmspassword);
    sms->addWidget(btn1);
    sms->addWidget(btn4);

    auto* excel = new QGroupBox(QStringLiteral("导入excel信息"), page);
    excel->setObjectName("grpExcel");
    edt1 = NewEdit(excel, "edt1", {});
    // The path comes in through btn5Click, which sets this box and ExcelFile together. Typing here
    // would make the box show another path than the one the import uses.
    edt1->setReadOnly(true);
    btn5 = NewButton(excel, "btn5", QStringLiteral("打开Excel"));
    btn3 = NewButton(excel, "btn3", QStringLiteral("确定导入"));
    auto* import = new QHBoxLayout(excel);
    import->addWidget(edt1, 1);
    import->addWidget(btn5);
    import->addWidget(btn3);

    chkIsPlaySound = NewCheck(page, "chkIsPlaySound", QStringLiteral("签到时是否播放提示语音"));
    chkBirthdayVoince = NewCheck(page, "chkBirthdayVoince", QStringLiteral("会员生日是否提示语音"));
    chkNoSignVoince = NewCheck(page, "chkNoSignVoince", QStringLiteral("会员多少天未签到提示语音"));
    auto* voices = new QHBoxLayout;
    voices->addWidget(chkIsPlaySound);
    voices->addWidget(chkBirthdayVoince);
    voices->addWidget(chkNoSignVoince);
    voices->addStretch();

    rgVoince = NewRadioGroup(page, "rgVoince", QStringLiteral("语音设置"),
                             {QStringLiteral("默认语音"), QStringLiteral("语音模板")}, rgVoinceItems);
    mmoVoiceTemplate = new QPlainTextEdit(QStringLiteral("尊敬的{Name}您好，活动签到成功"), page);
    mmoVoiceTemplate->setObjectName("mmoVoiceTemplate");
    mmoVoiceTemplate->setMaximumHeight(70);

    edtNumber = NewEdit(page, "edtNumber", QStringLiteral("50"));
    chk1 = NewCheck(page, "chk1", QStringLiteral("签到时是否打印小票"));
    cbbPrinter = new QComboBox(page);
    cbbPrinter->setObjectName("cbbPrinter");
    cbbPrinter->setMinimumWidth(240);
    // Opens the ticket designer once that is wired in.
    btn6 = NewButton(page, "btn6", QStringLiteral("小票打印格式设置"));
    auto* ticket = new QHBoxLayout;
    ticket->addWidget(chk1);
    ticket->addWidget(cbbPrinter);
    ticket->addWidget(btn6);
    ticket->addStretch();
    edtLockDays = NewEdit(page, "edtLockDays", QStringLiteral("30"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("签到序号进入下一场："), edtNumber);
    form->addRow(QStringLiteral("超过多少天未来店里刷卡，此卡将被冻结："), edtLockDays);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(basic);
    layout->addWidget(excel);
    layout->addLayout(voices);
    layout->addWidget(rgVoince);
    layout->addWidget(mmoVoiceTemplate);
    layout->addLayout(ticket);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// Builds the SQL tab: one text box serves both buttons, btn7 for a command and btn8 for a query
// whose rows go to the grid.
QWidget* TfrmSysset::BuildSqlPage() {
    auto* page = new QWidget;
    page->setObjectName("tsSql");
    mmo1 = new QPlainTextEdit(page);
    mmo1->setObjectName("mmo1");
    mmo1->setMaximumHeight(140);
    btn7 = NewButton(page, "btn7", QStringLiteral("执行sql语句"));
    btn8 = NewButton(page, "btn8", QStringLiteral("查询sql语句"));
    dbgrd1 = new QTableWidget(page);
    dbgrd1->setObjectName("dbgrd1");
    // The grid is a display of Cds; a cell edited here would reach neither the dataset nor the
    // database.
    dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn7);
    buttons->addWidget(btn8);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(mmo1);
    layout->addLayout(buttons);
    layout->addWidget(dbgrd1, 1);
    return page;
}

// Builds the face tab. Its boxes and both radio groups are saved by btn2Click, together with the
// parameters of the first tab.
QWidget* TfrmSysset::BuildFacePage() {
    auto* page = new QWidget;
    page->setObjectName("tsFace");
    auto* form = new QFormLayout;
    // Makes the box, adds its row to the form and returns it for the member. The captions are
    // repeated in btn2Click, which names a refused box by them, so change both together.
    const auto row = [&](const char* name, const QString& caption, const QString& formText) {
        QLineEdit* edit = NewEdit(page, name, formText);
        form->addRow(caption, edit);
        return edit;
    };
    edtCameraLeft = row("edtCameraLeft", QStringLiteral("摄像头左边距："), "100");
    edtCameraTop = row("edtCameraTop", QStringLiteral("摄像头顶边距："), "100");
    edtCameraWidth = row("edtCameraWidth", QStringLiteral("摄像头区域宽度："), "600");
    edtCameraHeight = row("edtCameraHeight", QStringLiteral("摄像头区域高度："), "480");
    rgSignWay = NewRadioGroup(page, "rgSignWay", QString(), {QStringLiteral("刷卡签到"), QStringLiteral("人脸签到")},
                              rgSignWayItems);
    form->addRow(rgSignWay);
    edtPhotoNum = row("edtPhotoNum", QStringLiteral("显示签到人员头像个数："), "5");
    edtphotowidth = row("edtphotowidth", QStringLiteral("显示头像宽度："), "100");
    edtphotoheight = row("edtphotoheight", QStringLiteral("显示头像高度："), "100");
    edtPhotoLeft = row("edtPhotoLeft", QStringLiteral("头像左边距："), "100");
    edtPhotoTop = row("edtPhotoTop", QStringLiteral("头像顶部距离："), "300");
    edtPhotoSpace = row("edtPhotoSpace", QStringLiteral("头像间隔："), "30");
    rgPhotoArrangeWay = NewRadioGroup(page, "rgPhotoArrangeWay", QStringLiteral("签到头像排列"),
                                      {QStringLiteral("横排"), QStringLiteral("竖排")}, rgPhotoArrangeWayItems);
    form->addRow(rgPhotoArrangeWay);
    // Kept as the desk has it: the font of the names has no setting yet.
    btn13 = NewButton(page, "btn13", QStringLiteral("签到人员姓名字体设置"));
    form->addRow(btn13);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// The name is appended without a separator, so s_DefaultDir has to end with one.
QString TfrmSysset::SettingsPath() const { return frmMain->s_DefaultDir + "tovra.ini"; }

// Fills the boxes from the running values, not from the ini file, and overwrites edits that were
// not saved. The chosen workbook and the SQL page are left as they are.
void TfrmSysset::FormShow() {
    using namespace UGlobalvar;
    edtSmsAccount->setText(SmsSerialNumber);
    edtSmspassword->setText(SmsPassword);
    chk1->setChecked(PrintTicket);
    // The printers are listed anew each time; without clearing, a second call would append them
    // again.
    cbbPrinter->clear();
    cbbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // The saved choice is a position in this list. One outside it selects nothing: a saved 2 with
    // two printers listed gives -1, and btn2Click then keeps the 2.
    cbbPrinter->setCurrentIndex(ticketprinter >= 0 && ticketprinter < cbbPrinter->count() ? ticketprinter : -1);
    chkIsPlaySound->setChecked(PlaySound);
    // Any value other than 0 counts as the template, so one of the two buttons gets checked
    // whatever is stored. The groups below pass their stored id straight to Check.
    Check(rgVoinceItems, VoiceWay == 0 ? 0 : 1);
    mmoVoiceTemplate->setPlainText(VoiceTemplate);
    edtNumber->setText(QString::number(Number));
    chkBirthdayVoince->setChecked(birthdayvoince);
    chkNoSignVoince->setChecked(nosignvoince);
    edtLockDays->setText(QString::number(lockdays));
    edtCameraTop->setText(QString::number(cameratop));
    edtCameraLeft->setText(QString::number(cameraleft));
    edtCameraWidth->setText(QString::number(camerawidth));
    edtCameraHeight->setText(QString::number(cameraheight));
    Check(rgSignWayItems, signway);
    edtPhotoNum->setText(QString::number(photonum));
    edtphotowidth->setText(QString::number(photowidth));
    edtphotoheight->setText(QString::number(photoheight));
    edtPhotoTop->setText(QString::number(phototop));
    edtPhotoLeft->setText(QString::number(photoleft));
    edtPhotoSpace->setText(QString::number(photospace));
    Check(rgPhotoArrangeWayItems, photoarrangeway);
}

// Saves in three steps: read and check the boxes, set the running values, write the ini file. The
// order matters, because a refusal may come only in the first step, while nothing has changed yet.
void TfrmSysset::btn2Click() {
    bool whole = false;
    const int number = edtNumber->text().trimmed().toInt(&whole);
    // toInt clears the flag for an empty box, for "12.5" and for a number too big for an int. "0"
    // and "-3" are whole but are turned away by the second test.
    if (!whole || number <= 0) {
        Messages::show(this, QStringLiteral("对不起，签到序号设置错误，应该大于0的整数！"), QString(),
                       Messages::Icon::None);
        return;
    }
    // Every box is read before anything is taken: one that holds no whole number
    // stops the save with neither the desk nor the file changed.
    struct NumberBox {
        // Read in the first step, and given the focus when its text is refused.
        QLineEdit* edit;
        // Kept with its colon, as on the form; FieldName drops it for the message.
        QString caption;
        // The running value in UGlobalvar that the box stands for.
        int* variable;
        // Passed to writeInteger exactly as spelled in the table, like the key below.
        const char* section;
        const char* key;
        // Holds the parsed number until the whole table has passed the check.
        int value = 0;
    };
    using namespace UGlobalvar;
    // One entry drives the check, the assignment and the write, so a new whole-number setting
    // needs one line here, besides its box and its line in FormShow. The first wrong box in this
    // order is the one reported.
    std::vector<NumberBox> boxes = {
        {edtLockDays, QStringLiteral("超过多少天未来店里刷卡，此卡将被冻结："), &lockdays, "Sys", "lockdays"},
        {edtCameraTop, QStringLiteral("摄像头顶边距："), &cameratop, "sys", "cameratop"},
        {edtCameraLeft, QStringLiteral("摄像头左边距："), &cameraleft, "sys", "cameraleft"},
        {edtCameraWidth, QStringLiteral("摄像头区域宽度："), &camerawidth, "sys", "camerawidth"},
        {edtCameraHeight, QStringLiteral("摄像头区域高度："), &cameraheight, "sys", "cameraheight"},
        {edtPhotoNum, QStringLiteral("显示签到人员头像个数："), &photonum, "sys", "photonum"},
        {edtphotowidth, QStringLiteral("显示头像宽度："), &photowidth, "sys", "photowidth"},
        {edtphotoheight, QStringLiteral("显示头像高度："), &photoheight, "sys", "photoheight"},
        {edtPhotoTop, QStringLiteral("头像顶部距离："), &phototop, "sys", "phototop"},
        {edtPhotoLeft, QStringLiteral("头像左边距："), &photoleft, "sys", "photoleft"},
        {edtPhotoSpace, QStringLiteral("头像间隔："), &photospace, "sys", "photospace"},
    };
    for (NumberBox& box : boxes) {
        // Just wholeness is asked here: zero and negative numbers pass. The blanks around the
        // number are ignored.
        box.value = box.edit->text().trimmed().toInt(&whole);
        if (!whole) {
            // Both texts go into a single arg call, so a "%1" typed into the box is shown as typed
            // and not filled in again.
            Messages::show(this,
                           QStringLiteral("对不起，“%1”应该是整数，“%2”不是整数，参数设置没有保存！")
                               .arg(FieldName(box.caption), box.edit->text()),
                           QStringLiteral("提示"), Messages::Icon::Warning);
            box.edit->setFocus();
            return;
        }
    }

    // The checks are over and nothing below refuses the input, so the running desk takes the new
    // values from here on.
    PrintTicket = chk1->isChecked();
    // With no printer listed the saved choice stays: it is the printer's when it returns.
    if (cbbPrinter->currentIndex() >= 0) ticketprinter = cbbPrinter->currentIndex();
    PlaySound = chkIsPlaySound->isChecked();
    VoiceWay = Checked(rgVoinceItems);
    VoiceTemplate = mmoVoiceTemplate->toPlainText().trimmed();
    Number = number;
    birthdayvoince = chkBirthdayVoince->isChecked();
    nosignvoince = chkNoSignVoince->isChecked();
    // Assigns through the pointers in the table, which is how the UGlobalvar numbers get their new
    // values.
    for (const NumberBox& box : boxes) *box.variable = box.value;
    signway = Checked(rgSignWayItems);
    photoarrangeway = Checked(rgPhotoArrangeWayItems);

    ProfileFile ini(SettingsPath());
    // The && chain stops at the first write that fails and skips the rest. The running values are
    // already set by then, which is why the error message says that this run works with the new
    // parameters.
    bool written = ini.writeBool("Sys", "PrintTicket", PrintTicket) &&
                   ini.writeInteger("Print", "ticketprinter", ticketprinter) &&
                   ini.writeBool("Sys", "PlaySound", PlaySound) && ini.writeInteger("Sys", "VoiceWay", VoiceWay) &&
                   ini.writeString("Sys", "VoiceTemplate", VoiceTemplate) &&
                   ini.writeInteger("Sys", "Number", Number) &&
                   ini.writeBool("Sys", "birthdayvoince", birthdayvoince) &&
                   ini.writeBool("Sys", "nosignvoince", nosignvoince);
    // Testing written first carries the same rule through the loop: after a failure no further
    // write is tried.
    for (const NumberBox& box : boxes)
        written = written && ini.writeInteger(box.section, box.key, box.value);
    written = written && ini.writeInteger("sys", "photoarrangeway", photoarrangeway) &&
              ini.writeInteger("sys", "signway", signway);
    if (!written) {
        Messages::show(this,
                       QStringLiteral("对不起，参数设置未能写入 %1，本次运行已按新的参数工作，请检查该文件后再保存！")
                           .arg(ini.path()),
                       QStringLiteral("错误信息"), Messages::Icon::Error);
        return;
    }
    Messages::show(this, QStringLiteral("参数设置保存完成！"), QStringLiteral("提示"), Messages::Icon::Information);
}

// Saves the account apart from the other parameters. The texts are taken as typed, without
// trimming, and the running values are set first, so btn4Click uses them even when the file cannot
// be written.
void TfrmSysset::btn1Click() {
    UGlobalvar::SmsSerialNumber = edtSmsAccount->text();
    UGlobalvar::SmsPassword = edtSmspassword->text();
    ProfileFile ini(SettingsPath());
    if (!ini.writeString("Sms", "SmsSerialNumber", UGlobalvar::SmsSerialNumber) ||
        !ini.writeString("Sms", "SmsPassword", UGlobalvar::SmsPassword)) {
        Messages::show(this,
                       QStringLiteral("对不起，短信账号未能写入 %1，本次运行已使用新的账号，请检查该文件后再保存！")
                           .arg(ini.path()),
                       QStringLiteral("错误信息"), Messages::Icon::Error);
        return;
    }
    Messages::show(this, QStringLiteral("保存完成！"), QString(), Messages::Icon::None);
}

void TfrmSysset::btn4Click() {
    QString error;
    // Asks with the running account, not with the boxes: an account typed in has to be saved with
    // btn1 before its balance can be queried. An empty optional means failure, with the reason in
    // error.
    const std::optional<QString> amount =
        ProgramSmsGateway().Remoney(UGlobalvar::SmsSerialNumber, UGlobalvar::SmsPassword, error);
    if (!amount) {
        Messages::show(this, QStringLiteral("对不起，查询短信余额失败：%1").arg(error), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        return;
    }
    Messages::show(this, QStringLiteral("短信余额:") + MessagesFor(*amount) + QStringLiteral("条"), QString(),
                   Messages::Icon::None);
}

// Opens the designer on the layout file in the desk's directory and waits until it is closed. The
// designer saves by itself, so its result is not needed here.
void TfrmSysset::btn6Click() {
    TfrmTicketDesigner designer(this, frmMain->s_DefaultDir + kTicketLayoutFile);
    designer.exec();
}

void TfrmSysset::btn5Click() {
    QFileDialog dialog(this, QStringLiteral("打开Excel"), QString(),
                       QStringLiteral("Excel表格 (*.xls *.xlsx *.csv);;所有文件 (*)"));
    dialog.setObjectName("dlgOpenExcel");
    // Limits the choice to one existing file, so first() below is the whole selection.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling leaves the earlier choice in ExcelFile and in the box, ready to be imported.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ExcelFile = dialog.selectedFiles().first();
    edt1->setText(ExcelFile);
}

void TfrmSysset::btn3Click() {
    if (ExcelFile.isEmpty()) {
        Messages::show(this, QStringLiteral("请先点击“打开Excel”选择要导入的Excel表格！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    // The form stays disabled while the import runs, so a second click cannot start another one.
    // It is enabled again before the message, for a failed import as well as for a good one.
    setEnabled(false);
    frmMain->CreateProcessForm(this, QStringLiteral("正在导入Excel表格人员数据，请稍候……"));
    const MemberImportOutcome outcome = ImportMembers(frmMain->dba, ExcelFile);
    frmMain->FreeProcessForm();
    setEnabled(true);
    // The outcome brings its own text; ok decides just the icon.
    Messages::show(this, outcome.message, QStringLiteral("提示"),
                   outcome.ok ? Messages::Icon::Information : Messages::Icon::Error);
}

// Runs the text as a command through the main form's accessor and reports success or the
// accessor's error text. Rows are not fetched here; btn8Click does that.
void TfrmSysset::btn7Click() {
    if (!frmMain->dba.ExecuteCommand(mmo1->toPlainText().trimmed())) {
        Messages::show(this, QStringLiteral("对不起，执行失败，请稍后再试！\n") + frmMain->dba.LastError().text,
                       QString(), Messages::Icon::None);
        return;
    }
    Messages::show(this, QStringLiteral("执行成功！"), QString(), Messages::Icon::None);
}

void TfrmSysset::btn8Click() {
    // A failed query returns before ShowCds, so the grid keeps showing the rows of the query
    // before it.
    if (!frmMain->dba.ReadDataset(mmo1->toPlainText().trimmed(), Cds)) {
        Messages::show(this, QStringLiteral("对不起，执行查询失败，请稍后再试！\n") + frmMain->dba.LastError().text,
                       QString(), Messages::Icon::None);
        return;
    }
    ShowCds();
    Messages::show(this, QStringLiteral("执行查询成功！"), QString(), Messages::Icon::None);
}

void TfrmSysset::ShowCds() {
    // clear drops the cells and the headers but keeps the row and column counts. Both are set
    // again below, and before they are used: labels and items need their columns and rows to
    // exist.
    dbgrd1->clear();
    QStringList headers;
    for (const TFieldDef& field : Cds.FieldDefs()) headers << field.name;
    dbgrd1->setColumnCount(int(headers.size()));
    dbgrd1->setHorizontalHeaderLabels(headers);
    dbgrd1->setRowCount(Cds.RecordCount());
    int row = 0;
    // row is counted beside the dataset's cursor, which the loop moves to the end. The grid owns
    // the items it is given and deletes them on the next clear.
    for (Cds.First(); !Cds.Eof(); Cds.Next(), ++row)
        for (int column = 0; column < Cds.FieldCount(); ++column)
            dbgrd1->setItem(row, column, new QTableWidgetItem(Cds.Fields(column).AsString()));
    // Puts the cursor back on the first record, since the loop has left it at the end.
    Cds.First();
}
