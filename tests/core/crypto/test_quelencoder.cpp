/*
 * Tests the file and field encryption built on Twofish. TQuelEncoder writes a copy as a text
 * header with the padded body length in brackets, then the encrypted body, then a 22-character key
 * trailer when IncludeKey is set, and it reads such copies back. TStringEncoder turns short field
 * values into 6-bit text. The built-in keys are process-wide state set by SetBuiltInKeys, so the
 * fixture installs test keys before each test and restores the defaults after it. Most cases pin
 * exact bytes or exact error texts, and several check that a failed decrypt leaves no file behind.
 */
#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/QuelEncoder.h"
#include "core/crypto/StringEncoder.h"
#include "core/runtime/Log.h"

#include "support/Hex.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::ToHex;

namespace {

// The 21-byte header of a copy whose body is one 16-byte block; tests slice copies at this size to
// reach the body.
const std::string kHeaderABC = "ABP Data File\r\n[16]\r\n";
// A minimal study file of 35 bytes, so its encrypted body pads to 48 bytes.
const std::string kStudy = "[QUELVIN PRO]\r\nSignature=Format 2\r\n";

// Every test installs its own keys and puts the defaults back afterwards.
class Encoders : public ::testing::Test {
protected:
    void SetUp() override { testsupport::InstallTestKeys(); }
    void TearDown() override { SetBuiltInKeys({}); }

    // Writes content to a file called name in the temporary folder, encrypts it to name + ".enc"
    // with the given key and returns that copy's path; includeKey decides whether the key trailer
    // is written.
    std::string EncryptCopy(const std::string& name, const std::string& content, const std::string& key,
                            bool includeKey = true) {
        TQuelEncoder enc;
        enc.Key = key;
        enc.IncludeKey = includeKey;
        const std::string copy = dir.file(name + ".enc");
        enc.EncryptFile(dir.write(name, content), copy);
        return copy;
    }

    TempDir dir;
};

TEST_F(Encoders, FieldTextWithTheInstalledKeys) {
    const BuiltInKeyValues keys = BuiltInKeys();
    TStringEncoder enc(keys.FieldIV, keys.FieldKey);
    const std::string text = enc.EncryptString("Smith");
    // The five bytes of "Smith" pad to one 16-byte block, which the 6-bit form writes as
    // (16*8+5)/6 = 22 characters.
    EXPECT_EQ(text, "LurySTEC5KdeSClJcJMLiU");
    // Decoding the text gives the raw block, pinned in hex so that a change of alphabet and a
    // change of cipher show up separately.
    EXPECT_EQ(ToHex(Decode6Bit(text)), "5FADFE79F40E1D6A6A78EC55A15617BA");
    EXPECT_EQ(enc.DecryptString(text), "Smith");
    EXPECT_EQ(enc.EncryptString("Smith"), text);  // ECB: equal names, equal texts
}

TEST_F(Encoders, ExchangeCopyWorkedExample) {
    // The three bytes "ABC" pad to one block, so the copy is the header with [16], 16 body bytes
    // and the 22-character key trailer.
    const std::string copy = EncryptCopy("abc", "ABC", "secret");
    EXPECT_EQ(readBytes(copy),
              kHeaderABC +
                  std::string("\xC9\x51\x01\xCD\x48\x47\x24\x85\xAA\x4E\x8F\xB1\x23\x9E\x60\x3E", 16) +
                  "E+52A2q0iOsSV2WKzNZQ6U");
    TQuelEncoder enc;
    EXPECT_TRUE(enc.HasEmbeddedKey(copy));
    // The embedded key is found, but the decrypted text does not read as a study file, so it is
    // refused with the same message a wrong key gets.
    try {
        enc.DecryptFile(copy, dir.file("abc.out"));
        FAIL() << "a text that is no study file was accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Wrong key or damaged copy");
    }
    // The refused decrypt must not leave the target behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("abc.out")));

    const std::string study = EncryptCopy("study.qvp", kStudy, "secret");
    // When the copy carries its own key, the typed key is ignored, and after decryption Key holds
    // the embedded one.
    enc.Key = "typed by the user";
    enc.DecryptFile(study, dir.file("back.qvp"));
    EXPECT_EQ(readBytes(dir.file("back.qvp")), kStudy);
    EXPECT_EQ(enc.Key, "secret");

    // An 18-byte key is longer than a 16-byte block key; the first body block is pinned so that
    // any change in how longer keys reach the cipher shows up.
    const std::string folded = EncryptCopy("abc2", "ABC", "0123456789abcdefXY");
    EXPECT_EQ(ToHex(readBytes(folded).substr(kHeaderABC.size(), 16)), "C0AE444123BE2DB59B6BB0F82D1DBC38");
}

TEST_F(Encoders, HeaderCarriesPaddedBodyLengthAndTrailerIsOptional) {
    // The header length counts the padding: 1000 bytes round up to 63 blocks, or 1008, while 1024
    // bytes, already whole blocks, gain a full block and give 1040.
    EXPECT_EQ(readBytes(EncryptCopy("a", std::string(1000, 'x'), "k")).substr(0, 21),
              "ABP Data File\r\n[1008]");
    EXPECT_EQ(readBytes(EncryptCopy("b", std::string(1024, 'x'), "k")).substr(0, 21),
              "ABP Data File\r\n[1040]");

    // Without the trailer the copy is only header and body, 21 + 48 bytes, and decryption keeps
    // the caller's key.
    const std::string copy = EncryptCopy("c.qvp", kStudy, "caller key", false);
    EXPECT_EQ(readBytes(copy).size(), std::string("ABP Data File\r\n[48]\r\n").size() + 48);
    TQuelEncoder enc;
    EXPECT_FALSE(enc.HasEmbeddedKey(copy));
    enc.Key = "caller key";
    enc.DecryptFile(copy, dir.file("c.out"));
    EXPECT_EQ(readBytes(dir.file("c.out")), kStudy);
    EXPECT_EQ(enc.Key, "caller key");

    // An empty study file gives an empty body and back an empty target.
    const std::string empty = EncryptCopy("e.qvp", "", "k");
    // An empty source gets no padding block: the length is 0 and the trailer starts right after
    // the header.
    EXPECT_EQ(readBytes(empty).substr(0, 21), "ABP Data File\r\n[0]\r\nE");
    enc.DecryptFile(empty, dir.file("e.out"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("e.out")));
    EXPECT_EQ(readBytes(dir.file("e.out")), "");
}

TEST_F(Encoders, BrokenHeadersRaiseBeforeAnythingIsWritten) {
    // Sixteen body bytes match a "[16]" header, so each case breaks one thing: the line end, a cut
    // header, a non-decimal or signed length, a declared length longer than the body, or a length
    // that is not a multiple of 16.
    const std::string body(16, 'b');
    const struct {
        std::string bytes;
        std::string message;
    } cases[] = {
        {"ABP Data File\n[16]\r\n" + body, "Illegal header"},
        {"ABP Data", "Illegal header"},
        {"ABP Data File\r\n[16", "Unexpected EOF reading file size"},
        {"ABP Data File\r\n[32]\r\n" + body, "Unexpected EOF reading key size"},
        {"ABP Data File\r\n[12a]\r\n" + body, "'12a' is not a valid integer value"},
        {"ABP Data File\r\n[]\r\n" + body, "'' is not a valid integer value"},
        {"ABP Data File\r\n[+16]\r\n" + body, "'+16' is not a valid integer value"},
        // The field is quoted up to 20 bytes: a damaged copy may have its whole body before the "]".
        {"ABP Data File\r\n[" + std::string(20, '9') + "]\r\n" + body,
         "'99999999999999999999' is not a valid integer value"},
        {"ABP Data File\r\n[" + std::string(30, '9') + "]\r\n" + body,
         "'99999999999999999999\x85' is not a valid integer value"},
        {"ABP Data File\r\n[" + std::string(10240, '\x01') + "]\r\n" + body,
         "'" + std::string(20, '\x01') + "\x85' is not a valid integer value"},
        {"ABP Data File\r\n[17]\r\n" + body + "x", "Twofish: Input not valid - bad length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string copy = dir.write("broken.enc", c.bytes);
        TQuelEncoder enc;
        enc.Key = "k";
        // HasEmbeddedKey parses the same header as DecryptFile, so both must raise the same
        // message.
        for (const bool decrypt : {false, true}) {
            try {
                if (decrypt)
                    enc.DecryptFile(copy, dir.file("broken.qvp"));
                else
                    enc.HasEmbeddedKey(copy);
                FAIL() << "accepted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("broken.qvp")));
    }
    // A copy that does not exist also raises; only the exception type is checked here.
    try {
        TQuelEncoder().HasEmbeddedKey(dir.file("missing.enc"));
        FAIL() << "a missing copy was accepted";
    } catch (const Exception&) {
    }
}

// The trailer can be read only with the installed exchange pass phrase; when it cannot be read,
// the copy counts as keyless and the typed key is used.
TEST_F(Encoders, TrailerWithoutKeyLeavesTheTypedKeyInForce) {
    const std::string copy = EncryptCopy("s.qvp", kStudy, "right key");
    const std::string original = readBytes(copy);

    SetBuiltInKeys({"abcde", "wxyz", "otherinstall99"});  // another installation's pass phrase
    TQuelEncoder enc;
    EXPECT_FALSE(enc.HasEmbeddedKey(copy));
    enc.Key = "right key";
    enc.DecryptFile(copy, dir.file("s1.qvp"));
    EXPECT_EQ(readBytes(dir.file("s1.qvp")), kStudy);
    EXPECT_EQ(enc.Key, "right key");

    // Going back to the keys that wrote the copy makes the trailer readable again.
    testsupport::InstallTestKeys();
    // Line ends a mail program added after the trailer.
    dir.write("crlf.enc", original + "\r\n \r\n");
    // CR, LF and spaces after the trailer do not hide it.
    EXPECT_TRUE(enc.HasEmbeddedKey(dir.file("crlf.enc")));
    // A wrong typed key is replaced by the embedded one, so decryption still succeeds.
    enc.Key = "forgotten";
    enc.DecryptFile(dir.file("crlf.enc"), dir.file("s2.qvp"));
    EXPECT_EQ(readBytes(dir.file("s2.qvp")), kStudy);
    EXPECT_EQ(enc.Key, "right key");

    // Trailers that do not decrypt (too short, broken length) carry no key.
    const std::size_t trailerStart = original.size() - 22;
    // One trailer is cut to 5 characters and the other has 2 extra, 24 in all; neither yields a
    // key, and decryption falls back to the typed key without raising.
    for (const std::string& trailer : {std::string("E+52A"), original.substr(trailerStart) + "E+"}) {
        dir.write("t.enc", original.substr(0, trailerStart) + trailer);
        EXPECT_FALSE(enc.HasEmbeddedKey(dir.file("t.enc")));
        enc.Key = "right key";
        EXPECT_NO_THROW(enc.DecryptFile(dir.file("t.enc"), dir.file("s3.qvp")));
    }
}

TEST_F(Encoders, WrongKeyWritesNothingAndKeepsAnExistingTarget) {
    // The copy has no trailer, so only the typed key counts; 3035 bytes of content pad to 190
    // blocks.
    const std::string copy = EncryptCopy("w.qvp", kStudy + std::string(3000, 'x'), "right key", false);
    const std::string existing = dir.write("existing.qvp", "earlier content");
    // Keys that differ only in the last character, or are much shorter than the right one, all
    // fail the same way.
    for (const char* wrong : {"wrong key", "right kex", "another one", "x"}) {
        SCOPED_TRACE(wrong);
        TQuelEncoder enc;
        enc.Key = wrong;
        // Each wrong key is tried against a new target and against an existing one.
        for (const std::string& target : {dir.file("new.qvp"), existing}) {
            try {
                enc.DecryptFile(copy, target);
                FAIL() << "a wrong key was accepted";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Wrong key or damaged copy");
            }
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.qvp")));
        // An existing target keeps its old content when decryption fails.
        EXPECT_EQ(readBytes(existing), "earlier content");
    }
    // The folder holds only w.qvp, its copy and existing.qvp, so decryption left no extra file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);  // no temporary left
}

// EncryptFiles fills both vectors in the order of the sources and replaces what they held before.
TEST_F(Encoders, EncryptFilesAnswersPerSourceByPosition) {
    const std::string a = dir.write("a.qvp", kStudy);
    const std::string b = dir.write("b.qvp", kStudy + "x=1\r\n");
    TQuelEncoder enc;
    enc.Key = "files key";
    std::vector<std::string> copies{"stale"}, results{"stale"};

    // The nested output folder, given with a trailing slash, is created, and each copy is named
    // after its source with ".enc" added.
    ASSERT_TRUE(enc.EncryptFiles({a, b}, copies, dir.file("out/nested/"), results));
    const std::string folder = dir.path().string() + "/out/nested";
    EXPECT_EQ(copies, (std::vector<std::string>{folder + "/a.qvp.enc", folder + "/b.qvp.enc"}));
    EXPECT_EQ(results, (std::vector<std::string>{"Ok", "Ok"}));
    enc.DecryptFile(copies[1], dir.file("b.back"));
    EXPECT_EQ(readBytes(dir.file("b.back")), kStudy + "x=1\r\n");

    // A missing source reports "Failed" in its slot, yet the call returns true; its copy path is
    // still listed, but no file is made.
    ASSERT_TRUE(enc.EncryptFiles({dir.file("missing.qvp"), a}, copies, folder, results));
    EXPECT_EQ(results, (std::vector<std::string>{"Failed", "Ok"}));
    EXPECT_EQ(copies[0], folder + "/missing.qvp.enc");
    EXPECT_FALSE(std::filesystem::exists(copies[0]));

    // Below a regular file no folder can be made, also as root.
    EXPECT_FALSE(enc.EncryptFiles({a, b}, copies, a + "/sub", results));
    // When the folder cannot be made, the call returns false and leaves both vectors empty.
    EXPECT_TRUE(copies.empty());
    EXPECT_TRUE(results.empty());
}

// Checks the shape of the built-in defaults rather than their values, and that SetBuiltInKeys
// replaces only the members it is given.
TEST(BuiltInKeys, DefaultsHaveTheirFormsAndCanBeOverridden) {
    SetBuiltInKeys({});
    const BuiltInKeyValues defaults = BuiltInKeys();
    // The ctype tests take an int that must hold an unsigned char value, hence the cast of each
    // char.
    auto all = [](std::string_view s, int (*test)(int)) {
        return std::all_of(s.begin(), s.end(),
                           [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
    };
    EXPECT_EQ(defaults.FieldKey.size(), 5u);
    EXPECT_TRUE(all(defaults.FieldKey, isalpha));
    EXPECT_EQ(defaults.FieldIV.size(), 4u);
    EXPECT_TRUE(all(defaults.FieldIV, islower));
    // 15 characters: 13 lowercase letters, then 2 digits.
    ASSERT_EQ(defaults.ExchangePassPhrase.size(), 15u);
    EXPECT_TRUE(all(std::string_view(defaults.ExchangePassPhrase).substr(0, 13), islower));
    EXPECT_TRUE(all(std::string_view(defaults.ExchangePassPhrase).substr(13), isdigit));

    // The member order is field key, field IV, exchange pass phrase.
    SetBuiltInKeys({"Zyxwv", "", "passphrasexyz42"});
    EXPECT_EQ(BuiltInKeys().FieldKey, "Zyxwv");
    EXPECT_EQ(BuiltInKeys().FieldIV, defaults.FieldIV);  // empty keeps the default
    EXPECT_EQ(BuiltInKeys().ExchangePassPhrase, "passphrasexyz42");
    SetBuiltInKeys({});
    EXPECT_EQ(BuiltInKeys().FieldKey, defaults.FieldKey);
    EXPECT_EQ(BuiltInKeys().ExchangePassPhrase, defaults.ExchangePassPhrase);
}

// No failure of the cipher or the copies may carry a key into its message: messages reach logs and screens.
TEST_F(Encoders, KeysNeverAppearInExceptionTexts) {
    // Messages are searched for the whole pass phrase and for the substring "SecretKey", so even a
    // partial echo of the secret fails the test.
    const std::string secret = "Qz7SecretKeyQz7";
    const std::string pass = "passphraseqzqq7";
    SetBuiltInKeys({"Qzsec", "qzsc", pass});
    const std::string study = EncryptCopy("k.qvp", kStudy, secret);
    const std::string original = readBytes(study);

    // Nine failures from each layer: a key over 156 bytes, field text too short or of a length
    // that is not a multiple of 16, a missing source, a target below a regular file, a wrong key
    // on a keyless copy, a damaged body, a broken header and a cut body.
    std::vector<std::function<void()>> failures = {
        [&] { TTwofish().SetKey(secret + std::string(150, 'Q')); },
        [&] {
            TStringEncoder enc("qzsc", secret);
            enc.DecryptString("short");
        },
        [&] {
            TStringEncoder enc("qzsc", secret);
            // 17 * 4 / 3 + 1 gives 23 characters, which decode to 17 bytes: more than a block, but
            // not a multiple of 16.
            enc.DecryptString(std::string(17 * 4 / 3 + 1, 'Q'));
        },
        [&] {
            TQuelEncoder enc;
            enc.Key = secret;
            enc.EncryptFile(dir.file("missing.qvp"), dir.file("x.enc"));
        },
        [&] {
            TQuelEncoder enc;
            enc.Key = secret;
            enc.EncryptFile(dir.file("k.qvp"), dir.file("k.qvp") + "/below/x.enc");
        },
        [&] {
            TQuelEncoder enc;
            enc.Key = secret + "x";
            enc.IncludeKey = false;
            enc.DecryptFile(EncryptCopy("n.qvp", kStudy, secret, false), dir.file("out.qvp"));
        },
        [&] {
            // The embedded key is right but the body's padding is damaged.
            std::string damaged = original;
            // Offset 21 + 47 is the last byte of the 48-byte body, inside the final block that
            // carries the padding.
            damaged[21 + 47] = static_cast<char>(damaged[21 + 47] ^ 0x55);
            TQuelEncoder().DecryptFile(dir.write("d.enc", damaged), dir.file("out.qvp"));
        },
        [&] { TQuelEncoder().DecryptFile(dir.write("h.enc", "ABP Data File\r\n[1x]"), dir.file("o")); },
        [&] { TQuelEncoder().DecryptFile(dir.write("l.enc", original.substr(0, 40)), dir.file("o")); },
    };
    // The program's boundaries log what they catch: the log must stay free of keys as well.
    TLog log(dir.file("quellog.txt"));
    // From here on, every LogInfo goes to the file, one line per message.
    InstallProgramLog(&log);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            failures[i]();
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.find(pass), std::string::npos) << message;
            EXPECT_EQ(message.find("SecretKey"), std::string::npos) << message;
            LogInfo(message);
        }
    }
    InstallProgramLog(nullptr);
    const std::string logged = readBytes(dir.file("quellog.txt"));
    // One line per caught failure shows that every lambda raised and was logged; a lambda that did
    // not raise logs nothing and breaks this count.
    EXPECT_EQ(static_cast<std::size_t>(std::count(logged.begin(), logged.end(), '\n')), failures.size());
    for (const std::string& key : {pass, std::string("SecretKey")})
        EXPECT_EQ(logged.find(key), std::string::npos) << key;
}

}  // namespace
