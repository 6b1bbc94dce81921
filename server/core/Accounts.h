#pragma once
// Who may sign on: a middleware account of that id, an operator row, and the
// operator's password as the server keeps it (a slow hash no session can read).
#include "core/Connection.h"

#include <string>

namespace quorvel::server {

struct SignOnCheck {
    mw::ConnectOutcome outcome;
    std::string operatorRole;
};

SignOnCheck checkSignOn(Connection& connection, const std::string& account, const std::string& password);

// Keeps password as the operator's sign-on password, replacing any; the operator must exist.
void storePassword(Connection& connection, const std::string& account, const std::string& password, int iterations);
// The operator's own change: refused with PASSWORD_MISMATCH, nothing changed, unless
// oldPassword is the current one.
void changePassword(Connection& connection, const std::string& account, const std::string& oldPassword,
                    const std::string& newPassword, int iterations);

void addAccount(Connection& connection, const mw::UserRequest& request);
void updateAccount(Connection& connection, const mw::UserRequest& request);
void removeAccount(Connection& connection, const mw::UserRequest& request);

}  // namespace quorvel::server
