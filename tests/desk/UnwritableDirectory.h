#pragma once
// Makes a directory refuse new files for as long as it lives, even to root
// (which permissions do not stop): immutable for root, read-only otherwise.
#include <QFile>
#include <QProcess>
#include <QString>
#include <unistd.h>

class UnwritableDirectory {
public:
    explicit UnwritableDirectory(QString path) : path_(std::move(path)) {
        if (geteuid() == 0)
            immutable_ = QProcess::execute("chattr", {"+i", path_}) == 0;
        else
            QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~UnwritableDirectory() {
        if (immutable_) QProcess::execute("chattr", {"-i", path_});
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnwritableDirectory(const UnwritableDirectory&) = delete;
    UnwritableDirectory& operator=(const UnwritableDirectory&) = delete;

    // Whether it worked: the file system may not take the immutable flag.
    bool refusesWrites() const {
        QFile probe(path_ + "/probe");
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.remove();
        return false;
    }

private:
    QString path_;
    bool immutable_ = false;
};
