/*
 * Carries out one sending. EncryptAttachments encodes the files into a private folder and keeps
 * the copies reported "Ok". Send builds a MIME message with those copies, fills the SMTP settings,
 * and runs SmtpClient with dial-up available as a callback. A guard wipes the secrets in the
 * by-value settings on every return, and notices about the connection's protection are collected
 * for the caller.
 */
#include "ui/email/EmailSender.h"

#include "clinic/mail/MimeMessage.h"
#include "clinic/mail/PrivateFolder.h"
#include "clinic/mail/SmtpAuth.h"
#include "core/crypto/QuelEncoder.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "platform/DialUpService.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "ui/email/DialUp.h"
#include "ui/email/SendEmailTexts.h"
#include "ui/email/SmtpClient.h"

#include <QHostInfo>

#include <ctime>

namespace quelvin {

namespace {

// Numbers of the texts fetched through GetResourceString.
constexpr int kTextNotEncrypted = 200;
constexpr int kTextNoFolder = 201;

// The name EHLO gives: this computer's host name, "localhost" when it has none.
std::string HelloName() {
    const std::string name = ToCp1252(QHostInfo::localHostName());
    return name.empty() ? std::string("localhost") : name;
}

// Wipes the settings' secrets however the sending ends.
struct SecretsWipe {
    EmailSettings& Settings;
    ~SecretsWipe() {
        WipeSecret(Settings.Password);
        WipeSecret(Settings.EncryptionKey);
    }
};

// The warning of a failed sending: the step's text, or the words for a stop for the connection's protection.
std::string FailureText(const SmtpOutcome& outcome) {
    // A TLS stop takes precedence over the step's resource text.
    switch (outcome.TlsStop) {
        case SmtpTlsStop::Untrusted:
            return CertificateRefusedText(outcome.TlsStopDetail);
        case SmtpTlsStop::NotEncrypted:
            return NotEncryptedRefusedText(outcome.TlsStopDetail);
        case SmtpTlsStop::Broken:
            return TlsBrokenText(outcome.TlsStopDetail);
        case SmtpTlsStop::None:
            break;
    }
    return GetResourceString(outcome.WarningText);
}

}  // namespace

bool TEmailSender::EncryptAttachments(const std::vector<std::string>& files, const std::string& folder,
                                      const EmailSettings& settings) {
    // Cleared first, so a failed call leaves no copies from an earlier sending.
    encryptedCopies_.clear();
    // An empty folder path stops before any encoding, with the same warning as a failed encoding.
    if (folder.empty()) {
        ShowWarning("", GetResourceString(kTextNoFolder));
        return false;
    }
    TQuelEncoder encoder;
    encoder.Key = settings.EncryptionKey;
    encoder.IncludeKey = settings.IncludeKey;
    std::vector<std::string> copies;
    std::vector<std::string> results;
    if (!encoder.EncryptFiles(files, copies, folder, results)) {
        ShowWarning("", GetResourceString(kTextNoFolder));
        return false;
    }
    // Results are matched to files by position, walking only as far as both lists go; a file
    // reported other than "Ok" is warned about and left out.
    for (std::size_t i = 0; i < files.size() && i < results.size(); ++i) {
        if (results[i] == "Ok") {
            encryptedCopies_.push_back(copies[i]);
        } else {
            ShowWarning("", Format(GetResourceString(kTextNotEncrypted), {files[i]}));
        }
    }
    // False when no file was encrypted, so a sending whose files all failed never connects.
    return !encryptedCopies_.empty();
}

bool TEmailSender::Send(const EmailContent& content, EmailSettings settings) {
    // Declared first so that it is destroyed last: the wipe runs after everything else in Send, on
    // every return or exception.
    SecretsWipe wipe{settings};
    notices_.clear();
    // The folder lives until Send returns, so the copies exist while the message is built and
    // sent.
    const PrivateFolder folder("quelvin-mail-");
    if (!EncryptAttachments(content.Files, folder.Path(), settings)) return false;

    MimeMessage message;
    message.From = settings.From;
    message.Recipients = content.Recipients;
    message.Subject = content.Subject;
    message.BodyLines = content.BodyLines;
    // Seconds since the epoch, taken at the time of sending.
    message.Date = std::time(nullptr);
    for (const std::string& copy : encryptedCopies_) message.AttachFile(copy);

    SmtpSettings smtp;
    smtp.HeloName = HelloName();
    smtp.From = settings.From;
    smtp.Recipients = content.Recipients;
    smtp.Authorize = settings.Authorize;
    smtp.AuthorizeWithoutTls = settings.AuthorizeWithoutTls;
    smtp.UserName = settings.UserName;
    smtp.Message = message.Build();
    smtp.DialUpAllowed = settings.DialUpAllowed;
    smtp.Password = settings.Password;  // last: nothing after it raises before the client takes it

    SmtpClient client;
    client.SetExtraCaCertificates(ExtraCaCertificates);
    // The client calls this only when the dialogue asks for a dial; DialUp then uses its default
    // steady clock and limit.
    client.SetDialUp([] { return DialUp(DialUpService()); });
    const SmtpOutcome outcome = client.Send(settings.Server, std::move(smtp));
    // smtp was moved into the client; this wipes whatever the move left in it.
    WipeSecret(smtp.Password);
    // Notices are collected whether or not the mail went.
    if (outcome.LoggedInWithoutTls) notices_.emplace_back(LoggedInWithoutTlsNotice);
    if (!outcome.UnverifiedCertificate.empty())
        notices_.push_back(UnverifiedCertificateNotice(outcome.UnverifiedCertificate));
    if (!outcome.Sent) ShowWarning("", FailureText(outcome));
    return outcome.Sent;
}

}  // namespace quelvin
