// The mail built over user text and file names: every encoding of MailEncoding decoded back to what it was
// given, and the whole message of MimeMessage with its lines, its header block and its parts.
// Input: sender, two recipients (each a byte of length and the bytes), the subject (two bytes of length),
// a file name (a byte of length), a byte of
// body-line count and attachment count, a date (4 bytes), then the rest as the body text and the attachments'
// bytes.

#include "FuzzSupport.h"

#include "clinic/mail/MailAddress.h"
#include "clinic/mail/MailEncoding.h"
#include "clinic/mail/MimeMessage.h"
#include "core/crypto/Base64.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;

namespace {

constexpr std::size_t kMaxLine = 998;  // a mail line's hard limit, without its CR LF

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every line of `text` ends with CR LF (the last one may lack it), holds neither CR nor LF alone, and is at
// most `limit` bytes long.
void CheckLines(std::string_view text, std::size_t limit, bool lastMayLackEnd, const char* what) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (line.find_first_of("\r\n") != std::string_view::npos) Fail(what);
        if (line.size() > limit) Fail(what);
        if (end == std::string_view::npos) {
            if (!lastMayLackEnd) Fail(what);
            break;
        }
        start = end + 2;
    }
}

void CheckSevenBit(std::string_view text, const char* what) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x7F ||
            (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t'))
            Fail(what);
}

std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (text.substr(i + 1, 2) == "\r\n") {
            i += 2;
            continue;
        }
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            Fail("quoted-printable with a broken escape");
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

// Encoded words separated by CR LF and a blank, or the text as it stands.
std::string DecodeHeaderText(std::string_view text, std::string_view charset) {
    if (!text.starts_with("=?")) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n ", start);
        const std::string_view word =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        const std::string prefix = "=?" + std::string(charset) + "?B?";
        if (!word.starts_with(prefix) || !word.ends_with("?=") || word.size() > 75)
            Fail("a header's encoded word is malformed or too long");
        out += DecodeBase64(word.substr(prefix.size(), word.size() - prefix.size() - 2));
        if (end == std::string_view::npos) break;
        start = end + 3;
    }
    return out;
}

std::string DecodeParameter(std::string_view text, std::string_view name, std::string_view charset) {
    const std::string plain = std::string(name) + "=\"";
    if (text.starts_with(plain) && text.ends_with("\""))
        return std::string(text.substr(plain.size(), text.size() - plain.size() - 1));
    const std::string extended = std::string(name) + "*=" + std::string(charset) + "''";
    if (!text.starts_with(extended)) Fail("a MIME parameter of neither form");
    std::string out;
    for (std::size_t i = extended.size(); i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            Fail("a MIME parameter with a broken escape");
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

void CheckEncodings(std::string_view bytes) {
    const std::string qp = EncodeQuotedPrintable(bytes);
    CheckSevenBit(qp, "quoted-printable is not 7-bit text");
    CheckLines(qp, 76, true, "a quoted-printable line is broken or too long");
    if (DecodeQuotedPrintable(qp) != bytes) Fail("quoted-printable does not decode to its text");

    const std::string b64 = EncodeBase64Lines(bytes);
    CheckLines(b64, 76, false, "a Base64 line is broken or too long");
    if (DecodeBase64(b64) != bytes) Fail("Base64 lines do not decode to their bytes");

    const std::string header = EncodeHeaderText(bytes, MailTextCharset);
    if (header.starts_with("=?")) {
        CheckSevenBit(header, "an encoded header is not 7-bit text");
        CheckLines(header, 76, true, "an encoded header line is broken or too long");
    } else if (header.find_first_of("\r\n") != std::string::npos) {
        Fail("a plain header holds a line break");
    }
    if (DecodeHeaderText(header, MailTextCharset) != bytes) Fail("a header does not decode to its text");

    const std::string parameter = MimeParameter("name", bytes, "utf-8");
    CheckSevenBit(parameter, "a MIME parameter is not 7-bit text");
    if (DecodeParameter(parameter, "name", "utf-8") != bytes)
        Fail("a MIME parameter does not decode to its value");
}

const char* const kHeaderNames[] = {"Date: ",    "From: ",        "To: ",           "Reply-To: ",
                                    "Subject: ", "Message-ID: <", "MIME-Version: ", "Content-Type: "};

void CheckMessage(const MimeMessage& message, const std::string& mail) {
    CheckLines(mail, kMaxLine, false, "a mail line is broken or too long");
    const std::size_t headerEnd = mail.find("\r\n\r\n");
    if (headerEnd == std::string::npos) Fail("a mail without the end of its header");
    // Each line of the header block is one of the mail's own headers or a continuation of one: no text
    // given adds a header.
    std::size_t at = 0;
    int headers = 0;
    while (at < headerEnd + 2) {
        const std::size_t end = mail.find("\r\n", at);
        const std::string_view line(mail.data() + at, end - at);
        if (line.starts_with(" ")) {
            if (headers == 0) Fail("the mail starts with a continuation line");
        } else {
            bool known = false;
            for (const char* name : kHeaderNames) known = known || line.starts_with(name);
            if (!known || ++headers > 8) Fail("a header line the mail does not write");
        }
        at = end + 2;
    }
    if (headers != 8) Fail("a header is missing");

    const std::string boundary = "--" + message.Boundary;
    std::size_t parts = 0;
    for (std::size_t found = mail.find("\r\n" + boundary + "\r\n"); found != std::string::npos;
         found = mail.find("\r\n" + boundary + "\r\n", found + 1))
        ++parts;
    if (parts != 1 + message.Attachments.size()) Fail("parts and attachments differ in number");
    if (!mail.ends_with("\r\n" + boundary + "--\r\n"))
        Fail("the mail does not end with its closing boundary");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    CheckEncodings(std::string_view(reinterpret_cast<const char*>(data), size));

    fuzzsupport::Reader in(data, size);
    MimeMessage message;
    message.Boundary = "----=_fuzz_boundary_0123456789";
    message.MessageId = "0123456789abcdef";
    // Addresses as the program lets them through: the settings dialog refuses the others.
    message.From = in.Short();
    if (!IsAcceptableAddress(message.From)) message.From = "sender@example.org";
    for (int i = 0; i < 2; ++i) {
        std::string to = in.Short();
        if (IsAcceptableAddress(to)) message.Recipients.push_back(std::move(to));
    }
    message.Subject = in.Take(in.U16() % 1200);  // a typed subject may be long
    const std::string fileName = in.Short();
    const uint8_t counts = in.Byte();
    message.Date = static_cast<std::time_t>(static_cast<int32_t>(in.U32()));
    for (int i = 0; i < counts % 8; ++i) message.BodyLines.push_back(in.Until('\n'));
    for (int i = 0; i < counts / 64; ++i)
        message.Attachments.push_back({fileName + std::to_string(i), in.Short()});

    const std::string mail = message.Build();
    CheckMessage(message, mail);
    return 0;
}
