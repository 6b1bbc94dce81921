#pragma once
// A real server, a folder standing for the desk's own ("tovra.ini" lives there),
// a main window pointed at the server, every message recorded, and the clock of
// desk and server alike at 2026-06-15 10:00 (a test may set another moment).
#include "DialogWatch.h"
#include "FixedClock.h"
#include "MainWindowAtServer.h"
#include "TestServer.h"
#include "WireClient.h"
#include "app/LoginForm.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/ProfileFile.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class DeskTest : public ::testing::Test {
protected:
    // adjustServer changes the server's options before it starts (its SMS gateway, say).
    explicit DeskTest(const std::function<void(quorvel::server::ServerOptions&)>& adjustServer =
                          [](quorvel::server::ServerOptions&) {})
        : server(adjustServer), admin(server.address(), server.taskPort()), mainWindow(dir.path()) {
        admin.signOn("zq001", "test-pass", server.transferKey());
        mainWindow.s_WebPort = 1880;
        mainWindow.s_NodeId = "china";
        mainWindow.s_DatabaseId = "Quorvel";
        mainWindow.s_ProvinceId = "33";
        PointDeskAt(mainWindow, server, dir.path());
    }

    // A settings file that points the start-up at the test server.
    void writeSettings() {
        ProfileFile ini(dir.filePath("tovra.ini"));
        ini.writeInteger("System", "Message Port", server.messagePort());
        ini.writeInteger("System", "Task Port", server.taskPort());
    }

    // Changes data behind the desk's back, as another desk or an administrator would.
    void sql(const std::string& statement) { ASSERT_EQ(admin.execute(statement).error().code(), 0) << statement; }

    // Runs fn on the modal dialog of type T once it shows and has read what it shows
    // (see DialogWatch.h); a dialog that has not shown by the deadline, or by the end
    // of the test, fails the test.
    template <class T>
    void whenShown(std::function<void(T&)> fn, QDeadlineTimer deadline = QDeadlineTimer(30000)) {
        watches.push_back(WatchFor<T>(std::move(fn), deadline));
    }

    // Answers the sign-on dialog the start-up shows.
    void signOnWith(const QString& password) {
        whenShown<TLoginForm>([password](TLoginForm& login) {
            login.edtPassword->setText(password);
            login.btnLoginClick();
        });
    }

    // The desk started against the test server and signed on as the first operator.
    bool startDesk() {
        writeSettings();
        signOnWith("test-pass");
        return mainWindow.FormCreate();
    }

    // The rows a query gives, each as its values joined by '|'.
    QStringList read(const std::string& query) {
        const auto reply = admin.read(query);
        EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
        QStringList rows;
        for (const auto& row : reply.dataset().rows()) {
            QStringList cells;
            for (int i = 0; i < row.values_size(); ++i)
                cells << QString::fromStdString(quorvel::testing::WireClient::text(row.values(i)));
            rows << cells.join('|');
        }
        return rows;
    }

    // The grid's rows as shown, the first `columns` cells of each joined by '|'.
    static QStringList gridRows(const QTableWidget* grid, int columns) {
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c) cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows << cells.join('|');
        }
        return rows;
    }

    std::vector<QString> texts() const {
        std::vector<QString> all;
        for (const auto& m : messages.shown) all.push_back(m.text);
        return all;
    }

    quorvel::testing::FixedClock clock{2026, 6, 15, 10, 0};
    quorvel::testing::TestServer server;
    quorvel::testing::WireClient admin;
    QTemporaryDir dir;
    Messages::Recorder messages;
    TfrmMain mainWindow;
    // Ends first: a dialog still expected when the test ends is reported in it.
    std::vector<std::unique_ptr<DialogWatch>> watches;
};
