#pragma once
// TEmailSender: one sending of study files: each file encrypted as an exchange copy into a private folder,
// the copies attached to one mail, the mail sent over SMTP, the folder removed. The warnings of the way
// (texts 194-201, and a stop for the connection's protection) are shown here; the caller shows the end
// result, with Notices() added to it.

#include "clinic/mail/MailAddress.h"

#include <QList>
#include <QSslCertificate>

#include <string>
#include <vector>

namespace quelvin {

// What the settings check read from the settings, checked.
struct EmailSettings {
    ServerAddress Server;
    std::string From;
    std::string UserName;
    std::string Password;  // read only when Authorize is on; wiped when the sending ends
    bool Authorize = false;
    bool AuthorizeWithoutTls = false;  // "SMTP Authorize Without TLS"
    bool DialUpAllowed = false;        // "Internet Connection" 1
    std::string EncryptionKey;         // wiped when the sending ends
    bool IncludeKey = true;
};

struct EmailContent {
    std::vector<std::string> Files;  // the study files
    std::vector<std::string> Recipients;
    std::string Subject;
    std::vector<std::string> BodyLines;
};

class TEmailSender {
public:
    // Certificates trusted besides the system's: a seam for the tests, not a setting.
    QList<QSslCertificate> ExtraCaCertificates;

    // True when the mail was sent. Raises what reading a copy raises.
    bool Send(const EmailContent& content, EmailSettings settings);

    // The copies the last sending made (their folder is gone afterwards).
    const std::vector<std::string>& EncryptedCopies() const { return encryptedCopies_; }
    // What the last sending's result must add, sent or not: a log-in without encryption, a certificate
    // that was not verified.
    const std::vector<std::string>& Notices() const { return notices_; }

private:
    bool EncryptAttachments(const std::vector<std::string>& files, const std::string& folder,
                            const EmailSettings& settings);

    std::vector<std::string> encryptedCopies_;
    std::vector<std::string> notices_;
};

}  // namespace quelvin
