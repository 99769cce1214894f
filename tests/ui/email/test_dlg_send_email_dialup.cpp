// The e-mail dialog with "Internet Connection" 1 in front of the real main window, the mail server reachable
// only over the link that a dial brings up: a mock NetworkManager on a private bus
// (support/MockNetworkManager.h) whose dial opens a port that relays to the mail server (smtp_server.py). A
// dial that connects sends the copy; a dial that fails sends nothing and the dialog says so.
#include "ui/email/DlgSendEmail.h"

#include "ui/MainWindowFixture.h"

#include "SmtpTestServer.h"

#include "core/crypto/Base64.h"
#include "core/crypto/QuelEncoder.h"
#include "core/text/Format.h"
#include "platform/UserRegistry.h"

#include "support/MockNetworkManager.h"
#include "support/Scoped.h"

#include <QPushButton>

#include <filesystem>

namespace {

using quelvin::ConfigFile;
using quelvin::GetResourceString;
using testsupport::MockNetworkManager;

constexpr const char* kExchangeKey = "clinic-exchange-key";

class SendEmailDialUpTest : public mainwintest::MainWindowTest {
protected:
    SendEmailDialUpTest()
        : tmp(MakeFolder("tmp")), temp("TMPDIR", tmp), config("XDG_CONFIG_HOME", MakeFolder("config")) {
        study = Path("a.qvp");
        std::ofstream(study, std::ios::binary) << "[PATIENT DATA]\r\nName=Ann Smith\r\nID=P-17\r\n";
        auto& settings = ConfigFile();
        settings.SetSMTPTo("a@x.example");
        settings.SetSMTPSubject("Study");
        settings.SetSMTPMessage("Study attached.");
        settings.SetSMTPUserName("user");
        settings.SetSMTPFrom("clinic@example.org");
        // The test server offers no TLS, so no log-in: credentials go only over verified TLS.
        settings.SetSMTPAuthorize(false);
        settings.SetSMTPPassword("secret");
        settings.SetEncryptionKey(kExchangeKey);
        settings.SetInternetConnection(1);
        quelvin::TUserRegistry registry;
        registry.OpenKey("RemoteAccess", true);
        registry.WriteString("InternetProfile", "Clinic GSM");
    }

    ~SendEmailDialUpTest() override {
        // The user's registry file stays the same for the whole process: no profile is left behind.
        quelvin::TUserRegistry registry;
        if (registry.OpenKey("RemoteAccess", false)) registry.DeleteValue("InternetProfile");
    }

    std::string MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(Path(name));
        return Path(name);
    }

    // The dialog for the study, sent with its Send button; the mock's dial plays `states`.
    struct Run {
        std::vector<std::string> Dialled;
        std::vector<QJsonObject> Mails;
    };
    Run SendOverDialUp(const std::vector<std::pair<unsigned, unsigned>>& states) {
        Run run;
        testsupport::PrivateBus bus;
        EXPECT_TRUE(bus.Started());
        emailtest::ServerOptions options;
        options.Tls = false;
        options.AuthInClear = true;
        emailtest::SmtpTestServer server(MakeFolder("server"), options);
        EXPECT_NE(0, server.Port()) << server.Failure();
        testsupport::MockSetup setup;
        setup.Connections = {
            {"Office LAN", "802-3-ethernet"}, {"Clinic DSL", "pppoe"}, {"Clinic GSM", "gsm"}};
        setup.Dial.States = states;
        setup.LinkTo = server.Port();
        MockNetworkManager mock(NETWORKMANAGER_MOCK, Path(""), setup);
        EXPECT_TRUE(mock.Started());
        if (!bus.Started() || server.Port() == 0 || !mock.Started()) return run;
        ConfigFile().SetSMTPServer("127.0.0.1:" + std::to_string(mock.LinkPort()));

        dialog = std::make_unique<quelvin::TDlgSendEmail>(*window, ConfigFile());
        dialog->Prepare(false, false);
        dialog->EmailFiles = {study};
        dialog->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        NewLogLines();
        dialog->findChild<QPushButton*>("btSend")->click();
        run.Dialled = mock.Dialled();
        run.Mails = server.Mails();
        return run;
    }

    // The log lines since the dialog opened that belong to reaching the server.
    std::vector<std::string> ConnectionLines() {
        std::vector<std::string> lines;
        for (const std::string& line : NewLogLines()) {
            for (const char* start :
                 {"Looking for", "LAN connection", "Attempting dial-up", "Default service", "Dialing",
                  "RAS async event", "Timeout", "Could not connect"}) {
                if (line.rfind(start, 0) == 0) lines.push_back(line);
            }
        }
        return lines;
    }

    std::string tmp;
    testsupport::EnvVar temp;
    testsupport::EnvVar config;
    std::string study;
    std::unique_ptr<quelvin::TDlgSendEmail> dialog;
};

TEST_F(SendEmailDialUpTest, TheStoredProfileIsDialledAndTheCopyArrives) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    const Run run = SendOverDialUp({{1, 1}, {2, 1}});
    EXPECT_EQ(std::vector<std::string>{"Clinic GSM"}, run.Dialled);
    EXPECT_EQ((std::vector<std::string>{"Looking for existing connection...", "Attempting dial-up.",
                                        "Default service found: Clinic GSM", "Dialing Clinic GSM",
                                        "RAS async event - state: 1 error: 1  msg: No reason given.",
                                        "RAS async event - state: 8192 error: 1  msg: No reason given."}),
              ConnectionLines());
    EXPECT_EQ(std::vector<std::string>{quelvin::Format(GetResourceString(202), {1})}, Boxes);
    EXPECT_EQ(1, dialog->result());

    ASSERT_EQ(1u, run.Mails.size());
    EXPECT_EQ(QJsonArray({"a@x.example"}), run.Mails[0]["rcpt_tos"].toArray());
    const QJsonArray attachments = run.Mails[0]["attachments"].toArray();
    ASSERT_EQ(1, attachments.size());
    EXPECT_EQ("a.qvp.enc", attachments[0].toObject()["filename"].toString());
    // The copy decrypts to the study file.
    std::ofstream(Path("received.enc"), std::ios::binary)
        << quelvin::DecodeBase64(attachments[0].toObject()["data"].toString().toStdString());
    quelvin::TQuelEncoder decoder;
    decoder.Key = kExchangeKey;
    decoder.DecryptFile(Path("received.enc"), Path("received.qvp"));
    EXPECT_EQ(testsupport::readBytes(study), testsupport::readBytes(Path("received.qvp")));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(SendEmailDialUpTest, AFailedDialSendsNothingAndSaysSo) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    const Run run = SendOverDialUp({{1, 1}, {4, 10}});
    EXPECT_EQ(std::vector<std::string>{"Clinic GSM"}, run.Dialled);
    EXPECT_EQ(
        (std::vector<std::string>{"Looking for existing connection...", "Attempting dial-up.",
                                  "Default service found: Clinic GSM", "Dialing Clinic GSM",
                                  "RAS async event - state: 1 error: 1  msg: No reason given.",
                                  "RAS async event - state: 8193 error: 10  msg: Authentication failed.",
                                  "Could not connect to internet."}),
        ConnectionLines());
    EXPECT_EQ((std::vector<std::string>{GetResourceString(194), GetResourceString(221)}), Boxes);
    EXPECT_EQ(1, dialog->result());
    EXPECT_TRUE(run.Mails.empty());
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
