/*
 * Tests TTwofish and its text helpers: known block answers, results per chaining mode, key and IV
 * rules, padding and length checks, and stream forms that must give the same bytes as the string
 * forms. A TTwofish keeps a register across calls, so every test that decrypts what it encrypted
 * calls SetIV again first. StringMode picks the result's form: smNormal gives raw bytes, smEncode
 * 6-bit text, and the default gives base64.
 */
#include "core/crypto/Twofish.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace quelvin;

namespace {

using testsupport::FromHex;
using testsupport::ToHex;

// Deterministic test bytes whose period of 251 does not line up with 16-byte blocks; Pattern(2) is
// 7 and 138.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) % 251);
    return s;
}

TKeySize SizeFor(std::size_t keyBytes) {
    // Any length other than 16 or 24 bytes maps to the 256-bit size.
    return keyBytes == 16 ? TKeySize::Small128 : keyBytes == 24 ? TKeySize::Med192 : TKeySize::Large256;
}

TEST(Twofish, PublishedKnownAnswersEncryptAndDecryptBack) {
    const std::string zero16(16, '\0');
    struct Case {
        std::string key, plain;
        const char* cipher;
    };
    // In the first three rows, each row's cipher becomes the next row's plain text and then its
    // key.
    const Case cases[] = {
        {std::string(16, '\0'), zero16, "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
        {std::string(16, '\0'), FromHex("9F589F5CF6122C32B6BFEC2F2AE8C35A"),
         "D491DB16E7B1C39E86CB086B789F5419"},
        {FromHex("9F589F5CF6122C32B6BFEC2F2AE8C35A"), FromHex("D491DB16E7B1C39E86CB086B789F5419"),
         "019F9809DE1711858FAAC3A3BA20FBC3"},
        {std::string(24, '\0'), zero16, "EFA71F788965BD4453F860178FC19101"},
        {FromHex("0123456789ABCDEFFEDCBA98765432100011223344556677"), zero16,
         "CFD1D2E5A9BE9CDF501F13B892BD2248"},
        {std::string(32, '\0'), zero16, "57FF739D4DC92C1BD7FC01700CC8216F"},
        {FromHex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF"), zero16,
         "37527BE0052334B89F0CFCCAE87CFA20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToHex(c.key));
        TTwofish tf;
        tf.StringMode = TStringMode::smNormal;
        tf.KeySize = SizeFor(c.key.size());
        tf.SetKey(c.key);
        const std::string out = tf.EncryptString(c.plain);
        ASSERT_EQ(out.size(), 32u);  // the block and a whole padding block
        // Only the first block is compared with the known answer; the second comes from the
        // padding.
        EXPECT_EQ(ToHex(out.substr(0, 16)), c.cipher);
        EXPECT_EQ(tf.DecryptString(out), c.plain);

        // The raw block cipher is checked too, decrypting the known cipher without the string
        // layer.
        TwofishBlockCipher block;
        block.SetKey(reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size());
        uint8_t back[16];
        block.DecryptBlock(reinterpret_cast<const uint8_t*>(FromHex(c.cipher).data()), back);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), 16), c.plain);
    }
}

TEST(Twofish, ModesMatchOtherImplementationsAndDecryptBack) {
    struct Case {
        TCipherMode mode;
        TKeySize size;
        const char* mime;
    };
    // Key "abc" and IV "iv" in each mode and size. CFB and OFB share their first 16 bytes because
    // both XOR the encrypted IV into the first block.
    const Case cases[] = {
        {TCipherMode::ECB, TKeySize::Small128, "oL3AzUaUY9mdtC4tE3345QQQzXlNuylX/iXLjYbz9tE="},
        {TCipherMode::ECB, TKeySize::Large256, "+oxDX1xNZF0vcO/xxt2G5onW4dnKOcKRJutSLKMkQss="},
        {TCipherMode::CBC, TKeySize::Small128, "llPvJUBDDmxk1PDpDj8ITmaNBz3ujKnj9XunLd1bZt4="},
        {TCipherMode::CBC, TKeySize::Large256, "Z9RhQSK9of87gkAP8p49AMhM5dwiooG7k+7u2MVmQo0="},
        {TCipherMode::CFB, TKeySize::Small128, "OVyuvQLeoOhrcmTM7c1ncXs34CYWkjYfDffFG1dLUGY="},
        {TCipherMode::CFB, TKeySize::Large256, "7hIaVeBbvPwFp8QAt46EHrBE6BRprM630FUGWEnlcro="},
        {TCipherMode::OFB, TKeySize::Small128, "OVyuvQLeoOhrcmTM7c1ncbULGxJd1JYT2g/MIkb/5r4="},
        {TCipherMode::OFB, TKeySize::Large256, "7hIaVeBbvPwFp8QAt46EHuTdjbrJwaV84K9fip5/Pzk="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        TTwofish tf;
        tf.CipherMode = c.mode;
        tf.KeySize = c.size;
        tf.SetKey("abc");
        tf.SetIV("iv");
        EXPECT_EQ(tf.EncryptString("The quick brown fox"), c.mime);
        // The register moved during encryption, so the IV is set again before decrypting.
        tf.SetIV("iv");
        EXPECT_EQ(tf.DecryptString(c.mime), "The quick brown fox");
    }
}

TEST(Twofish, OfbRegisterCarriesOverBetweenCallsUntilIvIsSetAgain) {
    TTwofish tf;
    tf.CipherMode = TCipherMode::OFB;
    // smEncode returns the 3-byte text, padded to one block, as 22 characters of 6-bit text.
    tf.StringMode = TStringMode::smEncode;
    tf.SetKey("abc");
    tf.SetIV("iv");
    EXPECT_EQ(tf.EncryptString("ABC"), "95O6Y5ual6MBLkinXvQ2L+");
    // The second call continues from the register left by the first, so the same text encrypts
    // differently.
    EXPECT_EQ(tf.EncryptString("ABC"), "YWMU2ZrIZVDO1wkWFjzajU");
    // Setting the key leaves the register alone.
    tf.SetIV("iv");
    tf.SetKey("abc");
    EXPECT_EQ(tf.EncryptString("ABC"), "95O6Y5ual6MBLkinXvQ2L+");
    tf.SetIV("iv");
    EXPECT_EQ(tf.EncryptString("ABC"), "95O6Y5ual6MBLkinXvQ2L+");
}

TEST(Twofish, KeyRules) {
    auto encryptWith = [](std::string_view key) {
        TTwofish tf;
        tf.StringMode = TStringMode::smNormal;
        tf.SetKey(key);
        return tf.EncryptString("probe");
    };
    // With the default key size, bytes past the first 16 do not change the result, and trailing
    // zero bytes give the same result as the shorter key.
    EXPECT_EQ(encryptWith("0123456789abcdefGHIJ"), encryptWith("0123456789abcdef"));
    EXPECT_EQ(encryptWith(std::string("abc\0\0", 5)), encryptWith("abc"));
    EXPECT_NE(encryptWith("abd"), encryptWith("abc"));

    TTwofish tf;
    tf.StringMode = TStringMode::smNormal;
    // A fresh TTwofish has no key and refuses to encrypt.
    try {
        tf.EncryptString("x");
        FAIL() << "no error without a key";
    } catch (const EKeyError& e) {
        EXPECT_STREQ(e.what(), "Twofish: Key not set");
    }
    tf.SetKey("abc");
    const std::string before = tf.EncryptString("probe");
    // An empty key and a 157-byte key are both refused, and the key set before stays in force.
    for (const std::string& bad : {std::string(), std::string(157, 'k')}) {
        try {
            tf.SetKey(bad);
            FAIL() << "no error for a key of " << bad.size();
        } catch (const EKeyError& e) {
            EXPECT_STREQ(e.what(), "Twofish: Key must be between 1 and 156 bytes");
        }
        EXPECT_EQ(tf.EncryptString("probe"), before);
    }
    EXPECT_NO_THROW(tf.SetKey(std::string(156, 'k')));
}

TEST(Twofish, IvRules) {
    TTwofish tf;
    tf.SetKey("abc");
    tf.CipherMode = TCipherMode::CBC;
    try {
        tf.EncryptString("x");
        FAIL() << "no error without an IV";
    } catch (const EKeyError& e) {
        EXPECT_STREQ(e.what(), "Twofish: IV not set");
    }
    tf.SetIV("");  // an empty IV counts as set
    EXPECT_NO_THROW(tf.EncryptString("x"));

    // An IV longer than 16 bytes folds into the register by XOR: the 17th byte 'Q' (0x51) meets
    // 'A' (0x41) and gives 0x10, while 'B' to 'P' stay as they are.
    tf.SetIV("ABCDEFGHIJKLMNOPQ");
    const std::array<uint8_t, 16> expected = {0x10, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
                                              0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50};
    EXPECT_EQ(tf.Register(), expected);
}

TEST(Twofish, StringLengthsAndShortOrBrokenInput) {
    TTwofish tf;
    tf.StringMode = TStringMode::smNormal;
    tf.SetKey("abc");
    // A whole block gains a full padding block, so 16 bytes become 32 and 1 byte becomes 16; an
    // empty text stays empty both ways.
    EXPECT_EQ(tf.EncryptString(std::string(16, 'a')).size(), 32u);
    EXPECT_EQ(tf.EncryptString("a").size(), 16u);
    EXPECT_EQ(tf.EncryptString(""), "");
    EXPECT_EQ(tf.DecryptString(""), "");
    EXPECT_EQ(tf.DecryptString(tf.EncryptString(std::string(16, 'a'))), std::string(16, 'a'));

    const struct {
        std::string input;
        const char* message;
    } bad[] = {{std::string(15, 'x'), "Twofish: Input not valid - too short"},
               {std::string(17, 'x'), "Twofish: Input not valid - bad length"},
               {std::string(33, 'x'), "Twofish: Input not valid - bad length"}};
    // Cipher text under one block is too short, while 17 and 33 bytes, not multiples of 16, are
    // bad lengths.
    for (const auto& b : bad) {
        try {
            tf.DecryptString(b.input);
            FAIL() << b.input.size();
        } catch (const EInputError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

TEST(TextForms, SixBitAndBase64) {
    // '+' stands for a zero digit and 'z' for all six bits set; a partial group of 1 or 2 bytes
    // gives 2 or 3 characters, with no padding sign.
    EXPECT_EQ(Encode6Bit(std::string(3, '\0')), "++++");
    EXPECT_EQ(Encode6Bit(std::string(1, '\0')), "++");
    EXPECT_EQ(Encode6Bit(std::string(2, '\0')), "+++");
    EXPECT_EQ(Encode6Bit("\xFF\xFF\xFF"), "zzzz");
    EXPECT_EQ(Decode6Bit("-+"), std::string(1, '\x04'));
    EXPECT_EQ(Decode6Bit("!!!!"), std::string(3, '\0'));  // outside the alphabet counts as 0
    EXPECT_EQ(EncodeBase64("Man"), "TWFu");
    EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
    EXPECT_EQ(EncodeBase64("M"), "TQ==");
    // Base64 decoding skips the CR LF inside the text.
    EXPECT_EQ(DecodeBase64("TW\r\nFu"), "Man");
    for (std::size_t n = 0; n <= 20; ++n) {
        const std::string bytes = Pattern(n);
        EXPECT_EQ(Decode6Bit(Encode6Bit(bytes)), bytes) << n;
        EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << n;
        // The 6-bit form takes ceil(8n/6) characters: n = 5 gives 45 / 6 = 7.
        EXPECT_EQ(Encode6Bit(bytes).size(), (n * 8 + 5) / 6) << n;
    }
}

TEST(Twofish, StreamEqualsStringOfWholeInputAndDecryptsBack) {
    // The lengths sit on both sides of block edges and of the 4096 and 8192 marks.
    for (const std::size_t n : {0u, 1u, 15u, 16u, 4095u, 4096u, 4097u, 8197u}) {
        SCOPED_TRACE(n);
        const std::string input = Pattern(n);
        TTwofish tf;
        tf.CipherMode = TCipherMode::OFB;
        tf.StringMode = TStringMode::smNormal;
        tf.SetKey("stream key");
        tf.SetIV("stream iv");
        std::string cipher = "old content";
        tf.EncryptStream(input, cipher);
        // The stream overwrites the target's old content; 4097 bytes give 16 * 257 = 4112.
        EXPECT_EQ(cipher.size(), n == 0 ? 0 : 16 * (n / 16 + 1));
        tf.SetIV("stream iv");
        // Stream and string give identical bytes when both start from the same IV.
        EXPECT_EQ(cipher, tf.EncryptString(input));
        tf.SetIV("stream iv");
        std::string plain = "old content";
        tf.DecryptStream(cipher, plain);
        EXPECT_EQ(plain, input);
    }
}

TEST(Twofish, StreamRejectsImpossiblePaddingAndLengthAndWritesNothing) {
    // The cipher of a block-aligned text without its padding block: it decrypts to the text itself,
    // so the text's last bytes play the padding.
    auto cipherOf = [](const std::string& plain) {
        TTwofish tf;
        tf.CipherMode = TCipherMode::CBC;
        tf.SetKey("pad key");
        tf.SetIV("pad iv");
        std::string out;
        tf.EncryptStream(plain, out);
        // Cutting to plain.size() drops the padding block the stream added.
        return out.substr(0, plain.size());
    };
    // 4109 bytes, so each 3-byte tail below completes 257 blocks and sits at the end of the last
    // one.
    const std::string body = Pattern(4096 + 16 - 3);
    const struct {
        std::string plain;
        const char* message;
    } cases[] = {
        {body + std::string("\x01\x01\x00", 3), "Twofish: Input not valid - bad padding"},
        {body + std::string("\x01\x01\x11", 3), "Twofish: Input not valid - bad padding"},
        {body + "\x03\x02\x03", "Twofish: Input not valid - bad padding"},
    };
    // A last byte of 0 or 17 is no valid count, and a count of 3 over the bytes 3, 2, 3 is
    // inconsistent.
    for (const auto& c : cases) {
        TTwofish tf;
        tf.CipherMode = TCipherMode::CBC;
        tf.SetKey("pad key");
        tf.SetIV("pad iv");
        std::string out = "old";
        try {
            tf.DecryptStream(cipherOf(c.plain), out);
            FAIL() << "accepted";
        } catch (const EInputError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused stream leaves the target empty rather than with its old content.
        EXPECT_TRUE(out.empty());
    }
    // The same text with consistent padding is accepted.
    TTwofish tf;
    tf.CipherMode = TCipherMode::CBC;
    tf.SetKey("pad key");
    tf.SetIV("pad iv");
    std::string out;
    // The three bytes of value 3 are stripped, giving back the body.
    tf.DecryptStream(cipherOf(body + "\x03\x03\x03"), out);
    EXPECT_EQ(out, body);

    tf.SetIV("pad iv");
    try {
        // 4113 bytes is not a multiple of 16.
        tf.DecryptStream(std::string(4096 + 17, 'x'), out);
        FAIL() << "accepted a broken length";
    } catch (const EInputError& e) {
        EXPECT_STREQ(e.what(), "Twofish: Input not valid - bad length");
    }
    // The target that held the body is cleared again.
    EXPECT_TRUE(out.empty());
}

TEST(Twofish, StreamAdaptorsReadFromStartAndWriteFromStart) {
    TTwofish tf;
    tf.CipherMode = TCipherMode::CFB;
    tf.SetKey("k");
    tf.SetIV("v");
    std::istringstream source(Pattern(5000));
    source.seekg(0, std::ios::end);  // a source left at its end is still read whole
    std::stringstream cipher;
    // Output starts at the front of the target and overwrites "junk"; 5000 bytes pad to 5008,
    // where appending would give 5012.
    cipher << "junk";
    tf.EncryptStream(source, cipher);
    EXPECT_EQ(cipher.str().size(), 5008u);

    tf.SetIV("v");
    std::ostringstream plain;
    // With the IV reset, decryption gives back all 5000 bytes.
    tf.DecryptStream(cipher, plain);
    EXPECT_EQ(plain.str(), Pattern(5000));
}

}  // namespace
