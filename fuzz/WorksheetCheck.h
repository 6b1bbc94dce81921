#pragma once
// What every reading of a worksheet must hold, whatever the bytes: the same bytes
// read as .csv, .xlsx (and as the XML parts of one) and .xls either give rows within the limits or a refusal
// with an error, and rows read from a .csv come back the same when written out
// again. Run over generated input by the fuzz target and over its corpus by
// platform_tests.
#include "platform/Worksheet.h"

#include <QTemporaryDir>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::fuzz {

class WorksheetCheck {
public:
    // Small limits, so the fuzzer reaches them often.
    static constexpr WorksheetLimits kLimits{200, 2000, 256 * 1024};

    // nullopt when every reading held; otherwise what went wrong.
    std::optional<std::string> check(std::string_view bytes);

private:
    QTemporaryDir dir_;
};

}  // namespace quorvel::fuzz
