// The block transform against an independent implementation (nettle's), over random keys of each size and
// random blocks: a slip in the key schedule, the S-boxes or the round function shows on almost every case.
#include "core/crypto/TwofishBlock.h"

#include "support/Hex.h"

#include <nettle/twofish.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::ToHex;

namespace {

using Block = std::array<uint8_t, 16>;

// Compares encryption and decryption with nettle's Twofish for 1000 random keys of each size and
// four blocks per key: 12000 blocks each way.
TEST(TwofishBlockAgainstNettle, RandomKeysAndBlocksEncryptAndDecryptAlike) {
    constexpr int kKeysPerSize = 1000;
    constexpr int kBlocksPerKey = 4;
    // A fixed seed makes any failing key and block the same on every run.
    std::mt19937 random(20260101);
    auto fill = [&random](uint8_t* bytes, std::size_t length) {
        // Each call keeps only the low byte of the generator's 32-bit output.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(random());
    };
    for (const std::size_t keyLength : {std::size_t{16}, std::size_t{24}, std::size_t{32}}) {
        for (int k = 0; k < kKeysPerSize; ++k) {
            // Zeroed to 32 bytes; only the first keyLength bytes are filled and passed on, and
            // only those are printed on failure.
            std::array<uint8_t, 32> key{};
            fill(key.data(), keyLength);
            TwofishBlockCipher ours;
            ours.SetKey(key.data(), keyLength);
            twofish_ctx theirs{};
            twofish_set_key(&theirs, keyLength, key.data());
            for (int b = 0; b < kBlocksPerKey; ++b) {
                Block plain{};
                fill(plain.data(), plain.size());
                Block ourCipher{}, theirCipher{}, ourPlain{}, theirPlain{};
                ours.EncryptBlock(plain.data(), ourCipher.data());
                twofish_encrypt(&theirs, plain.size(), theirCipher.data(), plain.data());
                // ASSERT stops the test at the first mismatch, so one broken case does not flood
                // the output.
                ASSERT_EQ(ourCipher, theirCipher) << "encrypt, key " << ToHex(std::span(key).first(keyLength))
                                                  << ", block " << ToHex(plain);
                // Decrypt a random block too, so that decryption is checked on more than its own output.
                ours.DecryptBlock(plain.data(), ourPlain.data());
                twofish_decrypt(&theirs, plain.size(), theirPlain.data(), plain.data());
                ASSERT_EQ(ourPlain, theirPlain) << "decrypt, key " << ToHex(std::span(key).first(keyLength))
                                                << ", block " << ToHex(plain);
                // Decrypting our own cipher must give back the plain block.
                ours.DecryptBlock(ourCipher.data(), ourPlain.data());
                ASSERT_EQ(ourPlain, plain) << "round trip, key " << ToHex(std::span(key).first(keyLength));
            }
        }
    }
}

// Covers all-zero and all-ones inputs and each single set bit, for keys and blocks alike.
TEST(TwofishBlockAgainstNettle, KeysAndBlocksOfOneBitOrAllBitsAgree) {
    // Patterns random bytes almost never hit: all zeros, all ones, and every single set bit.
    auto patterns = [](std::size_t length) {
        // Patterns for n bytes number 2 + 8n: 130 blocks, and 130, 194 or 258 keys.
        std::vector<std::vector<uint8_t>> all = {std::vector<uint8_t>(length, 0x00),
                                                 std::vector<uint8_t>(length, 0xFF)};
        for (std::size_t bit = 0; bit < length * 8; ++bit) {
            std::vector<uint8_t> one(length, 0);
            // Bit 9 lands in byte 1 as 0x02.
            one[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
            all.push_back(one);
        }
        return all;
    };
    const auto blocks = patterns(16);
    for (const std::size_t keyLength : {std::size_t{16}, std::size_t{24}, std::size_t{32}}) {
        for (const auto& key : patterns(keyLength)) {
            TwofishBlockCipher ours;
            ours.SetKey(key.data(), keyLength);
            twofish_ctx theirs{};
            twofish_set_key(&theirs, keyLength, key.data());
            for (const auto& block : blocks) {
                Block ourOut{}, theirOut{};
                ours.EncryptBlock(block.data(), ourOut.data());
                twofish_encrypt(&theirs, 16, theirOut.data(), block.data());
                ASSERT_EQ(ourOut, theirOut) << "encrypt, key " << ToHex(key) << ", block " << ToHex(block);
                // The same pattern is decrypted as if it were cipher, checking decryption on
                // inputs it did not produce.
                ours.DecryptBlock(block.data(), ourOut.data());
                twofish_decrypt(&theirs, 16, theirOut.data(), block.data());
                ASSERT_EQ(ourOut, theirOut) << "decrypt, key " << ToHex(key) << ", block " << ToHex(block);
            }
        }
    }
}

}  // namespace
