// QuorvelDesk: the desk program.
#include "app/Main.h"
#include "app/UGlobalvar.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(UGlobalvar::ProductTitle);
    QApplication::setApplicationDisplayName(UGlobalvar::ProductTitle);
    TfrmMain mainWindow;
    if (!mainWindow.FormCreate()) return mainWindow.exitCode;
    // Without a window manager "maximised" means nothing, so take the screen's area first.
    mainWindow.setGeometry(mainWindow.screen()->availableGeometry());
    mainWindow.showMaximized();
    return app.exec();
}
