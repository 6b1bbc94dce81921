#pragma once
// Operator accounts on the server: adding, changing and removing them.
#include <QString>

#include "data/TaskClient.h"

class TUserManage : public TTaskClient {
public:
    bool AddUser(const QString& id, const QString& name, const QString& password, int type, const QString& attribute,
                 const QString& description);
    bool UpdateUser(const QString& id, const QString& name, const QString& password, int type, const QString& attribute,
                    const QString& description);
    bool RemoveUser(const QString& id);
};
