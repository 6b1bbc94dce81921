#include "core/PlainFileName.h"

namespace quorvel::server {

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

}  // namespace quorvel::server
