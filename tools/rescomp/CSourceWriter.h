#pragma once
// Writes compiled resources as one C source of `const` data whose only exported symbol is the table.

#include "tools/rescomp/ResourceSource.h"

#include <string>

namespace rescomp {

struct TableHeader {
    uint32_t Magic;
    uint32_t AbiVersion;
};

std::string WriteCSource(const CompiledResources& resources, const TableHeader& header);

}  // namespace rescomp
