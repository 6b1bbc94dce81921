/*
 * Backup and restore build the same request, then pass the matching Task stub method to Call and
 * return its result. The reply is not read.
 */
#include "data/RemoteBackup.h"

#include "data/TaskCall.h"

#include <QFileInfo>

namespace mw = quorvel::mw;

namespace {

mw::BackupRequest BackupRequest(const QString& databaseId, const QString& path) {
    mw::BackupRequest request;
    request.set_database_id(databaseId.toStdString());
    // "C:/backups/shop.bak" is sent as "shop.bak"; a path ending in a slash gives an empty name.
    request.set_path(QFileInfo(path).fileName().toStdString());
    return request;
}

}  // namespace

bool TRemoteBackup::BackupDatabase(const QString& databaseId, const QString& path) {
    auto request = BackupRequest(databaseId, path);
    mw::ExecuteReply reply;
    return Call(&mw::Task::Stub::BackupDatabase, request, reply);
}

bool TRemoteBackup::RestoreDatabase(const QString& databaseId, const QString& path) {
    auto request = BackupRequest(databaseId, path);
    mw::ExecuteReply reply;
    return Call(&mw::Task::Stub::RestoreDatabase, request, reply);
}
