/*
 * Runs the desk's main window from start-up to exit. FormCreate reads the settings, starts the
 * update check, prepares the connection and runs the sign-on; after that it fills the function
 * tree, reads the organisation record and starts the clock, or returns false with exitCode set
 * when the program should end. Menu, toolbar and tree lead to OpenMemu, which checks the right and
 * opens a tab or a modal window by class name. The shutdown flag is shared by the ways out: once
 * it is set, neither a lost connection nor a found update opens a dialog.
 */
#include "app/Main.h"

#include "app/FaceSignature.h"
#include "app/LoginForm.h"
#include "app/MessageBox.h"
#include "app/ProcessForm.h"
#include "app/ProfileFile.h"
#include "app/Rights.h"
#include "app/UGlobalvar.h"
#include "app/UpdateForm.h"
#include "common/BuildSettings.h"
#include "common/PasswordCipher.h"
#include "data/DateFormats.h"
#include "data/DeskClock.h"
#include "platform/HttpPost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSplitter>
#include <QSslConfiguration>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor. Other windows reach the connection, the
// operator and the busy window through it, so it must be set before they are used.
TfrmMain* frmMain = nullptr;

namespace {

const QString kSettingsFile = QStringLiteral("tovra.ini");
// The section of the update-info file, and the program the updater starts anew.
const QString kProductName = QStringLiteral("Quorvel");
const QString kExeName = QStringLiteral("QuorvelDesk");
const QString kHomeTab = QStringLiteral("首页");
constexpr int kStatusWidths[4] = {380, 160, 280, 50};

// The functions of the menu and the toolbar, opened through OpenMemu like the tree's.
// Type 0 opens a tab, 1 a modal dialog; the right tested is the one the class registered.
struct Function {
    const char* action;
    const char* menuCaption;
    const char* toolCaption;  // null: not on the toolbar
    const char* tabCaption;
    const char* className;
    int type;
    const char* icon;
};

// The action name is the key by which kMenus and kToolbar find an entry, so a new function needs
// the same spelling there. The tab caption must differ from those of the other functions: OpenMemu
// takes an open tab with the same caption for the function itself and opens nothing new.
const Function kFunctions[] = {
    {"actpasswordform", "登录密码修改", nullptr, "登录密码修改", "TPasswordForm", 1, nullptr},
    {"actdatabaseset", "数据库备份恢复", nullptr, "数据库备份恢复", "TfrmDatabaseSet", 1, nullptr},
    {"act5emplist", "人员信息", "会员信息", "会员信息列表", "TfrmEmpList", 0, "emplist"},
    {"act4addemp", "新增人员", "新增会员", "新增会员信息", "TfrmAddEmp", 0, "addemp"},
    {"act6cardlevel", "人员等级设置", nullptr, "会员等级设置", "TfrmCardLevel", 0, nullptr},
    {"act7department", "人员类别", "会员类别", "会员类别设置", "TfrmDepartment", 0, "department"},
    {"act8cardsign", "开始签到", "开始签到", "开始签到", "TfrmCardSign", 0, "cardsign"},
    {"act9signlog", "签到统计", "综合统计", "签到综合统计", "TfrmSignLog", 0, "signlog"},
    {"act10exchanglog", "礼品兑换统计", "兑换统计", "礼品兑换统计", "TfrmExchangLog", 0, "exchanglog"},
    {"act1AddPointLog", "手工添加积分记录", nullptr, "手工添加积分记录", "TfrmAddPointLog", 0, nullptr},
    {"act11todayremind", "今日提醒", "今日提醒", "今日提醒", "TfrmTodayRemind", 0, "todayremind"},
    {"act12smsmass", "短信群发", "短信群发", "短信群发", "TfrmSmsMass", 0, "smsmass"},
    {"act13smslog", "短信发送记录", "发送记录", "短信发送记录", "TfrmSmsLog", 0, "smslog"},
    {"actsysset", "系统参数设置", "参数设置", "系统参数设置", "TfrmSysSet", 0, "sysset"},
    {"act1SignDetailLog", "签到明细统计", "明细统计", "签到明细统计", "TfrmSignDetailLog", 0, "signdetaillog"},
    {"act1Gift", "礼品设置", "礼品设置", "礼品设置", "TfrmGift", 0, "gift"},
    {"actmeeting", "场次设置", nullptr, "场次设置", "TfrmMeeting", 1, nullptr},
    {"actdepartmentlist", "分店设置", nullptr, "分店设置", "TDepartmentListForm", 1, nullptr},
    {"actroleform", "角色设置", nullptr, "角色设置", "TRoleForm", 1, nullptr},
    {"actuserform", "操作员设置", nullptr, "操作员设置", "TUserForm", 1, nullptr},
    {"actdomainform", "使用单位信息设置", nullptr, "使用单位信息设置", "TDomainForm", 1, nullptr},
};

// Each menu in order; "-" is a separator.
const std::pair<const char*, std::vector<const char*>> kMenus[] = {
    {"系统设置",
     {"actpasswordform", "actsysset", "actmeeting", "-", "actdepartmentlist", "actroleform", "actuserform", "-",
      "actdatabaseset", "-", "actdomainform", "-", "act14close"}},
    {"人员信息", {"act4addemp", "act5emplist", "-", "act7department", "act6cardlevel"}},
    {"会员签到", {"act8cardsign", "act9signlog", "act1SignDetailLog", "act10exchanglog", "act1AddPointLog"}},
    {"提醒信息", {"act11todayremind", "act12smsmass", "act13smslog"}},
    {"关于我们", {"acthelp", "-", "actabout"}},
};

const std::vector<const char*> kToolbar = {"-",
                                           "act7department",
                                           "act4addemp",
                                           "act5emplist",
                                           "-",
                                           "act8cardsign",
                                           "act1SignDetailLog",
                                           "act9signlog",
                                           "act1Gift",
                                           "act10exchanglog",
                                           "-",
                                           "act11todayremind",
                                           "act12smsmass",
                                           "act13smslog",
                                           "-",
                                           "actsysset",
                                           "-",
                                           "act14close",
                                           "-"};

QFont captionFont(bool bold, int pointSize = 10) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setBold(bold);
    font.setPointSize(pointSize);
    return font;
}

}  // namespace

// Builds the widgets and leaves the settings, the sign-on and the start of the clock to
// FormCreate. The connection and the network manager are children of the window, so Qt deletes
// them with it.
TfrmMain::TfrmMain(QString defaultDir, QWidget* parent)
    : QMainWindow(parent),
      userconn(new TUserConnection(this)),
      RESTClient1(new QNetworkAccessManager(this)),
      defaultDir_(std::move(defaultDir)) {
    frmMain = this;
    setObjectName("frmMain");
    BuildMenuAndToolbar();
    BuildWorkArea();
    BuildStatusBar();
    Systimer.setInterval(1000);
    connect(&Systimer, &QTimer::timeout, this, &TfrmMain::SystimerTimer);
}

TfrmMain::~TfrmMain() {
    // Tells the destroyed handler set in OpenInTab to leave the tab widget alone, since the tab
    // widget is going away together with its pages.
    destroying_ = true;
    // The pointer is cleared only if it still names this window, so a window created later keeps
    // its own entry.
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::BuildMenuAndToolbar() {
    // Needed only while the menus and the toolbar are put together; the actions themselves belong
    // to the window.
    QHash<QString, QAction*> actions;
    for (const Function& f : kFunctions) {
        auto* action = new QAction(QString::fromUtf8(f.menuCaption), this);
        action->setObjectName(f.action);
        if (f.icon) action->setIcon(QIcon(QStringLiteral(":/toolbar/%1.png").arg(f.icon)));
        // The toolbar shows the icon text and the menus show the text, so one action can carry two
        // captions, such as 人员信息 in the menu and 会员信息 on the toolbar.
        action->setIconText(QString::fromUtf8(f.toolCaption ? f.toolCaption : f.menuCaption));
        // The capture copies the table row. The strings it points to are literals and outlive the
        // action.
        connect(action, &QAction::triggered, this, [this, f] {
            // Looked up at the click and not here, because forms is filled only after the sign-on.
            // For an unknown class the right is 0; OpenMemu then opens an empty tab for type 0 and
            // nothing for type 1.
            const FormClass* formClass = forms.Find(f.className);
            OpenMemu(QString::fromUtf8(f.tabCaption), f.className, f.type, formClass ? formClass->rights : 0);
        });
        actions.insert(f.action, action);
    }
    auto* close = new QAction(QStringLiteral("退出系统"), this);
    close->setObjectName("act14close");
    close->setIcon(QIcon(":/toolbar/close.png"));
    // Closing goes through closeEvent, so this entry asks the same question as the window's own
    // close button.
    connect(close, &QAction::triggered, this, &QWidget::close);
    actions.insert("act14close", close);
    // Help and about are listed and do nothing; about's tip names the version.
    for (const auto& [name, caption] : {std::pair{"acthelp", "帮助文档"}, std::pair{"actabout", "关于软件"}}) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(name);
        actions.insert(name, action);
    }
    const QString about = UGlobalvar::ProductTitle + QStringLiteral(" 版本 ") + TFileVersion::own().toString();
    actions["actabout"]->setToolTip(about);
    actions["actabout"]->setStatusTip(about);

    for (const auto& [title, entries] : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        for (const char* entry : entries) {
            if (QString(entry) == "-")
                menu->addSeparator();
            else
                menu->addAction(actions.value(entry));
        }
    }
    // Kept as members because FormCreate enables these four by whether the operator is an
    // administrator.
    actdatabaseset = actions.value("actdatabaseset");
    actdepartmentlist = actions.value("actdepartmentlist");
    actroleform = actions.value("actroleform");
    actuserform = actions.value("actuserform");

    tlb1 = addToolBar(QStringLiteral("工具栏"));
    tlb1->setObjectName("tlb1");
    tlb1->setMovable(false);
    tlb1->setFixedHeight(91);
    tlb1->setIconSize(QSize(64, 64));
    tlb1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlb1->setFont(captionFont(true, 9));
    tlb1->setStyleSheet("QToolButton { min-width: 71px; max-width: 71px; min-height: 84px; max-height: 88px; }");
    for (const char* entry : kToolbar) {
        if (QString(entry) == "-")
            tlb1->addSeparator();
        else
            tlb1->addAction(actions.value(entry));
    }
}

void TfrmMain::BuildWorkArea() {
    tv1 = new QTreeWidget;
    tv1->setObjectName("tv1");
    tv1->setHeaderHidden(true);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv1->setFont(captionFont(false, 11));
    tv1->setMinimumWidth(180);
    connect(tv1, &QTreeWidget::itemDoubleClicked, this, [this] { tv1DblClick(); });

    rzpgcntrl1 = new QTabWidget;
    rzpgcntrl1->setObjectName("rzpgcntrl1");
    rzpgcntrl1->setTabsClosable(true);
    rzpgcntrl1->setDocumentMode(true);
    rzpgcntrl1->setFont(captionFont(true));
    rzpgcntrl1->setStyleSheet(
        "QTabBar::tab { height: 30px; padding: 0 14px; border-top-left-radius: 6px; "
        "border-top-right-radius: 6px; }");
    imgWelcome = new QLabel;
    imgWelcome->setObjectName("imgWelcome");
    imgWelcome->setScaledContents(true);
    rzpgcntrl1->addTab(imgWelcome, kHomeTab);
    // The home tab has no close button and is never closed.
    rzpgcntrl1->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    rzpgcntrl1->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(rzpgcntrl1, &QTabWidget::tabCloseRequested, this, &TfrmMain::CloseTab);
    // The first press of a double click has already selected the tab, so the current index is the
    // tab that was hit. On the home tab CloseTab does nothing.
    connect(rzpgcntrl1, &QTabWidget::tabBarDoubleClicked, this, [this] { CloseTab(rzpgcntrl1->currentIndex()); });

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("spl1");
    splitter->addWidget(tv1);
    splitter->addWidget(rzpgcntrl1);
    // Only the tab area has a stretch factor, so it takes the extra width when the window grows
    // and the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({265, 1000});
    setCentralWidget(splitter);
}

void TfrmMain::BuildStatusBar() {
    statusBar()->setObjectName("stat1");
    for (int i = 0; i < 4; ++i) {
        statusPanels[i] = new QLabel(this);
        statusPanels[i]->setObjectName(QStringLiteral("stat1Panel%1").arg(i));
        statusPanels[i]->setMinimumWidth(kStatusWidths[i]);
        if (i > 0) statusPanels[i]->setAlignment(Qt::AlignCenter);
        // The last panel, the clock, stretches over whatever width the other three leave.
        statusBar()->addWidget(statusPanels[i], i == 3 ? 1 : 0);
    }
}

void TfrmMain::SystimerTimer() {
    statusPanels[3]->setText(QStringLiteral("系统时间：") + DateFormats::DateTimeToStr(DeskClock::Now()));
}

void TfrmMain::showEvent(QShowEvent* event) {
    // A missing picture leaves the home tab plain.
    const QPixmap welcome(s_DefaultDir + "welcome.jpg");
    if (!welcome.isNull()) imgWelcome->setPixmap(welcome);
    QMainWindow::showEvent(event);
}

// A copy of the program's registry, taken when main() is running and the static registrations are
// done. Until this call Find knows no class.
void TfrmMain::RegFormClass() { forms = FormRegistry::Program(); }

void TfrmMain::FillTree(QTreeWidget* tree) {
    TClientDataSet cds;
    // The order matters beyond the display, because a child can only be hung under a node that
    // already exists. If a row with id 7 and parent 3 came before the row with id 3, row 7 would
    // not appear.
    if (!dba.ReadDataset("select id,parentid,funname,funtype,fundoc,Rights from funtree order by OrderNumber,id",
                         cds)) {
        Messages::show(this, QStringLiteral("读不起，读取分类树失败，请稍后再试！"), QString(), Messages::Icon::None);
        return;
    }
    // Cleared only after a successful read, so a failure leaves the tree as it was.
    tree->clear();
    for (cds.First(); !cds.Eof(); cds.Next()) {
        TMyRc rc;
        rc.id = cds.FieldByName("id").AsInteger();
        rc.funtype = cds.FieldByName("funtype").AsInteger();
        rc.fundoc = cds.FieldByName("fundoc").AsString().trimmed();
        rc.funname = cds.FieldByName("funname").AsString().trimmed();
        rc.Rights = cds.FieldByName("Rights").AsInteger();
        const int parentId = cds.FieldByName("parentid").AsInteger();
        QTreeWidgetItem* node = nullptr;
        if (parentId == 0) {
            node = new QTreeWidgetItem(tree);
        } else {
            // The first node in tree order with that id; a row whose parent is not there yet is left out.
            QTreeWidgetItemIterator it(tree);
            while (*it && (*it)->data(0, Qt::UserRole).value<TMyRc>().id != parentId) ++it;
            if (!*it) continue;
            node = new QTreeWidgetItem(*it);
        }
        node->setText(0, rc.funname);
        // The whole record travels with the node: the parent search above compares its id, and a
        // double click takes caption, class, type and right from it.
        node->setData(0, Qt::UserRole, QVariant::fromValue(rc));
    }
    cds.Close();
    tree->expandAll();
}

void TfrmMain::tv1DblClick() {
    QTreeWidgetItem* node = tv1->currentItem();
    if (!node || !node->parent()) return;  // headings open nothing
    const TMyRc rc = node->data(0, Qt::UserRole).value<TMyRc>();
    OpenMemu(rc.funname, rc.fundoc, rc.funtype, rc.Rights);
}

void TfrmMain::OpenMemu(const QString& AfrmCaption, const QString& AfrmName, int AfrmType, int ARights) {
    // The right is tested first, so without it even a tab that is already open is not brought to
    // the front.
    if (!CheckRight(this, ARights)) return;
    // The search also selects the tab it finds, so asking for an open function again just switches
    // to it. This holds for type 1 too: a tab with the same caption is shown instead of the
    // dialog.
    if (findpage(AfrmCaption) >= 0) return;
    const FormClass* formClass = forms.Find(AfrmName);
    if (AfrmType == 0) {
        OpenInTab(AfrmCaption, AfrmName);
    } else if (AfrmType == 1) {
        // A modal entry with an unknown class does nothing, whereas a tab entry leaves an empty
        // tab.
        if (!formClass) return;
        QWidget* window = formClass->create(nullptr);
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            // exec returns once the dialog is closed. The dialog was created without a parent, so
            // it has to be deleted here.
            dialog->exec();
            delete dialog;
        } else if (auto* module = qobject_cast<Tmain*>(window)) {
            module->ShowModal();  // frees itself on closing
        }
    }
}

QWidget* TfrmMain::OpenInTab(const QString& caption, const QString& className) {
    auto* sheet = new QWidget;
    sheet->setObjectName("tab" + className);
    auto* fill = new QVBoxLayout(sheet);
    fill->setContentsMargins(0, 0, 0, 0);
    rzpgcntrl1->setCurrentIndex(rzpgcntrl1->addTab(sheet, caption));
    // An unknown or unsuitable class leaves the tab empty, without a word.
    const FormClass* formClass = forms.Find(className);
    if (!formClass || !formClass->module) return nullptr;
    QWidget* window = formClass->create(sheet);
    // Drops the leading letter of the class name: "TfrmGift" gives a window named "frmGift" on a
    // sheet named "tabTfrmGift".
    window->setObjectName(className.mid(1));
    // The tab goes when its window closes itself.
    QPointer<QWidget> page(sheet);
    // Two orders are possible. If the window closes itself, the sheet is still in the tab widget
    // and is removed here. If the tab was closed first, the sheet is already off the tab widget,
    // so page is null or indexOf gives -1, and nothing more happens.
    connect(window, &QObject::destroyed, this, [this, page] {
        if (page && !destroying_) CloseTab(rzpgcntrl1->indexOf(page));
    });
    // The sheet was made the current tab before the window was created, and Qt does not show a
    // child added to a visible parent by itself.
    window->show();
    return window;
}

// Returns the index of the first tab with this caption, or -1. It is more than a query: a tab that
// is found becomes the current one.
int TfrmMain::findpage(const QString& scaption) {
    for (int i = 0; i < rzpgcntrl1->count(); ++i) {
        if (rzpgcntrl1->tabText(i) == scaption) {
            rzpgcntrl1->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

// True means the page was already there and is now in front. False with a caption given means an
// empty page was just added, which the caller has to fill; an empty caption adds nothing. The
// second argument has no effect.
bool TfrmMain::gotopage(const QString& scaption, bool) {
    if (scaption.isEmpty()) return false;
    if (findpage(scaption) >= 0) return true;
    rzpgcntrl1->setCurrentIndex(rzpgcntrl1->addTab(new QWidget, scaption));
    return false;
}

void TfrmMain::CloseTab(int index) {
    // A negative index is what indexOf gives for a sheet that has already been removed. The home
    // tab is recognised by its caption, not by its position.
    if (index < 0 || rzpgcntrl1->tabText(index) == kHomeTab) return;
    QWidget* page = rzpgcntrl1->widget(index);
    rzpgcntrl1->removeTab(index);
    // removeTab only takes the page out and does not delete it. The deletion waits for the event
    // loop, because this call may come from a signal of a widget on that very page.
    page->deleteLater();
}

// False means the field is missing or its bytes are not a readable JPG, and the label keeps what
// it showed. An empty field counts as success and clears the label, so the picture of the previous
// record does not stay.
bool TfrmMain::ShowImage(TClientDataSet& DataSet, const QString& FieldName, QLabel* Image, QWidget*) {
    const auto field = DataSet.FindField(FieldName);
    if (!field) return false;
    const QByteArray bytes = field->AsBytes();
    if (bytes.isEmpty()) {
        Image->clear();
        return true;
    }
    QPixmap picture;
    if (!picture.loadFromData(bytes, "JPG")) return false;
    Image->setPixmap(picture);
    return true;
}

// Waits for the answer before returning. The signature is read from UGlobalvar at each call, so a
// renewed one is used from the next request on.
QString TfrmMain::PostHttp(const QString& AUrl, const QString& AStrJson) {
    const QUrl url(AUrl);
    const QByteArray body = AStrJson.toUtf8();
    QNetworkRequest request(url);
    request.setRawHeader("authorization", UGlobalvar::youtusignature.toUtf8());
    request.setRawHeader("host", url.host().toUtf8());
    // Counted in bytes: a length in characters would cut a body holding Chinese text short.
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    // The service takes JSON; without a type of its own Qt would label the body a form.
    request.setRawHeader("Content-Type", "text/json");
    return QString::fromUtf8(PostAndWait(*RESTClient1, request, body, s_HttpTimeoutMs));
}

void TfrmMain::CreateProcessForm(QObject*, const QString& busyText) {
    // A second call while the busy window is up keeps the first window and its text. Calls are not
    // counted, so the first FreeProcessForm closes it for all callers.
    if (!FProgressForm) FProgressForm = ShowProcessForm(busyText);
}

void TfrmMain::FreeProcessForm() { FProgressForm.reset(); }

void TfrmMain::closeEvent(QCloseEvent* event) {
    const auto answer =
        Messages::show(this, QStringLiteral("是否确认退出") + UGlobalvar::ProductTitle + QStringLiteral("？"),
                       QStringLiteral("退出确认"), Messages::Icon::Question, Messages::Buttons::OkCancel);
    if (answer != Messages::Answer::Ok) {
        event->ignore();
        return;
    }
    // The flag is set and the handler detached before the disconnect; otherwise the desk's own
    // goodbye would be reported as a lost connection.
    shutdown = true;
    Systimer.stop();
    disconnect(userconn, &TUserConnection::OnDisconnect, this, nullptr);
    userconn->Disconnect();
    a_Operator.reset();
    a_Domain.reset();
    event->accept();
}

void TfrmMain::SetSysDateFormat() {
    // Dates go through DateFormats everywhere; the locale is fixed so nothing the
    // system changes during the run alters how the desk writes them.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

// Needs s_DefaultDir, so it can run only after FormCreate has set it.
void TfrmMain::ReadSysSetIni() { UGlobalvar::ReadSysSetIni(ProfileFile(s_DefaultDir + kSettingsFile)); }

QString TfrmMain::EncryptPassword(const QString& plain) const {
    return QString::fromStdString(quorvel::encryptPassword(plain.toStdString()));
}

// No value means the text could not be deciphered, which a caller can tell apart from a password
// that is empty.
std::optional<QString> TfrmMain::DecryptPassword(const QString& enciphered) const {
    const auto plain = quorvel::decryptPassword(enciphered.toStdString());
    if (!plain) return std::nullopt;
    return QString::fromStdString(*plain);
}

// Only copies the settings and opens nothing; the connection is made by the login click. It runs
// at start-up and again after the network-settings dialog. The root node and the user node get the
// same id and address.
void TfrmMain::ConfigureConnection() {
    userconn->RootNodeId = userconn->UserNodeId = s_NodeId;
    userconn->RootNodeAddress = userconn->UserNodeAddress = s_NodeAddress;
    userconn->UserNodeMsgPort = s_MsgPort;
    userconn->UserNodeTaskPort = s_TaskPort;
    userconn->TransferKey = s_TransferKey;
    userconn->Security = {s_UseTls, s_TlsCaFile};
    userconn->DatabaseId = s_DatabaseId;
    // Both helpers hold the same connection object, so the session opened at sign-on serves them
    // without further steps.
    dba.UserConn = userconn;
    usermanage.UserConn = userconn;
}

bool TfrmMain::FormCreate() {
    SetSysDateFormat();
    shutdown = false;
    // Ends in a slash because file names are appended to it directly, as in s_DefaultDir +
    // "welcome.jpg".
    s_DefaultDir = (defaultDir_.isEmpty() ? QCoreApplication::applicationDirPath() : defaultDir_) + "/";

    const ProfileFile ini(s_DefaultDir + kSettingsFile);
    if (ini.exists()) {
        s_MsgPort = ini.readInteger("System", "Message Port", 5882);
        s_TaskPort = ini.readInteger("System", "Task Port", 5881);
        s_WebPort = ini.readInteger("System", "Web Port", 1880);
        s_NodeId = ini.readString("System", "Node Id", "china", 32);
        s_ProvinceId = ini.readString("System", "Province List", "33", 200);
    } else {
        s_MsgPort = 5882;
        s_TaskPort = 5881;
        s_WebPort = 1880;
        s_NodeId = "china";
        s_ProvinceId = "33";
    }
    // The middleware's own settings; safe defaults when the file has none.
    s_TransferKey = ini.readString("System", "Transfer Key", QStringLiteral(QUORVEL_DEFAULT_TRANSFER_KEY), 64);
    // Compared as a whole word: a value such as "1" or "yes" leaves TLS off.
    s_UseTls = ini.readString("System", "Use TLS", "false", 32) == "true";
    s_TlsCaFile = ini.readString("System", "TLS CA File", QString(), 260);
    s_FaceApiUrl = ini.readString("System", "Face API URL", "http://api.youtu.qq.com", 260);

    // Whatever the file says ("Node Server Address", "Database Id"), the desk works with its
    // own database on the server it was built for; only the network-settings dialog changes them.
    s_DatabaseId = "Quorvel";
    s_NodeAddress = QStringLiteral(QUORVEL_SERVER_ADDRESS);

    // With TLS on, the server's web port speaks HTTPS with the certificate the CA file vouches for.
    if (s_UseTls && !s_TlsCaFile.isEmpty()) {
        // The certificates are added to those already in the default configuration. This must come
        // before the update check, because a request takes the default that holds when it is made.
        QSslConfiguration https = QSslConfiguration::defaultConfiguration();
        https.addCaCertificates(s_TlsCaFile);
        QSslConfiguration::setDefaultConfiguration(https);
    }
    s_UpdateUrl = QString(s_UseTls ? "https://" : "http://") + s_NodeAddress +
                  (s_WebPort != 80 ? ":" + QString::number(s_WebPort) : QString()) + "/update/Update.ini";
    // A desk built without the publisher's key could install nothing: it does not ask.
    if (!updatePublicKey.isEmpty())
        updateCheck.CheckUpdate({s_UpdateUrl}, kProductName, ownVersion, this,
                                [this](bool newer, const TFileVersion& found) { UpdateFound(newer, found); });

    ConfigureConnection();
    // Read before the dialog opens, because its showEvent asks UGlobalvar whether the account may
    // be typed.
    ReadSysSetIni();

    TLoginForm login(this);
    login.exec();
    // Leaving the dialog in any way other than a completed sign-on is a normal end of the program,
    // hence exit code 0.
    if (!login.executed) {
        shutdown = true;
        exitCode = 0;
        return false;
    }

    RegFormClass();
    FillTree(tv1);
    setWindowTitle(UGlobalvar::ProductTitle);
    statusPanels[0]->setText(QStringLiteral("开发商：") + UGlobalvar::DeveloperName);
    // The dialog stores the operator before it sets executed, so a_Operator is not null from here
    // on.
    statusPanels[1]->setText(QStringLiteral("操作员：") + a_Operator->f_OperatorName());

    const bool administrator = a_Operator->IsAdministrator();
    for (QAction* action : {actdatabaseset, actuserform, actroleform, actdepartmentlist})
        action->setEnabled(administrator);

    userconn->BindRoleId(a_Operator->f_RoleId());

    if (!ReadDomain()) {
        Messages::show(this, QStringLiteral("对不起，读取使用单位信息失败，系统无法运行！"), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        // The lost-connection handler has been attached since the sign-on. Setting the flag before
        // Disconnect keeps it from adding a second message to the one just shown.
        shutdown = true;
        userconn->Disconnect();
        exitCode = 1;
        return false;
    }
    statusPanels[2]->setText(QStringLiteral("使用单位：") + a_Domain->f_DomainName());
    // These values must be in place before RenewSignatureIfDue, which builds its text from the
    // first two and YoutuQQ and signs it with the secret key. If the stored signature is not due,
    // the one loaded here stays in use.
    UGlobalvar::appid = a_Domain->f_appid();
    UGlobalvar::AppSecret = a_Domain->f_AppSecret();
    UGlobalvar::youtuSecretKey = a_Domain->f_youtuSecretKey();
    UGlobalvar::YoutuQQ = a_Domain->f_YoutuQQ();
    UGlobalvar::youtusignature = a_Domain->f_youtusignature();

    RenewSignatureIfDue(dba, a_Domain->f_youtuexpirestime(), DeskClock::Now(), this);
    // Called once by hand so the clock shows the time at once and not only after the first second.
    SystimerTimer();
    Systimer.start();
    return true;
}

void TfrmMain::UpdateFound(bool newer, const TFileVersion& found) {
    // The answer to the check can arrive while the sign-on dialog is open, or after the operator
    // has decided to leave. In the second case nothing is asked.
    if (!newer || shutdown) return;
    // Asked over whatever window is open, the sign-on dialog as well.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    if (Messages::show(over,
                       QStringLiteral("检测到") + UGlobalvar::ProductTitle + QStringLiteral("有新版本: ") +
                           found.toString() + "\n" + QStringLiteral("是否升级？"),
                       QStringLiteral("确认"), Messages::Icon::Question,
                       Messages::Buttons::YesNo) != Messages::Answer::Ok)
        return;
    const TUpdateInfo info{{kExeName}, {s_UpdateUrl}, kProductName, UGlobalvar::ProductTitle};
    TfrmUpdate update(info, s_DefaultDir, updatePublicKey, over);
    update.exec();
    // A dialog closed without an installation leaves the running desk as it is.
    if (!update.installed) return;
    // The new program takes over; this one ends as a cancelled sign-on or a closed desk would.
    if (!QProcess::startDetached(s_DefaultDir + info.ExeNames.first(), {}, s_DefaultDir))
        Messages::show(over, QStringLiteral("升级已完成，请重新启动") + UGlobalvar::ProductTitle + QStringLiteral("。"),
                       QStringLiteral("提示信息"), Messages::Icon::Information);
    shutdown = true;
    // An operator is held only after the sign-on, when there is a session to end and a handler to
    // detach.
    if (a_Operator) {
        disconnect(userconn, &TUserConnection::OnDisconnect, this, nullptr);
        userconn->Disconnect();
    }
    // Ends nested event loops as well. During the sign-on, login.exec() returns with executed
    // still false, and FormCreate takes the same path as for a cancelled sign-on.
    QCoreApplication::exit(0);
}

bool TfrmMain::ReadDomain() {
    // The new record replaces the one held before; null means it could not be read, and FormCreate
    // then refuses to run the desk.
    a_Domain = TDomain::ReadFromDB(dba);
    return a_Domain != nullptr;
}

void TfrmMain::AttachLostConnectionHandler() {
    // The unique connection keeps a repeated call from attaching the handler twice, which would
    // show the message twice. Qt can compare only member functions this way, so the slot must not
    // become a lambda.
    connect(userconn, &TUserConnection::OnDisconnect, this, &TfrmMain::userconnDisconnect, Qt::UniqueConnection);
}

void TfrmMain::userconnDisconnect() {
    // The program's own exits set the flag before they disconnect, so only a connection lost from
    // outside gets past this line.
    if (shutdown) return;
    Messages::show(this, QStringLiteral("不好意思，因服务器或网络原因，与中间件断开了！本程序无法继续运行！"),
                   QStringLiteral("错误信息"), Messages::Icon::Error);
    shutdown = true;
    // Exit code 1 tells this end apart from a normal close or a cancelled sign-on, which give 0.
    QCoreApplication::exit(1);
}
