#pragma once
// SmtpClient: the mail dialogue over a QSslSocket. It connects to the server, feeds the dialogue what the
// socket reports and carries out its actions, keeping the event loop running until the dialogue ends. For
// STARTTLS the server's certificate is checked against the system's CA store (and any extra certificates)
// and its host name, and the result is logged. A certificate that fails the check ends the handshake when
// credentials are to follow; without authorization the handshake goes on (opportunistic TLS) and the
// dialogue notes the reasons for the user.

#include "clinic/mail/MailAddress.h"
#include "clinic/mail/SmtpDialogue.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QEventLoop;
class QSslSocket;

namespace quelvin {

// HMAC-MD5 through QMessageAuthenticationCode, for CRAM-MD5.
std::string QtHmacMd5(std::string_view key, std::string_view message);

class SmtpClient : public QObject {
    Q_OBJECT
public:
    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    // Certificates trusted besides the system's: a seam for the tests, which give their own CA; the program
    // trusts only the system's store, into which a clinic installs its own CA.
    void SetExtraCaCertificates(const QList<QSslCertificate>& certificates) { extraCas_ = certificates; }
    // Asked once when the connect fails and the settings allow dial-up; true when a connection was made.
    void SetDialUp(std::function<bool()> dialUp) { dialUp_ = std::move(dialUp); }

    // Runs the whole dialogue with the server; the settings' Hmac and TlsAvailable are filled in here.
    SmtpOutcome Send(const ServerAddress& server, SmtpSettings settings);

private:
    void Apply(SmtpDialogue::Actions actions);
    void StartTls();
    void ReadLines();
    void SocketError();
    void Encrypted();
    QString TlsReasons() const;

    ServerAddress server_;
    QList<QSslCertificate> extraCas_;
    std::function<bool()> dialUp_;
    std::unique_ptr<SmtpDialogue> dialogue_;
    QSslSocket* socket_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool connected_ = false;
    QList<QSslError> tlsErrors_;
};

}  // namespace quelvin
