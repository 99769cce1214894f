// Study files sent as encrypted copies to a real mail server on 127.0.0.1 (smtp_server.py, aiosmtpd) through
// the real QSslSocket: STARTTLS with a certificate of the test's own CA, the log-in refused after a
// certificate that is not verified or without TLS unless allowed, a server that drops STARTTLS, each
// mechanism, a wrong password, a server without TLS, a refused connection with dial-up, a file that cannot
// be encrypted; and no private folder left behind.
#include "ui/email/EmailSender.h"

#include "SmtpTestServer.h"

#include "core/crypto/Base64.h"
#include "core/crypto/QuelEncoder.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "platform/UserRegistry.h"
#include "ui/email/DialUp.h"
#include "ui/email/SendEmailTexts.h"

#include "support/LogMessages.h"
#include "support/QtApp.h"
#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using emailtest::ServerOptions;
using emailtest::SmtpTestServer;

constexpr const char* kKey = "clinic-exchange-key";

class EmailSendingTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    EmailSendingTest()
        : tmp(MakeFolder("tmp")), temp("TMPDIR", tmp), config("XDG_CONFIG_HOME", MakeFolder("config")) {
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        log = std::make_unique<quelvin::TLog>(dir.file("quellog.txt"));
        quelvin::InstallProgramLog(log.get());
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& box) {
            Boxes.push_back(quelvin::ToCp1252(box.Text));
            return 1;
        });
        studyA = dir.write("a.qvp", "[PATIENT DATA]\r\nName=Ann Smith\r\nID=P-17\r\n[TEST 1]\r\nCount=0\r\n");
        studyB = dir.write("b.qvp", "[PATIENT DATA]\r\nName=Bo Berg\r\nID=P-18\r\n");
    }
    ~EmailSendingTest() override {
        quelvin::SetMessageResponder({});
        quelvin::InstallProgramLog(nullptr);
    }

    std::string MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(dir.file(name));
        return dir.file(name);
    }

    quelvin::EmailSettings Settings(uint16_t port, const std::string& password = "secret") const {
        quelvin::EmailSettings settings;
        settings.Server = {"127.0.0.1", port};
        settings.From = "clinic@example.org";
        settings.UserName = "user";
        settings.Password = password;
        settings.Authorize = true;
        settings.EncryptionKey = kKey;
        settings.IncludeKey = true;
        return settings;
    }

    quelvin::EmailContent Content(std::vector<std::string> files) const {
        quelvin::EmailContent content;
        content.Files = std::move(files);
        content.Recipients = {"a@x.example", "b@y.example"};
        content.Subject = "Bericht f\xfcr M\xfcller";
        content.BodyLines = {"Dear colleague,", ".", "\x80 5"};
        return content;
    }

    // The log's messages (time and tag taken off).
    std::vector<std::string> LogLines() const { return testsupport::LogMessages(dir.file("quellog.txt")); }
    bool Logged(const std::string& prefix) const {
        const auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    bool LoggedInOrder(const std::vector<std::string>& wanted) const {
        const auto lines = LogLines();
        auto at = lines.begin();
        for (const std::string& line : wanted) {
            at = std::find(at, lines.end(), line);
            if (at == lines.end()) return false;
            ++at;
        }
        return true;
    }
    bool NoPrivateFolderLeft() const { return std::filesystem::is_empty(tmp); }

    // A folder for a server whose certificate the test's own CA signed.
    std::string CaSignedServerFolder(const std::string& name,
                                     const std::string& names = "IP:127.0.0.1,DNS:localhost") const {
        const std::string folder = MakeFolder(name);
        EXPECT_TRUE(emailtest::MakeCaSignedCertificate(folder, names));
        return folder;
    }
    // A sender that trusts the CA of `folder` besides the system's.
    static void Trust(quelvin::TEmailSender& sender, const std::string& folder) {
        sender.ExtraCaCertificates = QSslCertificate::fromPath(QString::fromStdString(folder + "/ca.pem"));
        ASSERT_EQ(1, sender.ExtraCaCertificates.size());
    }

    // A mail server with STARTTLS on the certificate in `folder`, which the test's own CA signed, and a
    // sender that trusts the CA of `caFolder` (by default the same folder).
    struct TlsSession {
        TlsSession(const std::string& folder, const ServerOptions& options, const std::string& caFolder = {})
            : server(folder, options) {
            Trust(sender, caFolder.empty() ? folder : caFolder);
        }
        SmtpTestServer server;
        quelvin::TEmailSender sender;
    };

    // No form of the password reached the log.
    void ExpectNoPasswordLogged() const {
        for (const std::string& line : LogLines()) {
            EXPECT_EQ(std::string::npos, line.find("secret")) << line;
            EXPECT_EQ(std::string::npos, line.find(quelvin::EncodeBase64("secret"))) << line;
        }
    }

    // The copy the program makes of a study file, made again here to compare with what the server got.
    std::string ExpectedCopy(const std::string& study) const {
        quelvin::TQuelEncoder encoder;
        encoder.Key = kKey;
        encoder.IncludeKey = true;
        const std::string copy = dir.file("expected.enc");
        encoder.EncryptFile(study, copy);
        return testsupport::readBytes(copy);
    }
    // The study file decrypted from an attachment's bytes.
    std::string Decrypted(const std::string& copyBytes) const {
        const std::string copy = dir.write("received.enc", copyBytes);
        quelvin::TQuelEncoder decoder;
        decoder.DecryptFile(copy, dir.file("received.qvp"));
        return testsupport::readBytes(dir.file("received.qvp"));
    }

    testsupport::TempDir dir;
    std::string tmp;
    testsupport::EnvVar temp;
    testsupport::EnvVar config;
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::unique_ptr<quelvin::TLog> log;
    std::string studyA;
    std::string studyB;
    std::vector<std::string> Boxes;
};

// Two study files in one mail, over STARTTLS with a certificate that the test's own CA signed: the log-in
// inside TLS, the copies decrypt byte for byte. (A certificate that is not verified:
// CredentialsOnlyOverVerifiedTls.)
TEST_F(EmailSendingTest, TwoStudiesTravelEncryptedOverStartTls) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    {
        TlsSession tls(CaSignedServerFolder("server"), ServerOptions{});
        ASSERT_NE(0, tls.server.Port()) << tls.server.Failure();
        ASSERT_TRUE(tls.sender.Send(Content({studyA, studyB}), Settings(tls.server.Port())));
        EXPECT_TRUE(Boxes.empty());
        EXPECT_TRUE(tls.sender.Notices().empty());

        const auto mails = tls.server.Mails();
        ASSERT_EQ(1u, mails.size());
        const QJsonObject& mail = mails[0];
        EXPECT_TRUE(mail["tls"].toBool());
        EXPECT_EQ("user", mail["login"].toString());
        EXPECT_TRUE(mail["auth_tls"].toBool());  // AUTH came after TLS
        EXPECT_EQ("clinic@example.org", mail["mail_from"].toString());
        EXPECT_EQ(QJsonArray({"a@x.example", "b@y.example"}), mail["rcpt_tos"].toArray());
        EXPECT_EQ("a@x.example, b@y.example", mail["to"].toString());
        EXPECT_EQ(QString::fromUtf8("Bericht für Müller"), mail["subject"].toString());
        EXPECT_EQ("windows-1252", mail["charset"].toString());
        EXPECT_EQ(QString::fromUtf8("Dear colleague,\r\n.\r\n€ 5\r\n"), mail["text"].toString());

        const QJsonArray attachments = mail["attachments"].toArray();
        ASSERT_EQ(2, attachments.size());
        const std::string studies[] = {studyA, studyB};
        const char* names[] = {"a.qvp.enc", "b.qvp.enc"};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject attachment = attachments[i].toObject();
            EXPECT_EQ(names[i], attachment["filename"].toString());
            const std::string bytes = quelvin::DecodeBase64(attachment["data"].toString().toStdString());
            const std::string& study = studies[static_cast<std::size_t>(i)];
            EXPECT_EQ(ExpectedCopy(study), bytes);
            EXPECT_EQ(testsupport::readBytes(study), Decrypted(bytes));
        }
        EXPECT_TRUE(Logged("TLS started, certificate verified."));
        EXPECT_FALSE(Logged("TLS started, certificate not verified"));
        EXPECT_TRUE(
            LoggedInOrder({"Looking for existing connection...", "LAN connection found.", "> STARTTLS"}));
        EXPECT_TRUE(NoPrivateFolderLeft());
    }
    ExpectNoPasswordLogged();
}

// The credentials go only inside TLS whose certificate the system's store (here with the test's CA) and
// the server's name verify. A refusal sends neither AUTH nor anything of the mail and tells the user why
// (with Qt's reason); the log-in without TLS, when allowed, is logged and warned of in the result; without
// a log-in an unverified certificate is accepted and said in the result.
TEST_F(EmailSendingTest, CredentialsOnlyOverVerifiedTls) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    enum class Cert { SelfSigned, CaSigned, CaSignedForAnotherName, None };
    const struct {
        const char* Name;
        Cert Certificate;
        std::string DropStartTls;
        bool Authorize;
        bool WithoutTls;  // "SMTP Authorize Without TLS"
        bool Sent;
        std::vector<std::string> Box;  // parts of the one warning shown; none: no warning
        std::string Notice;            // the start of the one notice for the result; "": none
        bool AuthInClear;              // an AUTH reached the server outside TLS (else: none outside TLS)
        bool AuthInTls;                // an AUTH reached the server inside TLS
        std::string LogLine;           // the start of a line the log holds
    } cases[] = {
        {"self-signed",
         Cert::SelfSigned,
         "",
         true,
         false,
         false,
         {"The mail server's certificate could not be verified: ", "self-signed",
          "The user name and password were not sent, and no e-mail was sent.",
          "install its certificate into this computer's certificate store"},
         "",
         false,
         false,
         "Login refused, the server's certificate is not verified: "},
        {"self-signed, log-in without encryption allowed",
         Cert::SelfSigned,
         "",
         true,
         true,
         false,
         {"The mail server's certificate could not be verified: "},
         "",
         false,
         false,
         "Login refused, the server's certificate is not verified: "},
        {"another name",
         Cert::CaSignedForAnotherName,
         "",
         true,
         false,
         false,
         {"The mail server's certificate could not be verified: ", "host name"},
         "",
         false,
         false,
         "Login refused, the server's certificate is not verified: "},
        {"trusted CA",
         Cert::CaSigned,
         "",
         true,
         false,
         true,
         {},
         "",
         false,
         true,
         "TLS started, certificate verified."},
        {"no STARTTLS offered",
         Cert::None,
         "",
         true,
         false,
         false,
         {"The connection to the mail server is not encrypted: the server does not offer STARTTLS.",
          "The user name and password were not sent, and no e-mail was sent."},
         "",
         false,
         false,
         "Login refused, the connection is not encrypted: the server does not offer STARTTLS."},
        {"no STARTTLS, log-in without encryption allowed",
         Cert::None,
         "",
         true,
         true,
         true,
         {},
         std::string(quelvin::LoggedInWithoutTlsNotice),
         true,
         false,
         "Logging in without TLS, as the settings allow: the password goes unencrypted."},
        {"STARTTLS dropped after its reply",
         Cert::CaSigned,
         "reply",
         true,
         false,
         false,
         {"The encrypted connection to the mail server could not be set up (STARTTLS): ",
          "No e-mail was sent."},
         "",
         false,
         false,
         "STARTTLS failed: "},
        {"STARTTLS dropped after the handshake",
         Cert::CaSigned,
         "handshake",
         true,
         false,
         false,
         {"The encrypted connection to the mail server could not be set up (STARTTLS): ",
          "No e-mail was sent."},
         "",
         false,
         false,
         "STARTTLS failed: "},
        {"self-signed, no log-in",
         Cert::SelfSigned,
         "",
         false,
         false,
         true,
         {},
         "Warning: the connection to the mail server was encrypted, but its certificate could not be "
         "verified: ",
         false,
         false,
         "TLS started, certificate not verified: "},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        const std::string folder = MakeFolder("server-" + std::to_string(++n));
        switch (c.Certificate) {
            case Cert::SelfSigned:
                ASSERT_TRUE(emailtest::MakeCertificate(folder));
                break;
            case Cert::CaSigned:
                ASSERT_TRUE(emailtest::MakeCaSignedCertificate(folder));
                break;
            case Cert::CaSignedForAnotherName:
                ASSERT_TRUE(emailtest::MakeCaSignedCertificate(folder, "DNS:mail.example.org"));
                break;
            case Cert::None:
                break;
        }
        ServerOptions options;
        options.Tls = c.Certificate != Cert::None;
        options.AuthInClear = c.Certificate == Cert::None;
        options.DropStartTls = c.DropStartTls;
        SmtpTestServer server(folder, options);
        ASSERT_NE(0, server.Port()) << server.Failure();
        quelvin::TEmailSender sender;
        if (c.Certificate == Cert::CaSigned || c.Certificate == Cert::CaSignedForAnotherName)
            Trust(sender, folder);
        quelvin::EmailSettings settings = Settings(server.Port());
        settings.Authorize = c.Authorize;
        settings.AuthorizeWithoutTls = c.WithoutTls;
        const std::size_t logLinesBefore = LogLines().size();

        EXPECT_EQ(c.Sent, sender.Send(Content({studyA}), settings));

        if (c.Box.empty()) {
            EXPECT_TRUE(Boxes.empty());
        } else {
            ASSERT_EQ(1u, Boxes.size());
            for (const std::string& part : c.Box)
                EXPECT_NE(std::string::npos, Boxes[0].find(part)) << Boxes[0];
        }
        if (c.Notice.empty()) {
            EXPECT_TRUE(sender.Notices().empty());
        } else {
            ASSERT_EQ(1u, sender.Notices().size());
            EXPECT_EQ(0u, sender.Notices()[0].rfind(c.Notice, 0)) << sender.Notices()[0];
        }
        bool authInClear = false;
        bool authInTls = false;
        for (const emailtest::ReceivedCommand& command : server.Commands()) {
            if (command.Verb.rfind("AUTH", 0) != 0) continue;
            (command.InTls ? authInTls : authInClear) = true;
        }
        EXPECT_EQ(c.AuthInClear, authInClear);
        EXPECT_EQ(c.AuthInTls, authInTls);
        const auto mails = server.Mails();
        if (c.Sent) {
            ASSERT_EQ(1u, mails.size());
            EXPECT_EQ(c.Authorize ? QJsonValue("user") : QJsonValue(), mails[0]["login"]);
            const QJsonArray attachments = mails[0]["attachments"].toArray();
            ASSERT_EQ(1, attachments.size());
            EXPECT_EQ(
                testsupport::readBytes(studyA),
                Decrypted(quelvin::DecodeBase64(attachments[0].toObject()["data"].toString().toStdString())));
        } else {
            EXPECT_TRUE(mails.empty());
            EXPECT_FALSE(server.Received("MAIL"));
            EXPECT_FALSE(server.Received("RCPT"));
        }
        const auto lines = LogLines();
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(logLinesBefore), lines.end(),
                                [&](const std::string& l) { return l.rfind(c.LogLine, 0) == 0; }))
            << c.LogLine;
        EXPECT_TRUE(NoPrivateFolderLeft());
    }
    ExpectNoPasswordLogged();
}

// What comes in clear behind the reply to STARTTLS was never protected by TLS: a man in the middle may put
// it there to be read as the server's first answer inside TLS (here the start of a refusal, which would
// turn the EHLO down and the log-in with it). It is dropped, and the log says how many bytes.
TEST_F(EmailSendingTest, BytesInClearBehindTheStartTlsReplyAreDropped) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    ServerOptions options;
    options.ClearAfterStartTls = "250-AUTH=PLAIN\\r\\n554 ";
    TlsSession tls(CaSignedServerFolder("server"), options);
    ASSERT_NE(0, tls.server.Port()) << tls.server.Failure();
    EXPECT_TRUE(tls.sender.Send(Content({studyA}), Settings(tls.server.Port())));
    EXPECT_TRUE(Boxes.empty());
    const auto mails = tls.server.Mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ("user", mails[0]["login"].toString());
    EXPECT_TRUE(mails[0]["auth_tls"].toBool());
    EXPECT_FALSE(tls.server.Received("HELO"));
    EXPECT_TRUE(Logged("Dropped 20 bytes the server sent in clear after its STARTTLS reply."));
}

TEST_F(EmailSendingTest, EachMechanismTheServerOffersAndAWrongPassword) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    const std::string folder = CaSignedServerFolder("server");
    for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5"}) {
        const std::string mailFolder = MakeFolder(std::string("server-") + mechanism);
        std::filesystem::copy_file(folder + "/cert.pem", mailFolder + "/cert.pem");
        std::filesystem::copy_file(folder + "/key.pem", mailFolder + "/key.pem");
        ServerOptions options;
        options.Mechanisms = mechanism;
        TlsSession tls(mailFolder, options, folder);
        ASSERT_NE(0, tls.server.Port()) << tls.server.Failure();
        EXPECT_TRUE(tls.sender.Send(Content({studyA}), Settings(tls.server.Port()))) << mechanism;
        const auto mails = tls.server.Mails();
        ASSERT_EQ(1u, mails.size()) << mechanism;
        EXPECT_EQ("user", mails[0]["login"].toString()) << mechanism;
        EXPECT_TRUE(Logged(std::string("Auth type set to ") + mechanism)) << mechanism;
    }
    TlsSession tls(folder, ServerOptions{});
    ASSERT_NE(0, tls.server.Port()) << tls.server.Failure();
    EXPECT_FALSE(tls.sender.Send(Content({studyA}), Settings(tls.server.Port(), "wrong")));
    EXPECT_EQ(std::vector<std::string>{quelvin::GetResourceString(196)}, Boxes);
    EXPECT_TRUE(Logged("Mail login failed!"));
    EXPECT_TRUE(tls.server.Mails().empty());
    EXPECT_TRUE(NoPrivateFolderLeft());
}

// Without a log-in, a server without TLS still gets the mail (the copies are encrypted).
TEST_F(EmailSendingTest, AServerWithoutTlsStillGetsTheMail) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    ServerOptions options;
    options.Tls = false;
    SmtpTestServer server(MakeFolder("server"), options);
    ASSERT_NE(0, server.Port()) << server.Failure();
    quelvin::EmailSettings settings = Settings(server.Port());
    settings.Authorize = false;
    quelvin::TEmailSender sender;
    EXPECT_TRUE(sender.Send(Content({studyA}), settings));
    EXPECT_TRUE(sender.Notices().empty());
    const auto mails = server.Mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_FALSE(mails[0]["tls"].toBool());
    EXPECT_TRUE(mails[0]["login"].isNull());
    EXPECT_FALSE(server.Received("AUTH"));
    EXPECT_FALSE(Logged("TLS started"));
}

TEST_F(EmailSendingTest, ARefusedConnectionTriesDialUpAndLeavesNoFolder) {
    const testsupport::EnvVar noBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.file("no-system-bus"));
    uint16_t port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    quelvin::EmailSettings settings = Settings(port);
    settings.DialUpAllowed = true;
    quelvin::TEmailSender sender;
    EXPECT_FALSE(sender.Send(Content({studyA}), settings));
    EXPECT_TRUE(LoggedInOrder({"Looking for existing connection...", "Attempting dial-up.",
                               "No dial-up services.", "Could not connect to internet."}));
    EXPECT_EQ(std::vector<std::string>{quelvin::GetResourceString(194)}, Boxes);
    EXPECT_TRUE(NoPrivateFolderLeft());
}

TEST_F(EmailSendingTest, AFileThatCannotBeEncryptedIsNamedAndTheOtherStillGoes) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    const std::string folder = CaSignedServerFolder("server");
    SmtpTestServer server(folder, ServerOptions{});
    ASSERT_NE(0, server.Port()) << server.Failure();
    const std::string missing = dir.file("missing.qvp");
    quelvin::TEmailSender sender;
    Trust(sender, folder);
    EXPECT_TRUE(sender.Send(Content({missing, studyB}), Settings(server.Port())));
    EXPECT_EQ(std::vector<std::string>{quelvin::Format(quelvin::GetResourceString(200), {missing})}, Boxes);
    const auto mails = server.Mails();
    ASSERT_EQ(1u, mails.size());
    ASSERT_EQ(1, mails[0]["attachments"].toArray().size());
    EXPECT_EQ("b.qvp.enc", mails[0]["attachments"].toArray()[0].toObject()["filename"].toString());
    EXPECT_TRUE(NoPrivateFolderLeft());
}

// Without a system bus a profile in the user's registry is dialled and fails at once; the log says why.
TEST_F(EmailSendingTest, ANamedDialUpProfileIsDialledAndFails) {
    const testsupport::EnvVar noBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.file("no-system-bus"));
    {
        quelvin::TUserRegistry registry;
        ASSERT_TRUE(registry.OpenKey("RemoteAccess", true));
        registry.WriteString("InternetProfile", "Clinic DSL");
    }
    EXPECT_FALSE(quelvin::DialUp(quelvin::DialUpService()));
    EXPECT_TRUE(
        LoggedInOrder({"Attempting dial-up.", "Default service found: Clinic DSL", "Dialing Clinic DSL",
                       "RAS async event - state: 8193 error: " + std::to_string(ENODEV) +
                           "  msg: No dial-up service exists on this system."}));
    EXPECT_TRUE(Logged("No dial-up service: the system bus cannot be reached ("));
    EXPECT_FALSE(Logged("Timeout."));
    // The registry file stays the same for the whole process: the profile is not left for later tests.
    quelvin::TUserRegistry registry;
    if (registry.OpenKey("RemoteAccess", false)) registry.DeleteValue("InternetProfile");
}

}  // namespace
