// Study files sent as encrypted copies to a real mail server on 127.0.0.1 (smtp_server.py, aiosmtpd) through
// the real QSslSocket: STARTTLS with a certificate that is or is not trusted, each mechanism, a wrong
// password, a server without TLS, a refused connection with dial-up, a file that cannot be encrypted; and no
// private folder left behind.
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

// Two study files in one mail, over STARTTLS; the certificate unverified, then verified with the test's CA.
TEST_F(EmailSendingTest, TwoStudiesTravelEncryptedOverStartTls) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    for (const bool trusted : {false, true}) {
        const std::string folder = MakeFolder(trusted ? "server-trusted" : "server");
        ASSERT_TRUE(emailtest::MakeCertificate(folder));
        SmtpTestServer server(folder, ServerOptions{});
        ASSERT_NE(0, server.Port()) << server.Failure();
        quelvin::TEmailSender sender;
        if (trusted)
            sender.ExtraCaCertificates =
                QSslCertificate::fromPath(QString::fromStdString(folder + "/cert.pem"));
        ASSERT_TRUE(sender.Send(Content({studyA, studyB}), Settings(server.Port())));
        EXPECT_TRUE(Boxes.empty());

        const auto mails = server.Mails();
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
        if (trusted) {
            EXPECT_TRUE(Logged("TLS started, certificate verified."));
        } else {
            EXPECT_TRUE(Logged("TLS started, certificate not verified: "));
        }
        EXPECT_TRUE(
            LoggedInOrder({"Looking for existing connection...", "LAN connection found.", "> STARTTLS"}));
        EXPECT_TRUE(NoPrivateFolderLeft());
    }
    // No form of the password reached the log.
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(std::string::npos, line.find("secret")) << line;
        EXPECT_EQ(std::string::npos, line.find(quelvin::EncodeBase64("secret"))) << line;
    }
}

TEST_F(EmailSendingTest, EachMechanismTheServerOffersAndAWrongPassword) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    const std::string folder = MakeFolder("server");
    ASSERT_TRUE(emailtest::MakeCertificate(folder));
    for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5"}) {
        const std::string mailFolder = MakeFolder(std::string("server-") + mechanism);
        std::filesystem::copy_file(folder + "/cert.pem", mailFolder + "/cert.pem");
        std::filesystem::copy_file(folder + "/key.pem", mailFolder + "/key.pem");
        ServerOptions options;
        options.Mechanisms = mechanism;
        SmtpTestServer server(mailFolder, options);
        ASSERT_NE(0, server.Port()) << server.Failure();
        quelvin::TEmailSender sender;
        EXPECT_TRUE(sender.Send(Content({studyA}), Settings(server.Port()))) << mechanism;
        const auto mails = server.Mails();
        ASSERT_EQ(1u, mails.size()) << mechanism;
        EXPECT_EQ("user", mails[0]["login"].toString()) << mechanism;
        EXPECT_TRUE(Logged(std::string("Auth type set to ") + mechanism)) << mechanism;
    }
    SmtpTestServer server(folder, ServerOptions{});
    ASSERT_NE(0, server.Port()) << server.Failure();
    quelvin::TEmailSender sender;
    EXPECT_FALSE(sender.Send(Content({studyA}), Settings(server.Port(), "wrong")));
    EXPECT_EQ(std::vector<std::string>{quelvin::GetResourceString(196)}, Boxes);
    EXPECT_TRUE(Logged("Mail login failed!"));
    EXPECT_TRUE(server.Mails().empty());
    EXPECT_TRUE(NoPrivateFolderLeft());
}

TEST_F(EmailSendingTest, AServerWithoutTlsStillGetsTheMail) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    ServerOptions options;
    options.Tls = false;
    options.AuthInClear = true;
    SmtpTestServer server(MakeFolder("server"), options);
    ASSERT_NE(0, server.Port()) << server.Failure();
    quelvin::TEmailSender sender;
    EXPECT_TRUE(sender.Send(Content({studyA}), Settings(server.Port())));
    const auto mails = server.Mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_FALSE(mails[0]["tls"].toBool());
    EXPECT_EQ("user", mails[0]["login"].toString());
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
    const std::string folder = MakeFolder("server");
    ASSERT_TRUE(emailtest::MakeCertificate(folder));
    SmtpTestServer server(folder, ServerOptions{});
    ASSERT_NE(0, server.Port()) << server.Failure();
    const std::string missing = dir.file("missing.qvp");
    quelvin::TEmailSender sender;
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
