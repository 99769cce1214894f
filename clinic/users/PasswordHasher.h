#pragma once
// PasswordHasher: PBKDF2-HMAC-SHA256 (nettle) and random salts from the system's generator (getrandom),
// for the users file's password hashes. Bytes in, bytes out; the field format is the users file's business.

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvin {

class PasswordHasher {
public:
    // `iterations`: the count that Hash uses.
    explicit PasswordHasher(int iterations) : iterations_(iterations) {}
    int Iterations() const { return iterations_; }

    // PBKDF2-HMAC-SHA256 of `password` with `salt`, `length` bytes.
    static std::string DeriveKey(std::string_view password, std::string_view salt, int iterations,
                                 std::size_t length);
    // `count` bytes from the system's generator.
    static std::string RandomSalt(std::size_t count);

    // The 32-byte key of `password` with `salt` at this hasher's count.
    std::string Hash(std::string_view password, std::string_view salt) const {
        return DeriveKey(password, salt, iterations_, 32);
    }

private:
    int iterations_;
};

}  // namespace quelvin
