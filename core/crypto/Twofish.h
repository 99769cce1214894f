#pragma once
// TTwofish: the system's one cipher. Twofish in ECB, CBC, CFB (128-bit feedback) or OFB mode over strings
// (padded, given back as Base64, 6-bit text or raw bytes) and over whole streams.

#include "core/crypto/Base64.h"
#include "core/crypto/TwofishBlock.h"
#include "core/text/Exceptions.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace quelvin {

// A key that is missing or has a wrong length, or a missing IV.
class EKeyError : public Exception {
public:
    using Exception::Exception;
};

// Cipher text that cannot be decrypted: too short, not whole blocks, or impossible padding.
class EInputError : public Exception {
public:
    using Exception::Exception;
};

enum class TCipherMode { ECB, CBC, CFB, OFB };
enum class TKeySize { Small128, Med192, Large256 };
enum class TStringMode { smMime, smEncode, smNormal };

class TTwofish {
public:
    static constexpr std::size_t ChunkSize = 4096;
    static constexpr std::size_t MaxKeyLength = 156;

    TTwofish() = default;
    virtual ~TTwofish();
    TTwofish(const TTwofish&) = delete;
    TTwofish& operator=(const TTwofish&) = delete;

    TCipherMode CipherMode = TCipherMode::ECB;
    TKeySize KeySize = TKeySize::Small128;  // read when the key is set
    TStringMode StringMode = TStringMode::smMime;

    // 1 to 156 characters, zero-padded; the first 16, 24 or 32 bytes (by KeySize) are the key.
    // The chaining register is left as it is. On EKeyError the previous key stays in force.
    void SetKey(std::string_view key);
    // The register becomes zero with character i xored into byte i mod 16; any text, "" included, counts.
    void SetIV(std::string_view iv);
    // EKeyError when no key is set, or when a chaining mode has no IV.
    void CheckReady() const;

    // The register carries over from block to block and from call to call: callers that want each message
    // to start afresh set the IV again before it.
    std::string EncryptString(std::string_view text);
    std::string DecryptString(std::string_view text);

    // The whole source into `destination`, which is replaced. The two must not overlap. The work goes in
    // 4096-byte chunks through one fixed buffer. Decryption rejects input that is not whole blocks and
    // padding that no encryption produces (EInputError), and then leaves `destination` empty.
    void EncryptStream(std::string_view source, std::string& destination);
    void DecryptStream(std::string_view source, std::string& destination);
    // Stream forms: the source is read from its start; the result is written from the destination's start
    // (open a file destination truncated), and only once the whole source has been processed.
    void EncryptStream(std::istream& source, std::ostream& destination);
    void DecryptStream(std::istream& source, std::ostream& destination);

    static std::string Encode6Bit(std::string_view bytes) { return quelvin::Encode6Bit(bytes); }
    static std::string Decode6Bit(std::string_view text) { return quelvin::Decode6Bit(text); }
    static std::string EncodeBase64(std::string_view bytes) { return quelvin::EncodeBase64(bytes); }
    static std::string DecodeBase64(std::string_view text) { return quelvin::DecodeBase64(text); }

    // The chaining register, for tests and diagnostics of the IV rules.
    const std::array<uint8_t, 16>& Register() const { return register_; }

private:
    void EncryptBlocks(uint8_t* data, std::size_t length);
    void DecryptBlocks(uint8_t* data, std::size_t length);
    std::string ToStringForm(std::string_view bytes) const;
    std::string FromStringForm(std::string_view text) const;

    TwofishBlockCipher cipher_;
    bool keySet_ = false;
    bool ivSet_ = false;
    std::array<uint8_t, 16> register_{};
    std::array<uint8_t, 16> block_{};
    std::array<uint8_t, ChunkSize + 16> buffer_{};
};

}  // namespace quelvin
