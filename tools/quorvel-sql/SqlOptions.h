#pragma once
// quorvel-sql's command line.
#include <QString>
#include <QStringList>
#include <optional>

struct SqlOptions {
    enum class Mode { Help, Command, Batch, Paging, AddTerminal, RevokeTerminal, ListTerminals };

    Mode mode = Mode::Help;
    QString host;
    int taskPort = 5881;
    int messagePort = 0;  // 0: the task port + 1
    QString user;
    QString password;
    std::optional<QString> transferKey;  // the build's default when absent
    QString sql;                         // -c and --paging
    QString batchFile;                   // --batch; "-" is standard input
    int page = 0;
    int pageSize = 0;
    QString branch;         // --add-terminal
    QString terminalName;   // --terminal-name
    qint64 terminalId = 0;  // --revoke-terminal
};

// nullopt with `error` set when the arguments (without the program name) are wrong.
std::optional<SqlOptions> ParseSqlOptions(const QStringList& arguments, QString& error);
QString SqlUsage();
