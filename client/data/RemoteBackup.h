#pragma once
// Backing up and restoring a database to and from a file on the server.
#include <QString>

#include "data/TaskClient.h"

class TRemoteBackup : public TTaskClient {
public:
    // `path` is on the server; a relative one is under its data directory's backup folder.
    bool BackupDatabase(const QString& databaseId, const QString& path);
    bool RestoreDatabase(const QString& databaseId, const QString& path);
};
