/*
 * Implements the Twofish key schedule and block transform. The byte permutations and MDS column
 * tables are built at compile time from the fixed tables. SetKey turns a 16-, 24- or 32-byte key
 * into 40 subkeys and the four lookup tables in keyed_, which G reads. EncryptBlock and
 * DecryptBlock only read what the last SetKey left, and Wipe, which the destructor also runs,
 * zeroes it.
 */
#include "core/crypto/TwofishBlock.h"

#include <string.h>  // explicit_bzero

namespace quelvin {

namespace {

// ---- Fixed tables, built by the compiler ----

constexpr uint8_t kQNibbles[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

// Rotates a 4-bit value right by one: 0x1 becomes 0x8 and 0x6 becomes 0x3.
constexpr unsigned Ror4(unsigned x) {
    return ((x >> 1) | (x << 3)) & 0xF;
}

// Splits each byte into nibbles a and b, mixes them, looks them up in tables 0 and 1, mixes again
// and looks up in tables 2 and 3; the table-3 result becomes the high nibble.
constexpr std::array<uint8_t, 256> MakeQ(int which) {
    std::array<uint8_t, 256> q{};
    const auto& t = kQNibbles[which];
    for (unsigned x = 0; x < 256; ++x) {
        unsigned a = x >> 4, b = x & 0xF;
        // (8 * a) & 0xF keeps only a's lowest bit, moved to bit 3.
        unsigned a1 = a ^ b, b1 = (a ^ Ror4(b) ^ (8 * a)) & 0xF;
        unsigned a2 = t[0][a1], b2 = t[1][b1];
        unsigned a3 = a2 ^ b2, b3 = (a2 ^ Ror4(b2) ^ (8 * a2)) & 0xF;
        q[x] = static_cast<uint8_t>((t[3][b3] << 4) | t[2][a3]);
    }
    return q;
}

constexpr std::array<std::array<uint8_t, 256>, 2> kQ = {MakeQ(0), MakeQ(1)};

// Shift-and-add multiplication in GF(2^8): each set bit of b xors the current a into r, and a is
// doubled and reduced by poly once it reaches bit 8. With kMdsPoly, a 0x80 times 2 becomes 0x100,
// then 0x100 ^ 0x169 = 0x69.
constexpr uint8_t GfMul(unsigned a, unsigned b, unsigned poly) {
    unsigned r = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1) r ^= a;
        a <<= 1;
        if (a & 0x100) a ^= poly;
    }
    return static_cast<uint8_t>(r);
}

constexpr unsigned kMdsPoly = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned kRsPoly = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};

constexpr uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// Column `col` of the MDS matrix times a byte, as a little-endian word.
constexpr std::array<std::array<uint32_t, 256>, 4> MakeMdsColumns() {
    std::array<std::array<uint32_t, 256>, 4> m{};
    for (unsigned col = 0; col < 4; ++col)
        for (unsigned y = 0; y < 256; ++y) {
            uint32_t word = 0;
            for (unsigned row = 0; row < 4; ++row)
                word |= uint32_t{GfMul(kMds[row][col], y, kMdsPoly)} << (8 * row);
            m[col][y] = word;
        }
    return m;
}

constexpr auto kMdsColumns = MakeMdsColumns();

// Which permutation each byte position goes through before xoring key word 3, 2, 1, 0, and the last one.
constexpr unsigned kChain[4][5] = {{1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 0, 1, 1, 0}};

constexpr uint8_t ByteOf(uint32_t word, unsigned index) {
    return static_cast<uint8_t>(word >> (8 * index));
}

// The permutation part of h for one byte position, with key words l[0..k-1].
uint8_t HByte(unsigned position, uint8_t y, const uint32_t* l, std::size_t k) {
    // A key of k words passes y through k + 1 permutations: with k == 2 (16 bytes) the steps using
    // l[3] and l[2] are skipped and the walk starts at chain[2].
    const unsigned* chain = kChain[position];
    if (k == 4) y = kQ[chain[0]][y] ^ ByteOf(l[3], position);
    if (k >= 3) y = kQ[chain[1]][y] ^ ByteOf(l[2], position);
    y = kQ[chain[2]][y] ^ ByteOf(l[1], position);
    y = kQ[chain[3]][y] ^ ByteOf(l[0], position);
    return kQ[chain[4]][y];
}

uint32_t H(uint32_t x, const uint32_t* l, std::size_t k) {
    uint32_t z = 0;
    for (unsigned i = 0; i < 4; ++i) z ^= kMdsColumns[i][HByte(i, ByteOf(x, i), l, k)];
    return z;
}

// Callers pass n of 1, 8 or 9, within 1..31 as the shift by 32 - n needs.
constexpr uint32_t Rol(uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}
constexpr uint32_t Ror(uint32_t x, unsigned n) {
    return (x >> n) | (x << (32 - n));
}

// Little-endian: bytes 01 02 03 04 load as 0x04030201.
uint32_t LoadWord(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreWord(uint32_t w, uint8_t* p) {
    for (unsigned i = 0; i < 4; ++i) p[i] = ByteOf(w, i);
}

}  // namespace

TwofishBlockCipher::~TwofishBlockCipher() {
    Wipe();
}

void TwofishBlockCipher::Wipe() {
    explicit_bzero(subkeys_.data(), sizeof subkeys_);
    explicit_bzero(keyed_.data(), sizeof keyed_);
}

void TwofishBlockCipher::SetKey(const uint8_t* key, std::size_t length) {
    const std::size_t k = length / 8;
    uint32_t even[4] = {}, odd[4] = {}, s[4] = {};
    // Each 8-byte group gives an even word, an odd word and, as its product with kRs over GF(2^8),
    // one S word; k is 2, 3 or 4.
    for (std::size_t i = 0; i < k; ++i) {
        even[i] = LoadWord(key + 8 * i);
        odd[i] = LoadWord(key + 8 * i + 4);
        uint32_t word = 0;
        for (unsigned row = 0; row < 4; ++row) {
            uint8_t v = 0;
            for (unsigned col = 0; col < 8; ++col) v ^= GfMul(kRs[row][col], key[8 * i + col], kRsPoly);
            word |= uint32_t{v} << (8 * row);
        }
        s[k - 1 - i] = word;  // the S words are used in reverse order
    }

    // Multiplying by rho repeats a byte in all four bytes: for i = 3, 2 * i * rho is 0x06060606.
    constexpr uint32_t rho = 0x01010101;
    // Twenty pairs fill the 40 subkeys: 0..3 whiten the input, 4..7 the output, and 8..39 feed the
    // 16 rounds.
    for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t a = H(2 * i * rho, even, k);
        const uint32_t b = Rol(H((2 * i + 1) * rho, odd, k), 8);
        subkeys_[2 * i] = a + b;
        subkeys_[2 * i + 1] = Rol(a + 2 * b, 9);
    }

    // Stores h with the S words for every byte at every position, so G needs only four lookups.
    for (unsigned position = 0; position < 4; ++position)
        for (unsigned x = 0; x < 256; ++x)
            keyed_[position][x] = kMdsColumns[position][HByte(position, static_cast<uint8_t>(x), s, k)];

    explicit_bzero(even, sizeof even);
    explicit_bzero(odd, sizeof odd);
    explicit_bzero(s, sizeof s);
}

uint32_t TwofishBlockCipher::G(uint32_t x) const {
    return keyed_[0][ByteOf(x, 0)] ^ keyed_[1][ByteOf(x, 1)] ^ keyed_[2][ByteOf(x, 2)] ^
           keyed_[3][ByteOf(x, 3)];
}

// in and out may be the same buffer, as TTwofish passes them, because all 16 input bytes are
// loaded before out is written.
void TwofishBlockCipher::EncryptBlock(const uint8_t in[16], uint8_t out[16]) const {
    const auto& k = subkeys_;
    uint32_t x0 = LoadWord(in) ^ k[0], x1 = LoadWord(in + 4) ^ k[1];
    uint32_t x2 = LoadWord(in + 8) ^ k[2], x3 = LoadWord(in + 12) ^ k[3];
    // Each pass does two rounds; at r = 14 it uses subkeys 36..39.
    for (unsigned r = 0; r < 16; r += 2) {
        uint32_t t0 = G(x0), t1 = G(Rol(x1, 8));
        x2 = Ror(x2 ^ (t0 + t1 + k[2 * r + 8]), 1);
        x3 = Rol(x3, 1) ^ (t0 + 2 * t1 + k[2 * r + 9]);
        // The next round works on the swapped halves; writing it out saves the swap.
        t0 = G(x2);
        t1 = G(Rol(x3, 8));
        x0 = Ror(x0 ^ (t0 + t1 + k[2 * r + 10]), 1);
        x1 = Rol(x1, 1) ^ (t0 + 2 * t1 + k[2 * r + 11]);
    }
    // Storing x2 and x3 first undoes the last round's swap.
    StoreWord(x2 ^ k[4], out);
    StoreWord(x3 ^ k[5], out + 4);
    StoreWord(x0 ^ k[6], out + 8);
    StoreWord(x1 ^ k[7], out + 12);
}

// Inverts the rounds in reverse: where encryption rotated right after the xor, decryption rotates
// left before it, and the other way round.
void TwofishBlockCipher::DecryptBlock(const uint8_t in[16], uint8_t out[16]) const {
    const auto& k = subkeys_;
    uint32_t x2 = LoadWord(in) ^ k[4], x3 = LoadWord(in + 4) ^ k[5];
    uint32_t x0 = LoadWord(in + 8) ^ k[6], x1 = LoadWord(in + 12) ^ k[7];
    // r is signed so that the loop can end below zero.
    for (int r = 14; r >= 0; r -= 2) {
        const unsigned u = static_cast<unsigned>(r);
        uint32_t t0 = G(x2), t1 = G(Rol(x3, 8));
        x0 = Rol(x0, 1) ^ (t0 + t1 + k[2 * u + 10]);
        x1 = Ror(x1 ^ (t0 + 2 * t1 + k[2 * u + 11]), 1);
        t0 = G(x0);
        t1 = G(Rol(x1, 8));
        x2 = Rol(x2, 1) ^ (t0 + t1 + k[2 * u + 8]);
        x3 = Ror(x3 ^ (t0 + 2 * t1 + k[2 * u + 9]), 1);
    }
    StoreWord(x0 ^ k[0], out);
    StoreWord(x1 ^ k[1], out + 4);
    StoreWord(x2 ^ k[2], out + 8);
    StoreWord(x3 ^ k[3], out + 12);
}

}  // namespace quelvin
