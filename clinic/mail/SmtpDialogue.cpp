/*
 * Runs the SMTP conversation as a state machine. Each public event method first checks that state_
 * expects it; if not, it returns no actions. Otherwise it appends the actions the client must
 * carry out, moves state_ and restarts the step's deadline. Received collects reply lines until
 * the last line of a reply, then Reply acts on that code; AfterHello, StartAuth and StartRecipient
 * choose among login, MAIL FROM, RCPT TO and DATA. Every end goes through Fail or FinishSent,
 * which fill outcome_, set state Done and add a Finished action.
 */
#include "clinic/mail/SmtpDialogue.h"

#include "core/crypto/Base64.h"

#include <cctype>
#include <cerrno>
#include <utility>

namespace quelvin {

namespace {

// Texts of the language library the user sees for each failed step.
constexpr int kTextNoConnection = 194;
constexpr int kTextNoHello = 195;
constexpr int kTextLoginFailed = 196;
constexpr int kTextMailFromFailed = 197;
constexpr int kTextRcptToFailed = 198;
constexpr int kTextDataFailed = 199;

// Only 2xx counts; the intermediate codes 334 and 354 are compared exactly where they are
// expected.
bool Positive(int code) {
    return code >= 200 && code < 300;
}

// The reply code of a line; 0 when it does not begin with three digits.
int ReplyCode(std::string_view line) {
    // Example: "250 OK" gives 250, while "25x" and "OK" give 0, and 0 is never Positive.
    if (line.size() < 3) return 0;
    int code = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

// A reply goes on while the code is followed by "-".
bool LastLineOfReply(std::string_view line) {
    // A line of three characters or fewer, such as "250", also ends the reply.
    return line.size() < 4 || line[3] != '-';
}

bool OffersStartTls(std::string_view line) {
    if (line.size() < 4) return false;
    // Skips the code and its separator, trims trailing blanks and ignores case: "250-starttls "
    // matches, "250-STARTTLS X" does not.
    std::string text(line.substr(4));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text == "STARTTLS";
}

}  // namespace

std::string DataBlock(std::string_view message) {
    std::string block;
    // Room for the message plus an allowance for doubled dots and the closing ".\r\n"; the reserve
    // only sizes the buffer.
    block.reserve(message.size() + message.size() / 64 + 8);
    // The first character counts as a line start, so a leading "." is doubled too; a line starts
    // after any LF, whether or not a CR comes before it.
    bool lineStart = true;
    for (const char c : message) {
        if (lineStart && c == '.') block += '.';
        block += c;
        lineStart = c == '\n';
    }
    // Example: "a\r\n.b" becomes "a\r\n..b\r\n.\r\n". An empty message gives "\r\n.\r\n", and a
    // message already ending in CR LF gets no second one.
    if (block.size() < 2 || block.compare(block.size() - 2, 2, "\r\n") != 0) block += "\r\n";
    block += ".\r\n";
    return block;
}

SmtpDialogue::SmtpDialogue(SmtpSettings settings, Clock clock)
    : settings_(std::move(settings)), clock_(std::move(clock)) {
    // The parameter has been moved from; WipeSecret still clears whatever bytes its own buffer
    // kept.
    WipeSecret(settings.Password);
    // An empty Clock falls back to the steady clock, which Restart and Poll read.
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

SmtpDialogue::~SmtpDialogue() {
    WipeSecret(settings_.Password);
}

// Maps a state to the step a failure there is reported under. Quit and Done give Quit, which
// Disconnected and TimedOut treat as sent.
SmtpStep SmtpDialogue::StepOf(State state) const {
    switch (state) {
        case State::Idle:
        case State::Connecting:
        case State::DialingUp:
        case State::Greeting:
            return SmtpStep::Connect;
        case State::Ehlo:
        case State::StartTls:
        case State::Handshake:
        case State::Helo:
            return SmtpStep::Ehlo;
        case State::AuthLoginUser:
        case State::AuthLoginPassword:
        case State::AuthLoginDone:
        case State::AuthPlain:
        case State::AuthCram:
        case State::AuthCramDone:
            return SmtpStep::Auth;
        case State::MailFrom:
            return SmtpStep::MailFrom;
        case State::RcptTo:
            return SmtpStep::RcptTo;
        case State::Data:
        case State::DataBody:
            return SmtpStep::Data;
        case State::Quit:
        case State::Done:
            break;
    }
    return SmtpStep::Quit;
}

// From STARTTLS until the server's first reply inside TLS: a connection that ends here ends in STARTTLS.
bool SmtpDialogue::InTlsSetUp() const {
    // Example: after TlsUp the EHLO has gone out but no reply has come yet. tls_ is set and
    // tlsAnswered_ is not, so a close now counts as a broken STARTTLS.
    return state_ == State::StartTls || state_ == State::Handshake || (tls_ && !tlsAnswered_);
}

void SmtpDialogue::Restart() {
    // Each sent command and each received line gives the current step a new StepTimeout from now;
    // Poll compares the clock against this deadline.
    deadline_ = clock_() + StepTimeout;
}

void SmtpDialogue::Log(Actions& actions, std::string line) const {
    actions.push_back({SmtpAction::Kind::Log, std::move(line), false});
}

void SmtpDialogue::SendCommand(Actions& actions, const std::string& command, State next) {
    Log(actions, "> " + command);
    actions.push_back({SmtpAction::Kind::Send, command + "\r\n", false});
    state_ = next;
    Restart();
}

// The log shows only `shown`, and the Send action is marked Secret so that the client wipes its
// bytes after writing.
void SmtpDialogue::SendSecret(Actions& actions, std::string bytes, const std::string& shown, State next) {
    Log(actions, "> " + shown);
    bytes += "\r\n";
    actions.push_back({SmtpAction::Kind::Send, std::move(bytes), true});
    state_ = next;
    Restart();
}

SmtpDialogue::Actions SmtpDialogue::Start() {
    Actions actions;
    // A second Start, or one after the dialogue ended, does nothing.
    if (state_ != State::Idle) return actions;
    Log(actions, "Looking for existing connection...");
    actions.push_back({SmtpAction::Kind::Connect, {}, false});
    state_ = State::Connecting;
    Restart();
    return actions;
}

SmtpDialogue::Actions SmtpDialogue::Connected() {
    Actions actions;
    if (state_ != State::Connecting) return actions;
    Log(actions, "Session connected.  Error = 0");
    sessionOpen_ = true;
    state_ = State::Greeting;
    Restart();
    return actions;
}

SmtpDialogue::Actions SmtpDialogue::ConnectFailed(int error) {
    Actions actions;
    if (state_ != State::Connecting) return actions;
    Log(actions, "Session connected.  Error = " + std::to_string(error));
    // Dial-up is tried at most once per dialogue: dialedUp_ stays set, so a second failed connect
    // goes to FailConnect. No deadline runs while dialing, because Poll and TimedOut ignore
    // DialingUp.
    if (settings_.DialUpAllowed && !dialedUp_) {
        dialedUp_ = true;
        state_ = State::DialingUp;
        actions.push_back({SmtpAction::Kind::DialUp, {}, false});
        return actions;
    }
    FailConnect(actions);
    return actions;
}

SmtpDialogue::Actions SmtpDialogue::DialUpDone(bool connected) {
    Actions actions;
    if (state_ != State::DialingUp) return actions;
    if (connected) {
        // After dial-up the connect starts over in Connecting. Because dialedUp_ is set, the
        // greeting later skips the "LAN connection found." line.
        actions.push_back({SmtpAction::Kind::Connect, {}, false});
        state_ = State::Connecting;
        Restart();
    } else {
        FailConnect(actions);
    }
    return actions;
}

SmtpDialogue::Actions SmtpDialogue::Received(std::string_view line) {
    Actions actions;
    switch (state_) {
        // No line is expected before the greeting, during the handshake or after the end, so such
        // lines are neither logged nor acted on.
        case State::Idle:
        case State::Connecting:
        case State::DialingUp:
        case State::Handshake:
        case State::Done:
            return actions;
        default:
            break;
    }
    Log(actions, "< " + std::string(line));
    Restart();
    // Any line inside TLS marks the TLS set-up as answered, which closes InTlsSetUp's window.
    if (tls_) tlsAnswered_ = true;
    // The first line that offers a mechanism fixes authType_, and later offers are ignored until
    // TlsUp resets it. The bare "AUTH LOGIN ..." form counts only while in Ehlo.
    if (authType_ == SmtpAuthType::None) {
        authType_ = AuthTypeOffered(line, state_ == State::Ehlo);
        if (authType_ != SmtpAuthType::None)
            Log(actions, std::string("Auth type set to ") + AuthTypeName(authType_));
    }
    if (state_ == State::Ehlo && OffersStartTls(line)) startTlsOffered_ = true;
    // Only the last line of a reply is acted on, such as "250 HELP" after "250-STARTTLS"; earlier
    // lines only feed the AUTH and STARTTLS flags.
    if (LastLineOfReply(line)) Reply(actions, ReplyCode(line), line);
    return actions;
}

void SmtpDialogue::Reply(Actions& actions, int code, std::string_view line) {
    const std::string hello = settings_.HeloName;
    switch (state_) {
        case State::Greeting:
            // FailConnect does not close, since its step is Connect, so the open session is closed
            // here first.
            if (!Positive(code)) {
                Close(actions);
                FailConnect(actions);
                return;
            }
            if (!dialedUp_) Log(actions, "LAN connection found.");
            SendCommand(actions, "EHLO " + hello, State::Ehlo);
            return;
        case State::Ehlo:
            // A refused EHLO falls back to HELO; ehloOk_ then stays false, so neither AUTH nor
            // STARTTLS follows.
            if (!Positive(code)) {
                SendCommand(actions, "HELO " + hello, State::Helo);
                return;
            }
            // Inside TLS, tls_ is set, so an offer in the second EHLO reply does not start
            // STARTTLS again.
            if (startTlsOffered_ && !tls_) {
                if (settings_.TlsAvailable) {
                    SendCommand(actions, "STARTTLS", State::StartTls);
                    return;
                }
                // The dialogue goes on in clear; AfterHello still stops it when authorization
                // demands TLS.
                Log(actions, "STARTTLS offered, but TLS is not available here.");
            }
            ehloOk_ = true;
            AfterHello(actions);
            return;
        case State::Helo:
            if (!Positive(code)) {
                Fail(actions, SmtpStep::Ehlo, "Could not do EHLO or HELO.");
                return;
            }
            ehloOk_ = false;
            AfterHello(actions);
            return;
        case State::StartTls:
            // Only exactly 220 starts the handshake. Any other code ends the dialogue as a broken
            // STARTTLS, with the server's line as detail.
            if (code != 220) {
                FailTls(actions, line);
                return;
            }
            actions.push_back({SmtpAction::Kind::StartTls, {}, false});
            state_ = State::Handshake;
            Restart();
            return;
        case State::AuthLoginUser:
            // An AUTH state that gets a code other than the expected one breaks out of the switch
            // to the shared login failure below.
            if (code != 334) break;
            // The server's 334 asks for the user name, which goes Base64-encoded and is logged as
            // "****".
            SendSecret(actions, EncodeBase64(settings_.UserName), "****", State::AuthLoginPassword);
            return;
        case State::AuthLoginPassword: {
            if (code != 334) break;
            // The password is wiped from settings_ as soon as its encoded form exists, so only the
            // Send action still holds it.
            std::string answer = EncodeBase64(settings_.Password);
            WipeSecret(settings_.Password);
            SendSecret(actions, std::move(answer), "****", State::AuthLoginDone);
            return;
        }
        case State::AuthCram: {
            // Without an HMAC function no answer can be built, so this also fails the login. A
            // line of exactly "334" gives an empty challenge.
            if (code != 334 || !settings_.Hmac) break;
            const std::string_view challenge = line.size() > 4 ? line.substr(4) : std::string_view();
            std::string answer =
                CramMd5Answer(settings_.UserName, settings_.Password, challenge, settings_.Hmac);
            WipeSecret(settings_.Password);
            SendSecret(actions, std::move(answer), "****", State::AuthCramDone);
            return;
        }
        case State::AuthLoginDone:
        case State::AuthPlain:
        case State::AuthCramDone:
            // All three mechanisms end on 235, after which MAIL FROM follows as it does without a
            // login.
            if (code != 235) break;
            SendCommand(actions, "MAIL FROM:<" + settings_.From + ">", State::MailFrom);
            return;
        case State::MailFrom:
            if (!Positive(code)) {
                Fail(actions, SmtpStep::MailFrom, "MailFrom failed.");
                return;
            }
            // Recipients go one at a time from index 0; each positive RCPT reply advances
            // recipient_.
            recipient_ = 0;
            StartRecipient(actions);
            return;
        case State::RcptTo:
            if (!Positive(code)) {
                Fail(actions, SmtpStep::RcptTo, "RcptTo failed.");
                return;
            }
            ++recipient_;
            StartRecipient(actions);
            return;
        case State::Data:
            // 354 invites the body, which goes as one dot-stuffed block and is not logged. Its
            // text is dropped from settings_ once it has been handed over.
            if (code != 354) {
                Fail(actions, SmtpStep::Data, "Data failed.");
                return;
            }
            actions.push_back({SmtpAction::Kind::Send, DataBlock(settings_.Message), false});
            settings_.Message.clear();
            state_ = State::DataBody;
            Restart();
            return;
        case State::DataBody:
            if (!Positive(code)) {
                Fail(actions, SmtpStep::Data, "Data failed.");
                return;
            }
            SendCommand(actions, "QUIT", State::Quit);
            return;
        case State::Quit:
            // Any reply to QUIT ends as sent; a code other than 2xx only adds "Could not quit".
            FinishSent(actions, !Positive(code));
            return;
        default:
            return;
    }
    // Every AUTH state that did not go on.
    WipeSecret(settings_.Password);
    Fail(actions, SmtpStep::Auth, "Mail login failed!");
}

void SmtpDialogue::AfterHello(Actions& actions) {
    // Authorization on: nothing goes past this point in clear (neither the login nor the copies, whose key
    // may travel with them) unless the settings allow it.
    if (settings_.Authorize && !tls_ && !settings_.AuthorizeWithoutTls) {
        RefuseWithoutTls(actions);
        return;
    }
    // AUTH needs an accepted EHLO, authorization on and a mechanism learnt from the replies. A
    // login in clear is noted for the outcome.
    if (ehloOk_ && settings_.Authorize && authType_ != SmtpAuthType::None) {
        if (!tls_) {
            Log(actions, "Logging in without TLS, as the settings allow: the password goes unencrypted.");
            loggedInWithoutTls_ = true;
        }
        StartAuth(actions);
        return;
    }
    // No login follows on this path (authorization off, HELO only, or no mechanism learnt), so the
    // password is not kept.
    WipeSecret(settings_.Password);
    SendCommand(actions, "MAIL FROM:<" + settings_.From + ">", State::MailFrom);
}

// LOGIN and CRAM-MD5 send the bare command and answer the server's 334 in Reply. PLAIN carries the
// credentials in the command itself and waits for 235. AfterHello calls this only with a mechanism
// set.
void SmtpDialogue::StartAuth(Actions& actions) {
    switch (authType_) {
        case SmtpAuthType::Login:
            SendCommand(actions, "AUTH LOGIN", State::AuthLoginUser);
            return;
        case SmtpAuthType::CramMd5:
            SendCommand(actions, "AUTH CRAM-MD5", State::AuthCram);
            return;
        case SmtpAuthType::Plain: {
            std::string command = "AUTH PLAIN " + PlainAuthArgument(settings_.UserName, settings_.Password);
            WipeSecret(settings_.Password);
            SendSecret(actions, std::move(command), "AUTH PLAIN ****", State::AuthPlain);
            return;
        }
        case SmtpAuthType::None:
            break;
    }
}

void SmtpDialogue::StartRecipient(Actions& actions) {
    // Example with two recipients: RCPT TO goes out for index 0 and then 1, after which recipient_
    // is 2 and DATA goes out. With no recipients, the RCPT step fails at once.
    if (recipient_ < settings_.Recipients.size()) {
        SendCommand(actions, "RCPT TO:<" + settings_.Recipients[recipient_] + ">", State::RcptTo);
    } else if (recipient_ == 0) {
        Fail(actions, SmtpStep::RcptTo, "RcptTo failed.");
    } else {
        SendCommand(actions, "DATA", State::Data);
    }
}

SmtpDialogue::Actions SmtpDialogue::TlsUp(std::string_view unverified) {
    Actions actions;
    if (state_ != State::Handshake) return actions;
    // Reasons mean the certificate was not verified. With authorization on, the handshake counts
    // as refused; without it, the reasons are kept for the outcome.
    if (!unverified.empty()) {
        // A client that completed the handshake anyway still gets no credentials through.
        if (settings_.Authorize) return CertificateRefused(unverified);
        unverified_ = unverified;
    }
    // What the server said in clear no longer counts (RFC 3207).
    tls_ = true;
    authType_ = SmtpAuthType::None;
    startTlsOffered_ = false;
    // ehloOk_ is set again only by a positive reply to the EHLO sent inside TLS.
    ehloOk_ = false;
    SendCommand(actions, "EHLO " + settings_.HeloName, State::Ehlo);
    return actions;
}

// Reported under the Auth step, with stop Untrusted and the reasons as detail.
SmtpDialogue::Actions SmtpDialogue::CertificateRefused(std::string_view reasons) {
    Actions actions;
    if (state_ != State::Handshake) return actions;
    Fail(actions, SmtpStep::Auth,
         "Login refused, the server's certificate is not verified: " + std::string(reasons),
         SmtpTlsStop::Untrusted, reasons);
    return actions;
}

// Only during the handshake; a failure reported in any other state is ignored.
SmtpDialogue::Actions SmtpDialogue::TlsFailed(std::string_view reason) {
    Actions actions;
    if (state_ != State::Handshake) return actions;
    FailTls(actions, reason);
    return actions;
}

void SmtpDialogue::FailTls(Actions& actions, std::string_view detail) {
    Fail(actions, SmtpStep::Ehlo, "STARTTLS failed: " + std::string(detail), SmtpTlsStop::Broken, detail);
}

void SmtpDialogue::RefuseWithoutTls(Actions& actions) {
    // The reason is derived from the flags. A false ehloOk_ means HELO was used. An offer left
    // untaken means TlsAvailable was false, since otherwise STARTTLS would have been sent.
    // Otherwise the server never offered it.
    const char* why = !ehloOk_ ? "the server did not accept EHLO, so STARTTLS could not be asked for"
                      : startTlsOffered_ ? "TLS is not available on this computer"
                                         : "the server does not offer STARTTLS";
    Fail(actions, SmtpStep::Auth, std::string("Login refused, the connection is not encrypted: ") + why + ".",
         SmtpTlsStop::NotEncrypted, why);
}

SmtpDialogue::Actions SmtpDialogue::Progress() {
    // Keeps the deadline moving while bytes go out; no deadline runs in Idle, Done or DialingUp.
    if (state_ != State::Idle && state_ != State::Done && state_ != State::DialingUp) Restart();
    return {};
}

SmtpDialogue::Actions SmtpDialogue::Disconnected(int error) {
    Actions actions;
    if (state_ == State::Idle || state_ == State::Done || state_ == State::DialingUp) return actions;
    // A close while connecting counts as a failed connect, which may still lead to the one
    // dial-up.
    if (state_ == State::Connecting) return ConnectFailed(error);
    Log(actions, "Session closed.  Error = " + std::to_string(error));
    // The session is marked closed first so that Close, called by Fail, does not log a second
    // "Session closed".
    sessionOpen_ = false;
    if (InTlsSetUp()) {
        FailTls(actions, "the server closed the connection");
        return actions;
    }
    const SmtpStep step = StepOf(state_);
    // A close while waiting for QUIT's answer still counts as sent. A close before the greeting
    // fails the connect step, and any other close fails its own step with the default log line.
    if (step == SmtpStep::Quit) {
        FinishSent(actions, true);
    } else if (step == SmtpStep::Connect) {
        FailConnect(actions);
    } else {
        Fail(actions, step, "");
    }
    return actions;
}

SmtpDialogue::Actions SmtpDialogue::TimedOut() {
    Actions actions;
    if (state_ == State::Idle || state_ == State::Done || state_ == State::DialingUp) return actions;
    Log(actions, "No answer within 15 seconds.");
    if (state_ == State::Connecting) {
        // The half-open connect is closed first; ConnectFailed's actions, a dial-up or the
        // failure, follow after it in order.
        actions.push_back({SmtpAction::Kind::Close, {}, false});
        Actions failed = ConnectFailed(ETIMEDOUT);
        actions.insert(actions.end(), failed.begin(), failed.end());
        return actions;
    }
    if (InTlsSetUp()) {
        FailTls(actions, "no answer within 15 seconds");
        return actions;
    }
    const SmtpStep step = StepOf(state_);
    if (step == SmtpStep::Quit) {
        FinishSent(actions, true);
    } else if (step == SmtpStep::Connect) {
        // In Greeting the session is open but FailConnect does not close it, so Close comes first.
        Close(actions);
        FailConnect(actions);
    } else {
        Fail(actions, step, "");
    }
    return actions;
}

SmtpDialogue::Actions SmtpDialogue::Poll() {
    if (state_ == State::Idle || state_ == State::Done || state_ == State::DialingUp) return {};
    // Before the deadline nothing happens; at or past it, the step times out.
    if (clock_() < deadline_) return {};
    return TimedOut();
}

void SmtpDialogue::Close(Actions& actions) {
    actions.push_back({SmtpAction::Kind::Close, {}, false});
    // The close is logged only while a session is open, so a connection that never opened, or was
    // already reported closed, gets no such line.
    if (sessionOpen_) Log(actions, "Session closed.  Error = 0");
    sessionOpen_ = false;
}

// A failed step ends the dialogue without QUIT. An empty log line takes the step's own. A stop for the
// connection's protection has no text of the language library: the client words it.
void SmtpDialogue::Fail(Actions& actions, SmtpStep step, std::string logLine, SmtpTlsStop stop,
                        std::string_view detail) {
    static constexpr struct {
        SmtpStep Step;
        const char* Line;
        int Text;
    } kFailures[] = {
        {SmtpStep::Connect, "Could not connect to internet.", kTextNoConnection},
        {SmtpStep::Ehlo, "Could not do EHLO or HELO.", kTextNoHello},
        {SmtpStep::Auth, "Mail login failed!", kTextLoginFailed},
        {SmtpStep::MailFrom, "MailFrom failed.", kTextMailFromFailed},
        {SmtpStep::RcptTo, "RcptTo failed.", kTextRcptToFailed},
        {SmtpStep::Data, "Data failed.", kTextDataFailed},
    };
    // The password is wiped on every failure, whatever step it came from.
    WipeSecret(settings_.Password);
    outcome_ = SmtpOutcome{};
    outcome_.FailedStep = step;
    // The table gives the step's default log line and warning text; an empty logLine takes the
    // default. Quit has no entry and is never passed here.
    for (const auto& failure : kFailures) {
        if (failure.Step != step) continue;
        outcome_.LogLine = logLine.empty() ? failure.Line : std::move(logLine);
        outcome_.WarningText = failure.Text;
    }
    // A protection stop clears the warning text, so the client words the message from TlsStop and
    // its detail.
    if (stop != SmtpTlsStop::None) {
        outcome_.WarningText = 0;
        outcome_.TlsStop = stop;
        outcome_.TlsStopDetail = detail;
    }
    outcome_.LoggedInWithoutTls = loggedInWithoutTls_;
    outcome_.UnverifiedCertificate = unverified_;
    Log(actions, outcome_.LogLine);
    // A failed connect has no session to close; every other step closes without QUIT.
    if (step != SmtpStep::Connect) Close(actions);
    state_ = State::Done;
    actions.push_back({SmtpAction::Kind::Finished, {}, false});
}

void SmtpDialogue::FailConnect(Actions& actions) {
    Fail(actions, SmtpStep::Connect, "");
}

void SmtpDialogue::FinishSent(Actions& actions, bool quitFailed) {
    // The outcome counts as sent whether or not QUIT was answered positively; only the TLS notes
    // carry over into it.
    if (quitFailed) Log(actions, "Could not quit");
    Close(actions);
    outcome_ = SmtpOutcome{};
    outcome_.Sent = true;
    outcome_.LoggedInWithoutTls = loggedInWithoutTls_;
    outcome_.UnverifiedCertificate = unverified_;
    state_ = State::Done;
    actions.push_back({SmtpAction::Kind::Finished, {}, false});
}

}  // namespace quelvin
