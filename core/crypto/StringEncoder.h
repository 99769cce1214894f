#pragma once
// TStringEncoder: short texts (the study file's personal texts, the users file's entries) encrypted with a
// fixed key and IV in ECB mode and written in the 6-bit text form.

#include "core/crypto/Twofish.h"

#include <string_view>

namespace quelvin {

class TStringEncoder : public TTwofish {
public:
    // Raises EKeyError for an empty key or one longer than 156 characters.
    TStringEncoder(std::string_view ivText, std::string_view keyText);
};

}  // namespace quelvin
