#pragma once
// The desk's main window. It owns the connection to the server, the accessor,
// the signed-on operator and the organisation record for the whole run; every
// other window reaches them through frmMain.
#include "app/FormRegistry.h"
#include "app/UpdateCheck.h"
#include "data/ClientDataSet.h"
#include "data/DbAccessor.h"
#include "data/Entity_Domain.h"
#include "data/Entity_Operator.h"
#include "data/UserConnection.h"
#include "data/UserManage.h"
#include "platform/UpdateSignature.h"

#include <QLabel>
#include <QMainWindow>
#include <QMetaType>
#include <QTimer>
#include <memory>
#include <optional>

class QAction;
class QNetworkAccessManager;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;

// What a node of the function tree opens.
struct TMyRc {
    int id = 0;
    int funtype = 0;  // 0 a tab, 1 a modal dialog
    QString fundoc;   // window class name
    QString funname;  // caption of the node and of its tab
    int Rights = 0;   // position in the rights string
};
Q_DECLARE_METATYPE(TMyRc)

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // defaultDir: where "tovra.ini" and the pictures are; the executable's folder when empty.
    explicit TfrmMain(QString defaultDir = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The start-up: settings, connection, sign-on, the organisation record.
    // False when the desk must end (sign-on given up); `exitCode` says how.
    bool FormCreate();
    int exitCode = 0;

    void SetSysDateFormat();
    void ReadSysSetIni();
    QString EncryptPassword(const QString& plain) const;
    // Nothing for a stored text the cipher cannot have written.
    std::optional<QString> DecryptPassword(const QString& enciphered) const;

    // The window classes the program registered, and the function tree from table funtree.
    void RegFormClass();
    void FillTree(QTreeWidget* tree);
    void OpenMemu(const QString& AfrmCaption, const QString& AfrmName, int AfrmType, int ARights);
    // A new tab with the registered module window className in it, shown; the window, or
    // null when no such module is registered (the tab then stays empty).
    QWidget* OpenInTab(const QString& caption, const QString& className);
    int findpage(const QString& scaption);
    bool gotopage(const QString& scaption, bool newpage);

    // Copies a picture column of the current row into image; empty clears it.
    // False (picture left as it was) when the bytes cannot be read as a JPEG.
    bool ShowImage(TClientDataSet& DataSet, const QString& FieldName, QLabel* Image, QWidget* Panel);

    // POSTs AStrJson to AUrl with the held face-service signature; the answer's
    // text, or empty when the request failed or timed out.
    QString PostHttp(const QString& AUrl, const QString& AStrJson);

    // The desk's one busy window, whichever window's work it covers (one at a time);
    // FreeProcessForm when the work ends.
    void CreateProcessForm(QObject* owner, const QString& busyText);
    void FreeProcessForm();
    QWidget* ProgressForm() const { return FProgressForm.get(); }

    // Binds connection and accessor to the connection values.
    void ConfigureConnection();
    // Attached once an operator has signed on: a lost server ends the desk.
    void AttachLostConnectionHandler();

    // Connection values (from "tovra.ini", overridden as the start-up says).
    QString s_DefaultDir;
    QString s_NodeAddress;
    int s_MsgPort = 0;
    int s_TaskPort = 0;
    int s_WebPort = 0;
    QString s_NodeId;
    QString s_DatabaseId;
    QString s_ProvinceId;
    QString s_TransferKey;
    bool s_UseTls = false;
    QString s_TlsCaFile;
    QString s_UpdateUrl;
    // The version the update check compares with, and the key update packages must
    // be signed with: the built-in ones unless a test sets others.
    TFileVersion ownVersion = TFileVersion::own();
    QByteArray updatePublicKey = UpdateSignature::BuiltInPublicKey();
    QString s_FaceApiUrl;         // the face service's base URL
    int s_HttpTimeoutMs = 15000;  // how long PostHttp waits for an answer

    std::unique_ptr<TOperator> a_Operator;
    std::unique_ptr<TDomain> a_Domain;
    bool shutdown = false;

    TUserConnection* userconn;
    TDBAccessor dba;
    TUserManage usermanage;
    FormRegistry forms;
    QNetworkAccessManager* RESTClient1;

    QToolBar* tlb1;
    QTreeWidget* tv1;
    QTabWidget* rzpgcntrl1;
    QLabel* imgWelcome;
    QLabel* statusPanels[4];
    QTimer Systimer;  // the status bar clock

    QAction* actdatabaseset = nullptr;
    QAction* actdepartmentlist = nullptr;
    QAction* actroleform = nullptr;
    QAction* actuserform = nullptr;

    TUpdateCheck updateCheck;  // started at start-up
    // Asks whether to install a newer version, installs it and starts the desk anew.
    void UpdateFound(bool newer, const TFileVersion& found);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString defaultDir_;
    std::unique_ptr<QWidget> FProgressForm;
    bool destroying_ = false;  // windows in tabs go with the main window, not one by one
    void userconnDisconnect();
    void SystimerTimer();
    void tv1DblClick();
    void CloseTab(int index);
    bool ReadDomain();
    void BuildMenuAndToolbar();
    void BuildWorkArea();
    void BuildStatusBar();
};

// The one main window of the process.
extern TfrmMain* frmMain;
