#pragma once
// A signed-on desk with the system parameters window open in its tab, as the
// operator opens it from the menu.
#include "DeskFixture.h"

#include "admin/Sysset.h"
#include "app/ProfileFile.h"

#include <QApplication>

class SyssetDesk : public DeskTest {
protected:
    using DeskTest::DeskTest;

    QString iniPath() const { return dir.filePath("tovra.ini"); }

    // The desk signed on with the settings file's values, the window open in its tab.
    TfrmSysset& window() {
        if (!w) {
            ProfileFile ini(iniPath());
            ini.writeInteger("Sys", "Number", 50);
            ini.writeInteger("Sys", "lockdays", 30);
            ini.writeString("Sys", "PlaySound", "false");
            EXPECT_TRUE(startDesk());
            mainWindow.OpenMemu(QStringLiteral("系统参数设置"), "TfrmSysSet", 0, 26);
            w = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmSysset*>();
            EXPECT_NE(w, nullptr);
            mainWindow.show();
            QApplication::processEvents();
            messages.shown.clear();
        }
        return *w;
    }

    std::string one(const std::string& query) { return admin.scalar(query); }

    TfrmSysset* w = nullptr;
};
