#pragma once
// The check-in API's terminals on the server: adding, revoking and listing them
// (the administrator role only).
#include <QList>
#include <QString>

#include "data/TaskClient.h"

struct TCheckinTerminal {
    qint64 id = 0;
    QString name;
    QString branch;
    bool revoked = false;
};

class TTerminalAdmin : public TTaskClient {
public:
    // The new terminal's id and its token, which the server shows only this once.
    bool AddTerminal(const QString& branch, const QString& name, qint64& id, QString& token);
    bool RevokeTerminal(qint64 id);
    bool ListTerminals(QList<TCheckinTerminal>& terminals);
};
