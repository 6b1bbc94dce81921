/*
 * Signs the operator on through a modal dialog that works on frmMain's connection. A login click
 * passes the typed account and password to the connection, turns the outcome into a message or
 * goes on to read the operator's record, and hands that record to frmMain before the dialog
 * accepts. The caller reads executed afterwards to tell a completed sign-on from a cancelled one,
 * while isconnected tells the cancel path whether there is a connection to close. frmMain and its
 * userconn must exist before the dialog is shown.
 */
#include "app/LoginForm.h"

#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/SetupForm.h"
#include "app/UGlobalvar.h"
#include "data/QuotedStr.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {
const QString kInfoCaption = QStringLiteral("操作提示");
}

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LoginForm");
    setWindowTitle(QStringLiteral("操作员登录"));
    imgLogin = new QLabel(this);
    imgLogin->setObjectName("imgLogin");
    imgLogin->setAlignment(Qt::AlignCenter);
    edtUserId = new QLineEdit(this);
    edtUserId->setObjectName("edtUserId");
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    btnLogin = new QPushButton(QStringLiteral("登录"), this);
    btnLogin->setObjectName("btnLogin");
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName("btnCancel");
    btnSetup = new QPushButton(QStringLiteral("配置"), this);
    btnSetup->setObjectName("btnSetup");
    btnSetup->setVisible(false);
    // Enter is handled by the fields themselves, never by a default button.
    for (QPushButton* b : {btnLogin, btnCancel, btnSetup}) b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(imgLogin, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("账号："), this), 1, 0);
    grid->addWidget(edtUserId, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("密码："), this), 2, 0);
    grid->addWidget(edtPassword, 2, 1, 1, 3);
    grid->addWidget(btnSetup, 3, 1);
    grid->addWidget(btnLogin, 3, 2);
    grid->addWidget(btnCancel, 3, 3);

    connect(btnLogin, &QPushButton::clicked, this, &TLoginForm::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &TLoginForm::btnCancelClick);
    connect(btnSetup, &QPushButton::clicked, this, &TLoginForm::btnSetupClick);
    edtUserId->installEventFilter(this);
    edtPassword->installEventFilter(this);
}

void TLoginForm::showEvent(QShowEvent* event) {
    // Each showing starts afresh, so neither the flags nor the password of an earlier attempt
    // carry over.
    executed = false;
    isconnected = false;
    edtPassword->clear();
    if (UGlobalvar::OperatorAccountEditable) {
        edtUserId->clear();
        edtUserId->setReadOnly(false);
        edtUserId->setFocus();
    } else {
        edtUserId->setText("zq001");
        edtUserId->setReadOnly(true);
        edtPassword->setFocus();
    }
    // A missing picture leaves the space empty; it never stands in the way of signing on.
    const QPixmap picture(frmMain->s_DefaultDir + "login.jpg");
    if (!picture.isNull()) imgLogin->setPixmap(picture);
    QDialog::showEvent(event);
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtUserId)
                edtPassword->setFocus();
            else if (watched == edtPassword)
                btnLoginClick();
            // Enter is consumed in both fields. Passed on, it would reach the field and then the
            // dialog, which has its own handling of Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginForm::btnLoginClick() {
    const QString account = edtUserId->text().trimmed();
    if (account.isEmpty()) {
        Messages::show(this, QStringLiteral("参数不全，请重新输入！"), kInfoCaption, Messages::Icon::Information);
        return;
    }
    // Spaces at either end are dropped here and are never part of the password that is sent.
    const QString password = edtPassword->text().trimmed();
    UserId = account;
    TUserConnection& connection = *frmMain->userconn;
    connection.UserId = account;
    // The server alone checks the password: it opens a session for the right one only.
    connection.UserPassword = password;
    const QString invalidAccount = QStringLiteral("对不起，您输入的用户<帐号>无效，请重新输入！");
    const QString invalidPassword = QStringLiteral("对不起，您输入的用户<密码>无效，请重新输入！");
    connection.Connect();
    switch (connection.lastOutcome()) {
    case ConnectOutcome::Connected:
        break;
    case ConnectOutcome::UnknownAccount:
        Messages::show(this, invalidAccount, kInfoCaption, Messages::Icon::Error);
        return;
    case ConnectOutcome::WrongPassword:
        Messages::show(this, invalidPassword, kInfoCaption, Messages::Icon::Error);
        return;
    case ConnectOutcome::Throttled:
        Messages::show(this, QStringLiteral("密码错误次数过多，请 %1 秒后再试！").arg(connection.retryAfterSeconds()),
                       kInfoCaption, Messages::Icon::Error);
        return;
    default:
        Messages::show(this, QStringLiteral("对不起，连接服务器失败，请先配置联网参数后再试！"),
                       QStringLiteral("连接失败"), Messages::Icon::Error);
        return;
    }
    // Set before the operator's record is read: if that read fails, the dialog stays open with the
    // connection up, and a cancel must then close it.
    isconnected = true;
    auto op = TOperator::ReadFromDB(frmMain->dba, "OperatorId=" + QuotedStr(account));
    if (!op) {
        Messages::show(this, invalidAccount, kInfoCaption, Messages::Icon::Error);
        return;
    }
    frmMain->a_Operator = std::move(op);
    // Attached only when sign-on is complete, because the handler ends the program, while a failed
    // attempt before this point can simply be repeated.
    frmMain->AttachLostConnectionHandler();
    executed = true;
    accept();
}

void TLoginForm::btnCancelClick() {
    // Also keeps UpdateFound from asking about a new version once the operator has given up.
    frmMain->shutdown = true;
    if (isconnected) frmMain->userconn->Disconnect();
    // The base class is named on purpose: a plain reject() would come back here through the
    // override and never end.
    QDialog::reject();
}

// Qt sends Escape and the window's close button through reject, so they take the same path as the
// cancel button.
void TLoginForm::reject() { btnCancelClick(); }

void TLoginForm::btnSetupClick() {
    TSetupForm setup(this);
    if (setup.exec() != QDialog::Accepted) return;
    // The new values hold for the rest of the run.
    frmMain->userconn->UserId.clear();
    frmMain->userconn->UserPassword.clear();
    // Copies frmMain's settings into the connection object again, so the next login click connects
    // with them.
    frmMain->ConfigureConnection();
}
