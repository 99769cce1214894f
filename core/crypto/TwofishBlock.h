#pragma once
// The Twofish block cipher as published by its designers in 1998: 128-bit blocks, 16 rounds, 128/192/256-bit
// keys. Only the block transform; modes, padding and text forms live in TTwofish.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quelvin {

class TwofishBlockCipher {
public:
    TwofishBlockCipher() = default;
    ~TwofishBlockCipher();
    TwofishBlockCipher(const TwofishBlockCipher&) = delete;
    TwofishBlockCipher& operator=(const TwofishBlockCipher&) = delete;

    // `length` is 16, 24 or 32 bytes.
    void SetKey(const uint8_t* key, std::size_t length);
    void EncryptBlock(const uint8_t in[16], uint8_t out[16]) const;
    void DecryptBlock(const uint8_t in[16], uint8_t out[16]) const;
    // Overwrites the subkeys and key-dependent tables.
    void Wipe();

private:
    uint32_t G(uint32_t x) const;

    std::array<uint32_t, 40> subkeys_{};
    // The g function's S-boxes with the key folded in and the MDS column applied, one table per input byte.
    std::array<std::array<uint32_t, 256>, 4> keyed_{};
};

}  // namespace quelvin
