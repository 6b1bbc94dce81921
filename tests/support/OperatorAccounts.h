#pragma once
// Operators of any role for tests: the operator row and the account that lets it sign on.
#include "WireClient.h"

#include <string>

namespace quorvel::testing {

// Written through admin's session (an administrator's); branch "00". Throws when refused.
void addOperator(WireClient& admin, const std::string& id, const std::string& name, const std::string& roleId,
                 const std::string& password);

}  // namespace quorvel::testing
