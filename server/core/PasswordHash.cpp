#include "core/PasswordHash.h"

#include "core/Connection.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <vector>

namespace quorvel::server {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr size_t kLongestPart = 64;

using Bytes = std::vector<unsigned char>;

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<Bytes> unhex(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    Bytes out;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
        out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

Bytes derive(std::string_view password, const Bytes& salt, int iterations, size_t length) {
    Bytes out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          out.data()) != 1)
        throw CallError(mw::SQL_FAILED, "the password could not be hashed");
    return out;
}

// The next '$'-separated part of rest, taken off its front.
std::string_view takePart(std::string_view& rest) {
    const size_t end = rest.find('$');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

}  // namespace

std::string hashPassword(std::string_view password, int iterations) {
    if (iterations < 1 || iterations > kMostPasswordIterations)
        throw CallError(mw::BAD_REQUEST, "no such password cost");
    Bytes salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw CallError(mw::SQL_FAILED, "no random salt for the password");
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + hex(salt) + "$" +
           hex(derive(password, salt, iterations, kHashBytes));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    if (takePart(stored) != kScheme) return false;
    const std::string_view count = takePart(stored);
    int iterations = 0;
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), iterations);
    if (ec != std::errc() || end != count.data() + count.size() || iterations < 1 ||
        iterations > kMostPasswordIterations)
        return false;
    const auto salt = unhex(takePart(stored));
    const auto expected = unhex(takePart(stored));
    if (!salt || !expected || !stored.empty() || salt->size() > kLongestPart || expected->size() > kLongestPart)
        return false;
    const Bytes actual = derive(password, *salt, iterations, expected->size());
    return CRYPTO_memcmp(actual.data(), expected->data(), actual.size()) == 0;
}

std::string newTerminalToken() {
    Bytes token(32);
    if (RAND_bytes(token.data(), static_cast<int>(token.size())) != 1)
        throw CallError(mw::SQL_FAILED, "no random bytes for a terminal token");
    return hex(token);
}

std::string terminalTokenHash(std::string_view token) {
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw CallError(mw::SQL_FAILED, "the terminal token could not be hashed");
    digest.resize(length);
    return hex(digest);
}

}  // namespace quorvel::server
