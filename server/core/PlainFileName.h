#pragma once
// A name that can only mean a file inside the folder it is joined to: no folder
// part (either slash), no "..", no NUL, not "." and not empty.
#include <string_view>

namespace quorvel::server {

bool isPlainFileName(std::string_view name);

}  // namespace quorvel::server
