/*
 * Shared helpers of the simulators: hex text of bytes, strict parsing of whole numbers and reading
 * a set-up file.
 */
#include "tools/simcore/SimTypes.h"

#include "core/fs/WholeFile.h"
#include "core/text/SysUtils.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace simcore {

std::string HexBytes(ByteView bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) text += quelvin::IntToHex(b, 2);
    return text;
}

bool ParseWhole(std::string_view text, unsigned long& value) {
    int base = 10;
    // "0x" followed by nothing leaves an empty text, and the check below then refuses it; "0x1F"
    // gives 31.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

std::string ReadSetupFile(const std::string& path) {
    std::string text;
    // The error code from the read is passed to strerror, so the message names the reason.
    if (const int error = quelvin::ReadWholeFileAt(path, text); error != 0)
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(error));
    return text;
}

}  // namespace simcore
