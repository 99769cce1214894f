/*
 * Drives an SmtpDialogue over a QSslSocket inside a local event loop. Socket signals, a 200 ms
 * poll and incoming lines become calls on the dialogue, and Apply carries out each batch of
 * actions it returns. Send owns the socket and the loop for one call, points socket_ and loop_ at
 * them, and clears both before returning. TLS errors are gathered during the handshake and
 * reported to the dialogue as verified, unverified or refused.
 */
#include "ui/email/SmtpClient.h"

#include "core/runtime/Log.h"
#include "platform/TextCodec.h"

#include <QByteArray>
#include <QEventLoop>
#include <QMessageAuthenticationCode>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <cerrno>
#include <utility>

namespace quelvin {

namespace {

// The system's error number for what the socket reports, as the connect and close log lines show it.
int ErrorNumber(QAbstractSocket::SocketError error) {
    // Any error not listed maps to EIO.
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return ECONNREFUSED;
        case QAbstractSocket::RemoteHostClosedError:
            return ECONNRESET;
        case QAbstractSocket::HostNotFoundError:
            return EHOSTUNREACH;
        case QAbstractSocket::SocketTimeoutError:
            return ETIMEDOUT;
        case QAbstractSocket::NetworkError:
            return ENETUNREACH;
        case QAbstractSocket::SocketAccessError:
            return EACCES;
        default:
            return EIO;
    }
}

// Zeroes the buffer before clearing it, because clear alone releases the bytes without overwriting
// them.
void WipeBytes(QByteArray& bytes) {
    bytes.fill('\0');
    bytes.clear();
}

}  // namespace

// Computes the HMAC-MD5 with the key in a local copy that is wiped after hashing; the result is
// the raw digest bytes.
std::string QtHmacMd5(std::string_view key, std::string_view message) {
    QByteArray keyBytes(key.data(), static_cast<qsizetype>(key.size()));
    const QByteArray digest =
        QMessageAuthenticationCode::hash(QByteArray(message.data(), static_cast<qsizetype>(message.size())),
                                         keyBytes, QCryptographicHash::Md5);
    WipeBytes(keyBytes);
    return digest.toStdString();
}

SmtpClient::SmtpClient(QObject* parent) : QObject(parent) {}

SmtpClient::~SmtpClient() = default;

SmtpOutcome SmtpClient::Send(const ServerAddress& server, SmtpSettings settings) {
    server_ = server;
    // The hash function and TLS support are set here, whatever the caller put in.
    settings.Hmac = QtHmacMd5;
    settings.TlsAvailable = QSslSocket::supportsSsl();
    // The dialogue takes the settings; the moved-from password is wiped as well.
    dialogue_ = std::make_unique<SmtpDialogue>(std::move(settings));
    WipeSecret(settings.Password);
    // Reset on each call, so nothing from an earlier sending counts.
    connected_ = false;
    tlsErrors_.clear();

    QSslSocket socket;
    socket_ = &socket;
    connect(&socket, &QSslSocket::connected, this, [this] {
        connected_ = true;
        Apply(dialogue_->Connected());
    });
    connect(&socket, &QSslSocket::readyRead, this, [this] { ReadLines(); });
    connect(&socket, &QSslSocket::errorOccurred, this, [this] { SocketError(); });
    connect(&socket, &QSslSocket::disconnected, this, [this] {
        if (connected_) Apply(dialogue_->Disconnected(0));
    });
    connect(&socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        // Not ignored, the errors end the handshake (SocketError); ignored only when no credentials follow.
        tlsErrors_ += errors;
        if (dialogue_->AcceptsUnverifiedTls()) socket_->ignoreSslErrors();
    });
    connect(&socket, &QSslSocket::encrypted, this, [this] { Encrypted(); });
    connect(&socket, &QSslSocket::bytesWritten, this, [this] { Apply(dialogue_->Progress()); });
    connect(&socket, &QSslSocket::encryptedBytesWritten, this, [this] { Apply(dialogue_->Progress()); });

    QEventLoop loop;
    loop_ = &loop;
    QTimer poll;
    poll.setInterval(200);
    // Gives the dialogue a call every 200 ms, even with no socket activity.
    connect(&poll, &QTimer::timeout, this, [this] { Apply(dialogue_->Poll()); });
    poll.start();
    // Start can already finish; the loop runs only when it has not, because a quit before exec
    // would be lost.
    Apply(dialogue_->Start());
    if (!dialogue_->Finished()) loop.exec();
    poll.stop();
    loop_ = nullptr;

    // The slots are disconnected before abort, so the abort's signals cannot reach the dialogue
    // that is about to be reset.
    socket.disconnect(this);
    socket.abort();
    socket_ = nullptr;
    const SmtpOutcome outcome = dialogue_->Outcome();
    dialogue_.reset();
    return outcome;
}

void SmtpClient::Apply(SmtpDialogue::Actions actions) {
    // Actions run in order; DialUp calls Apply again with the dialogue's answer before the rest of
    // this batch runs.
    for (SmtpAction& action : actions) {
        switch (action.What) {
            case SmtpAction::Kind::Log:
                LogInfo(action.Text);
                break;
            case SmtpAction::Kind::Connect:
                // Connect and Close clear connected_ before aborting, so the disconnected signal
                // from their own abort is not reported.
                connected_ = false;
                socket_->abort();
                socket_->connectToHost(FromCp1252(server_.Host), server_.Port);
                break;
            case SmtpAction::Kind::DialUp: {
                // Without a dial-up callback, the dial counts as failed.
                const bool dialled = dialUp_ ? dialUp_() : false;
                Apply(dialogue_->DialUpDone(dialled));
                break;
            }
            case SmtpAction::Kind::Send: {
                QByteArray bytes(action.Text.data(), static_cast<qsizetype>(action.Text.size()));
                socket_->write(bytes);
                // Secret lines are wiped from both local copies once write has buffered its own
                // copy.
                if (action.Secret) {
                    WipeBytes(bytes);
                    WipeSecret(action.Text);
                }
                break;
            }
            case SmtpAction::Kind::StartTls:
                StartTls();
                break;
            case SmtpAction::Kind::Close:
                connected_ = false;
                socket_->abort();
                break;
            case SmtpAction::Kind::Finished:
                // loop_ is null outside Send's loop, so a Finished action there does nothing.
                if (loop_ != nullptr) loop_->quit();
                break;
        }
    }
}

void SmtpClient::StartTls() {
    // Whatever came in clear after the reply to STARTTLS is no part of TLS: read later, it would pass for the
    // server's first answer inside it (RFC 3207, "STARTTLS command injection").
    const QByteArray leftover = socket_->readAll();
    if (!leftover.isEmpty())
        LogInfo("Dropped " + std::to_string(leftover.size()) +
                " bytes the server sent in clear after its STARTTLS reply.");
    QSslConfiguration configuration = socket_->sslConfiguration();
    // The system CAs plus the extra ones, with peer verification on, checked against the
    // configured host name.
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCas_);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket_->setSslConfiguration(configuration);
    socket_->setPeerVerifyName(FromCp1252(server_.Host));
    // Errors from before this handshake must not count for it.
    tlsErrors_.clear();
    socket_->startClientEncryption();
}

QString SmtpClient::TlsReasons() const {
    QStringList reasons;
    // Repeated messages are folded into one and joined with "; ".
    for (const QSslError& error : std::as_const(tlsErrors_)) reasons << error.errorString();
    reasons.removeDuplicates();
    return reasons.join(QStringLiteral("; "));
}

void SmtpClient::Encrypted() {
    // Verified only when no sslErrors signal arrived during this handshake.
    if (tlsErrors_.isEmpty()) {
        LogInfo("TLS started, certificate verified.");
        Apply(dialogue_->TlsUp());
        return;
    }
    const std::string reasons = ToCp1252(TlsReasons());
    LogInfo("TLS started, certificate not verified: " + reasons);
    Apply(dialogue_->TlsUp(reasons));
}

void SmtpClient::ReadLines() {
    // Hands on only complete lines, with trailing CR and LF stripped, and stops once the dialogue
    // has finished.
    while (dialogue_ && !dialogue_->Finished() && socket_->canReadLine()) {
        QByteArray line = socket_->readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        Apply(dialogue_->Received(line.toStdString()));
    }
}

void SmtpClient::SocketError() {
    const QAbstractSocket::SocketError error = socket_->error();
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        // A handshake failure with collected certificate errors that the dialogue did not accept
        // is a refused certificate; otherwise it is a plain TLS failure with the socket's text.
        if (!tlsErrors_.isEmpty() && !dialogue_->AcceptsUnverifiedTls()) {
            Apply(dialogue_->CertificateRefused(ToCp1252(TlsReasons())));
        } else {
            Apply(dialogue_->TlsFailed(ToCp1252(socket_->errorString())));
        }
    } else if (!connected_) {
        Apply(dialogue_->ConnectFailed(ErrorNumber(error)));
    } else {
        // Cleared so that the disconnected signal that may follow is not reported a second time.
        connected_ = false;
        Apply(dialogue_->Disconnected(ErrorNumber(error)));
    }
}

}  // namespace quelvin
