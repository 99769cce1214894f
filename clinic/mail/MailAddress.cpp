/*
 * Prepares mail addressing from text the user typed. GetRecipients turns memo lines into a trimmed
 * recipient list, and IsAcceptableAddress and SubjectLine screen texts before they reach headers.
 * ParseServerAddress splits the server setting into host and port with the help of ParsePort and
 * IsHostText.
 */
#include "clinic/mail/MailAddress.h"

#include "core/text/CharSet.h"

#include <charconv>

namespace quelvin {

std::vector<std::string> GetRecipients(const std::vector<std::string>& lines) {
    std::vector<std::string> recipients;
    for (const std::string& line : lines) {
        std::string trimmed = TrimBlanksAndControls(line);
        if (!trimmed.empty()) recipients.push_back(std::move(trimmed));
    }
    return recipients;
}

bool IsAcceptableAddress(std::string_view address) {
    if (address.empty()) return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so code-page letters are accepted; only ASCII controls, the
        // blank, DEL and angle brackets are refused.
        if (byte <= 0x20 || byte == 0x7F || c == '<' || c == '>') return false;
    }
    return true;
}

std::string SubjectLine(std::string_view subject) {
    std::string line;
    line.reserve(subject.size());
    for (const char c : subject)
        if (c != '\r' && c != '\n' && c != '\0') line += c;
    return line;
}

namespace {

bool ParsePort(std::string_view text, uint16_t& port) {
    unsigned value = 0;
    // At most five digits, all checked before from_chars, keep the value below 100000, so it
    // cannot overflow; "00025" is accepted as 25, while "0" and "65536" are refused.
    if (text.empty() || text.size() > 5) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool IsHostText(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '[' || c == ']' || c == '/' || c == '@') return false;
    }
    return true;
}

}  // namespace

bool ParseServerAddress(std::string_view text, ServerAddress& server) {
    const std::string trimmed = TrimBlanksAndControls(text);
    std::string_view rest = trimmed;
    ServerAddress parsed;
    // Bracketed form: "[::1]:587" gives host "::1" and port 587, "[::1]" keeps the default 25, and
    // anything after "]" other than ":port" is refused.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        parsed.Host = std::string(rest.substr(1, close - 1));
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && (after.front() != ':' || !ParsePort(after.substr(1), parsed.Port)))
            return false;
        if (parsed.Host.find(':') == std::string::npos) return false;  // brackets hold an IPv6 address only
    } else {
        const std::size_t colon = rest.find(':');
        // Exactly one colon means host and port; no colon or several leave the whole text as the
        // host, so "fe80::1" is a host with port 25.
        if (colon != std::string_view::npos && rest.find(':', colon + 1) == std::string_view::npos) {
            parsed.Host = std::string(rest.substr(0, colon));
            if (!ParsePort(rest.substr(colon + 1), parsed.Port)) return false;
        } else {
            parsed.Host = std::string(rest);  // a name, or an IPv6 address without a port
        }
    }
    if (!IsHostText(parsed.Host)) return false;
    // The result is written only on success; on any false return the caller's value stays as it
    // was.
    server = std::move(parsed);
    return true;
}

}  // namespace quelvin
