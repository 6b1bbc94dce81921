#pragma once
// Writing and removing operators: the operator row and the server account of the
// same id change together in one transaction, or neither changes. The password
// is never written into the row; the server keeps it (as a slow hash) through its
// password call.
#include <QString>

class TDBAccessor;
class TUserManage;

struct OperatorEntry {
    QString OperatorId;
    QString OperatorName;
    QString Password;  // plain; empty when a change keeps the stored one
    QString DepartId;
    QString DepartName;
    QString RoleId;
    QString RoleName;
    QString Rights;       // the role's rights string
    QString BranchEntry;  // the branch and role as the editor's lists show them,
    QString RoleEntry;    // kept with the account
};

enum class OperatorSave {
    Saved,
    CountFailed,  // could not tell whether the account exists
    Exists,       // adding an account that is there already
    Missing,      // changing an account that is gone
    WriteFailed,  // rolled back: nothing changed
};

OperatorSave AddOperator(TDBAccessor& dba, TUserManage& users, const OperatorEntry& entry);
OperatorSave ChangeOperator(TDBAccessor& dba, TUserManage& users, const OperatorEntry& entry);
// False (nothing removed) when the row or the account could not be removed.
bool RemoveOperator(TDBAccessor& dba, TUserManage& users, const QString& operatorId);
