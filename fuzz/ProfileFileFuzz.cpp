// libFuzzer entry: every input goes through the same check as the corpus replay in tests/desk.
#include "fuzz/ProfileFileCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static quorvel::fuzz::ProfileFileCheck check;
    const auto fault = check.check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (fault) {
        std::fprintf(stderr, "settings file fault: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
