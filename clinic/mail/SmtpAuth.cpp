/*
 * Decides which AUTH mechanism a server reply line offers, and builds the Base64 answers of AUTH
 * PLAIN and CRAM-MD5. AuthTypeOffered searches the raw line for the "AUTH=" form and, for EHLO
 * lines, the upper-cased text that StandardOffer extracts. The answer builders put the secret
 * together in a local string, encode it, and wipe that local copy with WipeSecret before
 * returning. After that, only the encoded result holds the password.
 */
#include "clinic/mail/SmtpAuth.h"

#include "core/crypto/Base64.h"

#include <string.h>  // explicit_bzero

#include <cctype>

namespace quelvin {

const char* AuthTypeName(SmtpAuthType type) {
    switch (type) {
        case SmtpAuthType::Login:
            return "LOGIN";
        case SmtpAuthType::CramMd5:
            return "CRAM-MD5";
        case SmtpAuthType::Plain:
            return "PLAIN";
        case SmtpAuthType::None:
            break;
    }
    return "";
}

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The names after "AUTH " in the text of a reply line ("250-AUTH LOGIN PLAIN" gives " LOGIN PLAIN ").
bool StandardOffer(std::string_view line, std::string& names) {
    // Shorter than the code and its separator: there is no text to look at.
    if (line.size() < 4) return false;
    const std::string text = Upper(line.substr(4));
    if (text.rfind("AUTH ", 0) != 0) return false;
    // The blanks on both sides let every name, first or last, be found as " NAME ", so "PLAINX"
    // does not match PLAIN.
    names = " " + text.substr(5) + " ";
    for (char& c : names)
        if (c == '\t') c = ' ';
    return true;
}

}  // namespace

SmtpAuthType AuthTypeOffered(std::string_view line, bool ehloReply) {
    std::string names;
    const bool standard = ehloReply && StandardOffer(line, names);
    const auto offers = [&](const char* name) {
        // The "AUTH=" form is searched in the raw line with the case as sent, and in any reply,
        // EHLO or not.
        if (line.find(std::string("AUTH=") + name) != std::string_view::npos) return true;
        return standard && names.find(std::string(" ") + name + " ") != std::string::npos;
    };
    // The order of the tests sets the preference: a line offering "PLAIN LOGIN" gives Login.
    if (offers("LOGIN")) return SmtpAuthType::Login;
    if (offers("CRAM-MD5")) return SmtpAuthType::CramMd5;
    if (offers("PLAIN")) return SmtpAuthType::Plain;
    return SmtpAuthType::None;
}

std::string PlainAuthArgument(std::string_view user, std::string_view password) {
    std::string plain;
    plain += '\0';
    plain += user;
    plain += '\0';
    plain += password;
    std::string encoded = EncodeBase64(plain);
    WipeSecret(plain);
    return encoded;
}

std::string CramMd5Answer(std::string_view user, std::string_view password, std::string_view challenge,
                          const HmacMd5& hmac) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string digest = hmac(password, DecodeBase64(challenge));
    std::string answer(user);
    answer += ' ';
    // The challenge was decoded before the HMAC; each digest byte becomes two lower-case hex
    // digits, so 0x3A gives "3a".
    for (const char c : digest) {
        const auto byte = static_cast<unsigned char>(c);
        answer += kHex[byte >> 4];
        answer += kHex[byte & 0x0F];
    }
    std::string encoded = EncodeBase64(answer);
    WipeSecret(answer);
    return encoded;
}

void WipeSecret(std::string& text) {
    // The whole buffer, not only the size: a string moved from keeps a short secret in its own buffer.
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

}  // namespace quelvin
