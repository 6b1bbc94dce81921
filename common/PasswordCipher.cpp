/*
 * Turns a password into chained hexadecimal pairs and back. Both directions walk the GBK bytes
 * with the same key position, and each step depends on the stored value before it, so the order of
 * the pairs matters. Changing the arithmetic on one side makes existing rows unreadable.
 */
#include "common/PasswordCipher.h"

#include "common/Gbk.h"

#include <cstdio>
#include <random>

namespace quorvel {
namespace {

void appendHex(std::string& out, int value) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
    out += buf;
}

// The caller ensures that at + 1 is inside the text; -1 marks a character that is no hexadecimal
// digit.
int hexPair(std::string_view text, size_t at) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    int hi = digit(text[at]), lo = digit(text[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

}  // namespace

std::string encryptPassword(std::string_view utf8Password, int startValue) {
    if (utf8Password.empty()) return {};
    if (startValue < 0) {
        std::random_device rd;
        startValue = std::uniform_int_distribution<int>(0, 255)(rd);
    }
    const std::string bytes = utf8ToGbk(utf8Password);
    std::string out;
    int s = startValue;
    appendHex(out, s);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int b = static_cast<unsigned char>(bytes[i]);
        const int k = static_cast<unsigned char>(kPasswordCipherKey[i % kPasswordCipherKey.size()]);
        // The xor-ed result, not the plain sum, feeds the next step.
        s = ((s + b) % 255) ^ k;
        appendHex(out, s);
    }
    return out;
}

std::optional<std::string> decryptPassword(std::string_view enciphered) {
    if (enciphered.empty()) return std::string();
    if (enciphered.size() < 4 || enciphered.size() % 2 != 0) return std::nullopt;
    int a = hexPair(enciphered, 0);
    if (a < 0) return std::nullopt;
    std::string bytes;
    for (size_t at = 2, i = 0; at < enciphered.size(); at += 2, ++i) {
        const int c = hexPair(enciphered, at);
        if (c < 0) return std::nullopt;
        const int k = static_cast<unsigned char>(kPasswordCipherKey[i % kPasswordCipherKey.size()]);
        const int d = c ^ k;
        // Undoes the sum modulo 255: from 250, byte 65 gave 315 % 255 = 60, and 60 - 250 + 255 is
        // 65 again.
        bytes += static_cast<char>(a < d ? d - a : d - a + 255);
        a = c;
    }
    return gbkToUtf8(bytes);
}

}  // namespace quorvel
