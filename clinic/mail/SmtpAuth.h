#pragma once
// The authentication of the mail dialogue: which mechanism a server's reply line offers, and the answers of
// AUTH PLAIN and CRAM-MD5. Answers hold the password: callers wipe them (WipeSecret) once sent.

#include <functional>
#include <string>
#include <string_view>

namespace quelvin {

enum class SmtpAuthType { None, Login, CramMd5, Plain };

// "LOGIN", "CRAM-MD5", "PLAIN"; "" for None.
const char* AuthTypeName(SmtpAuthType type);

// The mechanism one reply line offers: a line holding "AUTH=LOGIN", "AUTH=CRAM-MD5" or "AUTH=PLAIN", and,
// for a line of an EHLO reply, the standard "AUTH" followed by a blank and mechanism names (any case). When a
// line offers several, LOGIN comes before CRAM-MD5 and CRAM-MD5 before PLAIN. None when it offers none.
SmtpAuthType AuthTypeOffered(std::string_view line, bool ehloReply);

// HMAC-MD5 of `message` under `key`, the 16 raw bytes; the client passes one in.
using HmacMd5 = std::function<std::string(std::string_view key, std::string_view message)>;

// The Base64 argument of AUTH PLAIN: NUL, user, NUL, password.
std::string PlainAuthArgument(std::string_view user, std::string_view password);
// The Base64 answer to a CRAM-MD5 challenge (the Base64 text after "334 "): user, blank, the HMAC-MD5 of the
// decoded challenge under the password in lower-case hex (RFC 2195).
std::string CramMd5Answer(std::string_view user, std::string_view password, std::string_view challenge,
                          const HmacMd5& hmac);

// Overwrites the text's bytes and empties it.
void WipeSecret(std::string& text);

}  // namespace quelvin
