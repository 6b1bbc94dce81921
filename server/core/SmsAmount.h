#pragma once
// Money of the reference SMS gateway, kept in fen (0.01 yuan) so that sums stay exact.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::server {

// What one message costs: 0.1 yuan, the price the desk counts a balance in.
inline constexpr int64_t kFenPerMessage = 10;

// "12.3", "12.30" or "12"; nullopt for anything else (a sign, a third decimal, an amount past 10^12 yuan).
std::optional<int64_t> parseFen(std::string_view text);

// Always two decimals: 1230 -> "12.30".
std::string formatFen(int64_t fen);

}  // namespace quorvel::server
