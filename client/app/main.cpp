// QuorvelDesk: the desk program.
#include "app/Main.h"
#include "app/DeskApplication.h"
#include "app/UGlobalvar.h"
#include "common/TimeZone.h"
#include "platform/QtSound.h"
#include "platform/QtSpeech.h"
#include "platform/QtTicketPrinter.h"

#include <QApplication>
#include <QScreen>

// The sound, speech and printer objects live on this stack and are declared before the window, so
// they are destroyed after it and the pointers handed to the desk services stay valid for the
// window's whole life.
int main(int argc, char** argv) {
    quorvel::keepTimeZoneLoaded();
    TDeskApplication app(argc, argv);
    QApplication::setApplicationName(UGlobalvar::ProductTitle);
    QApplication::setApplicationDisplayName(UGlobalvar::ProductTitle);
    QtSound sound;
    QtSpeech speech;
    QtTicketPrinter ticketPrinter;
    CurrentDeskServices() = {&sound, &speech, &ticketPrinter};
    TfrmMain mainWindow;
    // When FormCreate fails, app.exec is not reached and the window's exitCode becomes the
    // process's result.
    if (!mainWindow.FormCreate()) return mainWindow.exitCode;
    // Without a window manager "maximised" means nothing, so take the screen's area first.
    mainWindow.setGeometry(mainWindow.screen()->availableGeometry());
    mainWindow.showMaximized();
    return app.exec();
}
