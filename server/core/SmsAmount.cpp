/*
 * Converts between yuan text and whole fen by digits alone, with no floating point that could
 * round.
 */
#include "core/SmsAmount.h"

namespace quorvel::server {

std::optional<int64_t> parseFen(std::string_view text) {
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Twelve whole digits keep the result below 10^14 fen, well within int64_t. "12." and ".5" are
    // refused here.
    if (whole.empty() || whole.size() > 12 || decimals.size() > 2 || (point != std::string_view::npos && decimals.empty()))
        return std::nullopt;
    int64_t fen = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        fen = fen * 10 + (c - '0');
    }
    // Missing decimals count as zeros: "12.3" goes from 12 to 123 to 1230.
    for (size_t i = 0; i < 2; ++i) {
        const char c = i < decimals.size() ? decimals[i] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        fen = fen * 10 + (c - '0');
    }
    return fen;
}

std::string formatFen(int64_t fen) {
    const std::string sign = fen < 0 ? "-" : "";
    const int64_t magnitude = fen < 0 ? -fen : fen;
    // 5 fen leaves "5" here and needs the zero to become "0.05".
    const std::string cents = std::to_string(magnitude % 100);
    return sign + std::to_string(magnitude / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

}  // namespace quorvel::server
