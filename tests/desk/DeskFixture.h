#pragma once
// A real server, a folder standing for the desk's own ("tovra.ini" lives there),
// a main window pointed at the server, and every message recorded.
#include "TestServer.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/ProfileFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class DeskTest : public ::testing::Test {
protected:
    DeskTest() : mainWindow(dir.path()) {
        mainWindow.s_DefaultDir = dir.path() + "/";
        mainWindow.s_NodeAddress = QString::fromStdString(server.address());
        mainWindow.s_TaskPort = server.taskPort();
        mainWindow.s_MsgPort = server.messagePort();
        mainWindow.s_TransferKey = QString::fromStdString(server.transferKey());
        mainWindow.s_WebPort = 1880;
        mainWindow.s_NodeId = "china";
        mainWindow.s_DatabaseId = "Quorvel";
        mainWindow.s_ProvinceId = "33";
        mainWindow.ConfigureConnection();
    }

    // A settings file that points the start-up at the test server.
    void writeSettings() {
        ProfileFile ini(dir.filePath("tovra.ini"));
        ini.writeInteger("System", "Message Port", server.messagePort());
        ini.writeInteger("System", "Task Port", server.taskPort());
    }

    // Runs fn on the modal dialog of type T as soon as it shows.
    template <class T>
    static void whenShown(std::function<void(T&)> fn) {
        QTimer::singleShot(0, [fn] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "the expected dialog is not showing";
            fn(*dialog);
        });
    }

    std::vector<QString> texts() const {
        std::vector<QString> all;
        for (const auto& m : messages.shown) all.push_back(m.text);
        return all;
    }

    quorvel::testing::TestServer server;
    QTemporaryDir dir;
    Messages::Recorder messages;
    TfrmMain mainWindow;
};
