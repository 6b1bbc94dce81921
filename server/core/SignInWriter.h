#pragma once
// One sign-in at a desk, written by the server as one unit: the serial number is
// counted and the row and the member's count and points written in one transaction,
// so the write lock is held for the statements only, never across calls, and desks
// of a branch never hand out the same number. Every statement is the desk's own SQL
// text, run and judged as the session's.
#include "core/Connection.h"

namespace quorvel::server {

// Fills reply's outcome (counted, serial, meeting); throws CallError when the row
// could not be written, with the outcome already filled.
void writeSignIn(Connection& c, const mw::SignInRequest& request, mw::SignInReply& reply);

// Today's sign-ins of the branch in a meeting ("num") and their highest number ("maxnum").
std::string serialCountStatement(const std::string& branch, int meeting);

}  // namespace quorvel::server
