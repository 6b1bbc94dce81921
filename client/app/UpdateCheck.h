#pragma once
// The update check at start: reads the update-info files off the user-interface
// thread and tells the desk, on that thread, which version the server offers.
// Every failure ends the check without a word.
#include "platform/FileVersion.h"

#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QThread;

// What the desk hands to the updater.
struct TUpdateInfo {
    QStringList ExeNames;
    QStringList Urls;
    QString Name;
    QString Description;
};

class TUpdateCheck {
public:
    using Completion = std::function<void(bool newer, const TFileVersion& found)>;

    TUpdateCheck();
    // A check still running is stopped and waited for.
    ~TUpdateCheck();
    TUpdateCheck(const TUpdateCheck&) = delete;
    TUpdateCheck& operator=(const TUpdateCheck&) = delete;

    // Starts the check, unless one is still running. done runs on context's thread
    // while context lives, only when some url yielded a version.
    void CheckUpdate(const QStringList& urls, const QString& productName, const TFileVersion& current, QObject* context,
                     Completion done);
    bool running() const;

private:
    std::unique_ptr<QThread> thread_;
};
