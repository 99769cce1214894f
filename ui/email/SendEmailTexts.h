#pragma once
// The fixed English texts of the e-mail dialog about protected settings and the connection's protection.
// They are not in the language library: a translation could otherwise slip a value in through a
// placeholder, or soften what a warning about the password says. Unreadable values use the settings page's
// own wording (ui/settings/ProtectedValueTexts.h). The reasons inside come from the TLS library, in English.

#include <string>
#include <string_view>

namespace quelvin {

inline constexpr std::string_view EmptyEncryptionKeyForMailText =
    "The stored \"Encryption Key\" is empty. Copies of studies cannot be encrypted without a key, so nothing "
    "was sent: enter a key in the e-mail settings.";

// Authorization on, and the server's certificate did not pass the check.
inline std::string CertificateRefusedText(std::string_view reasons) {
    return "The mail server's certificate could not be verified: " + std::string(reasons) +
           ".\n\nThe user name and password were not sent, and no e-mail was sent. If the clinic uses a "
           "certificate authority of its own, install its certificate into this computer's certificate store "
           "(for example with update-ca-certificates), then send again.";
}

// Authorization on, no TLS, and the log-in without encryption not allowed.
inline std::string NotEncryptedRefusedText(std::string_view why) {
    return "The connection to the mail server is not encrypted: " + std::string(why) +
           ".\n\nThe user name and password were not sent, and no e-mail was sent. Use a mail server that "
           "offers STARTTLS, or allow the log-in without encryption in the e-mail settings.";
}

// STARTTLS refused, the handshake failed, or the server closed the connection during it.
inline std::string TlsBrokenText(std::string_view detail) {
    return "The encrypted connection to the mail server could not be set up (STARTTLS): " +
           std::string(detail) + ".\n\nNo e-mail was sent.";
}

// Added to the result when the log-in went without encryption, as the settings allow.
inline constexpr std::string_view LoggedInWithoutTlsNotice =
    "Warning: the user name and password went to the mail server unencrypted, as the e-mail settings allow "
    "(log-in without encryption). Anyone on the network between could read them.";

// Added to the result when TLS went on (no log-in) with a certificate that did not pass the check.
inline std::string UnverifiedCertificateNotice(std::string_view reasons) {
    return "Warning: the connection to the mail server was encrypted, but its certificate could not be "
           "verified: " +
           std::string(reasons) +
           ". The e-mail may have gone to another server than the one set. A clinic's own certificate "
           "authority is trusted once its certificate is installed into this computer's certificate store.";
}

}  // namespace quelvin
