#pragma once
// One sign-in attempt, card to outcome, run by the server as one unit for a desk or a
// terminal alike: the member is looked up and checked, the serial number counted and
// the row and the member's count and points written in one transaction. The write
// lock is held for the statements only, never across calls, so no two desks can both
// pass the checks for one card or hand out one number. Every statement is run and
// judged as the caller's.
#include "core/Connection.h"

namespace quorvel::server {

// Fills reply's status and what goes with it. Throws CallError when a statement
// failed, with the status (which check failed) and the outcome so far already filled;
// nothing of the attempt then stays.
void attemptSignIn(Connection& c, const mw::SignInRequest& request, mw::SignInReply& reply);

// Today's sign-ins of the branch in a meeting ("num") and their highest number ("maxnum").
std::string serialCountStatement(const std::string& branch, int meeting);

}  // namespace quorvel::server
