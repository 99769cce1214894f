#pragma once
// MimeMessage: the mail that carries the encrypted copies. Headers From, To (the recipients the mail goes
// to), Reply-To (= From), Subject, Date, Message-ID and MIME-Version; a multipart/mixed body with the message
// text (Windows-1252, quoted-printable) and one application/octet-stream part (Base64) per attachment. Texts
// are the installation's code-page bytes; the result has CR LF line ends throughout.

#include <ctime>
#include <string>
#include <vector>

namespace quelvin {

class MimeMessage {
public:
    // Fills Boundary and MessageId with fresh random values.
    MimeMessage();

    struct Attachment {
        std::string FileName;  // as the receiver sees it
        std::string Bytes;
    };

    std::string From;
    std::vector<std::string> Recipients;
    std::string Subject;  // CR, LF and NUL are left out when the header is written
    std::vector<std::string> BodyLines;
    std::vector<Attachment> Attachments;
    std::time_t Date = 0;
    std::string Boundary;
    std::string MessageId;  // without the angle brackets

    // Adds the file's bytes under its own file name; Exception naming the file when it cannot be read.
    void AttachFile(const std::string& path);

    std::string Build() const;
};

inline constexpr const char* MailTextCharset = "windows-1252";

}  // namespace quelvin
