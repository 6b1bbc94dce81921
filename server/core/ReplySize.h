#pragma once
// The cap on the size of a reply. gRPC refuses a larger reply only once it has
// been built whole, so rows are counted as they are read: a result that passes
// the cap is refused while it is still small.
#include "common/WireLimits.h"
#include "middleware.pb.h"

#include <cstddef>

namespace quorvel::server {

class ReplySize {
public:
    // carried: what the reply holds besides its rows (fields, echoed parameters).
    explicit ReplySize(size_t carried = 0) : empty_(carried), used_(carried) {}

    // The bytes a row adds to a dataset on the wire.
    static size_t of(const mw::Row& row);

    bool fits(size_t bytes) const { return used_ + bytes <= kReplyCapBytes; }
    // Counts bytes more; throws the error that tells the client how to read instead.
    void add(size_t bytes);

private:
    size_t empty_;
    size_t used_;
};

}  // namespace quorvel::server
