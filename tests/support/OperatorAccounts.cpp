/*
 * Creates an operator through an administrator's session in three steps: the row in the Operator
 * table, the account, then its password. Each reply is checked before the next step, and the
 * exception names the step that failed.
 */
#include "OperatorAccounts.h"

#include "common/SqlQuote.h"

#include <stdexcept>

namespace quorvel::testing {

void addOperator(WireClient& admin, const std::string& id, const std::string& name, const std::string& roleId,
                 const std::string& password) {
    // The password column stays empty here; the real password is set in the last step.
    const auto row = admin.execute(
        "insert into Operator(OperatorId,OperatorName,OperatorPassword,RoleId,DepartId,DepartName,Rights) values(" +
        quoteLiteral(id) + "," + quoteLiteral(name) + ",''," + quoteLiteral(roleId) + ",'00','单位本级','" +
        std::string(31, '1') + "')");
    if (row.error().code() != 0) throw std::runtime_error("operator " + id + ": " + row.error().text());
    const auto account = admin.userCall(&mw::Task::Stub::AddUser, id);
    if (account.error().code() != 0) throw std::runtime_error("account " + id + ": " + account.error().text());
    const auto secret = admin.setPassword(id, password);
    if (secret.error().code() != 0) throw std::runtime_error("password " + id + ": " + secret.error().text());
}

}  // namespace quorvel::testing
