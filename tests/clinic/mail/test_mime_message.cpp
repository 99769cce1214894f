// The mail the copies travel in, read back as a mail program would: headers, the recipients in To, the
// subject as one header line (encoded when it is not ASCII), the text in its declared character set, the
// attachments byte for byte, CR LF throughout; and the address and server rules of the check.
#include "clinic/mail/MailAddress.h"
#include "clinic/mail/MimeMessage.h"
#include "clinic/mail/SmtpDialogue.h"

#include "core/crypto/Base64.h"
#include "core/text/Exceptions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using quelvin::MimeMessage;

std::vector<std::string> Lines(const std::string& text) {
    // Splits at CR LF and drops the pairs. A trailing piece without CR LF is kept, and a text
    // ending in CR LF gives no empty last line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string HeaderBlock(const std::string& mail) {
    // The header lines, each with its CR LF, up to the blank line that ends them.
    return mail.substr(0, mail.find("\r\n\r\n") + 2);
}

std::vector<std::string> HeaderLines(const std::string& mail, const std::string& name) {
    // rfind at position 0 is a prefix test. Folded continuation lines are not joined here.
    std::vector<std::string> found;
    for (const std::string& line : Lines(HeaderBlock(mail)))
        if (line.rfind(name + ":", 0) == 0) found.push_back(line);
    return found;
}

// The test's own quoted-printable decoder (RFC 2045).
std::string DecodeQuotedPrintable(const std::string& text) {
    // An "=" before CR LF is a soft break and vanishes. Any other "=" takes the next two hex
    // digits as one byte. The input is taken as well formed.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

// The parts between the boundaries, each split into its headers and its body.
struct Part {
    std::string Headers;
    std::string Body;
};
std::vector<Part> Parts(const std::string& mail, const std::string& boundary) {
    // Each delimiter is CR LF, "--" and the boundary, and the closing one is followed by "--",
    // which ends the loop. A part starts after the CR LF that ends its boundary line. Its headers
    // keep their last CR LF, and its body runs to the CR LF before the next delimiter.
    std::vector<Part> parts;
    const std::string delimiter = "\r\n--" + boundary;
    std::size_t at = mail.find(delimiter);
    while (at != std::string::npos && mail.compare(at + delimiter.size(), 2, "--") != 0) {
        const std::size_t start = at + delimiter.size() + 2;
        const std::size_t next = mail.find(delimiter, start);
        const std::string whole = mail.substr(start, next - start);
        const std::size_t blank = whole.find("\r\n\r\n");
        parts.push_back({whole.substr(0, blank + 2), whole.substr(blank + 4)});
        at = next;
    }
    return parts;
}

MimeMessage Sample() {
    // The subject carries bytes above ASCII. The body has a line holding only ".", a byte above
    // ASCII and a line longer than 76 characters, so encoded words, dot doubling and soft breaks
    // all occur.
    MimeMessage message;
    message.From = "clinic@example.org";
    message.Recipients = {"a@x.example", "b@y.example"};
    message.Subject = "Bericht f\xfcr M\xfcller";
    message.BodyLines = {"Dear colleague,", ".", "\x80 5",
                         "a line that is long enough to be broken by the "
                         "quoted-printable encoding, which keeps 76 characters"};
    message.Date = 1'700'000'000;
    return message;
}

TEST(MimeMessage, HeadersNameTheRecipientsAndTheSender) {
    MimeMessage message = Sample();
    const std::string mail = message.Build();
    EXPECT_EQ(std::vector<std::string>{"To: a@x.example, b@y.example"}, HeaderLines(mail, "To"));
    EXPECT_EQ(std::vector<std::string>{"From: clinic@example.org"}, HeaderLines(mail, "From"));
    EXPECT_EQ(std::vector<std::string>{"Reply-To: clinic@example.org"}, HeaderLines(mail, "Reply-To"));
    EXPECT_EQ(std::vector<std::string>{"MIME-Version: 1.0"}, HeaderLines(mail, "MIME-Version"));
    // Not ASCII: an encoded word in the declared character set.
    EXPECT_EQ(std::vector<std::string>{"Subject: =?windows-1252?B?QmVyaWNodCBm/HIgTfxsbGVy?="},
              HeaderLines(mail, "Subject"));
    // The date must take the RFC 5322 form: weekday, day, month, four-digit year, time and a
    // signed four-digit zone.
    ASSERT_EQ(1u, HeaderLines(mail, "Date").size());
    EXPECT_TRUE(
        std::regex_match(HeaderLines(mail, "Date")[0],
                         std::regex("Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|"
                                    "Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}")));
    // The identifier is 32 lowercase hex digits at the sender's domain.
    ASSERT_EQ(1u, HeaderLines(mail, "Message-ID").size());
    EXPECT_TRUE(std::regex_match(HeaderLines(mail, "Message-ID")[0],
                                 std::regex("Message-ID: <[0-9a-f]{32}@example\\.org>")));
    // CR LF throughout.
    for (std::size_t i = 0; i < mail.size(); ++i) {
        // Any LF without a CR before it stops the test at its index.
        if (mail[i] == '\n') {
            ASSERT_TRUE(i > 0 && mail[i - 1] == '\r') << i;
        }
    }

    // A plain subject stays as typed; line breaks in it cannot start another header.
    message.Subject = std::string("Report\r\nBcc: x@evil.example\n\0z", 30);
    const std::string plain = message.Build();
    // CR, LF and NUL are dropped and the rest joined, so no Bcc line appears among the headers.
    EXPECT_EQ(std::vector<std::string>{"Subject: ReportBcc: x@evil.examplez"}, HeaderLines(plain, "Subject"));
    EXPECT_TRUE(HeaderLines(plain, "Bcc").empty());
}

// A typed subject may be longer than a mail line may be (998 bytes): it goes as encoded words on lines of
// their own, which read back as typed. Found by the mail fuzz target (corpus/mime/crash-long-subject-line).
TEST(MimeMessage, ALongSubjectFoldsIntoEncodedWords) {
    MimeMessage message = Sample();
    // 76 is the longest subject here that stays plain. 77 needs encoded words, and 1100 exceeds
    // the 998-byte line limit.
    for (const std::size_t length : {std::size_t{76}, std::size_t{77}, std::size_t{1100}}) {
        message.Subject = std::string(length - 4, 'a') + " end";
        const std::string mail = message.Build();
        // Every line of the whole mail, body and attachments included, must keep to the limit.
        for (const std::string& line : Lines(mail)) EXPECT_LE(line.size(), 998u) << length;
        // The header with its continuation lines.
        std::string subject;
        bool inSubject = false;
        // Continuation lines start with a space and are joined with their CR LF, so a plain
        // subject that had been folded would fail the comparison below.
        for (const std::string& line : Lines(HeaderBlock(mail))) {
            if (line.rfind("Subject: ", 0) == 0) {
                subject = line.substr(9);
                inSubject = true;
            } else if (inSubject && line.rfind(" ", 0) == 0) {
                subject += "\r\n" + line;
            } else {
                inSubject = false;
            }
        }
        if (length <= 76) {
            EXPECT_EQ(message.Subject, subject);
            continue;
        }
        std::string decoded;
        // Each encoded word is decoded apart and the pieces joined, so every word must hold whole
        // bytes. The CR LF and space between words are skipped by the search.
        for (std::size_t at = 0; at < subject.size();) {
            const std::size_t start = subject.find("=?windows-1252?B?", at);
            ASSERT_NE(std::string::npos, start) << subject;
            // 17 is the length of the prefix "=?windows-1252?B?".
            const std::size_t end = subject.find("?=", start + 17);
            ASSERT_NE(std::string::npos, end);
            // An encoded word, "?=" included, may be at most 75 characters long.
            EXPECT_LE(end + 2 - start, 75u);
            decoded += quelvin::DecodeBase64(subject.substr(start + 17, end - start - 17));
            at = end + 2;
        }
        EXPECT_EQ(message.Subject, decoded) << length;
    }
}

TEST(MimeMessage, TextInWindows1252AndAttachmentsByteForByte) {
    testsupport::TempDir dir;
    std::string bytes;
    // 7 and 256 share no factor, so the first 256 values of i × 7 mod 256 are all distinct. The
    // 600 bytes thus hold every byte value, CR, LF and NUL among them.
    for (int i = 0; i < 600; ++i) bytes += static_cast<char>(i * 7 % 256);
    MimeMessage message = Sample();
    message.AttachFile(dir.write("a.qvp.enc", bytes));
    message.AttachFile(dir.write("b.qvp.enc", "short"));
    // A missing file throws at AttachFile, before Build; the three-part check below shows the two
    // earlier attachments stay.
    EXPECT_THROW(message.AttachFile(dir.file("missing.enc")), quelvin::Exception);
    const std::string mail = message.Build();
    EXPECT_NE(std::string::npos,
              HeaderBlock(mail).find("Content-Type: multipart/mixed; boundary=\"" + message.Boundary + "\""));

    const std::vector<Part> parts = Parts(mail, message.Boundary);
    // The text part comes first, then the attachments in the order they were attached.
    ASSERT_EQ(3u, parts.size());
    EXPECT_NE(std::string::npos, parts[0].Headers.find("Content-Type: text/plain; charset=\"windows-1252\""));
    EXPECT_NE(std::string::npos, parts[0].Headers.find("Content-Transfer-Encoding: quoted-printable"));
    for (const std::string& line : Lines(parts[0].Body)) EXPECT_LE(line.size(), 76u) << line;
    // Decoded, each body line ends in CR LF, and the "." line and the byte above ASCII come back
    // unchanged.
    const std::string text = DecodeQuotedPrintable(parts[0].Body);
    EXPECT_EQ("Dear colleague,\r\n.\r\n\x80 5\r\n" + Sample().BodyLines[3] + "\r\n", text);

    const char* names[] = {"a.qvp.enc", "b.qvp.enc"};
    const std::string contents[] = {bytes, "short"};
    for (int i = 0; i < 2; ++i) {
        // Attachments follow the text part, so attachment i is part i + 1.
        const Part& part = parts[static_cast<std::size_t>(i) + 1];
        EXPECT_NE(std::string::npos, part.Headers.find("Content-Type: application/octet-stream; name=\"" +
                                                       std::string(names[i]) + "\""));
        EXPECT_NE(std::string::npos, part.Headers.find("Content-Disposition: attachment; filename=\"" +
                                                       std::string(names[i]) + "\""));
        EXPECT_NE(std::string::npos, part.Headers.find("Content-Transfer-Encoding: base64"));
        for (const std::string& line : Lines(part.Body)) EXPECT_LE(line.size(), 76u);
        // The base64 body, line breaks and all, must decode to the file's exact bytes.
        EXPECT_EQ(contents[i], quelvin::DecodeBase64(part.Body));
    }

    // On the wire the line "." is doubled, and the whole ends with the lone ".".
    const std::string block = quelvin::DataBlock(mail);
    EXPECT_NE(std::string::npos, block.find("\r\n..\r\n"));
    EXPECT_EQ("\r\n.\r\n", block.substr(block.size() - 5));
}

TEST(MailAddress, RecipientsSendersAndServers) {
    // Each entry is trimmed of spaces and tabs, blank entries are dropped, and the order is kept.
    EXPECT_EQ((std::vector<std::string>{"a@x", "b@y"}), quelvin::GetRecipients({" a@x ", "", "  ", "b@y\t"}));
    // A byte above ASCII in the local part is accepted.
    for (const char* good : {"a@x.example", "first.last+tag@example.org", "\xe9@x.example"})
        EXPECT_TRUE(quelvin::IsAcceptableAddress(good)) << good;
    // Refused are the empty text, a space, CR or LF, angle brackets, DEL and a tab.
    for (const char* bad : {"", "a b@x", "a@x>\r\nRCPT TO:<c@y", "<a@x>", "a@x\n", "a\x7f@x", "a@x\t"})
        EXPECT_FALSE(quelvin::IsAcceptableAddress(bad)) << bad;

    const struct {
        const char* Text;
        bool Ok;
        const char* Host;
        uint16_t Port;
    } servers[] = {
        {"mail.example.org", true, "mail.example.org", 25},
        {" mail.example.org:587 ", true, "mail.example.org", 587},
        {"10.0.0.1:65535", true, "10.0.0.1", 65535},
        {"[::1]:2525", true, "::1", 2525},
        {"[fe80::1]", true, "fe80::1", 25},
        {"fe80::1", true, "fe80::1", 25},
        {"", false, "", 0},
        {"host:70000", false, "", 0},
        {"host:0", false, "", 0},
        {"host:", false, "", 0},
        {"host:25x", false, "", 0},
        {":25", false, "", 0},
        {"[::1", false, "", 0},
        {"[host]:25", false, "", 0},
        {"two words", false, "", 0},
    };
    // Without a port the default 25 is used, and spaces around the text are trimmed. Brackets hold
    // an IPv6 host and may carry a port, while a bare IPv6 host takes no port. A port must be
    // digits only, from 1 to 65535. An empty host, an unclosed bracket, a bracketed name and a
    // space inside are refused.
    for (const auto& s : servers) {
        // A fresh ServerAddress each pass, so a case never sees values left by an earlier one.
        // Host and port are compared only when the parse should succeed.
        quelvin::ServerAddress server;
        EXPECT_EQ(s.Ok, quelvin::ParseServerAddress(s.Text, server)) << s.Text;
        if (!s.Ok) continue;
        EXPECT_EQ(s.Host, server.Host) << s.Text;
        EXPECT_EQ(s.Port, server.Port) << s.Text;
    }
}

}  // namespace
