/*
 * Keeps an operator's database row and server account in step. Adding and changing first count the
 * rows with the account, to tell a conflict from a technical failure, and then run their writes
 * inside RunInTransaction. The lambda passed there returns a TCallError: the first step that fails
 * returns its error at once, so the later steps are not tried, and the final ok() decides the
 * result the caller gets.
 */
#include "admin/OperatorWriter.h"

#include "data/DbAccessor.h"
#include "data/QuotedStr.h"
#include "data/RunInTransaction.h"
#include "data/UserManage.h"

#include <optional>

namespace {

// Both AddUser and UpdateUser pass this value, so a change leaves it as it was when the account
// was added.
constexpr int kOperatorAccount = 1;

// The password is left out on purpose: ChangeOperator writes this parcel as it is, and so does not
// touch the password column.
TQBParcel OperatorParcel(const OperatorEntry& e) {
    TQBParcel parcel;
    parcel.PutStringGoods("OperatorId", e.OperatorId);
    parcel.PutStringGoods("OperatorName", e.OperatorName);
    parcel.PutStringGoods("DepartId", e.DepartId);
    parcel.PutStringGoods("DepartName", e.DepartName);
    parcel.PutStringGoods("RoleId", e.RoleId);
    parcel.PutStringGoods("RoleName", e.RoleName);
    parcel.PutStringGoods("Rights", e.Rights);
    return parcel;
}

QString Condition(const QString& operatorId) { return "OperatorId=" + QuotedStr(operatorId); }

// The number of operators with the account; nothing when the count failed.
std::optional<int> CountOperators(TDBAccessor& dba, const QString& operatorId) {
    // A failed count must stay distinct from zero, or AddOperator would take the account for free
    // and ChangeOperator would report it as gone.
    QVariant count;
    if (!dba.ReadSimpleResult("SELECT COUNT(*) FROM Operator WHERE OperatorID=" + QuotedStr(operatorId), count))
        return std::nullopt;
    return count.toInt();
}

}  // namespace

OperatorSave AddOperator(TDBAccessor& dba, TUserManage& users, const OperatorEntry& e) {
    const auto count = CountOperators(dba, e.OperatorId);
    if (!count) return OperatorSave::CountFailed;
    if (*count >= 1) return OperatorSave::Exists;
    TQBParcel parcel = OperatorParcel(e);
    parcel.PutStringGoods("OperatorPassword", QString());  // the server keeps passwords, never the row
    // The order matters: SetPassword names the account by its id, so AddUser has to come first.
    // Each error is taken from the object whose call failed, dba or users.
    const TCallError failure = RunInTransaction(dba, [&] {
        if (!dba.AppendRecord("Operator", parcel)) return dba.LastError();
        if (!users.AddUser(e.OperatorId, e.OperatorName, QString(), kOperatorAccount, e.BranchEntry, e.RoleEntry))
            return users.LastError();
        return Outcome(users, users.SetPassword(e.OperatorId, e.Password));
    });
    return failure.ok() ? OperatorSave::Saved : OperatorSave::WriteFailed;
}

OperatorSave ChangeOperator(TDBAccessor& dba, TUserManage& users, const OperatorEntry& e) {
    const auto count = CountOperators(dba, e.OperatorId);
    if (!count) return OperatorSave::CountFailed;
    // Someone may have removed the operator while the editor was open; this tells the user so
    // instead of attempting an update.
    if (*count < 1) return OperatorSave::Missing;
    const TCallError failure = RunInTransaction(dba, [&] {
        if (!dba.UpdateRecord("Operator", Condition(e.OperatorId), OperatorParcel(e))) return dba.LastError();
        if (!users.UpdateUser(e.OperatorId, e.OperatorName, QString(), kOperatorAccount, e.BranchEntry, e.RoleEntry))
            return users.LastError();
        // An empty password means "keep the stored one", so the work ends here as a success
        // without calling SetPassword.
        if (e.Password.isEmpty()) return TCallError{};
        return Outcome(users, users.SetPassword(e.OperatorId, e.Password));
    });
    return failure.ok() ? OperatorSave::Saved : OperatorSave::WriteFailed;
}

bool RemoveOperator(TDBAccessor& dba, TUserManage& users, const QString& operatorId) {
    return RunInTransaction(
               dba,
               [&] {
                   // Row and account are removed in the same transaction, so a failure of the
                   // second step does not leave an account without its operator row.
                   if (!dba.ExecuteCommand("delete from Operator where Operatorid=" + QuotedStr(operatorId)))
                       return dba.LastError();
                   return Outcome(users, users.RemoveUser(operatorId));
               })
        .ok();
}
