// The wrapper behind IniLookupCounter.h. The linker sends every call of IniDocument::Read made from another
// object file here (--wrap); the wrapper counts it and calls the engine's own read. A member function and a
// free function taking the object first are called alike on this platform's C++ ABI.
#include "support/IniLookupCounter.h"

#include "core/IniDocument.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#define QUELVIN_INI_READ_SYMBOL                                                                             \
    "_ZN7quelvin11IniDocument4ReadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt17basic_string_" \
    "viewIcS4_ESA_"

namespace {

std::atomic<uint64_t> gLookups{0};

}  // namespace

std::optional<std::string> RealIniRead(quelvin::IniDocument* document, const std::string& shownName,
                                       std::string_view section,
                                       std::string_view key) __asm__("__real_" QUELVIN_INI_READ_SYMBOL);
std::optional<std::string> WrappedIniRead(quelvin::IniDocument* document, const std::string& shownName,
                                          std::string_view section,
                                          std::string_view key) __asm__("__wrap_" QUELVIN_INI_READ_SYMBOL);

std::optional<std::string> WrappedIniRead(quelvin::IniDocument* document, const std::string& shownName,
                                          std::string_view section, std::string_view key) {
    gLookups.fetch_add(1, std::memory_order_relaxed);
    return RealIniRead(document, shownName, section, key);
}

namespace testsupport {

uint64_t IniLookups() {
    return gLookups.load(std::memory_order_relaxed);
}

}  // namespace testsupport
