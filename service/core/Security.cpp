/*
 * Wraps libsodium for password hashing, random tokens and codes, digests and text comparison.
 * Binary results leave as lower-case hex through toHex, so they can be stored and compared as
 * plain text.
 */
#include "Security.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace velmor::service::security {

bool initialise()
{
    // sodium_init returns 1 when the library is already running, so a second call succeeds too.
    return sodium_init() >= 0;
}

namespace {
std::atomic<bool> g_lowestCost{false};
} // namespace

void useLowestHashCost()
{
    g_lowestCost = true;
}

std::string hashPassword(const std::string& password)
{
    char hash[crypto_pwhash_STRBYTES];
    // Read once, so both limits below come from the same setting even if another thread changes it
    // meanwhile.
    const bool lowest = g_lowestCost;
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          lowest ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          lowest ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return hash;
}

bool verifyPassword(const std::string& hash, const std::string& password)
{
    // The constant counts the closing null, so a text this long cannot be a hash made by
    // hashPassword.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

static std::string toHex(const unsigned char* data, std::size_t size)
{
    // sodium_bin2hex also writes a closing null: 32 bytes need 65 places, and 64 digits remain
    // after pop_back.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

std::string randomToken(std::size_t bytes)
{
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), buffer.size());
    return toHex(buffer.data(), buffer.size());
}

std::string randomCode()
{
    std::string code(6, '0');
    // randombytes_uniform gives each digit the same chance, which a plain remainder of a random
    // byte would not.
    for (char& c : code)
        c = static_cast<char>('0' + randombytes_uniform(10));
    return code;
}

std::string digest(const std::string& text)
{
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    return toHex(out, sizeof out);
}

std::string digestOfParts(const std::vector<std::string_view>& parts)
{
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    for (const std::string_view part : parts) {
        unsigned char length[8];
        // Lowest byte first, whatever the machine's byte order: a part of 258 bytes gives 2, 1 and
        // six zeros.
        for (std::size_t i = 0; i < sizeof length; ++i)
            length[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(part.size()) >> (8 * i));
        crypto_hash_sha256_update(&state, length, sizeof length);
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
    }
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, out);
    return toHex(out, sizeof out);
}

bool sameText(const std::string& a, const std::string& b)
{
    // sodium_memcmp reads the same number of bytes from both, so the sizes must be compared first.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace velmor::service::security
