#pragma once
// SmtpDialogue: the conversation with the mail server as a state machine without input or output of its own.
// The client feeds it what happens (connected, reply lines, TLS up, ...) and carries out the actions it
// answers with, in order: connect, dial up, send bytes, start TLS, close, write a log line, finished.
//
// Steps: greeting, EHLO (HELO when EHLO is refused, and then no AUTH), STARTTLS when the EHLO reply offers it
// (then EHLO again, and what was learnt before TLS no longer counts), AUTH (LOGIN, CRAM-MD5 or PLAIN, as the
// replies offered), MAIL FROM, one RCPT TO per recipient, DATA, QUIT. A failed step closes the connection
// without QUIT; a failed QUIT still counts as sent. Every step has 15 seconds from the dialogue's clock.
// Inside an AUTH exchange the log shows "****" for what the client sends, never the user name or password.
//
// With authorization on, the dialogue goes past EHLO only inside TLS whose certificate the client verified;
// otherwise it stops there, before AUTH and before anything of the mail, unless AuthorizeWithoutTls lets
// it go on without TLS. Without authorization TLS is opportunistic: an unverified certificate is accepted
// and noted in the outcome.

#include "clinic/mail/SmtpAuth.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

struct SmtpSettings {
    std::string HeloName;  // the client's name in EHLO and HELO
    std::string From;      // the envelope sender
    std::vector<std::string> Recipients;
    bool Authorize = false;
    bool AuthorizeWithoutTls = false;  // with Authorize: no TLS is no stop (an unverified certificate is)
    std::string UserName;
    std::string Password;        // wiped once sent, and when the dialogue ends
    std::string Message;         // the whole mail with CR LF line ends
    bool DialUpAllowed = false;  // after a failed connect: dial up once and connect again
    bool TlsAvailable = true;    // the client can start TLS
    HmacMd5 Hmac;                // for CRAM-MD5
};

struct SmtpAction {
    enum class Kind { Connect, DialUp, Send, StartTls, Close, Log, Finished };
    Kind What = Kind::Log;
    std::string Text;     // Send: the bytes to write; Log: the line
    bool Secret = false;  // Send: bytes that carry the password; the client wipes them after writing
};

enum class SmtpStep { Connect, Ehlo, Auth, MailFrom, RcptTo, Data, Quit };

// Why the dialogue stopped for the connection's protection; the client words it for the user.
enum class SmtpTlsStop {
    None,
    Untrusted,     // authorization on, the certificate not verified (Detail: the reasons)
    NotEncrypted,  // authorization on, no TLS, and no leave to go on without it (Detail: why no TLS)
    Broken,        // STARTTLS refused, the handshake failed, or the connection ended during it (Detail)
};

struct SmtpOutcome {
    bool Sent = false;
    SmtpStep FailedStep = SmtpStep::Connect;  // when not sent
    std::string LogLine;                      // the failed step's log line
    int WarningText = 0;                      // the language library's text for the user (194-199), or 0
    SmtpTlsStop TlsStop = SmtpTlsStop::None;  // when not sent: a stop for the connection's protection
    std::string TlsStopDetail;
    // Sent or not, what the user is to be told besides:
    bool LoggedInWithoutTls = false;    // AUTH went without TLS (AuthorizeWithoutTls)
    std::string UnverifiedCertificate;  // TLS went on with a certificate not verified: the reasons
};

// The DATA block: each line that begins with "." gets another, the text ends with CR LF, then ".".
std::string DataBlock(std::string_view message);

class SmtpDialogue {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;
    using Actions = std::vector<SmtpAction>;
    static constexpr std::chrono::seconds StepTimeout{15};

    // No clock: the steady clock.
    explicit SmtpDialogue(SmtpSettings settings, Clock clock = {});
    ~SmtpDialogue();
    SmtpDialogue(const SmtpDialogue&) = delete;
    SmtpDialogue& operator=(const SmtpDialogue&) = delete;

    Actions Start();
    Actions Connected();
    // `error` is the system's error number of the failed connect.
    Actions ConnectFailed(int error);
    Actions DialUpDone(bool connected);
    // One reply line, without its line end.
    Actions Received(std::string_view line);
    // Whether the client may complete a handshake whose certificate failed verification: only without
    // authorization, when no credentials follow.
    bool AcceptsUnverifiedTls() const { return !settings_.Authorize; }
    // TLS is up; `unverified` holds the reasons when the certificate was not verified (empty: verified).
    Actions TlsUp(std::string_view unverified = {});
    // The handshake was stopped because the certificate was not verified (authorization on).
    Actions CertificateRefused(std::string_view reasons);
    Actions TlsFailed(std::string_view reason);
    // Bytes went out: the step's 15 seconds start again, so a large mail on a slow line is not cut off.
    Actions Progress();
    // The server closed the connection.
    Actions Disconnected(int error);
    Actions TimedOut();
    // TimedOut when the step's 15 seconds have passed on the clock; nothing otherwise.
    Actions Poll();

    bool Finished() const { return state_ == State::Done; }
    const SmtpOutcome& Outcome() const { return outcome_; }
    SmtpAuthType AuthType() const { return authType_; }
    bool InTls() const { return tls_; }

private:
    enum class State {
        Idle,
        Connecting,
        DialingUp,
        Greeting,
        Ehlo,
        StartTls,
        Handshake,
        Helo,
        AuthLoginUser,
        AuthLoginPassword,
        AuthLoginDone,
        AuthPlain,
        AuthCram,
        AuthCramDone,
        MailFrom,
        RcptTo,
        Data,
        DataBody,
        Quit,
        Done
    };

    SmtpStep StepOf(State state) const;
    bool InTlsSetUp() const;
    void Restart();
    void Log(Actions& actions, std::string line) const;
    void SendCommand(Actions& actions, const std::string& command, State next);
    void SendSecret(Actions& actions, std::string bytes, const std::string& shown, State next);
    void Reply(Actions& actions, int code, std::string_view line);
    void AfterHello(Actions& actions);
    void StartAuth(Actions& actions);
    void StartRecipient(Actions& actions);
    void Fail(Actions& actions, SmtpStep step, std::string logLine, SmtpTlsStop stop = SmtpTlsStop::None,
              std::string_view detail = {});
    void FailTls(Actions& actions, std::string_view detail);
    void RefuseWithoutTls(Actions& actions);
    void FailConnect(Actions& actions);
    void Close(Actions& actions);
    void FinishSent(Actions& actions, bool quitFailed);

    SmtpSettings settings_;
    Clock clock_;
    State state_ = State::Idle;
    TimePoint deadline_{};
    SmtpAuthType authType_ = SmtpAuthType::None;
    bool ehloOk_ = false;
    bool tls_ = false;
    bool tlsAnswered_ = false;  // a reply came inside TLS
    bool startTlsOffered_ = false;
    bool dialedUp_ = false;
    bool sessionOpen_ = false;
    bool loggedInWithoutTls_ = false;
    std::string unverified_;
    std::size_t recipient_ = 0;
    SmtpOutcome outcome_;
};

}  // namespace quelvin
