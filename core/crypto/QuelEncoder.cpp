/*
 * Writes and reads encrypted exchange copies. EncryptFile encrypts a source under Key, puts the
 * length header in front and may append a key trailer encrypted under the built-in pass phrase.
 * ReadCopy parses the header, checks the body length and tries to take a key from the trailer;
 * DecryptFile and HasEmbeddedKey both build on it. Key and IV are state of the inherited TTwofish,
 * so each step sets them again before it encrypts or decrypts. Secrets held in strings are zeroed
 * with Wipe.
 */
#include "core/crypto/QuelEncoder.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/fs/NewFiles.h"
#include "core/ini/AtomicFile.h"
#include "core/text/Lines.h"

#include <filesystem>
#include <optional>

#include <string.h>  // explicit_bzero

namespace quelvin {

namespace {

constexpr std::string_view kHeaderStart = "ABP Data File\r\n[";
constexpr std::string_view kKeyPrefix = "KEY:";
// A longer run of digits is refused before it is parsed.
constexpr std::size_t kMaxLengthDigits = 10;
// How much of a damaged length field an error message quotes: the field runs to the first "]", which in a
// damaged copy may be the whole binary body.
constexpr std::size_t kMaxQuotedBytes = 20;
constexpr char kEllipsis = '\x85';  // "…" in Windows-1252

void Wipe(std::string& s) {
    // explicit_bzero zeroes the bytes in a way the compiler may not drop as a dead store; clear
    // then empties the string.
    explicit_bzero(s.data(), s.size());
    s.clear();
}

std::string ReadSource(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        throw Exception("Cannot open file \"" + path + "\". No such file or directory");
    return bytes;
}

// The body length of the header: checked before anything is sized by it.
std::size_t ParseBodyLength(std::string_view text) {
    // An empty field, one longer than ten characters, or one with any non-digit fails: "1024"
    // gives 1024, while "12a" throws.
    bool digits = !text.empty() && text.size() <= kMaxLengthDigits;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!digits) {
        // A 30-byte damaged field is quoted as its first 20 bytes followed by the ellipsis byte.
        std::string quoted(text.substr(0, kMaxQuotedBytes));
        if (text.size() > kMaxQuotedBytes) quoted += kEllipsis;
        throw EConvertError("'" + quoted + "' is not a valid integer value");
    }
    return value;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A study file begins, after blank and ";" comment lines, with a section line. Text decrypted with a wrong
// key that happens to end in valid padding almost never does.
bool LooksLikeStudyText(std::string_view text) {
    // An empty study text passes.
    if (text.empty()) return true;
    for (std::string_view line : Lines(text)) {
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
        // The first line that is neither blank nor a comment decides: "[Study]" passes, "abc"
        // fails.
        if (!line.empty() && line.front() != ';') return line.front() == '[' && line.back() == ']';
    }
    // Text made only of blanks and comments fails.
    return false;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // EncryptFiles passes its absolute folder, which is never empty; for "/" the result is
    // "/name".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// Holds the copy's whole bytes, the position of the encrypted body within them and, when the
// trailer gives one, the key; the destructor zeroes that key.
struct TQuelEncoder::Copy {
    std::string bytes;
    std::size_t bodyStart = 0;
    std::size_t bodyLength = 0;
    std::optional<std::string> embeddedKey;
    std::string_view Body() const { return std::string_view(bytes).substr(bodyStart, bodyLength); }
    ~Copy() {
        if (embeddedKey) Wipe(*embeddedKey);
    }
};

TQuelEncoder::TQuelEncoder() {
    CipherMode = TCipherMode::OFB;
    KeySize = TKeySize::Small128;
    StringMode = TStringMode::smEncode;
}

TQuelEncoder::~TQuelEncoder() {
    Wipe(Key);
}

void TQuelEncoder::EncryptFile(const std::string& sourcePath, const std::string& copyPath) {
    const std::string source = ReadSource(sourcePath);
    // Both must be set from Key again: an earlier trailer step may have left the pass phrase in
    // force.
    SetKey(Key);
    SetIV(Key);
    std::string body;
    EncryptStream(source, body);

    // The header carries the encrypted body's length in bytes.
    std::string copy = std::string(kHeaderStart) + std::to_string(body.size()) + "]\r\n";
    copy += body;
    if (IncludeKey) {
        // After the trailer the cipher holds the pass phrase, which is why the next encrypt or
        // decrypt sets Key again first.
        std::string passPhrase = BuiltInKeys().ExchangePassPhrase;
        SetKey(passPhrase);
        SetIV(passPhrase);
        Wipe(passPhrase);
        std::string trailer = std::string(kKeyPrefix) + Key;
        copy += EncryptString(trailer);
        Wipe(trailer);
    }
    // The copies go out by e-mail from a folder of the sender's own: nobody else reads them meanwhile.
    WriteFileAtomically(copyPath, copy, nullptr, FileKind::Private);
}

bool TQuelEncoder::EncryptFiles(const std::vector<std::string>& sourcePaths,
                                std::vector<std::string>& copyPaths, const std::string& folder,
                                std::vector<std::string>& results) {
    namespace fs = std::filesystem;
    copyPaths.clear();
    results.clear();
    std::error_code ec;
    // On failure both lists stay empty, since they were cleared above.
    const fs::path absolute = fs::absolute(folder, ec);
    if (ec) return false;
    std::string dir = absolute.lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    (void)MakeFolders(dir, FileKind::PrivateFolder);
    if (!fs::is_directory(dir, ec)) return false;

    for (const std::string& source : sourcePaths) {
        // With no "/", find_last_of gives npos, and npos + 1 wraps to 0, so the whole source
        // becomes the name.
        const std::string name = source.substr(source.find_last_of('/') + 1);
        // Pushed before the attempt, so copyPaths and results line up by position even when it
        // fails.
        copyPaths.push_back(JoinPath(dir, name + "." + Extension));
        try {
            EncryptFile(source, copyPaths.back());
            results.emplace_back("Ok");
        } catch (...) {
            results.emplace_back("Failed");
        }
    }
    return true;
}

void TQuelEncoder::ReadCopy(const std::string& copyPath, Copy& copy) {
    copy.bytes = ReadSource(copyPath);
    const std::string_view bytes = copy.bytes;
    if (bytes.size() < kHeaderStart.size() || bytes.substr(0, kHeaderStart.size()) != kHeaderStart)
        throw Exception("Illegal header");
    const std::size_t close = bytes.find(']', kHeaderStart.size());
    if (close == std::string_view::npos) throw Exception("Unexpected EOF reading file size");
    const std::size_t length =
        ParseBodyLength(bytes.substr(kHeaderStart.size(), close - kHeaderStart.size()));
    // The clamp keeps bodyStart within the bytes when the file ends just after "]". The two bytes
    // after "]" are skipped without being checked.
    const std::size_t bodyStart = std::min(close + 3, bytes.size());  // past "]" and CR LF
    // bodyStart never exceeds the size, so the subtraction cannot wrap: 100 bytes, bodyStart 30
    // and length 80 give 80 > 70 and throw.
    if (length > bytes.size() - bodyStart) throw Exception("Unexpected EOF reading key size");
    // The body must be whole 16-byte blocks: a length of 40 is refused.
    if (length % 16 != 0) throw EInputError("Twofish: Input not valid - bad length");
    copy.bodyStart = bodyStart;
    copy.bodyLength = length;

    // A mail program may add line ends or blanks; none of them is a character of the trailer's text form.
    std::string_view trailer = bytes.substr(bodyStart + length);
    while (!trailer.empty() && IsBlank(trailer.back())) trailer.remove_suffix(1);
    // A copy without a trailer leaves embeddedKey empty, and DecryptFile falls back on Key.
    if (trailer.empty()) return;

    std::string passPhrase = BuiltInKeys().ExchangePassPhrase;
    SetKey(passPhrase);
    SetIV(passPhrase);
    Wipe(passPhrase);
    std::string text;
    try {
        text = DecryptString(trailer);
    } catch (const EInputError&) {
        // A wrong pass phrase or a damaged trailer leaves the copy readable with Key.
        return;  // a trailer that does not decrypt carries no key
    }
    // A decrypted text shorter than "KEY:" compares unequal, so it gives no key.
    if (text.compare(0, kKeyPrefix.size(), kKeyPrefix) == 0)
        copy.embeddedKey = text.substr(kKeyPrefix.size());
    Wipe(text);
}

void TQuelEncoder::DecryptFile(const std::string& copyPath, const std::string& targetPath) {
    Copy copy;
    ReadCopy(copyPath, copy);
    // The trailer's key replaces Key and stays there afterwards.
    if (copy.embeddedKey) Key = *copy.embeddedKey;
    SetKey(Key);
    SetIV(Key);
    std::string plain;
    try {
        DecryptStream(copy.Body(), plain);
    } catch (const EInputError&) {
        // Both a failed decrypt and implausible text give this same message.
        throw Exception("Wrong key or damaged copy");
    }
    // Catches a wrong key whose output still ended in valid padding.
    if (!LooksLikeStudyText(plain)) throw Exception("Wrong key or damaged copy");
    // Reached only after both checks, so a rejected copy never touches the target.
    WriteFileAtomically(targetPath, plain);
}

bool TQuelEncoder::HasEmbeddedKey(const std::string& copyPath) {
    Copy copy;
    ReadCopy(copyPath, copy);
    // ReadCopy throws on a bad header or length, so a damaged copy raises here instead of
    // returning false.
    return copy.embeddedKey.has_value();
}

}  // namespace quelvin
