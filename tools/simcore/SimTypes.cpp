#include "tools/simcore/SimTypes.h"

#include "core/text/SysUtils.h"

namespace simcore {

std::string HexBytes(ByteView bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) text += quelvin::IntToHex(b, 2);
    return text;
}

}  // namespace simcore
