#pragma once
// The largest message desk and server exchange. Both ends must agree: a desk that
// receives less than the server may send takes a large reply for a lost connection.
#include <cstddef>

namespace quorvel {

inline constexpr size_t kReplyCapBytes = size_t{64} * 1024 * 1024;
// A message: the cap and room for a reply's own framing around its result.
inline constexpr size_t kMaxMessageBytes = kReplyCapBytes + 64 * 1024;

}  // namespace quorvel
