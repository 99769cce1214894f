#pragma once
// A language library's table written out as text: every key and every byte the program could read from it,
// so that two tables compare as one string.

#include "core/runtime/ResourceTable.h"

#include <cstdint>
#include <string>

namespace testsupport {

inline std::string Contents(const QrtTable& table) {
    std::string out;
    for (uint32_t i = 0; i < table.string_count; ++i)
        out += std::to_string(table.strings[i].number) + "=" +
               std::string(reinterpret_cast<const char*>(table.strings[i].bytes), table.strings[i].size) +
               "\n";
    for (uint32_t i = 0; i < table.data_count; ++i)
        out += std::to_string(table.data[i].kind) + ":" + table.data[i].name + "=" +
               std::string(reinterpret_cast<const char*>(table.data[i].bytes), table.data[i].size) + "\n";
    return out;
}

}  // namespace testsupport
