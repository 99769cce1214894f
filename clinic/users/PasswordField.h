#pragma once
// The password field of a users-file line: "$pbkdf2-sha256$<iterations>$<salt>$<hash>", salt (16 bytes) and
// hash (32 bytes) in standard Base64 without "=". A file none of whose fields begins like a hash entry is of
// the older plain format; in any other file a field that is not one whole hash entry is damaged.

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

// What a stored field is, in the file it was read from.
enum class PasswordFieldKind {
    Hash,    // one whole hash entry
    Plain,   // an older plain password, in a file without any hash entry
    Damaged  // empty, or not a whole hash entry in a file that holds hash entries: it matches no password
};

// Whether `field` begins like a hash entry ("$pbkdf2-"), whole or not. One such field makes a file hashed, so
// that a damaged hash is never taken for a plain password, even when it is the file's only entry.
bool LooksLikeHashEntry(std::string_view field);
// The kind of `field` in a file that holds (`hashedFile`) or does not hold a field that LooksLikeHashEntry.
// An empty field is damaged in both.
PasswordFieldKind ClassifyPasswordField(std::string_view field, bool hashedFile);

// Whether `password` is the one of `field`: a hash entry is derived again, a plain entry compared exactly,
// both in constant time; a damaged field matches nothing.
bool PasswordFieldMatches(std::string_view field, PasswordFieldKind kind, std::string_view password);

}  // namespace quelvin
