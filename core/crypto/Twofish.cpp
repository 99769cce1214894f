/*
 * Runs TwofishBlockCipher in ECB, CBC, CFB or OFB mode over strings and stream data. register_
 * carries the chaining state across blocks and calls, block_ holds one keystream or saved
 * ciphertext block, and buffer_ holds one chunk of stream data. Each public operation calls
 * CheckReady first, so SetKey must come before it and, in chaining modes, SetIV too. Encryption
 * appends p bytes of value p, and stream decryption checks and strips them.
 */
#include "core/crypto/Twofish.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include <string.h>  // explicit_bzero

namespace quelvin {

namespace {

// Twofish block size: every length given to EncryptBlocks and DecryptBlocks must be a multiple of
// it.
constexpr std::size_t kBlock = 16;

const char* const kBadLength = "Twofish: Input not valid - bad length";
const char* const kBadPadding = "Twofish: Input not valid - bad padding";

uint8_t* Bytes(std::string& s) {
    return reinterpret_cast<uint8_t*>(s.data());
}

void Xor(uint8_t* target, const uint8_t* with) {
    for (std::size_t i = 0; i < kBlock; ++i) target[i] ^= with[i];
}

// Padding that an encryption produced: last byte p in 1..16 and the last p bytes all equal to p.
bool ValidPadding(std::string_view data) {
    if (data.empty()) return false;
    const auto p = static_cast<unsigned char>(data.back());
    // p > data.size() keeps data.end() - p inside the data; a last byte of 0x11 (17) fails the p >
    // kBlock test.
    if (p == 0 || p > kBlock || p > data.size()) return false;
    return std::all_of(data.end() - p, data.end(),
                       [p](char c) { return static_cast<unsigned char>(c) == p; });
}

std::string ReadFromStart(std::istream& source) {
    // clear() drops end or fail flags left by an earlier read, so the check after seekg reflects
    // this seek alone.
    source.clear();
    source.seekg(0);
    if (!source) throw Exception("Unable to read the source stream");
    // Copied through the stream buffer: GCC 12 warns of a null dereference that cannot happen inside
    // std::string's constructor from istreambuf_iterator.
    std::ostringstream bytes;
    bytes << source.rdbuf();
    if (source.bad()) throw Exception("Unable to read the source stream");
    return std::move(bytes).str();
}

void WriteFromStart(std::ostream& destination, const std::string& bytes) {
    destination.clear();
    destination.seekp(0);
    destination.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    destination.flush();
    if (!destination) throw Exception("Unable to write the destination stream");
}

}  // namespace

// cipher_ zeroes its own subkeys and tables in its own destructor.
TTwofish::~TTwofish() {
    explicit_bzero(register_.data(), register_.size());
    explicit_bzero(block_.data(), block_.size());
    explicit_bzero(buffer_.data(), buffer_.size());
}

void TTwofish::SetKey(std::string_view key) {
    if (key.empty() || key.size() > MaxKeyLength)
        throw EKeyError("Twofish: Key must be between 1 and 156 bytes");
    const std::size_t length = KeySize == TKeySize::Small128 ? 16 : KeySize == TKeySize::Med192 ? 24 : 32;
    uint8_t padded[32] = {};
    // Shorter keys are zero-padded and longer ones cut: "abc" with Small128 becomes 3 bytes and 13
    // zeros, and a 40-character key with Med192 keeps its first 24.
    std::memcpy(padded, key.data(), std::min(key.size(), length));
    cipher_.SetKey(padded, length);
    explicit_bzero(padded, sizeof padded);
    block_.fill(0);
    // Set only after the length check has passed, and register_ is not touched.
    keySet_ = true;
}

void TTwofish::SetIV(std::string_view iv) {
    register_.fill(0);
    // Longer IVs fold back: characters 16 and 17 of an 18-character IV are xored into bytes 0 and
    // 1.
    for (std::size_t i = 0; i < iv.size(); ++i) register_[i % kBlock] ^= static_cast<uint8_t>(iv[i]);
    ivSet_ = true;
}

void TTwofish::CheckReady() const {
    if (!keySet_) throw EKeyError("Twofish: Key not set");
    if (CipherMode != TCipherMode::ECB && !ivSet_) throw EKeyError("Twofish: IV not set");
}

void TTwofish::EncryptBlocks(uint8_t* data, std::size_t length) {
    for (uint8_t* p = data; p < data + length; p += kBlock) {
        switch (CipherMode) {
            case TCipherMode::ECB:
                cipher_.EncryptBlock(p, p);
                break;
            case TCipherMode::CBC:
                // CBC xors the register into the plaintext, encrypts it, and keeps the ciphertext
                // as the next register.
                Xor(p, register_.data());
                cipher_.EncryptBlock(p, p);
                std::memcpy(register_.data(), p, kBlock);
                break;
            case TCipherMode::CFB:
                // CFB encrypts the register into block_ as keystream, and the ciphertext becomes
                // the next register.
                cipher_.EncryptBlock(register_.data(), block_.data());
                Xor(p, block_.data());
                std::memcpy(register_.data(), p, kBlock);
                break;
            case TCipherMode::OFB:
                // OFB encrypts the register in place, which makes it both the keystream and the
                // next state, so the data never feeds back.
                cipher_.EncryptBlock(register_.data(), register_.data());
                Xor(p, register_.data());
                break;
        }
    }
}

void TTwofish::DecryptBlocks(uint8_t* data, std::size_t length) {
    for (uint8_t* p = data; p < data + length; p += kBlock) {
        switch (CipherMode) {
            case TCipherMode::ECB:
                cipher_.DecryptBlock(p, p);
                break;
            case TCipherMode::CBC:
                // The ciphertext is saved before the in-place decryption overwrites it, because it
                // becomes the next register.
                std::memcpy(block_.data(), p, kBlock);
                cipher_.DecryptBlock(p, p);
                Xor(p, register_.data());
                register_ = block_;
                break;
            case TCipherMode::CFB:
                // CFB decryption also uses the forward cipher; the register takes the ciphertext
                // before the xor turns p into plaintext.
                cipher_.EncryptBlock(register_.data(), block_.data());
                std::memcpy(register_.data(), p, kBlock);
                Xor(p, block_.data());
                break;
            case TCipherMode::OFB:
                cipher_.EncryptBlock(register_.data(), register_.data());
                Xor(p, register_.data());
                break;
        }
    }
}

std::string TTwofish::ToStringForm(std::string_view bytes) const {
    switch (StringMode) {
        case TStringMode::smMime:
            return quelvin::EncodeBase64(bytes);
        case TStringMode::smEncode:
            return quelvin::Encode6Bit(bytes);
        case TStringMode::smNormal:
            break;
    }
    return std::string(bytes);
}

std::string TTwofish::FromStringForm(std::string_view text) const {
    switch (StringMode) {
        case TStringMode::smMime:
            return quelvin::DecodeBase64(text);
        case TStringMode::smEncode:
            return quelvin::Decode6Bit(text);
        case TStringMode::smNormal:
            break;
    }
    return std::string(text);
}

std::string TTwofish::EncryptString(std::string_view text) {
    CheckReady();
    // Empty text gives an empty result with no padding block.
    if (text.empty()) return {};
    // pad is always 1..16: 5 characters get 11 bytes of 11, and 16 characters get a whole block of
    // 16s, which makes 32 bytes.
    const std::size_t pad = kBlock - text.size() % kBlock;
    std::string data(text);
    data.append(pad, static_cast<char>(pad));
    EncryptBlocks(Bytes(data), data.size());
    return ToStringForm(data);
}

std::string TTwofish::DecryptString(std::string_view text) {
    CheckReady();
    if (text.empty()) return {};
    // The text form is decoded first because the length checks apply to the cipher bytes.
    std::string data = FromStringForm(text);
    if (data.size() < kBlock) throw EInputError("Twofish: Input not valid - too short");
    if (data.size() % kBlock != 0) throw EInputError(kBadLength);
    DecryptBlocks(Bytes(data), data.size());
    const auto p = static_cast<unsigned char>(data.back());
    data.resize(data.size() - (p >= 1 && p <= kBlock ? p : 1));
    return data;
}

void TTwofish::EncryptStream(std::string_view source, std::string& destination) {
    CheckReady();
    destination.clear();
    if (source.empty()) return;
    // 4100 bytes give one full chunk, a tail of 4 and a pad of 12, so 4112 bytes come out; 8192
    // bytes give a tail of 0 and a whole 16-byte padding block.
    const std::size_t tail = source.size() % ChunkSize;
    const std::size_t pad = kBlock - tail % kBlock;
    destination.reserve(source.size() + pad);

    std::size_t pos = 0;
    for (; source.size() - pos >= ChunkSize; pos += ChunkSize) {
        std::memcpy(buffer_.data(), source.data() + pos, ChunkSize);
        EncryptBlocks(buffer_.data(), ChunkSize);
        destination.append(reinterpret_cast<const char*>(buffer_.data()), ChunkSize);
    }
    // tail + pad is tail rounded up past itself to a multiple of 16, at most 4096 (tail 4095, pad
    // 1), so it fits buffer_.
    std::memcpy(buffer_.data(), source.data() + pos, tail);
    std::memset(buffer_.data() + tail, static_cast<int>(pad), pad);
    EncryptBlocks(buffer_.data(), tail + pad);
    destination.append(reinterpret_cast<const char*>(buffer_.data()), tail + pad);
}

void TTwofish::DecryptStream(std::string_view source, std::string& destination) {
    CheckReady();
    destination.clear();
    if (source.empty()) return;
    if (source.size() % kBlock != 0) throw EInputError(kBadLength);
    destination.reserve(source.size());

    for (std::size_t pos = 0; pos < source.size(); pos += ChunkSize) {
        // n is a multiple of 16 because ChunkSize and the checked source size both are.
        const std::size_t n = std::min(ChunkSize, source.size() - pos);
        std::memcpy(buffer_.data(), source.data() + pos, n);
        DecryptBlocks(buffer_.data(), n);
        destination.append(reinterpret_cast<const char*>(buffer_.data()), n);
    }
    if (!ValidPadding(destination)) {
        // The decrypted bytes are zeroed first because clear() keeps the storage.
        explicit_bzero(destination.data(), destination.size());
        destination.clear();
        throw EInputError(kBadPadding);
    }
    destination.resize(destination.size() - static_cast<unsigned char>(destination.back()));
}

void TTwofish::EncryptStream(std::istream& source, std::ostream& destination) {
    // The whole source is held in memory, and the string overload does the work.
    const std::string input = ReadFromStart(source);
    std::string output;
    EncryptStream(input, output);
    // Reached only when the string overload did not throw, so a rejected input leaves the
    // destination unwritten.
    WriteFromStart(destination, output);
}

void TTwofish::DecryptStream(std::istream& source, std::ostream& destination) {
    const std::string input = ReadFromStart(source);
    std::string output;
    DecryptStream(input, output);
    WriteFromStart(destination, output);
}

}  // namespace quelvin
