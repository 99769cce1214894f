/*
 * Turns a password and salt into a key with nettle's PBKDF2-HMAC-SHA256, and fills salts from the
 * kernel's getrandom; both functions are static and share no state.
 */
#include "clinic/users/PasswordHasher.h"

#include <nettle/pbkdf2.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace quelvin {

std::string PasswordHasher::DeriveKey(std::string_view password, std::string_view salt, int iterations,
                                      std::size_t length) {
    // A non-positive count or zero length gives an empty key without calling nettle, which also
    // keeps the unsigned cast below from wrapping a negative count.
    if (iterations <= 0 || length == 0) {
        return {};
    }
    std::string key(length, '\0');
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()),
                       static_cast<unsigned>(iterations), salt.size(),
                       reinterpret_cast<const std::uint8_t*>(salt.data()), length,
                       reinterpret_cast<std::uint8_t*>(key.data()));
    return key;
}

std::string PasswordHasher::RandomSalt(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may deliver fewer bytes than asked; the loop resumes at `filled`, retries on
        // EINTR and throws on any other error.
        const ssize_t got = ::getrandom(out.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("The system's random generator failed");
        }
        filled += static_cast<std::size_t>(got);
    }
    return out;
}

}  // namespace quelvin
