#pragma once
// The password field of a users-file line: "$pbkdf2-sha256$<iterations>$<salt>$<hash>", salt (16 bytes) and
// hash (32 bytes) in standard Base64 without "=". Anything that does not parse whole is an older plain entry.

#include <optional>
#include <string>
#include <string_view>

namespace quelvin {

struct PasswordHashEntry {
    int Iterations = 0;
    std::string Salt;  // 16 bytes
    std::string Hash;  // 32 bytes
};

inline constexpr int kMinHashIterations = 1000;
inline constexpr int kMaxHashIterations = 10000000;

// The entry when `field` is one whole: the prefix, 1 000 to 10 000 000 iterations without leading zeros, a
// salt of 22 and a hash of 43 Base64 characters that decode to 16 and 32 bytes.
std::optional<PasswordHashEntry> ParsePasswordHashEntry(std::string_view field);
std::string FormatPasswordHashEntry(const PasswordHashEntry& entry);

// A fresh entry for `password` (taken as given) with a new random salt.
std::string MakePasswordHashEntry(std::string_view password, int iterations);
// Whether `password` is the one of `field`: a hash entry is derived again, a plain entry compared exactly;
// both in constant time.
bool PasswordFieldMatches(std::string_view field, std::string_view password);

}  // namespace quelvin
