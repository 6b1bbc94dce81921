/*
 * Copies a test server's address, ports and transfer key into a main window, then has it configure
 * its connection.
 */
#include "MainWindowAtServer.h"

void PointDeskAt(TfrmMain& mainWindow, const quorvel::testing::TestServer& server, const QString& folder) {
    // The folder comes without a trailing slash.
    mainWindow.s_DefaultDir = folder + "/";
    mainWindow.s_NodeAddress = QString::fromStdString(server.address());
    mainWindow.s_TaskPort = server.taskPort();
    mainWindow.s_MsgPort = server.messagePort();
    mainWindow.s_TransferKey = QString::fromStdString(server.transferKey());
    mainWindow.ConfigureConnection();
}
