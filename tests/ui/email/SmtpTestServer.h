#pragma once
// The e-mail tests' mail server: smtp_server.py (Debian's python3-aiosmtpd) started as a child process on
// 127.0.0.1 at a port the system chooses, with a certificate made here with openssl (self-signed, or signed
// by a CA made for the test), killed when the object ends (or when the test program dies early,
// support/ChildProcess.h). Each mail it stored comes back as its JSON summary, each command it received as
// its verb and whether it came inside TLS.

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslSocket>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace emailtest {

inline constexpr const char* kPython = "/usr/bin/python3";

// Runs a program to its end within 60 s; its exit code, -1 when it did not start or end.
inline int RunProgram(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(60000)) return -1;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    if (output != nullptr) *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// What the tests need of the machine: Qt's TLS backend and the mail server's package.
inline ::testing::AssertionResult MailServerCanRun() {
    if (!QSslSocket::supportsSsl())
        return ::testing::AssertionFailure() << "Qt finds no TLS backend (libqt6network6's TLS plugin loads "
                                                "libssl3): STARTTLS cannot be tested";
    QString output;
    if (RunProgram(kPython, {"-c", "import aiosmtpd"}, &output) != 0)
        return ::testing::AssertionFailure()
               << kPython << " cannot import aiosmtpd (install python3-aiosmtpd): " << output.toStdString();
    return ::testing::AssertionSuccess();
}

// A self-signed certificate for 127.0.0.1 (also its own CA) and its key, in `folder`.
inline bool MakeCertificate(const std::string& folder) {
    return RunProgram("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", QString::fromStdString(folder + "/key.pem"), "-out",
                                  QString::fromStdString(folder + "/cert.pem"), "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) == 0;
}

// A CA of the test's own ("ca.pem", its key "ca-key.pem") and a certificate it signed for the names in
// `subjectAltName` ("cert.pem", its key "key.pem"), in `folder`. The subject's common name is no host name:
// Qt also matches the peer's name against it.
inline bool MakeCaSignedCertificate(const std::string& folder,
                                    const std::string& subjectAltName = "IP:127.0.0.1,DNS:localhost") {
    const auto path = [&](const char* name) { return QString::fromStdString(folder + "/" + name); };
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (RunProgram("openssl", QStringList{"req", "-x509"} + ec +
                                  QStringList{"-keyout", path("ca-key.pem"), "-out", path("ca.pem"), "-days",
                                              "2", "-subj", "/CN=Clinic Test CA", "-addext",
                                              "keyUsage=critical,keyCertSign,cRLSign"}) != 0)
        return false;
    if (RunProgram("openssl", QStringList{"req", "-new"} + ec +
                                  QStringList{"-keyout", path("key.pem"), "-out", path("server.csr"), "-subj",
                                              "/CN=Clinic Mail Server"}) != 0)
        return false;
    std::ofstream(folder + "/server.ext")
        << "subjectAltName=" << subjectAltName
        << "\nbasicConstraints=critical,CA:FALSE\n"
           "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n";
    return RunProgram("openssl", {"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey",
                                  path("ca-key.pem"), "-set_serial", "7", "-days", "2", "-out",
                                  path("cert.pem"), "-extfile", path("server.ext")}) == 0;
}

struct ServerOptions {
    bool Tls = true;
    std::string Mechanisms = "LOGIN,PLAIN,CRAM-MD5";
    bool AuthInClear = false;
    std::string DropStartTls;        // "reply" or "handshake": the server closes the connection then
    std::string ClearAfterStartTls;  // bytes sent in clear right behind the reply to STARTTLS, in one write
};

struct ReceivedCommand {
    std::string Verb;  // "EHLO", "STARTTLS", "AUTH PLAIN", "MAIL", ...
    bool InTls = false;
};

class SmtpTestServer {
public:
    // Starts the server storing into `folder` (the certificate, when wanted, must be there); Port() is 0 when
    // it did not start, with the reason in Failure().
    SmtpTestServer(const std::string& folder, const ServerOptions& options) : folder_(folder) {
        QStringList arguments = {QString::fromStdString(std::string(SOURCE_DIR) + "/smtp_server.py"), "--dir",
                                 QString::fromStdString(folder), "--mechanisms",
                                 QString::fromStdString(options.Mechanisms)};
        if (options.Tls)
            arguments << "--cert" << QString::fromStdString(folder + "/cert.pem") << "--key"
                      << QString::fromStdString(folder + "/key.pem");
        if (options.AuthInClear) arguments << "--auth-in-clear";
        if (!options.DropStartTls.empty())
            arguments << "--drop-starttls" << QString::fromStdString(options.DropStartTls);
        if (!options.ClearAfterStartTls.empty())
            arguments << "--clear-after-starttls" << QString::fromStdString(options.ClearAfterStartTls);
        testsupport::EndWithThisProgram(process_);
        process_.start(kPython, arguments);
        if (!process_.waitForStarted(60000)) {
            failure_ = "the server did not start";
            return;
        }
        // Its first line names the port; at most 60 s.
        for (int i = 0; i < 600 && !process_.canReadLine(); ++i) {
            if (process_.state() != QProcess::Running) break;
            process_.waitForReadyRead(100);
        }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (!line.startsWith("PORT ")) {
            failure_ = "no port line: " + line.toStdString() +
                       QString::fromUtf8(process_.readAllStandardError()).toStdString();
            return;
        }
        port_ = static_cast<uint16_t>(line.mid(5).toUInt());
    }
    ~SmtpTestServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    uint16_t Port() const { return port_; }
    const std::string& Failure() const { return failure_; }

    // The summaries of the mails stored so far, in order.
    std::vector<QJsonObject> Mails() const {
        std::vector<QJsonObject> mails;
        for (int n = 1;; ++n) {
            std::ifstream in(folder_ + "/mail-" + std::to_string(n) + ".json");
            if (!in) break;
            std::stringstream text;
            text << in.rdbuf();
            mails.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(text.str())).object());
        }
        return mails;
    }

    // The commands received so far, in order.
    std::vector<ReceivedCommand> Commands() const {
        std::vector<ReceivedCommand> commands;
        std::ifstream in(folder_ + "/commands.jsonl");
        for (std::string line; std::getline(in, line);) {
            const QJsonObject command = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            commands.push_back({command["command"].toString().toStdString(), command["tls"].toBool()});
        }
        return commands;
    }
    bool Received(const std::string& verbPrefix) const {
        for (const ReceivedCommand& command : Commands())
            if (command.Verb.rfind(verbPrefix, 0) == 0) return true;
        return false;
    }

private:
    std::string folder_;
    QProcess process_;
    uint16_t port_ = 0;
    std::string failure_;
};

}  // namespace emailtest
