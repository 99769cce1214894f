// PBKDF2-HMAC-SHA256 known answers (the published test vectors for this digest).
#include "clinic/users/PasswordHasher.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

namespace {

using quelvin::PasswordHasher;

// The derived key is compared as bytes with the hex string after it is turned into bytes. The
// iteration counts are 1, 2 and 4096, and the last case asks for 40 bytes, which is more than one
// 32-byte SHA-256 block.
TEST(PasswordHasher, KnownAnswers) {
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        std::size_t length;
        const char* hex;
    };
    // Each row gives the password, salt, iteration count, output length in bytes, and the expected
    // key as hex.
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    };
    // The password and iteration count are streamed into the failure message so a failing row can
    // be told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHasher::DeriveKey(c.password, c.salt, c.iterations, c.length),
                  testsupport::FromHex(c.hex))
            << c.password << " " << c.iterations;
}

// Two salts drawn one after the other must differ. Equal salts would mean the generator repeated
// itself.
TEST(PasswordHasher, SaltsAreFreshBytesOfTheAskedLength) {
    const std::string a = PasswordHasher::RandomSalt(16);
    const std::string b = PasswordHasher::RandomSalt(16);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b);
}

}  // namespace
