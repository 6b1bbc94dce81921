/*
 * Keeps the check-in terminals in qv_terminal. Adding one stores only the hash of its new token
 * and returns the token itself; a token presented later is hashed the same way and looked up by
 * that hash. Revoking marks the row and leaves it in place, so a lookup still finds the terminal
 * and its caller must check revoked.
 */
#include "core/CheckinTerminals.h"

#include "core/PasswordHash.h"
#include "core/Statement.h"

namespace quorvel::server {
namespace {

// terminalAt reads these columns by position, so the two must change together.
constexpr const char* kColumns = "SELECT Id,Name,Branch,RevokeTime FROM qv_terminal";

CheckinTerminal terminalAt(const Statement& row) { return {row.integer(0), row.text(1), row.text(2), !row.isNull(3)}; }

}  // namespace

AddedTerminal addCheckinTerminal(Connection& c, const std::string& branch, const std::string& name) {
    if (branch.empty()) throw CallError(mw::BAD_REQUEST, "a terminal needs the branch it signs members in at");
    AddedTerminal added{0, newTerminalToken()};
    const std::string hash = terminalTokenHash(added.token);
    c.atomically([&] {
        Statement insert(c, "INSERT INTO qv_terminal(Name,Branch,TokenHash) VALUES(?1,?2,?3)");
        insert.bindText(1, name);
        insert.bindText(2, branch);
        insert.bindText(3, hash);
        insert.step();
        // The hash finds the row just inserted, whatever other connections add; if it is not
        // found, the throw undoes the insert.
        Statement id(c, "SELECT Id FROM qv_terminal WHERE TokenHash=?1");
        id.bindText(1, hash);
        if (!id.step()) throw CallError(mw::SQL_FAILED, "the terminal was not stored");
        added.id = id.integer(0);
    });
    return added;
}

bool revokeCheckinTerminal(Connection& c, int64_t id) {
    bool found = false;
    c.atomically([&] {
        // A repeated revocation keeps the first time. The select after it tells a terminal already
        // revoked, which gives true, from an unknown number, which gives false.
        Statement revoke(c, "UPDATE qv_terminal SET RevokeTime=getdate() WHERE Id=?1 AND RevokeTime IS NULL");
        revoke.bindInt(1, id);
        revoke.step();
        Statement known(c, "SELECT Id FROM qv_terminal WHERE Id=?1");
        known.bindInt(1, id);
        found = known.step();
    });
    return found;
}

std::vector<CheckinTerminal> checkinTerminals(Connection& c) {
    std::vector<CheckinTerminal> all;
    Statement rows(c, std::string(kColumns) + " ORDER BY Id");
    while (rows.step()) all.push_back(terminalAt(rows));
    return all;
}

std::optional<CheckinTerminal> checkinTerminalByToken(Connection& c, std::string_view token) {
    Statement row(c, std::string(kColumns) + " WHERE TokenHash=?1");
    row.bindText(1, terminalTokenHash(token));
    if (!row.step()) return std::nullopt;
    return terminalAt(row);
}

}  // namespace quorvel::server
