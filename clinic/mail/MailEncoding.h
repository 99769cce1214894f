#pragma once
// The encodings a mail's text and attachments travel in: quoted-printable, Base64 in lines, encoded words
// for headers and the date of a header. Output lines end with CR LF.

#include <ctime>
#include <string>
#include <string_view>

namespace quelvin {

// Quoted-printable (RFC 2045) of text whose lines end with CR LF: printable ASCII stays, "=" and every other
// byte become "=XX", a blank or TAB before a line end is encoded, and soft breaks keep lines at 76
// characters.
std::string EncodeQuotedPrintable(std::string_view text);

// Base64 in lines of 76 characters, each ending with CR LF.
std::string EncodeBase64Lines(std::string_view bytes);

// A header value as it stands when it is printable ASCII, holds no "=?" and fits one line (76 characters);
// otherwise encoded words (RFC 2047, Base64) in `charset`, folded onto continuation lines.
std::string EncodeHeaderText(std::string_view text, std::string_view charset);

// A MIME parameter: name="value" for printable ASCII without quotes or backslashes, otherwise the RFC 2231
// form name*=charset''%XX... .
std::string MimeParameter(std::string_view name, std::string_view value, std::string_view charset);

// The date of a header (RFC 5322) in the local time zone: "Thu, 01 Jun 2023 14:05:09 +0200".
std::string MailDate(std::time_t when);

}  // namespace quelvin
