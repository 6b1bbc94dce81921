#include "core/ServerSecrets.h"

#include <strings.h>

namespace quorvel::server {
namespace {

bool namesPasswordTable(const char* text) { return text && strcasecmp(text, kPasswordTable) == 0; }

}  // namespace

int guardServerSecrets(void* open, int, const char* first, const char* second, const char*, const char*) {
    if (*static_cast<const bool*>(open)) return SQLITE_OK;
    // Reads and writes name the table first; triggers, pragmas and ALTER name it second.
    return namesPasswordTable(first) || namesPasswordTable(second) ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace quorvel::server
