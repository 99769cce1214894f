// The mail dialogue against a server scripted in the test, on a clock the test moves: every step's success
// and failure, the choice of the authentication, STARTTLS, the log-in only inside verified TLS, the
// time-out, and that no form of the password reaches a log line.
#include "clinic/mail/SmtpDialogue.h"

#include "core/crypto/Base64.h"

#include <gtest/gtest.h>

#include <nettle/hmac.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using quelvin::SmtpAction;
using quelvin::SmtpAuthType;
using quelvin::SmtpDialogue;
using quelvin::SmtpSettings;
using quelvin::SmtpStep;

// Computes HMAC-MD5 of the message under the key with Nettle and returns the raw digest bytes, not
// hex. It is passed to the dialogue as its Hmac setting, and to CramMd5Answer directly, so both
// are checked with the same digest.
std::string NettleHmacMd5(std::string_view key, std::string_view message) {
    hmac_md5_ctx context;
    hmac_md5_set_key(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    hmac_md5_update(&context, message.size(), reinterpret_cast<const uint8_t*>(message.data()));
    // The buffer is sized to Nettle's MD5 digest length and zero-filled first, so hmac_md5_digest
    // writes into storage the string already owns.
    std::string digest(MD5_DIGEST_SIZE, '\0');
    hmac_md5_digest(&context, MD5_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

// Answers each command as a mail server would; the lists can be changed per test.
struct ScriptedServer {
    // The Driver feeds these lines right after Connected, one Received call per line.
    std::vector<std::string> Greeting = {"220 mail.test ESMTP"};
    // The default first EHLO reply offers neither AUTH nor STARTTLS. Every line but the last uses
    // "250-" and the last uses "250 ", the usual multi-line reply form the dialogue must read to
    // its end.
    std::vector<std::string> Ehlo = {"250-mail.test", "250 SIZE 100000"};
    // Used in place of Ehlo only once Tls is set, which Driver::StartTls does before telling the
    // dialogue TLS is up.
    std::vector<std::string> EhloAfterTls = {"250-mail.test", "250 AUTH PLAIN"};
    std::vector<std::string> Helo = {"250 mail.test"};
    std::string Auth = "235 2.7.0 Authentication successful";
    std::string Mail = "250 OK";
    // Indexed by rcptCount, so {"250 OK", "550 ..."} accepts the first recipient and refuses the
    // second.
    std::vector<std::string> Rcpt = {};  // by recipient; "250 OK" beyond the list
    std::string Data = "354 End data with <CR><LF>.<CR><LF>";
    std::string Body = "250 OK queued";
    std::string Quit = "221 Bye";
    // When set, MAIL FROM gets no reply at all, which leaves the dialogue waiting so the time-out
    // can be driven by the clock.
    bool SilentAfterMail = false;
    // When set together with Tls, commands get no reply. The end-of-data and log-in checks in
    // Answer still come first.
    bool SilentInTls = false;
    bool Tls = false;
    // 0 means no log-in is in progress. 1 follows AUTH LOGIN and the next line is taken as the
    // user name. 2 awaits the password. 3 follows AUTH CRAM-MD5 and awaits the answer. From 2 or 3
    // the next line gets Auth whatever it holds.
    int loginStep = 0;
    std::size_t rcptCount = 0;

    // The order of the checks matters. The message body and the encoded log-in lines are not
    // commands, so they are recognised before any prefix test. Otherwise a body beginning "MAIL
    // FROM" or an encoded line would be answered as a command.
    std::vector<std::string> Answer(const std::string& sent) {
        const auto starts = [&](const char* prefix) { return sent.rfind(prefix, 0) == 0; };
        // The data block arrives as one Send with its final CRLF removed, so it ends in "\r\n.".
        // For example, "Subject: test\r\n\r\nHello\r\n." matches here and gets Body.
        if (sent.size() >= 3 && sent.compare(sent.size() - 3, 3, "\r\n.") == 0) return {Body};
        if (loginStep == 1) {
            loginStep = 2;
            return {"334 UGFzc3dvcmQ6"};
        }
        if (loginStep == 2 || loginStep == 3) {
            loginStep = 0;
            return {Auth};
        }
        // Silence is applied only after the log-in states, so an AUTH exchange already in progress
        // would still be answered.
        if (Tls && SilentInTls) return {};
        if (starts("EHLO")) return Tls ? EhloAfterTls : Ehlo;
        if (starts("HELO")) return Helo;
        if (starts("STARTTLS")) return {"220 Ready to start TLS"};
        if (starts("AUTH LOGIN")) {
            loginStep = 1;
            return {"334 VXNlcm5hbWU6"};
        }
        if (starts("AUTH CRAM-MD5")) {
            loginStep = 3;
            return {"334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+"};
        }
        if (starts("AUTH PLAIN")) return {Auth};
        // An empty reply list means Feed delivers nothing, and the dialogue keeps waiting.
        if (starts("MAIL FROM")) return SilentAfterMail ? std::vector<std::string>{} : std::vector{Mail};
        if (starts("RCPT TO")) {
            // The post-increment gives the first RCPT index 0. Any recipient beyond the list gets
            // "250 OK".
            const std::size_t i = rcptCount++;
            return {i < Rcpt.size() ? Rcpt[i] : "250 OK"};
        }
        if (starts("DATA")) return {Data};
        if (starts("QUIT")) return {Quit};
        // Any line not matched above, such as a stray command, gets a 500 refusal.
        return {"500 What?"};
    }
};

// One run of the dialogue: what it logged, sent and did.
struct Run {
    std::vector<std::string> Log;
    // Apply checks that each sent line ends in CRLF and strips it before recording, so comparisons
    // use the bare command.
    std::vector<std::string> Sent;  // without the final line end
    bool Closed = false;
    bool DialedUp = false;
    // Counts StartTls actions, so a test can see that STARTTLS was attempted once and not repeated
    // after the second EHLO.
    int TlsStarts = 0;
    bool Finished = false;
};

// What happens when the client starts TLS.
enum class TlsMode {
    Verified,
    Unverified,  // the certificate fails the check; the handshake completes only if the dialogue accepts
    UnverifiedAnyway,      // a client that completes the handshake whatever the dialogue says
    Fails,                 // the handshake fails
    ClosedAfterReply,      // the server closes the connection right after its 220
    ClosedAfterHandshake,  // the server closes the connection once TLS is up, before it answers
};

// Runs the dialogue synchronously. Each action is carried out at once, and the scripted server's
// replies are fed straight back, so Start plays the whole conversation unless the server stays
// silent. Time passes only through Advance.
class Driver {
public:
    // The clock lambda reads now_ each time the dialogue asks. now_ is declared before dialogue_,
    // so it is initialised before the dialogue is built.
    Driver(ScriptedServer& server, SmtpSettings settings)
        : server_(server), dialogue_(std::move(settings), [this] { return now_; }) {}

    // When set, every Connect action is answered with ConnectFailed instead of Connected and the
    // greeting.
    bool RefuseConnect = false;
    TlsMode Tls = TlsMode::Verified;
    Run Result;

    // Because Apply recurses through Feed, this call returns only when the dialogue finishes or
    // waits for a reply that never comes.
    void Start() { Apply(dialogue_.Start()); }
    // Moves the test clock, then lets the dialogue check its time-outs through Poll. For example,
    // Advance(14s) followed by Advance(1s) puts the clock at 15 seconds.
    void Advance(std::chrono::seconds by) {
        now_ += by;
        Apply(dialogue_.Poll());
    }
    SmtpDialogue& Dialogue() { return dialogue_; }

    // This is an exact, whole-line match, not a search for a substring.
    bool Logged(const std::string& line) const {
        return std::find(Result.Log.begin(), Result.Log.end(), line) != Result.Log.end();
    }
    bool SentStartingWith(const std::string& prefix) const {
        return std::any_of(Result.Sent.begin(), Result.Sent.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    // Whether the lines come in this order among the log's lines.
    bool LoggedInOrder(const std::vector<std::string>& lines) const {
        // Each search starts just past the previous match, which enforces the order while allowing
        // other lines in between. A line expected twice, such as "> ****", needs two entries and
        // two occurrences.
        auto at = Result.Log.begin();
        for (const std::string& line : lines) {
            at = std::find(at, Result.Log.end(), line);
            if (at == Result.Log.end()) return false;
            ++at;
        }
        return true;
    }

private:
    // A multi-line reply reaches the dialogue one line at a time, as it would off the network.
    void Feed(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) Apply(dialogue_.Received(line));
    }

    // Actions produced by nested calls are applied before the rest of this list, depth first, so a
    // reply is handled before any later action the dialogue returned earlier.
    void Apply(const SmtpDialogue::Actions& actions) {
        for (const SmtpAction& action : actions) {
            switch (action.What) {
                case SmtpAction::Kind::Log:
                    Result.Log.push_back(action.Text);
                    break;
                case SmtpAction::Kind::Connect:
                    if (RefuseConnect) {
                        Apply(dialogue_.ConnectFailed(111));
                    } else {
                        Apply(dialogue_.Connected());
                        Feed(server_.Greeting);
                    }
                    break;
                // Dial-up is recorded and then always reported as failed, so a dialogue allowed to
                // dial still ends at the Connect step.
                case SmtpAction::Kind::DialUp:
                    Result.DialedUp = true;
                    Apply(dialogue_.DialUpDone(false));
                    break;
                case SmtpAction::Kind::Send: {
                    std::string sent = action.Text;
                    // Every command must end in CRLF. The check runs before the resize so that
                    // fewer than two characters is reported rather than cut.
                    EXPECT_GE(sent.size(), 2u);
                    EXPECT_EQ("\r\n", sent.substr(sent.size() - 2));
                    sent.resize(sent.size() - 2);
                    Result.Sent.push_back(sent);
                    Feed(server_.Answer(sent));
                    break;
                }
                case SmtpAction::Kind::StartTls:
                    ++Result.TlsStarts;
                    StartTls();
                    break;
                case SmtpAction::Kind::Close:
                    Result.Closed = true;
                    break;
                case SmtpAction::Kind::Finished:
                    Result.Finished = true;
                    break;
            }
        }
    }

    // For each mode that brings TLS up, server_.Tls is set before TlsUp is applied. This way the
    // EHLO the dialogue sends next is answered with EhloAfterTls.
    void StartTls() {
        switch (Tls) {
            case TlsMode::Verified:
                server_.Tls = true;
                Apply(dialogue_.TlsUp());
                return;
            case TlsMode::Unverified:
                // The server stays in clear if the dialogue refuses the certificate, so nothing
                // afterwards is answered as if inside TLS.
                if (!dialogue_.AcceptsUnverifiedTls()) {
                    Apply(dialogue_.CertificateRefused("self-signed"));
                    return;
                }
                [[fallthrough]];
            case TlsMode::UnverifiedAnyway:
                server_.Tls = true;
                // Passing the reason to TlsUp marks the handshake as completed with an unverified
                // certificate.
                Apply(dialogue_.TlsUp("self-signed"));
                return;
            case TlsMode::Fails:
                Apply(dialogue_.TlsFailed("handshake failed"));
                return;
            case TlsMode::ClosedAfterReply:
                // The connection ends before any handshake, so TlsUp is never called and
                // server_.Tls stays false.
                Apply(dialogue_.Disconnected(104));
                return;
            case TlsMode::ClosedAfterHandshake:
                // The session is marked as in TLS but silent, so the EHLO sent after TlsUp gets no
                // answer before the disconnect arrives.
                server_.Tls = true;
                server_.SilentInTls = true;
                Apply(dialogue_.TlsUp());
                Apply(dialogue_.Disconnected(104));
                return;
        }
    }

    ScriptedServer& server_;
    SmtpDialogue::TimePoint now_{};
    SmtpDialogue dialogue_;
};

// The protocol's steps are tested on a connection without TLS with the log-in in clear allowed; the rule
// that keeps the log-in inside verified TLS has its own test (TheLogInGoesOnlyInsideVerifiedTls).
SmtpSettings Settings(bool authorize = true, std::string password = "secret") {
    // Log-in in clear is allowed by default so the protocol tests need no STARTTLS.
    // TheLogInGoesOnlyInsideVerifiedTls overrides this.
    SmtpSettings settings;
    settings.AuthorizeWithoutTls = true;
    settings.HeloName = "clinic-pc";
    settings.From = "clinic@example.org";
    // Two recipients, so that refusing the second one can be shown to stop the dialogue before
    // DATA.
    settings.Recipients = {"a@x.example", "b@y.example"};
    settings.Authorize = authorize;
    settings.UserName = "user";
    settings.Password = std::move(password);
    settings.Message = "Subject: test\r\n\r\nHello\r\n";
    settings.Hmac = NettleHmacMd5;
    return settings;
}

// The first EHLO offers AUTH=LOGIN, so the two lines after "AUTH LOGIN" are the answers to the
// server's two 334 prompts. The body goes as one line ending in "\r\n.".
TEST(SmtpDialogue, SendsThroughEveryStepAndQuits) {
    ScriptedServer server;
    server.Ehlo = {"250-mail.test", "250-AUTH=LOGIN", "250 SIZE 1000"};
    Driver run(server, Settings());
    run.Start();
    ASSERT_TRUE(run.Result.Finished);
    EXPECT_TRUE(run.Dialogue().Outcome().Sent);
    EXPECT_EQ((std::vector<std::string>{"EHLO clinic-pc", "AUTH LOGIN", "dXNlcg==", "c2VjcmV0",
                                        "MAIL FROM:<clinic@example.org>", "RCPT TO:<a@x.example>",
                                        "RCPT TO:<b@y.example>", "DATA", "Subject: test\r\n\r\nHello\r\n.",
                                        "QUIT"}),
              run.Result.Sent);
    // Both log-in answers appear in the log as "> ****", never as the encoded text that was
    // actually sent.
    EXPECT_TRUE(run.LoggedInOrder({"Looking for existing connection...", "Session connected.  Error = 0",
                                   "LAN connection found.", "> EHLO clinic-pc", "Auth type set to LOGIN",
                                   "> AUTH LOGIN", "> ****", "> ****", "> QUIT", "< 221 Bye",
                                   "Session closed.  Error = 0"}));
    EXPECT_TRUE(run.Result.Closed);
    EXPECT_FALSE(run.Result.DialedUp);
}

TEST(SmtpDialogue, RefusedConnectionSendsNothing) {
    // Dial-up is tried only when allowed, and the Driver always fails it, so both runs end at the
    // Connect step with nothing sent.
    for (const bool dialUp : {false, true}) {
        ScriptedServer server;
        SmtpSettings settings = Settings();
        settings.DialUpAllowed = dialUp;
        Driver run(server, settings);
        run.RefuseConnect = true;
        run.Start();
        EXPECT_TRUE(
            run.LoggedInOrder({"Looking for existing connection...", "Could not connect to internet."}));
        EXPECT_FALSE(run.Logged("LAN connection found."));
        EXPECT_EQ(dialUp, run.Result.DialedUp);
        EXPECT_TRUE(run.Result.Sent.empty());
        EXPECT_FALSE(run.Dialogue().Outcome().Sent);
        // The warning text number the outcome must carry for a failed connection.
        EXPECT_EQ(194, run.Dialogue().Outcome().WarningText);
        EXPECT_EQ(SmtpStep::Connect, run.Dialogue().Outcome().FailedStep);
    }
}

// The EHLO refusal forces a fallback to HELO. The HELO reply names AUTH=LOGIN, yet no AUTH is
// sent, so a log-in offer is not taken from a HELO reply.
TEST(SmtpDialogue, HeloAfterARefusedEhloAndNoAuth) {
    ScriptedServer server;
    server.Ehlo = {"502 Command not implemented"};
    server.Helo = {"250-mail.test", "250 AUTH=LOGIN"};
    Driver run(server, Settings());
    run.Start();
    EXPECT_TRUE(run.Dialogue().Outcome().Sent);
    EXPECT_TRUE(run.SentStartingWith("HELO clinic-pc"));
    EXPECT_FALSE(run.SentStartingWith("AUTH"));
    EXPECT_TRUE(run.SentStartingWith("MAIL FROM"));

    // With both greetings refused, the dialogue closes without sending QUIT or any mail command.
    ScriptedServer neither;
    neither.Ehlo = {"502 No"};
    neither.Helo = {"502 No"};
    Driver failed(neither, Settings());
    failed.Start();
    EXPECT_FALSE(failed.Dialogue().Outcome().Sent);
    EXPECT_TRUE(failed.Logged("Could not do EHLO or HELO."));
    EXPECT_EQ(195, failed.Dialogue().Outcome().WarningText);
    EXPECT_FALSE(failed.SentStartingWith("QUIT"));
    EXPECT_FALSE(failed.SentStartingWith("MAIL"));
    EXPECT_TRUE(failed.Result.Closed);
}

// The first line that offers a mechanism decides; within a line LOGIN, CRAM-MD5, PLAIN.
TEST(SmtpDialogue, ChoosesTheMechanismTheRepliesOffer) {
    // The first case has PLAIN on an earlier line than LOGIN and picks PLAIN. The fourth, in lower
    // case, picks LOGIN over PLAIN on the same line. The third chooses LOGIN but sends no AUTH
    // because Authorize is off.
    const struct {
        std::vector<std::string> Ehlo;
        bool Authorize;
        SmtpAuthType Chosen;
        const char* FirstAuth;  // the AUTH command sent, "" for none
    } cases[] = {
        {{"250-mail.test", "250-AUTH=PLAIN", "250 AUTH=LOGIN"}, true, SmtpAuthType::Plain, "AUTH PLAIN "},
        {{"250-mail.test", "250-AUTH CRAM-MD5 PLAIN", "250 AUTH=LOGIN"},
         true,
         SmtpAuthType::CramMd5,
         "AUTH CRAM-MD5"},
        {{"250-mail.test", "250 AUTH LOGIN"}, false, SmtpAuthType::Login, ""},
        {{"250-mail.test", "250 auth plain login"}, true, SmtpAuthType::Login, "AUTH LOGIN"},
        {{"250-mail.test", "250 SIZE 10"}, true, SmtpAuthType::None, ""},
    };
    // Each case runs against a fresh server, so loginStep and rcptCount start at zero.
    for (const auto& c : cases) {
        ScriptedServer server;
        server.Ehlo = c.Ehlo;
        Driver run(server, Settings(c.Authorize));
        run.Start();
        EXPECT_EQ(c.Chosen, run.Dialogue().AuthType()) << c.Ehlo[1];
        EXPECT_TRUE(run.Dialogue().Outcome().Sent) << c.Ehlo[1];
        // An empty FirstAuth means no AUTH command may be sent.
        if (*c.FirstAuth != '\0') {
            EXPECT_TRUE(run.SentStartingWith(c.FirstAuth)) << c.Ehlo[1];
            EXPECT_TRUE(run.Logged(std::string("Auth type set to ") + quelvin::AuthTypeName(c.Chosen)));
        } else {
            EXPECT_FALSE(run.SentStartingWith("AUTH")) << c.Ehlo[1];
        }
    }
}

// Each case makes the server refuse one step. The dialogue must record that step's log line and
// text number, close the connection and skip QUIT. The "body" case accepts DATA but rejects the
// message, and expects the same result as a refused DATA.
TEST(SmtpDialogue, EachRefusedStepEndsWithItsLineAndTextWithoutQuit) {
    const struct {
        const char* Name;
        void (*Refuse)(ScriptedServer&);
        const char* Line;
        int Text;
        SmtpStep Step;
    } cases[] = {
        {"auth", [](ScriptedServer& s) { s.Auth = "535 5.7.8 Authentication credentials invalid"; },
         "Mail login failed!", 196, SmtpStep::Auth},
        {"mail", [](ScriptedServer& s) { s.Mail = "550 No"; }, "MailFrom failed.", 197, SmtpStep::MailFrom},
        {"rcpt",
         [](ScriptedServer& s) {
             s.Rcpt = {"250 OK", "550 No such user"};
         },
         "RcptTo failed.", 198, SmtpStep::RcptTo},
        {"data", [](ScriptedServer& s) { s.Data = "550 No"; }, "Data failed.", 199, SmtpStep::Data},
        {"body", [](ScriptedServer& s) { s.Body = "550 Rejected"; }, "Data failed.", 199, SmtpStep::Data},
    };
    for (const auto& c : cases) {
        ScriptedServer server;
        // AUTH=PLAIN needs one command, so the Auth reply is the only answer to the log-in, and
        // refusing it ends the Auth step.
        server.Ehlo = {"250-mail.test", "250 AUTH=PLAIN"};
        c.Refuse(server);
        Driver run(server, Settings());
        run.Start();
        const auto& outcome = run.Dialogue().Outcome();
        EXPECT_FALSE(outcome.Sent) << c.Name;
        EXPECT_EQ(c.Line, outcome.LogLine) << c.Name;
        EXPECT_TRUE(run.Logged(c.Line)) << c.Name;
        EXPECT_EQ(c.Text, outcome.WarningText) << c.Name;
        EXPECT_EQ(c.Step, outcome.FailedStep) << c.Name;
        EXPECT_FALSE(run.SentStartingWith("QUIT")) << c.Name;
        EXPECT_TRUE(run.Result.Closed) << c.Name;
    }
    // The second recipient refused: the first went, no DATA.
    ScriptedServer server;
    // The default EHLO offers no AUTH, so this run goes straight to MAIL FROM and the recipients.
    server.Rcpt = {"250 OK", "550 No such user"};
    Driver run(server, Settings());
    run.Start();
    EXPECT_TRUE(run.SentStartingWith("RCPT TO:<b@y.example>"));
    EXPECT_FALSE(run.SentStartingWith("DATA"));
}

// The message was accepted before QUIT, so a refused QUIT is only logged and leaves the sending
// successful with text number 0.
TEST(SmtpDialogue, AFailedQuitStillCountsAsSent) {
    ScriptedServer server;
    server.Quit = "500 Unknown";
    Driver run(server, Settings());
    run.Start();
    EXPECT_TRUE(run.Dialogue().Outcome().Sent);
    EXPECT_EQ(0, run.Dialogue().Outcome().WarningText);
    EXPECT_TRUE(run.LoggedInOrder({"> QUIT", "< 500 Unknown", "Could not quit"}));
}

// What the server offered in clear no longer counts once TLS is up: EHLO again, and the AUTH choice anew.
TEST(SmtpDialogue, StartsTlsWhenOfferedAndForgetsWhatCameBefore) {
    // Before TLS only LOGIN is offered and after it only PLAIN. The PLAIN command sent proves the
    // choice was made afresh. Its argument is the same string KnownAnswersOfPlainAndCramMd5
    // expects from PlainAuthArgument("user", "secret").
    ScriptedServer server;
    server.Ehlo = {"250-mail.test", "250-AUTH=LOGIN", "250-STARTTLS", "250 SIZE 10"};
    server.EhloAfterTls = {"250-mail.test", "250 AUTH PLAIN"};
    Driver run(server, Settings());
    run.Start();
    EXPECT_EQ(1, run.Result.TlsStarts);
    EXPECT_TRUE(run.Dialogue().InTls());
    ASSERT_GE(run.Result.Sent.size(), 4u);
    EXPECT_EQ("EHLO clinic-pc", run.Result.Sent[0]);
    EXPECT_EQ("STARTTLS", run.Result.Sent[1]);
    EXPECT_EQ("EHLO clinic-pc", run.Result.Sent[2]);
    EXPECT_EQ("AUTH PLAIN AHMyIYPRs7KhncL7", run.Result.Sent[3]);
    EXPECT_EQ(SmtpAuthType::Plain, run.Dialogue().AuthType());
    EXPECT_TRUE(run.Dialogue().Outcome().Sent);

    // After TLS, a server that no longer offers AUTH gets none.
    ScriptedServer bare;
    // The AUTH=LOGIN offered in clear must not carry over once TLS is up and the server offers no
    // AUTH.
    bare.Ehlo = {"250-mail.test", "250-AUTH=LOGIN", "250 STARTTLS"};
    bare.EhloAfterTls = {"250 mail.test"};
    Driver noAuth(bare, Settings());
    noAuth.Start();
    EXPECT_EQ(1, noAuth.Result.TlsStarts);
    EXPECT_FALSE(noAuth.SentStartingWith("AUTH"));
    EXPECT_TRUE(noAuth.Dialogue().Outcome().Sent);

    // A failed handshake ends the EHLO step.
    ScriptedServer tls;
    // STARTTLS is offered and the Driver fails the handshake. The outcome keeps the handshake's
    // reason as its detail and names the TLS stop as Broken.
    tls.Ehlo = {"250-mail.test", "250 STARTTLS"};
    Driver failed(tls, Settings());
    failed.Tls = TlsMode::Fails;
    failed.Start();
    EXPECT_FALSE(failed.Dialogue().Outcome().Sent);
    EXPECT_EQ("STARTTLS failed: handshake failed", failed.Dialogue().Outcome().LogLine);
    EXPECT_EQ(quelvin::SmtpTlsStop::Broken, failed.Dialogue().Outcome().TlsStop);
    EXPECT_EQ("handshake failed", failed.Dialogue().Outcome().TlsStopDetail);
    EXPECT_FALSE(failed.SentStartingWith("QUIT"));
}

// With authorization on, nothing goes past EHLO but inside TLS whose certificate was verified, unless the
// log-in without TLS is allowed, which never covers an unverified certificate. Without authorization an
// unverified certificate is accepted and noted. A connection that ends during STARTTLS ends the sending.
TEST(SmtpDialogue, TheLogInGoesOnlyInsideVerifiedTls) {
    using quelvin::SmtpTlsStop;
    // withTls offers PLAIN and STARTTLS, withoutTls offers only PLAIN, and bare offers nothing.
    const std::vector<std::string> withTls = {"250-mail.test", "250-AUTH PLAIN", "250 STARTTLS"};
    const std::vector<std::string> withoutTls = {"250-mail.test", "250 AUTH PLAIN"};
    const std::vector<std::string> bare = {"250 mail.test"};
    const struct {
        const char* Name;
        std::vector<std::string> Ehlo;  // {} : EHLO refused, HELO accepted
        TlsMode Tls;
        bool Authorize;
        bool WithoutTls;
        bool TlsAvailable;
        bool Sent;
        SmtpTlsStop Stop;
        std::string Detail;
        bool Auth;  // an AUTH command was sent
        bool LoggedInWithoutTls;
        std::string Unverified;
        std::string LogLine;  // a line the log holds
    } cases[] = {
        {"verified", withTls, TlsMode::Verified, true, false, true, true, SmtpTlsStop::None, "", true, false,
         "", "> AUTH PLAIN ****"},
        {"unverified", withTls, TlsMode::Unverified, true, false, true, false, SmtpTlsStop::Untrusted,
         "self-signed", false, false, "",
         "Login refused, the server's certificate is not verified: self-signed"},
        {"unverified, without TLS allowed", withTls, TlsMode::Unverified, true, true, true, false,
         SmtpTlsStop::Untrusted, "self-signed", false, false, "",
         "Login refused, the server's certificate is not verified: self-signed"},
        {"unverified, handshake completed anyway", withTls, TlsMode::UnverifiedAnyway, true, false, true,
         false, SmtpTlsStop::Untrusted, "self-signed", false, false, "",
         "Login refused, the server's certificate is not verified: self-signed"},
        {"unverified, no log-in", withTls, TlsMode::Unverified, false, false, true, true, SmtpTlsStop::None,
         "", false, false, "self-signed", "> MAIL FROM:<clinic@example.org>"},
        {"no STARTTLS", withoutTls, TlsMode::Verified, true, false, true, false, SmtpTlsStop::NotEncrypted,
         "the server does not offer STARTTLS", false, false, "",
         "Login refused, the connection is not encrypted: the server does not offer STARTTLS."},
        {"no STARTTLS, no AUTH offered", bare, TlsMode::Verified, true, false, true, false,
         SmtpTlsStop::NotEncrypted, "the server does not offer STARTTLS", false, false, "",
         "Login refused, the connection is not encrypted: the server does not offer STARTTLS."},
        {"no STARTTLS, without TLS allowed", withoutTls, TlsMode::Verified, true, true, true, true,
         SmtpTlsStop::None, "", true, true, "",
         "Logging in without TLS, as the settings allow: the password goes unencrypted."},
        {"no TLS here", withTls, TlsMode::Verified, true, false, false, false, SmtpTlsStop::NotEncrypted,
         "TLS is not available on this computer", false, false, "",
         "STARTTLS offered, but TLS is not available here."},
        {"HELO",
         {},
         TlsMode::Verified,
         true,
         false,
         true,
         false,
         SmtpTlsStop::NotEncrypted,
         "the server did not accept EHLO, so STARTTLS could not be asked for",
         false,
         false,
         "",
         "> HELO clinic-pc"},
        {"no STARTTLS, no log-in", withoutTls, TlsMode::Verified, false, false, true, true, SmtpTlsStop::None,
         "", false, false, "", "> MAIL FROM:<clinic@example.org>"},
        {"closed after the 220", withTls, TlsMode::ClosedAfterReply, true, false, true, false,
         SmtpTlsStop::Broken, "the server closed the connection", false, false, "",
         "STARTTLS failed: the server closed the connection"},
        {"closed after the handshake", withTls, TlsMode::ClosedAfterHandshake, true, false, true, false,
         SmtpTlsStop::Broken, "the server closed the connection", false, false, "",
         "STARTTLS failed: the server closed the connection"},
    };
    // An empty Ehlo in a case means EHLO is refused and HELO is accepted, so STARTTLS can never be
    // asked for.
    for (const auto& c : cases) {
        ScriptedServer server;
        if (c.Ehlo.empty()) {
            server.Ehlo = {"502 No"};
            server.Helo = {"250 mail.test"};
        } else {
            server.Ehlo = c.Ehlo;
        }
        SmtpSettings settings = Settings(c.Authorize);
        // Both TLS settings are set per case, overriding the clear-log-in default from Settings.
        settings.AuthorizeWithoutTls = c.WithoutTls;
        settings.TlsAvailable = c.TlsAvailable;
        Driver run(server, settings);
        run.Tls = c.Tls;
        run.Start();
        ASSERT_TRUE(run.Result.Finished) << c.Name;
        const auto& outcome = run.Dialogue().Outcome();
        EXPECT_EQ(c.Sent, outcome.Sent) << c.Name;
        EXPECT_EQ(c.Stop, outcome.TlsStop) << c.Name;
        EXPECT_EQ(c.Detail, outcome.TlsStopDetail) << c.Name;
        EXPECT_EQ(c.Auth, run.SentStartingWith("AUTH")) << c.Name;
        EXPECT_EQ(c.LoggedInWithoutTls, outcome.LoggedInWithoutTls) << c.Name;
        EXPECT_EQ(c.Unverified, outcome.UnverifiedCertificate) << c.Name;
        // Each case names one line its log must hold, checked by exact match.
        EXPECT_TRUE(run.Logged(c.LogLine)) << c.Name;
        if (!c.Sent) {
            // Stopped: nothing of the mail went, the connection closed, and the user gets the client's words.
            EXPECT_FALSE(run.SentStartingWith("MAIL")) << c.Name;
            EXPECT_TRUE(run.Result.Closed) << c.Name;
            EXPECT_EQ(0, outcome.WarningText) << c.Name;
            EXPECT_TRUE(run.Logged(outcome.LogLine)) << c.Name;
        }
    }
}

// MAIL FROM is sent at clock zero and never answered. After 14 seconds the step is still waiting,
// and at 15 it ends as a MailFrom failure with text 197 and no QUIT.
TEST(SmtpDialogue, SilenceEndsTheStepAfterFifteenSeconds) {
    ScriptedServer server;
    server.SilentAfterMail = true;
    Driver run(server, Settings());
    run.Start();
    ASSERT_FALSE(run.Result.Finished);
    EXPECT_EQ("MAIL FROM:<clinic@example.org>", run.Result.Sent.back());
    run.Advance(std::chrono::seconds(14));
    EXPECT_FALSE(run.Result.Finished);
    run.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(run.Result.Finished);
    EXPECT_EQ(SmtpStep::MailFrom, run.Dialogue().Outcome().FailedStep);
    EXPECT_EQ(197, run.Dialogue().Outcome().WarningText);
    EXPECT_TRUE(run.Logged("MailFrom failed."));
    EXPECT_TRUE(run.Result.Closed);
    EXPECT_FALSE(run.SentStartingWith("QUIT"));
}

// The CRAM-MD5 challenge here is the same one the scripted server sends at AUTH CRAM-MD5. That
// lets the dialogue run below be checked against this answer.
TEST(SmtpDialogue, KnownAnswersOfPlainAndCramMd5) {
    EXPECT_EQ("AHMyIYPRs7KhncL7", quelvin::PlainAuthArgument("user", "secret"));
    EXPECT_EQ(
        "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw",
        quelvin::CramMd5Answer("tim", "tanstaaftanstaaf",
                               "PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+", NettleHmacMd5));
    // The same answer reaches the server through the dialogue.
    ScriptedServer server;
    // Only CRAM-MD5 is offered. The user and password match the direct call above, so the line
    // sent after the challenge must equal that answer.
    server.Ehlo = {"250-mail.test", "250 AUTH CRAM-MD5"};
    SmtpSettings settings = Settings(true, "tanstaaftanstaaf");
    settings.UserName = "tim";
    Driver run(server, settings);
    run.Start();
    EXPECT_TRUE(run.SentStartingWith("dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw"));
    EXPECT_TRUE(run.Dialogue().Outcome().Sent);
}

// No log line of any run holds the password, its Base64, or the PLAIN argument.
TEST(SmtpDialogue, NoFormOfThePasswordReachesTheLog) {
    // A password with punctuation, so that its encoded forms differ from the plain text.
    const std::string password = "Pw-7f3Zq!";
    // Every log line is checked against the password, its Base64 and the PLAIN argument.
    const std::vector<std::string> forbidden = {password, quelvin::EncodeBase64(password),
                                                quelvin::PlainAuthArgument("user", password)};
    // Covers each mechanism, plus PLAIN offered together with STARTTLS.
    const std::vector<std::vector<std::string>> offers = {
        {"250-mail.test", "250 AUTH=LOGIN"},
        {"250-mail.test", "250 AUTH PLAIN"},
        {"250-mail.test", "250 AUTH CRAM-MD5"},
        {"250-mail.test", "250-AUTH PLAIN", "250 STARTTLS"},
    };
    for (const auto& offer : offers) {
        // Both an accepted and a refused log-in are run, since the failure path writes its own log
        // lines.
        for (const char* auth : {"235 OK", "535 Invalid"}) {
            ScriptedServer server;
            server.Ehlo = offer;
            // For the STARTTLS offer, the copy with its last line replaced drops STARTTLS and
            // offers PLAIN inside TLS. The other offers never start TLS, so their EhloAfterTls is
            // never read.
            server.EhloAfterTls = offer;
            server.EhloAfterTls.pop_back();
            server.EhloAfterTls.push_back("250 AUTH PLAIN");
            server.Auth = auth;
            Driver run(server, Settings(true, password));
            run.Start();
            ASSERT_TRUE(run.Result.Finished);
            // The check of the log means something only if an AUTH command actually went.
            EXPECT_TRUE(run.SentStartingWith("AUTH")) << offer.back();
            for (const std::string& line : run.Result.Log)
                for (const std::string& secret : forbidden)
                    EXPECT_EQ(std::string::npos, line.find(secret)) << line;
        }
    }
}

// A short password moved on stays in the short buffer of the string it left; wiping clears that too.
TEST(SmtpDialogue, WipingClearsWhatAMoveLeftBehind) {
    // Short enough to sit in the string's inline buffer, where the test's comment says the
    // characters stay after the move.
    std::string password = "Pw-7f3Zq!";
    const std::string taken = std::move(password);
    quelvin::WipeSecret(password);
    EXPECT_TRUE(password.empty());
    // Every byte up to the capacity must be zero, not only the visible length.
    EXPECT_EQ(std::string(password.capacity(), '\0'), std::string(password.data(), password.capacity()));
    // The moved-to string keeps the password, so wiping touched only the moved-from string.
    EXPECT_EQ("Pw-7f3Zq!", taken);
}

TEST(SmtpDialogue, DotStuffingAndTheEndOfData) {
    // Lines that begin with a dot get a second dot, and the block ends with a line holding only a
    // dot. For example, ".\r\n" becomes "..\r\n" and ".b" becomes "..b", followed by ".\r\n".
    EXPECT_EQ("a\r\n..\r\n..b\r\nc\r\n.\r\n", quelvin::DataBlock("a\r\n.\r\n.b\r\nc\r\n"));
    // Input without a final CRLF still gets one before the closing dot, so ".x" becomes
    // "..x\r\n.\r\n".
    EXPECT_EQ("..x\r\n.\r\n", quelvin::DataBlock(".x"));
}

}  // namespace
