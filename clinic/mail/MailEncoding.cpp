/*
 * Converts mail text, attachment bytes, header values and parameters into the line-limited ASCII
 * forms a MIME message uses. EncodeQuotedPrintable splits text at CR LF and has EncodeQuotedLine
 * encode each line with soft breaks. EncodeBase64Lines and EncodeHeaderText wrap the Base64 helper
 * into 76-character lines and folded encoded words. MimeParameter and MailDate format single
 * header parts.
 */
#include "clinic/mail/MailEncoding.h"

#include "core/crypto/Base64.h"

#include <cstdio>

namespace quelvin {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kLineLimit = 76;

void AppendHexByte(std::string& out, unsigned char byte) {
    out += '=';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

bool IsPrintableAscii(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// One line of text (no line end) as quoted-printable lines.
void EncodeQuotedLine(std::string_view line, std::string& out) {
    std::string current;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        // Each byte becomes one piece, and pieces are never split, so "=XX" stays whole. A line is
        // flushed when the next piece would pass 75 characters, and with its "=" it ends at 76 at
        // most.
        std::string piece;
        // A blank or tab stays literal only inside the line; at its end it is encoded, so "a "
        // becomes "a=20" and a tab becomes "=09", because trailing white space may be stripped in
        // transit.
        if ((byte == ' ' || byte == '\t') && !last) {
            piece = static_cast<char>(byte);
        } else if (IsPrintableAscii(byte) && byte != '=' && byte != ' ') {
            piece = static_cast<char>(byte);
        } else {
            AppendHexByte(piece, byte);
        }
        // A soft break ("=") takes one column of the 76.
        if (current.size() + piece.size() > kLineLimit - 1) {
            out += current;
            out += "=\r\n";
            current.clear();
        }
        current += piece;
    }
    out += current;
}

}  // namespace

std::string EncodeQuotedPrintable(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // When the text ends with CR LF the loop runs once more and encodes an empty last line, so the
    // output also ends with CR LF; a lone CR or LF is not a line end and is encoded as a byte.
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        EncodeQuotedLine(line, out);
        if (end == std::string_view::npos) break;
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

std::string EncodeBase64Lines(std::string_view bytes) {
    const std::string encoded = EncodeBase64(bytes);
    std::string out;
    // Room for the text, two bytes per full line and the last line's CR LF; empty input gives
    // empty output.
    out.reserve(encoded.size() + encoded.size() / kLineLimit * 2 + 2);
    for (std::size_t i = 0; i < encoded.size(); i += kLineLimit) {
        out.append(encoded, i, kLineLimit);
        out += "\r\n";
    }
    return out;
}

std::string EncodeHeaderText(std::string_view text, std::string_view charset) {
    // Text holding "=?" is encoded even when it is printable, so that a reader cannot take it for
    // an encoded word.
    bool plain = text.find("=?") == std::string_view::npos;
    for (const char c : text)
        if (!IsPrintableAscii(static_cast<unsigned char>(c))) plain = false;
    // Encoded words fold: a plain value longer than a line would make one header line past the 998 bytes a
    // mail line may hold.
    if (plain && text.size() <= kLineLimit) return std::string(text);
    // 42 bytes give 56 Base64 characters: with "=?windows-1252?B?" and "?=" a word stays within 75.
    constexpr std::size_t kChunk = 42;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += kChunk) {
        if (i > 0) out += "\r\n ";
        out += "=?";
        out += charset;
        out += "?B?";
        out += EncodeBase64(text.substr(i, kChunk));
        out += "?=";
    }
    return out;
}

std::string MimeParameter(std::string_view name, std::string_view value, std::string_view charset) {
    bool plain = true;
    for (const char c : value)
        if (!IsPrintableAscii(static_cast<unsigned char>(c)) || c == '"' || c == '\\') plain = false;
    std::string out(name);
    if (plain) return out + "=\"" + std::string(value) + "\"";
    out += "*=";
    out += charset;
    out += "''";
    // In the RFC 2231 form only digits, letters, ".", "-" and "_" stay; every other byte becomes
    // "%XX", so a blank is written "%20".
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool attributeChar = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                   (byte >= 'a' && byte <= 'z') || byte == '.' || byte == '-' || byte == '_';
        if (attributeChar) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string MailDate(std::time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC; -19800 gives -330 minutes, written as "-0530".
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                  local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return text;
}

}  // namespace quelvin
