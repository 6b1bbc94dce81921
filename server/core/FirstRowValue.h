#pragma once
#include "middleware.pb.h"

namespace quorvel::server {

// The value of the named column (any case) in a dataset's first row; null without a row or such a column.
const mw::Value* firstRowValue(const mw::Dataset& ds, const char* column);

}  // namespace quorvel::server
