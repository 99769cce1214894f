#pragma once
// The addresses of a mail: the recipient list as typed, the sender and the server setting. Texts are the
// installation's code-page bytes; nothing here raises.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// The recipient memo's lines, each trimmed, the empty ones left out.
std::vector<std::string> GetRecipients(const std::vector<std::string>& lines);

// Whether a recipient or sender may go into a command line and a header as it stands: not empty, and no
// control character, blank, "<" or ">" (each would add commands, headers or another address).
bool IsAcceptableAddress(std::string_view address);

// The subject without CR, LF and NUL, so it stays one header line.
std::string SubjectLine(std::string_view subject);

struct ServerAddress {
    std::string Host;
    uint16_t Port = 25;
};

// "SMTP Server" as host and port: "host", "host:port", an IPv6 address alone or "[address]:port", each
// trimmed of blanks. False for an empty host, a port that is not 1-65535, or a host holding a blank, a
// control character, "[" or "]" (except around an IPv6 address).
bool ParseServerAddress(std::string_view text, ServerAddress& server);

}  // namespace quelvin
