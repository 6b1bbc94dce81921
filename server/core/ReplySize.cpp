/*
 * Counts the bytes of a reply's rows and refuses the row that would pass the cap.
 */
#include "core/ReplySize.h"

#include "core/Connection.h"

#include <google/protobuf/io/coded_stream.h>

namespace quorvel::server {

size_t ReplySize::of(const mw::Row& row) {
    const size_t body = row.ByteSizeLong();
    // A body of 300 bytes needs a two-byte length: 1 + 2 + 300 = 303.
    return 1 + google::protobuf::io::CodedOutputStream::VarintSize64(body) + body;  // tag, length, row
}

void ReplySize::add(size_t bytes) {
    if (fits(bytes)) {
        used_ += bytes;
        return;
    }
    // Too large even without other rows, so paging would not help.
    if (empty_ + bytes > kReplyCapBytes) throw CallError(mw::BAD_REQUEST, "a row of the result is larger than 64 MB");
    throw CallError(mw::BAD_REQUEST, "the result is larger than 64 MB; read it in pages or blocks");
}

}  // namespace quorvel::server
