/*
 * Checks sign-ons and maintains the rows behind them: accounts in qv_account, operators in
 * Operator and password hashes in a table of their own. A sign-on must pass all three in that
 * order, and the first that fails decides the outcome. Password changes go through the same
 * comparison as sign-ons before the new hash is stored. Account edits touch qv_account alone and
 * report failure as a CallError.
 */
#include "core/Accounts.h"

#include "core/PasswordHash.h"
#include "core/ServerSecrets.h"
#include "core/Statement.h"

namespace quorvel::server {
namespace {

// Strips spaces only, not tabs: "  07 " has its first other character at 2 and its last at 3,
// which gives "07". A blank string returns early, as there is no position to cut from.
std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Bounds the work a single sign-on or change can ask of the server.
constexpr size_t kLongestPassword = 128;

// An operator without a stored password (one whose old password could not be
// converted, say) matches no password at all, the empty one included.
bool passwordMatches(Connection& c, const std::string& account, const std::string& password) {
    if (password.size() > kLongestPassword) return false;
    // Must be alive while the password table is read. Declared before the statement, it is also
    // destroyed after it.
    Connection::SecretAccess secrets(c);
    Statement stored(c, std::string("SELECT hash FROM ") + kPasswordTable + " WHERE account=?1");
    stored.bindText(1, account);
    return stored.step() && verifyPassword(password, stored.text(0));
}

void requireId(const mw::UserRequest& request) {
    if (trimmed(request.id()).empty()) throw CallError(mw::BAD_REQUEST, "an account needs an id");
}

// Account passwords are not kept: signing on checks the operator's own password.
// Returns the rows written.
int64_t writeAccount(Connection& c, const mw::UserRequest& r, const char* sqliteText) {
    // Both callers' texts use the same numbering, with ?1 the id and ?2 to ?5 the other fields, so
    // one set of bindings serves INSERT and UPDATE.
    Statement stmt(c, sqliteText);
    stmt.bindText(1, trimmed(r.id()));
    stmt.bindText(2, r.name());
    stmt.bindInt(3, r.type());
    stmt.bindText(4, r.attribute());
    stmt.bindText(5, r.description());
    stmt.step();
    return stmt.changes();
}

}  // namespace

SignOnCheck checkSignOn(Connection& c, const std::string& account, const std::string& password) {
    {
        Statement known(c, "SELECT 1 FROM qv_account WHERE id=?1");
        known.bindText(1, account);
        if (!known.step()) return {mw::UNKNOWN_ACCOUNT, {}};
    }
    Statement op(c, "SELECT RoleId FROM Operator WHERE OperatorId=?1");
    op.bindText(1, account);
    if (!op.step()) return {mw::UNKNOWN_ACCOUNT, {}};
    if (!passwordMatches(c, account, password)) return {mw::WRONG_PASSWORD, {}};
    // op still stands on its row, so the role can be read after the password check; it is trimmed
    // because comparisons elsewhere, such as with "00", are exact.
    return {mw::CONNECTED, trimmed(op.text(0))};
}

void storePassword(Connection& c, const std::string& account, const std::string& password, int iterations) {
    if (password.size() > kLongestPassword) throw CallError(mw::BAD_REQUEST, "the password is too long");
    std::string id;
    {
        Statement op(c, "SELECT OperatorId FROM Operator WHERE OperatorId=?1");
        op.bindText(1, account);
        if (!op.step()) throw CallError(mw::BAD_REQUEST, "no operator " + account);
        // The hash is filed under the id as the Operator row spells it, not as the caller passed
        // it.
        id = op.text(0);
    }
    // Hashing is slow by design, so it is done before access to the password table is opened.
    const std::string hash = hashPassword(password, iterations);
    Connection::SecretAccess secrets(c);
    Statement store(c,
                    std::string("INSERT INTO ") + kPasswordTable +
                        "(account,hash) VALUES(?1,?2) ON CONFLICT(account) DO UPDATE SET hash=excluded.hash");
    store.bindText(1, id);
    store.bindText(2, hash);
    store.step();
}

void changePassword(Connection& c, const std::string& account, const std::string& oldPassword,
                    const std::string& newPassword, int iterations) {
    // An operator without a stored password cannot set one this way, since no old password
    // matches.
    if (!passwordMatches(c, account, oldPassword))
        throw CallError(mw::PASSWORD_MISMATCH, "the old password is not the operator's");
    storePassword(c, account, newPassword, iterations);
}

void addAccount(Connection& c, const mw::UserRequest& r) {
    requireId(r);
    try {
        writeAccount(c, r, "INSERT INTO qv_account(id,name,type,attribute,description) VALUES(?1,?2,?3,?4,?5)");
    } catch (const CallError&) {
        throw CallError(mw::SQL_FAILED, "the account " + r.id() + " exists already");
    }
}

void updateAccount(Connection& c, const mw::UserRequest& r) {
    requireId(r);
    const int64_t changed = writeAccount(c, r, "UPDATE qv_account SET name=?2,type=?3,attribute=?4,description=?5 WHERE id=?1");
    // An UPDATE counts matched rows even when the values stay the same, so 0 means the id was not
    // found.
    if (changed == 0) throw CallError(mw::SQL_FAILED, "no account " + r.id());
}

// Once the row is gone, checkSignOn() answers UNKNOWN_ACCOUNT at its first lookup, before any
// password is compared.
void removeAccount(Connection& c, const mw::UserRequest& r) {
    requireId(r);
    Statement stmt(c, "DELETE FROM qv_account WHERE id=?1");
    stmt.bindText(1, trimmed(r.id()));
    stmt.step();
    if (stmt.changes() == 0) throw CallError(mw::SQL_FAILED, "no account " + r.id());
}

}  // namespace quorvel::server
