#pragma once

#include <cstddef>

namespace quorvel::sql {

// Bounds on SQL text from the network. The desk's largest statement is a few
// kilobytes and a few hundred tokens, nested five deep (its batches arrive as
// separate statements); these are far beyond that and far below what would
// exhaust the server's memory or a thread's stack. SQLite's own parser gives up
// on expressions nested not much deeper.
constexpr std::size_t kMaxSqlBytes = 1 << 20;
constexpr std::size_t kMaxSqlTokens = 100'000;
constexpr int kMaxSqlNesting = 64;

}  // namespace quorvel::sql
