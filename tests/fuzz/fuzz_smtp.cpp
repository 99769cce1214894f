// What a mail server answers: the dialogue driven through a run of events (reply lines above all, and the
// connection's and the clock's events) that the bytes choose, the mechanism a reply line offers, and the
// DATA block of a message.
// Input: one byte of settings (authorise, TLS, dial-up, two recipients or one, log-in without TLS allowed, a
// certificate that is not verified), then events: a byte picks the event; a reply line runs to the next LF
// (a CR before it is dropped, as the client does).

#include "FuzzSupport.h"

#include "clinic/mail/SmtpAuth.h"
#include "clinic/mail/SmtpDialogue.h"
#include "core/crypto/Base64.h"

#include <chrono>
#include <string>
#include <string_view>

using namespace quelvin;
using fuzzsupport::Fail;

namespace {

const std::string kUser = "fuzz.user@example.org";
const std::string kPassword = "Pw-Fuzz-Secret-9";

bool Holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// What may never leave the dialogue unmarked: the password in any form the mechanisms send.
bool CarriesPassword(std::string_view text) {
    return Holds(text, kPassword) || Holds(text, EncodeBase64(kPassword)) ||
           Holds(text, PlainAuthArgument(kUser, kPassword));
}

struct Tally {
    int RcptTo = 0;
    int Data = 0;
    bool Finished = false;
    // With authorization on and no leave to log in without TLS: whether this connection's TLS is up with a
    // verified certificate, the only way past EHLO.
    bool MustEncrypt = false;
    bool Verified = false;
};

// What goes only inside verified TLS when the settings ask for it: the log-in and anything of the mail.
bool PastHello(std::string_view command) {
    return command.starts_with("AUTH") || command.starts_with("MAIL FROM:") ||
           command.starts_with("RCPT TO:") || command == "DATA\r\n";
}

void CheckActions(const SmtpDialogue::Actions& actions, Tally& tally, bool finishedBefore) {
    for (const SmtpAction& action : actions) {
        switch (action.What) {
            case SmtpAction::Kind::Log:
                // A received line is the server's text, which may hold anything.
                if (!action.Text.starts_with("< ") && CarriesPassword(action.Text))
                    Fail("the log shows the password");
                break;
            case SmtpAction::Kind::Send:
                if (finishedBefore) Fail("a finished dialogue sent more");
                if (!action.Secret && CarriesPassword(action.Text)) Fail("the password went out unmarked");
                if (tally.MustEncrypt && !tally.Verified && (action.Secret || PastHello(action.Text)))
                    Fail("the log-in or the mail went out without verified TLS");
                if (!action.Text.ends_with("\r\n")) Fail("a command without its line end");
                if (action.Text.starts_with("RCPT TO:")) ++tally.RcptTo;
                if (action.Text == "DATA\r\n") ++tally.Data;
                if (!action.Text.ends_with("\r\n.\r\n") &&
                    action.Text.find_first_of("\r\n") != action.Text.size() - 2)
                    Fail("a command of more than one line");
                break;
            case SmtpAction::Kind::Finished:
                if (tally.Finished) Fail("the dialogue finished twice");
                tally.Finished = true;
                break;
            default:
                break;
        }
    }
}

void CheckDataBlock(std::string_view message) {
    const std::string block = DataBlock(message);
    // The end mark comes once, at the end: no text of the message ends the DATA block early.
    if (block.size() < 5 || block.find("\r\n.\r\n") != block.size() - 5 || block.starts_with(".\r\n"))
        Fail("the DATA block's end mark is not only at its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::Reader in(data, size);
    const uint8_t flags = in.Byte();

    SmtpSettings settings;
    settings.HeloName = "fuzzhost";
    settings.From = "sender@example.org";
    settings.Recipients = {"one@example.org"};
    if ((flags & 8) != 0) settings.Recipients.push_back("two@example.org");
    settings.Authorize = (flags & 1) != 0;
    settings.TlsAvailable = (flags & 2) != 0;
    settings.DialUpAllowed = (flags & 4) != 0;
    settings.AuthorizeWithoutTls = (flags & 16) != 0;
    // The client's handshake ends with these reasons when the certificate is not verified.
    const std::string unverified = (flags & 32) != 0 ? "fuzzed: self-signed" : "";
    settings.UserName = kUser;
    settings.Password = kPassword;
    settings.Message = "Subject: fuzz\r\n\r\nbody\r\n.\r\n..line\r\n";
    settings.Hmac = [](std::string_view key, std::string_view message) {
        std::string mac(16, '\0');
        for (std::size_t i = 0; i < key.size() + message.size(); ++i)
            mac[i % 16] =
                static_cast<char>(mac[i % 16] ^ (i < key.size() ? key[i] : message[i - key.size()]));
        return mac;
    };

    auto now = std::chrono::steady_clock::time_point{};
    SmtpDialogue dialogue(settings, [&now] { return now; });
    Tally tally;
    tally.MustEncrypt = settings.Authorize && !settings.AuthorizeWithoutTls;
    CheckActions(dialogue.Start(), tally, false);

    while (!in.Empty()) {
        const bool finished = dialogue.Finished();
        const uint8_t event = in.Byte();
        SmtpDialogue::Actions actions;
        switch (event % 16) {
            case 0:
                tally.Verified = false;  // a new connection starts in clear
                actions = dialogue.Connected();
                break;
            case 1:
                actions = dialogue.ConnectFailed(in.Byte());
                break;
            case 2:
                actions = dialogue.DialUpDone(in.Bool());
                break;
            case 3:
                // As the client does: a certificate that is not verified ends the handshake when credentials
                // would follow; otherwise the dialogue hears of it.
                if (!unverified.empty() && !dialogue.AcceptsUnverifiedTls()) {
                    actions = dialogue.CertificateRefused(unverified);
                } else {
                    actions = dialogue.TlsUp(unverified);
                    // Taken up when the dialogue went on inside TLS (its EHLO).
                    if (unverified.empty() && !actions.empty()) tally.Verified = true;
                }
                break;
            case 4:
                actions = dialogue.TlsFailed(in.Short());
                break;
            case 5:
                actions = dialogue.Progress();
                break;
            case 6:
                tally.Verified = false;
                actions = dialogue.Disconnected(in.Byte());
                break;
            case 7:
                actions = dialogue.TimedOut();
                break;
            case 8:
                now += std::chrono::seconds(in.Byte() % 32);
                actions = dialogue.Poll();
                break;
            default: {
                std::string line = in.Until('\n');
                if (!line.empty() && line.back() == '\r') line.pop_back();
                AuthTypeOffered(line, true);
                AuthTypeOffered(line, false);
                actions = dialogue.Received(line);
                break;
            }
        }
        CheckActions(actions, tally, finished);
    }

    if (tally.RcptTo > static_cast<int>(settings.Recipients.size())) Fail("more RCPT TO than recipients");
    if (dialogue.Outcome().Sent && tally.Data == 0) Fail("a mail counted as sent without DATA");
    if (dialogue.Finished() && !tally.Finished) Fail("finished without telling the client");

    CheckDataBlock(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
