#pragma once
// The checks of a sign-in, as SQL text: the server runs them for each attempt, and the
// desk asks the same before it takes a sign-in back.
#include <string>
#include <string_view>

namespace quorvel {

// The member a card, mobile or card-face number belongs to, with the card level's points.
std::string memberLookupStatement(std::string_view typed);

// The time of the card's latest sign-in, at any branch.
std::string latestSignInStatement(std::string_view card);

// The card's sign-ins of today ("num"); always 0 for a privileged member.
std::string signedTodayStatement(std::string_view card);

}  // namespace quorvel
