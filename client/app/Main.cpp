#include "app/Main.h"

#include "app/DateFormats.h"
#include "app/LoginForm.h"
#include "app/MessageBox.h"
#include "app/ProfileFile.h"
#include "app/UGlobalvar.h"
#include "common/BuildSettings.h"
#include "common/PasswordCipher.h"
#include "desk/FaceSignature.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>

TfrmMain* frmMain = nullptr;

namespace {

const QString kSettingsFile = QStringLiteral("tovra.ini");
constexpr int kStatusWidths[4] = {380, 160, 280, 50};

}  // namespace

TfrmMain::TfrmMain(QString defaultDir, QWidget* parent)
    : QMainWindow(parent), userconn(new TUserConnection(this)), defaultDir_(std::move(defaultDir)) {
    frmMain = this;
    setObjectName("frmMain");
    BuildMenu();
    BuildStatusBar();
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::BuildMenu() {
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统设置"));
    system->setObjectName("mnuSystem");
    auto add = [&](const char* name, const QString& caption) {
        QAction* action = system->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    actdepartmentlist = add("actdepartmentlist", QStringLiteral("分店设置"));
    actroleform = add("actroleform", QStringLiteral("角色设置"));
    actuserform = add("actuserform", QStringLiteral("操作员设置"));
    system->addSeparator();
    actdatabaseset = add("actdatabaseset", QStringLiteral("数据库备份恢复"));
}

void TfrmMain::BuildStatusBar() {
    for (int i = 0; i < 4; ++i) {
        statusPanels[i] = new QLabel(this);
        statusPanels[i]->setObjectName(QStringLiteral("stat1Panel%1").arg(i));
        statusPanels[i]->setMinimumWidth(kStatusWidths[i]);
        if (i > 0) statusPanels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(statusPanels[i], i == 3 ? 1 : 0);
    }
    statusBar()->setObjectName("stat1");
}

void TfrmMain::SetSysDateFormat() {
    // Dates go through DateFormats everywhere; the locale is fixed so nothing the
    // system changes during the run alters how the desk writes them.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void TfrmMain::ReadSysSetIni() { UGlobalvar::ReadSysSetIni(ProfileFile(s_DefaultDir + kSettingsFile)); }

QString TfrmMain::EncryptPassword(const QString& plain) const {
    return QString::fromStdString(quorvel::encryptPassword(plain.toStdString()));
}

QString TfrmMain::DecryptPassword(const QString& enciphered) const {
    return QString::fromStdString(quorvel::decryptPassword(enciphered.toStdString()));
}

void TfrmMain::ConfigureConnection() {
    userconn->RootNodeId = userconn->UserNodeId = s_NodeId;
    userconn->RootNodeAddress = userconn->UserNodeAddress = s_NodeAddress;
    userconn->UserNodeMsgPort = s_MsgPort;
    userconn->UserNodeTaskPort = s_TaskPort;
    userconn->TransferKey = s_TransferKey;
    userconn->Security = {s_UseTls, s_TlsCaFile};
    userconn->DatabaseId = s_DatabaseId;
    dba.UserConn = userconn;
    dba.TargetNodeId = userconn->UserNodeId;
    dba.TargetDatabaseId = s_DatabaseId;
    usermanage.UserConn = userconn;
    usermanage.TargetNodeId = userconn->UserNodeId;
}

bool TfrmMain::FormCreate() {
    SetSysDateFormat();
    shutdown = false;
    s_DefaultDir = (defaultDir_.isEmpty() ? QCoreApplication::applicationDirPath() : defaultDir_) + "/";

    const ProfileFile ini(s_DefaultDir + kSettingsFile);
    if (ini.exists()) {
        s_NodeAddress = ini.readString("System", "Node Server Address", "127.0.0.1", 32);
        s_MsgPort = ini.readInteger("System", "Message Port", 5882);
        s_TaskPort = ini.readInteger("System", "Task Port", 5881);
        s_WebPort = ini.readInteger("System", "Web Port", 1880);
        s_NodeId = ini.readString("System", "Node Id", "china", 32);
        s_DatabaseId = ini.readString("System", "Database Id", "tovra", 48);
        s_ProvinceId = ini.readString("System", "Province List", "33", 200);
    } else {
        s_NodeAddress = "127.0.0.1";
        s_MsgPort = 5882;
        s_TaskPort = 5881;
        s_WebPort = 1880;
        s_NodeId = "china";
        s_DatabaseId = "zurider";
        s_ProvinceId = "33";
    }
    // The middleware's own settings; safe defaults when the file has none.
    s_TransferKey = ini.readString("System", "Transfer Key", QStringLiteral(QUORVEL_DEFAULT_TRANSFER_KEY), 64);
    s_UseTls = ini.readString("System", "Use TLS", "false", 32) == "true";
    s_TlsCaFile = ini.readString("System", "TLS CA File", QString(), 260);

    // Whatever the file says, the desk works with its own database on the server it was built for.
    s_DatabaseId = "Quorvel";
    s_NodeAddress = QStringLiteral(QUORVEL_SERVER_ADDRESS);

    s_UpdateUrl = "http://" + s_NodeAddress + (s_WebPort != 80 ? ":" + QString::number(s_WebPort) : QString()) +
                  "/update/Update.ini";
    // The update check starts here, with s_UpdateUrl, once it is part of the desk.

    ConfigureConnection();
    ReadSysSetIni();

    TLoginForm login(this);
    login.exec();
    if (!login.executed) {
        shutdown = true;
        exitCode = 0;
        return false;
    }

    setWindowTitle(UGlobalvar::ProductTitle);
    statusPanels[0]->setText(QStringLiteral("开发商：") + UGlobalvar::DeveloperName);
    statusPanels[1]->setText(QStringLiteral("操作员：") + a_Operator->f_OperatorName());

    const bool administrator = a_Operator->f_RoleId() == "00";
    for (QAction* action : {actdatabaseset, actuserform, actroleform, actdepartmentlist}) action->setEnabled(administrator);

    userconn->BindRoleId(a_Operator->f_RoleId());

    if (!ReadDomain()) {
        Messages::show(this, QStringLiteral("对不起，读取使用单位信息失败，系统无法运行！"), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        shutdown = true;
        userconn->Disconnect();
        exitCode = 1;
        return false;
    }
    statusPanels[2]->setText(QStringLiteral("使用单位：") + a_Domain->f_DomainName());
    UGlobalvar::appid = a_Domain->f_appid();
    UGlobalvar::AppSecret = a_Domain->f_AppSecret();
    UGlobalvar::youtuSecretKey = a_Domain->f_youtuSecretKey();
    UGlobalvar::YoutuQQ = a_Domain->f_YoutuQQ();
    UGlobalvar::youtusignature = a_Domain->f_youtusignature();

    RenewSignatureIfDue(dba, a_Domain->f_youtuexpirestime(), QDateTime::currentDateTime(), this);
    return true;
}

bool TfrmMain::ReadDomain() {
    a_Domain = TDomain::ReadFromDB(dba);
    return a_Domain != nullptr;
}

void TfrmMain::AttachLostConnectionHandler() {
    connect(userconn, &TUserConnection::OnDisconnect, this, &TfrmMain::userconnDisconnect, Qt::UniqueConnection);
}

void TfrmMain::userconnDisconnect() {
    if (shutdown) return;
    Messages::show(this, QStringLiteral("不好意思，因服务器或网络原因，与中间件断开了！本程序无法继续运行！"),
                   QStringLiteral("错误信息"), Messages::Icon::Error);
    shutdown = true;
    QCoreApplication::exit(1);
}
