#pragma once
// How the server keeps sign-on passwords: salted PBKDF2-HMAC-SHA256, stored as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so that a stronger cost can
// come later without making stored passwords unreadable. Check-in terminals' tokens
// are kept here too, by their hash alone.
#include <string>
#include <string_view>

namespace quorvel::server {

// About 50-100 ms for one check on a small server: slow for guessing, quick for one desk.
inline constexpr int kDefaultPasswordIterations = 200000;
// Past this one check would hold its caller for minutes.
inline constexpr int kMostPasswordIterations = 100000000;

// A fresh random salt each time, so equal passwords never share a stored form.
std::string hashPassword(std::string_view password, int iterations);

// Compares in constant time. Text this code cannot have written matches no password.
bool verifyPassword(std::string_view password, std::string_view stored);

// A check-in terminal's token: 256 random bits as 64 hex digits, shown once.
std::string newTerminalToken();
// What a terminal's token is kept as: its SHA-256 in hex. A token is random through
// and through, so it needs neither salt nor a slow hash.
std::string terminalTokenHash(std::string_view token);

}  // namespace quorvel::server
