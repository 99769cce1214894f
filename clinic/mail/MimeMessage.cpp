/*
 * Assembles a multipart/mixed mail as one string: a quoted-printable text part from the body
 * lines, then one Base64 part per attached file. The constructor fixes a random boundary and
 * message id, and AttachFile reads each file whole into memory. Build changes nothing and writes
 * the headers, the text part and the attachments in order, so it returns the same mail each time
 * for the same members.
 */
#include "clinic/mail/MimeMessage.h"

#include "clinic/mail/MailAddress.h"
#include "clinic/mail/MailEncoding.h"
#include "core/fs/WholeFile.h"
#include "core/text/Exceptions.h"

#include <cstring>
#include <random>

namespace quelvin {

namespace {

std::string RandomHex(std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        // Only the low eight bits of each draw are used, giving two hex digits per byte: 12 bytes
        // give 24 digits.
        const auto byte = static_cast<unsigned>(device()) & 0xFFu;
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DomainOf(const std::string& address) {
    const std::size_t at = address.rfind('@');
    // Without an "@", or with nothing after it, the message id falls back to the domain
    // "localhost".
    if (at == std::string::npos || at + 1 == address.size()) return "localhost";
    return address.substr(at + 1);
}

// "To: a, b, ..." folded between addresses so that lines stay short.
std::string ToHeader(const std::vector<std::string>& recipients) {
    std::string header = "To: ";
    std::size_t lineLength = header.size();
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0) {
            header += ",";
            // Before each further address the comma stays on the current line. The line folds when
            // a blank plus the address would pass 76: at 70, a 10-byte address gives 82 and moves
            // to a new line that starts with a blank, counted as 1.
            if (lineLength + 2 + recipients[i].size() > 76) {
                header += "\r\n ";
                lineLength = 1;
            } else {
                header += " ";
                lineLength += 2;
            }
        }
        header += recipients[i];
        lineLength += recipients[i].size();
    }
    return header + "\r\n";
}

// File names are the file system's bytes, UTF-8 on a usual system; other bytes are taken as the code page.
const char* FileNameCharset(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        // Each sequence needs a valid lead byte and enough continuation bytes of the form
        // 10xxxxxx, and leads 0xC0 and 0xC1 are refused. Any failure labels the name with
        // MailTextCharset instead of utf-8.
        if (length == 0 || (length == 2 && lead < 0xC2) || i + length > name.size()) return MailTextCharset;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return MailTextCharset;
        i += length;
    }
    return "utf-8";
}

}  // namespace

MimeMessage::MimeMessage()
    // "=_" never occurs in quoted-printable or Base64 text, so the boundary cannot occur in a part.
    : Boundary("=_quelvin_" + RandomHex(12)), MessageId(RandomHex(16)) {}

void MimeMessage::AttachFile(const std::string& path) {
    Attachment attachment;
    attachment.FileName = FileNameOf(path);
    // On a read error the exception carries the path and the system's message, and nothing is
    // attached.
    if (const int error = ReadWholeFileAt(path, attachment.Bytes); error != 0)
        throw Exception("Cannot read " + path + ": " + std::strerror(error));
    Attachments.push_back(std::move(attachment));
}

std::string MimeMessage::Build() const {
    std::string text;
    // Body lines are joined with CR LF and get no line end after the last one; the part adds one
    // after the encoded text.
    for (std::size_t i = 0; i < BodyLines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += BodyLines[i];
    }
    std::string mail;
    mail += "Date: " + MailDate(Date) + "\r\n";
    mail += "From: " + From + "\r\n";
    mail += ToHeader(Recipients);
    mail += "Reply-To: " + From + "\r\n";
    mail += "Subject: " + EncodeHeaderText(SubjectLine(Subject), MailTextCharset) + "\r\n";
    mail += "Message-ID: <" + MessageId + "@" + DomainOf(From) + ">\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: multipart/mixed; boundary=\"" + Boundary + "\"\r\n";
    // The blank line ends the headers; the preamble before the first boundary is for readers
    // without MIME support.
    mail += "\r\nThis is a multi-part message in MIME format.\r\n";
    mail += "\r\n--" + Boundary + "\r\n";
    mail += std::string("Content-Type: text/plain; charset=\"") + MailTextCharset + "\"\r\n";
    mail += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    mail += EncodeQuotedPrintable(text) + "\r\n";
    for (const Attachment& attachment : Attachments) {
        mail += "\r\n--" + Boundary + "\r\n";
        mail += "Content-Type: application/octet-stream; " +
                MimeParameter("name", attachment.FileName, FileNameCharset(attachment.FileName)) + "\r\n";
        mail += "Content-Transfer-Encoding: base64\r\n";
        mail += "Content-Disposition: attachment; " +
                MimeParameter("filename", attachment.FileName, FileNameCharset(attachment.FileName)) +
                "\r\n\r\n";
        mail += EncodeBase64Lines(attachment.Bytes);
    }
    // The closing delimiter adds "--" after the boundary to end the multipart body.
    mail += "\r\n--" + Boundary + "--\r\n";
    return mail;
}

}  // namespace quelvin
