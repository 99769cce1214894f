/*
 * Reads, writes, makes and checks password hash entries of the form prefix, iterations, salt,
 * hash. ParsePasswordHashEntry is the strict reader that classification and matching both rely on.
 * MakePasswordHashEntry joins a fresh random salt with a PasswordHasher digest and formats it.
 * ClassifyPasswordField decides a field's kind from the file's format, and PasswordFieldMatches
 * uses that kind to either derive the hash again or compare plain text in constant time.
 */
#include "clinic/users/PasswordField.h"

#include "clinic/users/PasswordHasher.h"
#include "core/crypto/Base64.h"
#include "core/crypto/ConstantTime.h"

#include <charconv>

namespace quelvin {

namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
// The start every hash entry shares, also one whose digest name was damaged.
constexpr std::string_view kFamilyPrefix = "$pbkdf2-";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Unpadded Base64 lengths: 16 bytes need 21.33 characters, so 22; 32 bytes need 42.67, so 43.
constexpr std::size_t kSaltChars = 22;
constexpr std::size_t kHashChars = 43;

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// DecodeBase64 skips foreign characters, so they are refused here first.
bool DecodeExactly(std::string_view text, std::size_t chars, std::size_t bytes, std::string& decoded) {
    // The length is checked first, so a field of the right byte count but padded with "=" or
    // blanks is refused.
    if (text.size() != chars) return false;
    for (char c : text)
        if (!IsBase64Char(c)) return false;
    decoded = DecodeBase64(text);
    return decoded.size() == bytes;
}

std::string EncodeUnpadded(std::string_view bytes) {
    // Padded Base64 of 16 bytes is 24 characters ending "==", trimmed to 22; of 32 bytes it is 44
    // ending "=", trimmed to 43.
    std::string text = EncodeBase64(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

}  // namespace

std::optional<PasswordHashEntry> ParsePasswordHashEntry(std::string_view field) {
    if (field.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    field.remove_prefix(kPrefix.size());
    const std::size_t d1 = field.find('$');
    if (d1 == std::string_view::npos) return std::nullopt;
    const std::string_view count = field.substr(0, d1);
    // Leading zeros are refused, so "01000" fails. At most 8 digits also keeps from_chars inside
    // int, and the largest allowed count, 10000000, has 8.
    if (count.empty() || count.front() == '0' || count.size() > 8) return std::nullopt;
    int iterations = 0;
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), iterations);
    // from_chars stops at the first non-digit: "1000x" yields 1000, but end falls short of the
    // text, so it is refused.
    if (ec != std::errc() || end != count.data() + count.size()) return std::nullopt;
    if (iterations < kMinHashIterations || iterations > kMaxHashIterations) return std::nullopt;
    field.remove_prefix(d1 + 1);
    const std::size_t d2 = field.find('$');
    if (d2 == std::string_view::npos) return std::nullopt;
    PasswordHashEntry entry;
    entry.Iterations = iterations;
    // The hash is everything after the second '$', so an extra '$' in it fails the Base64
    // character check.
    if (!DecodeExactly(field.substr(0, d2), kSaltChars, kSaltBytes, entry.Salt) ||
        !DecodeExactly(field.substr(d2 + 1), kHashChars, kHashBytes, entry.Hash))
        return std::nullopt;
    return entry;
}

std::string FormatPasswordHashEntry(const PasswordHashEntry& entry) {
    return std::string(kPrefix) + std::to_string(entry.Iterations) + "$" + EncodeUnpadded(entry.Salt) + "$" +
           EncodeUnpadded(entry.Hash);
}

std::string MakePasswordHashEntry(std::string_view password, int iterations) {
    PasswordHashEntry entry;
    entry.Iterations = iterations;
    entry.Salt = PasswordHasher::RandomSalt(kSaltBytes);
    entry.Hash = PasswordHasher(iterations).Hash(password, entry.Salt);
    return FormatPasswordHashEntry(entry);
}

bool LooksLikeHashEntry(std::string_view field) {
    return field.starts_with(kFamilyPrefix);
}

PasswordFieldKind ClassifyPasswordField(std::string_view field, bool hashedFile) {
    // Checked before the format, so an empty field is damaged even in a plain file.
    if (field.empty()) return PasswordFieldKind::Damaged;
    if (!hashedFile) return PasswordFieldKind::Plain;
    return ParsePasswordHashEntry(field) ? PasswordFieldKind::Hash : PasswordFieldKind::Damaged;
}

bool PasswordFieldMatches(std::string_view field, PasswordFieldKind kind, std::string_view password) {
    switch (kind) {
        case PasswordFieldKind::Hash:
            if (const auto entry = ParsePasswordHashEntry(field))
                return ConstantTimeEqual(PasswordHasher(entry->Iterations).Hash(password, entry->Salt),
                                         entry->Hash);
            return false;
        case PasswordFieldKind::Plain:
            // The empty check stops an empty plain field from matching an empty password.
            return !field.empty() && ConstantTimeEqual(field, password);
        case PasswordFieldKind::Damaged:
            break;
    }
    return false;
}

}  // namespace quelvin
