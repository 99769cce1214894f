/*
 * Builds a TTwofish fixed to ECB, 128-bit keys and smEncode text; KeySize is set before SetKey,
 * which reads it.
 */
#include "core/crypto/StringEncoder.h"

namespace quelvin {

TStringEncoder::TStringEncoder(std::string_view ivText, std::string_view keyText) {
    CipherMode = TCipherMode::ECB;
    KeySize = TKeySize::Small128;
    StringMode = TStringMode::smEncode;
    SetIV(ivText);
    SetKey(keyText);
}

}  // namespace quelvin
