// The e-mail dialog on the offscreen platform with the shipped language library, in front of the real main
// window whose entries record: the first showing, the files picked, the checks before sending in their order
// (each with its text, the settings dialog after the last three), protected settings that cannot be read,
// a refused connection with dial-up, Escape and the close button ignored while sending, and what the result
// says of the connection's protection.
#include "ui/email/DlgSendEmail.h"

#include "ui/MainWindowFixture.h"

#include "SmtpTestServer.h"

#include "core/crypto/Base64.h"
#include "core/text/Format.h"
#include "ui/email/SendEmailTexts.h"

#include "support/RunEvents.h"
#include "support/Scoped.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <filesystem>

namespace {

using quelvin::ConfigFile;
using quelvin::GetResourceString;
using quelvin::TDlgSendEmail;

void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class SendEmailTest : public mainwintest::MainWindowTest {
protected:
    SendEmailTest()
        : tmp(MakeFolder("tmp")), temp("TMPDIR", tmp), config("XDG_CONFIG_HOME", MakeFolder("config")) {
        study = Path("a.qvp");
        std::ofstream(study, std::ios::binary) << "[PATIENT DATA]\r\nName=Ann Smith\r\nID=P-17\r\n";
        auto& settings = ConfigFile();
        settings.SetSMTPTo(" a@x.example ; b@y.example ");
        settings.SetSMTPSubject("");
        settings.SetSMTPMessage("Studies attached.");
        settings.SetSMTPServer("mail.example.org");
        settings.SetSMTPUserName("user");
        settings.SetSMTPFrom("clinic@example.org");
    }

    std::string MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(Path(name));
        return Path(name);
    }

    // The dialog shown and through its first showing.
    TDlgSendEmail& Open(std::vector<std::string> files, bool pick = false) {
        dialog = std::make_unique<TDlgSendEmail>(*window, ConfigFile());
        dialog->Prepare(false, pick);
        dialog->EmailFiles = std::move(files);
        dialog->show();
        Settle();
        return *dialog;
    }
    template <typename T>
    T* Child(const char* name) const {
        return dialog->findChild<T*>(name);
    }
    void SetRecipients(const QString& text) {
        Child<QPlainTextEdit>("memoRecipientList")->setPlainText(text);
    }
    // From here on the boxes' kinds are kept too.
    void KeepKinds() {
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& box) {
            Boxes.push_back(quelvin::ToCp1252(box.Text));
            Kinds.push_back(box.Kind);
            return 1;
        });
    }

    std::vector<quelvin::MessageKind> Kinds;

    std::string tmp;
    testsupport::EnvVar temp;
    testsupport::EnvVar config;
    std::string study;
    std::unique_ptr<TDlgSendEmail> dialog;
};

TEST_F(SendEmailTest, FirstShowingFillsTheFieldsAndListsTheFiles) {
    Open({study});
    EXPECT_EQ("a@x.example\nb@y.example",
              Child<QPlainTextEdit>("memoRecipientList")->toPlainText().toStdString());
    EXPECT_EQ("Studies attached.", Child<QPlainTextEdit>("memoMessage")->toPlainText().toStdString());
    EXPECT_EQ(Child<QLineEdit>("edSubject"), dialog->focusWidget());  // the subject is empty
    auto* list = Child<QListWidget>("lbAttachments");
    ASSERT_EQ(1, list->count());
    EXPECT_EQ(quelvin::Format(GetResourceString(155), {"a.qvp", "Ann Smith", "P-17"}),
              quelvin::ToCp1252(list->item(0)->text()));
    EXPECT_EQ("E-mail Patient Files", dialog->windowTitle().toStdString());

    // Picking first: the browser with text 189, the files it ticked.
    PickedFiles = {study};
    Open({}, true);
    EXPECT_EQ(std::vector<std::string>{"SelectPatientFiles " + GetResourceString(189) + " offer"}, Calls);
    EXPECT_EQ(1, Child<QListWidget>("lbAttachments")->count());

    // No file: the timer closes the dialog with 2.
    PickedFiles.clear();
    Open({}, true);
    EXPECT_TRUE(testsupport::RunEventsUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(2, dialog->result());
}

// The checks in their order: each failure shows its text, opens the settings after the last three, and
// leaves the dialog open with nothing encrypted.
TEST_F(SendEmailTest, ChecksBeforeSendingInTheirOrder) {
    const struct {
        const char* Name;
        QString Recipients;
        std::function<void(quelvin::TConfigFile&)> Change;
        int Text;
        bool Settings;
    } cases[] = {
        {"no recipient", " \n ", [](auto&) {}, 217, false},
        {"recipient with a blank", "a b@x.example", [](auto&) {}, 217, false},
        {"no server", "a@x.example", [](auto& c) { c.SetSMTPServer(" "); }, 218, true},
        {"port out of range", "a@x.example", [](auto& c) { c.SetSMTPServer("host:70000"); }, 218, true},
        {"no user name", "a@x.example",
         [](auto& c) {
             c.SetSMTPUserName("");
             c.SetSMTPAuthorize(false);
         },
         220, true},
        {"no sender", "a@x.example", [](auto& c) { c.SetSMTPFrom(""); }, 219, true},
        {"sender with a name", "a@x.example", [](auto& c) { c.SetSMTPFrom("Clinic <clinic@example.org>"); },
         219, true},
    };
    for (const auto& c : cases) {
        Open({study});
        Boxes.clear();
        Calls.clear();
        SetRecipients(c.Recipients);
        c.Change(ConfigFile());
        dialog->btSendClick();
        EXPECT_EQ(std::vector<std::string>{GetResourceString(c.Text)}, Boxes) << c.Name;
        EXPECT_EQ(c.Settings ? std::vector<std::string>{"ShowSetupDialog tabInternetOptions"}
                             : std::vector<std::string>{},
                  Calls)
            << c.Name;
        if (!c.Settings) {
            EXPECT_EQ(Child<QPlainTextEdit>("memoRecipientList"), dialog->focusWidget()) << c.Name;
        }
        EXPECT_TRUE(dialog->isVisible()) << c.Name;
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.Name;
        // Put the settings back for the next case.
        ConfigFile().SetSMTPServer("mail.example.org");
        ConfigFile().SetSMTPUserName("user");
        ConfigFile().SetSMTPFrom("clinic@example.org");
    }
}

// A protected setting that cannot be read, or a stored empty key, stops the sending with a message naming
// the setting; the default key never stands in, nothing is encrypted, the settings open.
TEST_F(SendEmailTest, UnreadableProtectedSettingsStopTheSending) {
    const std::string notWholeBlocks = quelvin::EncodeBase64("12345");
    const struct {
        const char* Key;
        std::string Stored;
        bool Authorize;
        std::string Expected;  // a part of the message
    } cases[] = {
        {"Encryption Key", notWholeBlocks, false, "\"Encryption Key\""},
        {"Encryption Key", "", false, std::string(quelvin::EmptyEncryptionKeyForMailText)},
        {"SMTP Password", notWholeBlocks, true, "\"SMTP Password\""},
    };
    for (const auto& c : cases) {
        Open({study});
        Boxes.clear();
        Calls.clear();
        ConfigFile().SetSMTPAuthorize(c.Authorize);
        ConfigFile().set_str(c.Key, c.Stored);
        dialog->btSendClick();
        ASSERT_EQ(1u, Boxes.size()) << c.Key;
        EXPECT_NE(std::string::npos, Boxes[0].find(c.Expected)) << Boxes[0];
        EXPECT_EQ(std::vector<std::string>{"ShowSetupDialog tabInternetOptions"}, Calls) << c.Key;
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.Key;
        EXPECT_TRUE(dialog->isVisible()) << c.Key;
        ConfigFile().the_file().DeleteKey(ConfigFile().CurrentSection(), c.Key);
    }
    for (const std::string& line : NewLogLines())
        EXPECT_EQ(std::string::npos, line.find("Looking for")) << line;
}

TEST_F(SendEmailTest, ARefusedServerWithDialUpEndsWithTextsOf194And221) {
    const testsupport::EnvVar noBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + Path("no-system-bus"));
    uint16_t port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    ConfigFile().SetSMTPServer("127.0.0.1:" + std::to_string(port));
    ConfigFile().SetInternetConnection(1);
    Open({study});
    NewLogLines();
    dialog->btSendClick();
    EXPECT_EQ((std::vector<std::string>{GetResourceString(194), GetResourceString(221)}), Boxes);
    EXPECT_EQ(1, dialog->result());
    const std::vector<std::string> wanted = {"Looking for existing connection...", "Attempting dial-up.",
                                             "No dial-up services.", "Could not connect to internet."};
    const std::vector<std::string> lines = NewLogLines();
    auto at = lines.begin();
    for (const std::string& line : wanted) {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(lines.end(), at) << line;
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// While the dialogue waits for the server, Escape and the close button do nothing; the dialog closes with 1.
TEST_F(SendEmailTest, EscapeAndCloseAreIgnoredWhileSending) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ConfigFile().SetSMTPServer("127.0.0.1:" + std::to_string(server.serverPort()));
    Open({study});
    bool sendingSeen = false;
    bool visibleAfterEscape = false;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QTimer::singleShot(0, &server, [&, peer] {
            sendingSeen = dialog->Sending();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog.get(), &escape);
            dialog->close();
            visibleAfterEscape = dialog->isVisible();
            peer->write("554 No service\r\n");
        });
    });
    dialog->btSendClick();
    EXPECT_TRUE(sendingSeen);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_EQ(1, dialog->result());
    EXPECT_EQ((std::vector<std::string>{GetResourceString(194), GetResourceString(221)}), Boxes);
    EXPECT_FALSE(dialog->Sending());
}

// Configure: after OK in the settings only the fields left empty are filled again.
TEST_F(SendEmailTest, ConfigureRefillsOnlyTheEmptyFields) {
    Open({study});
    SetRecipients("x@y.example");
    Services.On.ShowSetupDialog = [this](quelvin::TfrmMain&, const std::string& page) {
        Calls.push_back("ShowSetupDialog " + page);
        ConfigFile().SetSMTPTo("c@z.example");
        ConfigFile().SetSMTPSubject("Studies of today");
        return 1;
    };
    Child<QPushButton>("btConfigure_Email")->click();
    EXPECT_EQ(std::vector<std::string>{"ShowSetupDialog tabInternetOptions"}, Calls);
    EXPECT_EQ("x@y.example", Child<QPlainTextEdit>("memoRecipientList")->toPlainText().toStdString());
    EXPECT_EQ("Studies of today", Child<QLineEdit>("edSubject")->text().toStdString());
}

// The whole way through the dialog to a mail server over verified TLS: the stored password, text 202 with
// the number of files as information.
TEST_F(SendEmailTest, SentThroughTheDialogWithTheStoredPassword) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    const std::string folder = MakeFolder("server");
    ASSERT_TRUE(emailtest::MakeCaSignedCertificate(folder));
    emailtest::SmtpTestServer server(folder, emailtest::ServerOptions{});
    ASSERT_NE(0, server.Port()) << server.Failure();
    ConfigFile().SetSMTPServer("127.0.0.1:" + std::to_string(server.Port()));
    ConfigFile().SetSMTPAuthorize(true);
    ConfigFile().SetSMTPPassword("secret");
    Open({study});
    dialog->Sender.ExtraCaCertificates =
        QSslCertificate::fromPath(QString::fromStdString(folder + "/ca.pem"));
    KeepKinds();
    Child<QPushButton>("btSend")->click();
    EXPECT_EQ(std::vector<std::string>{quelvin::Format(GetResourceString(202), {1})}, Boxes);
    EXPECT_EQ(std::vector<quelvin::MessageKind>{quelvin::MessageKind::Information}, Kinds);
    EXPECT_EQ(1, dialog->result());
    const auto mails = server.Mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ("user", mails[0]["login"].toString());
    EXPECT_TRUE(mails[0]["auth_tls"].toBool());
    EXPECT_EQ(QJsonArray({"a@x.example", "b@y.example"}), mails[0]["rcpt_tos"].toArray());
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// What the result says of the connection: the log-in without encryption (allowed by the setting) and a
// certificate not verified without a log-in are warned of in the result, not only in the log; a refusal
// before the log-in shows its reason, then text 221.
TEST_F(SendEmailTest, TheResultSaysHowTheConnectionWasProtected) {
    ASSERT_TRUE(emailtest::MailServerCanRun());
    const struct {
        const char* Name;
        bool Tls;  // a self-signed certificate; else no STARTTLS
        bool Authorize;
        bool WithoutTls;
        std::vector<std::string> Starts;  // the starts of the boxes shown, in order
    } cases[] = {
        {"log-in without encryption",
         false,
         true,
         true,
         {quelvin::Format(GetResourceString(202), {1}) + "\n\n" +
          std::string(quelvin::LoggedInWithoutTlsNotice)}},
        {"unverified, no log-in",
         true,
         false,
         false,
         {quelvin::Format(GetResourceString(202), {1}) +
          "\n\nWarning: the connection to the mail server was encrypted, but its certificate could not be "
          "verified: "}},
        {"unverified, log-in",
         true,
         true,
         false,
         {"The mail server's certificate could not be verified: ", GetResourceString(221)}},
        {"no STARTTLS, log-in",
         false,
         true,
         false,
         {"The connection to the mail server is not encrypted: ", GetResourceString(221)}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string folder = MakeFolder("server-" + std::to_string(++n));
        emailtest::ServerOptions options;
        options.Tls = c.Tls;
        options.AuthInClear = !c.Tls;
        if (c.Tls) {
            ASSERT_TRUE(emailtest::MakeCertificate(folder));
        }
        emailtest::SmtpTestServer server(folder, options);
        ASSERT_NE(0, server.Port()) << server.Failure();
        ConfigFile().SetSMTPServer("127.0.0.1:" + std::to_string(server.Port()));
        ConfigFile().SetSMTPAuthorize(c.Authorize);
        ConfigFile().SetSMTPAuthorizeWithoutTLS(c.WithoutTls);
        ConfigFile().SetSMTPPassword("secret");
        Open({study});
        KeepKinds();
        Boxes.clear();
        Kinds.clear();
        Child<QPushButton>("btSend")->click();
        ASSERT_EQ(c.Starts.size(), Boxes.size());
        for (std::size_t i = 0; i < Boxes.size(); ++i) {
            EXPECT_EQ(0u, Boxes[i].rfind(c.Starts[i], 0)) << Boxes[i];
            EXPECT_EQ(quelvin::MessageKind::Warning, Kinds[i]) << Boxes[i];
        }
        EXPECT_EQ(1, dialog->result());
        EXPECT_EQ(c.Starts.size() == 1 ? 1u : 0u, server.Mails().size());
    }
    const std::vector<std::string> lines = NewLogLines();
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(),
                        "Logging in without TLS, as the settings allow: the password goes unencrypted."));
}

}  // namespace
