#pragma once
// The desk's main window. It owns the connection to the server, the accessor,
// the signed-on operator and the organisation record for the whole run; every
// other window reaches them through frmMain.
#include "data/DbAccessor.h"
#include "data/Entity_Domain.h"
#include "data/Entity_Operator.h"
#include "data/UserConnection.h"
#include "data/UserManage.h"

#include <QLabel>
#include <QMainWindow>
#include <memory>

class QAction;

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
    QString DecryptPassword(const QString& enciphered) const;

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

    std::unique_ptr<TOperator> a_Operator;
    std::unique_ptr<TDomain> a_Domain;
    bool shutdown = false;

    TUserConnection* userconn;
    TDBAccessor dba;
    TUserManage usermanage;

    // Binds connection and accessor to the connection values.
    void ConfigureConnection();
    // Attached once an operator has signed on: a lost server ends the desk.
    void AttachLostConnectionHandler();

    QAction* actdatabaseset;
    QAction* actdepartmentlist;
    QAction* actroleform;
    QAction* actuserform;
    QLabel* statusPanels[4];

private:
    QString defaultDir_;
    void userconnDisconnect();
    bool ReadDomain();
    void BuildMenu();
    void BuildStatusBar();
};

// The one main window of the process.
extern TfrmMain* frmMain;
