// libFuzzer entry: every input goes through the same check as the corpus replay in tests/platform.
#include "fuzz/WorksheetCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static quorvel::fuzz::WorksheetCheck check;
    const auto fault = check.check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (fault) {
        std::fprintf(stderr, "worksheet fault: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
