#pragma once
// Operator accounts on the server: adding, changing and removing them.
#include <QString>

#include "data/TaskClient.h"

class TUserManage : public TTaskClient {
public:
    enum class PasswordChange { Changed, WrongOldPassword, TooManyAttempts, Failed };

    // The signed-on operator's own password; the server checks oldPassword first.
    PasswordChange ChangePassword(const QString& oldPassword, const QString& newPassword);
    // Any operator's password: the administrator role only.
    bool SetPassword(const QString& operatorId, const QString& newPassword);

    bool AddUser(const QString& id, const QString& name, const QString& password, int type, const QString& attribute,
                 const QString& description);
    bool UpdateUser(const QString& id, const QString& name, const QString& password, int type, const QString& attribute,
                    const QString& description);
    bool RemoveUser(const QString& id);
};
