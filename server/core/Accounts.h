#pragma once
// Who may sign on: a middleware account of that id, and the operator's own
// password as the desk stores it.
#include "core/Connection.h"

#include <string>

namespace quorvel::server {

struct SignOnCheck {
    mw::ConnectOutcome outcome;
    std::string operatorRole;
};

SignOnCheck checkSignOn(Connection& connection, const std::string& account, const std::string& password);

void addAccount(Connection& connection, const mw::UserRequest& request);
void updateAccount(Connection& connection, const mw::UserRequest& request);
void removeAccount(Connection& connection, const mw::UserRequest& request);

}  // namespace quorvel::server
