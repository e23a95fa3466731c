#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmor::service::security {

// libsodium must be ready before anything here is used; false when it cannot start.
bool initialise();

// Argon2id, with libsodium's interactive limits.
std::string hashPassword(const std::string& password);
// From now on, new hashes use libsodium's lowest limits. Only for programs that hash thousands of
// throwaway passwords a second (the fuzz targets); a hash names its own limits, so all still verify.
void useLowestHashCost();
bool verifyPassword(const std::string& hash, const std::string& password);

// A random token of `bytes` random bytes, as lower-case hex.
std::string randomToken(std::size_t bytes = 32);
// Six random decimal digits.
std::string randomCode();
// A keyed-free digest for looking tokens up without storing them (BLAKE2b, hex).
std::string digest(const std::string& text);
// SHA-256 of texts taken in order, each after its length (so no two lists of texts hash alike), hex.
std::string digestOfParts(const std::vector<std::string_view>& parts);
// Constant-time comparison of two texts of equal length.
bool sameText(const std::string& a, const std::string& b);

} // namespace velmor::service::security
