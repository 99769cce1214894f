#include "core/ConfigKeysSection.h"

namespace quelvin {

namespace {

// Every settings file whose protected values were stored with these needs them again: never change them.
constexpr std::string_view kDefaultSettingsCipherKey = "xbnaqeluvrkcz47";
constexpr std::string_view kDefaultExchangeKey = "qvkalet";

}  // namespace

std::string_view DefaultSettingsCipherKey() {
    return kDefaultSettingsCipherKey;
}
std::string_view DefaultExchangeKey() {
    return kDefaultExchangeKey;
}

}  // namespace quelvin
