#pragma once
// Backing up and restoring a database to and from a file on the server.
#include <QString>

#include "data/TaskClient.h"

class TRemoteBackup : public TTaskClient {
public:
    // Backups are kept in the server's backup folder: only the file name of `path`
    // travels, since a folder chosen in the desk's file dialog is on the desk's machine.
    bool BackupDatabase(const QString& databaseId, const QString& path);
    bool RestoreDatabase(const QString& databaseId, const QString& path);
};
