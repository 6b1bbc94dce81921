#include "common/TimeZone.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvel {

void keepTimeZoneLoaded() {
    constexpr const char* kSystemZone = "/etc/localtime";
    if (std::getenv("TZ") != nullptr) return;
    std::error_code error;
    // Without the file the library falls back to UTC; TZ would change nothing then.
    if (!std::filesystem::exists(kSystemZone, error)) return;
    // The leading colon: a file to read, not a rule to parse.
    setenv("TZ", (std::string(":") + kSystemZone).c_str(), 0);
}

}  // namespace quorvel
