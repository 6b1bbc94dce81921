/*
 * Builds a fixed-size window with two tabs: one empties the recorded data, the other backs the
 * database up or restores it. The constructor wires each button to its handler, and FormShow gives
 * rmtbckp1 the main window's connection, which backup and restore work through. The browse buttons
 * only fill the path boxes; the backup and restore handlers read those boxes, so a typed path
 * works as well as a picked one. Emptying goes through the main window's dba instead. Each of the
 * three operations yields one yes or no, which is turned into a message.
 */
#include "admin/DatabaseSet.h"

#include "app/FormRegistry.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/ProcessForm.h"
#include "data/DbAccessor.h"
#include "data/DeskClock.h"
#include "data/UserConnection.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmDatabaseSet, 5);

namespace {

const QString kHint = QStringLiteral("提示");
const QString kBusy = QStringLiteral("操作正在进行中，请稍候......");
const QString kBackupFilter = QStringLiteral("备份文件 (*.bak)");

// Auto-default is switched off because a button in a QDialog otherwise has it on, and pressing
// Enter in a path box could then set off an action. The button belongs to owner and is deleted
// with it.
QPushButton* NewButton(QWidget* owner, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit* NewEdit(QWidget* owner, const char* name) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    return edit;
}

void Tell(QWidget* parent, const QString& text) { Messages::show(parent, text, kHint, Messages::Icon::Information); }

// Ok is the sole answer that counts as consent; whatever else comes back leaves the data alone.
bool Confirmed(QWidget* parent, const QString& question) {
    return Messages::show(parent, question, kHint, Messages::Icon::Question, Messages::Buttons::OkCancel) ==
           Messages::Answer::Ok;
}

}  // namespace

TfrmDatabaseSet::TfrmDatabaseSet(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDatabaseSet");
    setWindowTitle(QStringLiteral("数据设置"));
    setFixedSize(678, 544);
    rmtbckp1.TaskTimeout = 30;

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName("pgc1");

    // The page starts without a parent; addTab below hands it to the tab widget, which then owns
    // it and the controls on it.
    auto* clearPage = new QWidget;
    auto* warning = new QLabel(QStringLiteral("强烈建议在执行以下操作之前，请保证数据安全！"), clearPage);
    warning->setStyleSheet("color: red; font-weight: bold;");
    btn2 = NewButton(clearPage, "btn2", QStringLiteral("清空系统所有数据"));
    auto* clearLayout = new QVBoxLayout(clearPage);
    clearLayout->addWidget(warning);
    clearLayout->addWidget(btn2, 0, Qt::AlignLeft);
    clearLayout->addStretch();
    pgc1->addTab(clearPage, QStringLiteral("数据初始化"));

    auto* backupPage = new QWidget;
    edt1 = NewEdit(backupPage, "edt1");
    btn6 = NewButton(backupPage, "btn6", QStringLiteral("浏览..."));
    btn1 = NewButton(backupPage, "btn1", QStringLiteral("马上备份"));
    edt2 = NewEdit(backupPage, "edt2");
    btn7 = NewButton(backupPage, "btn7", QStringLiteral("浏览..."));
    btn3 = NewButton(backupPage, "btn3", QStringLiteral("马上恢复"));
    auto* grid = new QGridLayout(backupPage);
    grid->addWidget(new QLabel(QStringLiteral("备份路径："), backupPage), 0, 0);
    grid->addWidget(edt1, 0, 1);
    grid->addWidget(btn6, 0, 2);
    grid->addWidget(btn1, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("恢复路径："), backupPage), 2, 0);
    grid->addWidget(edt2, 2, 1);
    grid->addWidget(btn7, 2, 2);
    grid->addWidget(btn3, 3, 1, Qt::AlignLeft);
    // Row 4 holds nothing and takes the spare height, so the four rows above stay together at the
    // top.
    grid->setRowStretch(4, 1);
    pgc1->addTab(backupPage, QStringLiteral("系统数据备份和恢复"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgc1);

    connect(btn1, &QPushButton::clicked, this, &TfrmDatabaseSet::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmDatabaseSet::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmDatabaseSet::btn3Click);
    connect(btn6, &QPushButton::clicked, this, &TfrmDatabaseSet::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &TfrmDatabaseSet::btn7Click);
    // FormShow is handed over as a callback, not called here, so building the window does not yet
    // touch the main window's connection.
    new LoadOnShow(this, [this] { FormShow(); });
}

// Backup and restore rely on this assignment, so it has to run before either button is used.
void TfrmDatabaseSet::FormShow() { rmtbckp1.UserConn = frmMain->userconn; }

// Makes a name without the colons that Windows forbids in file names. The year comes first and
// each part has a fixed width, so names sort by time; a time of 14:07:09 ends the name as
// 14_07_09.bak.
QString TfrmDatabaseSet::ProposedBackupName(const QDateTime& now) {
    QString stamp = now.toString("yyyy-MM-dd HH:mm:ss");
    for (const QChar c : {QChar('-'), QChar(':'), QChar(' ')}) stamp.replace(c, '_');
    return "zq" + stamp + ".bak";
}

// Picks a path and writes nothing itself; cancelling leaves edt1 as it was. The proposed name goes
// in as the start path, whose last part Qt preselects as the file name.
void TfrmDatabaseSet::btn6Click() {
    QFileDialog dialog(this, QStringLiteral("备份路径"), ProposedBackupName(DeskClock::Now()), kBackupFilter);
    dialog.setObjectName("dlgSaveBackup");
    // Save mode accepts a name that does not exist yet, which a new backup needs; a file dialog
    // opens in open mode by default.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) edt1->setText(dialog.selectedFiles().first());
}

void TfrmDatabaseSet::btn7Click() {
    QFileDialog dialog(this, QStringLiteral("恢复路径"), QString(), kBackupFilter);
    dialog.setObjectName("dlgOpenBackup");
    // Unlike the backup dialog, this one accepts just a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) edt2->setText(dialog.selectedFiles().first());
}

// Asks once, then sends one TRUNCATE for each of seven tables as a single batch. TRUNCATE takes no
// condition, so a listed table loses all its rows. A new table of recorded data must be added to
// this list to be emptied too.
void TfrmDatabaseSet::btn2Click() {
    if (!Confirmed(this, QStringLiteral("确定清空系统全部数据吗？删除不可恢复！"))) return;
    const QStringList statements = {
        "TRUNCATE TABLE [Department]", "TRUNCATE TABLE [Employee]", "TRUNCATE TABLE [ExchangLog]",
        "TRUNCATE TABLE [SignLog]",    "TRUNCATE TABLE [SmsLog]",   "TRUNCATE TABLE [SysLog]",
        "TRUNCATE TABLE [Meeting]"};
    Tell(this, frmMain->dba.ExecuteBatchSql(statements) ? QStringLiteral("清除系统全部数据成功！")
                                                        : QStringLiteral("清除系统全部数据失败，请稍候再试！"));
}

// The path is trimmed first, so one made of blanks is refused like an empty one, before the busy
// window appears.
void TfrmDatabaseSet::btn1Click() {
    const QString path = edt1->text().trimmed();
    if (path.isEmpty()) {
        Tell(this, QStringLiteral("备份路径不能为空，点击浏览，请先选择备份路径！"));
        return;
    }
    auto busy = ShowProcessForm(kBusy);
    const bool done = rmtbckp1.BackupDatabase(frmMain->s_DatabaseId, path);
    // The busy window is dropped before the result is told, so it does not stay up while the
    // message waits for an answer.
    busy.reset();
    Tell(this, done ? QStringLiteral("系统数据备份成功！") : QStringLiteral("系统数据备份失败，请稍候再试！"));
}

// Checks the path before asking, so the user is not made to confirm a restore that cannot start.
// The restore goes to the same s_DatabaseId that the backup reads from, replacing the data in use.
void TfrmDatabaseSet::btn3Click() {
    const QString path = edt2->text().trimmed();
    if (path.isEmpty()) {
        Tell(this, QStringLiteral("恢复文件不能为空，点击浏览，请先选择备份文件！"));
        return;
    }
    if (!Confirmed(this, QStringLiteral("您确定还原数据库吗？原有数据将被覆盖！"))) return;
    auto busy = ShowProcessForm(kBusy);
    const bool done = rmtbckp1.RestoreDatabase(frmMain->s_DatabaseId, path);
    busy.reset();
    Tell(this, done ? QStringLiteral("数据库还原成功！") : QStringLiteral("对不起，数据库还原失败！"));
}
