/*
 * Finds the link_map of a dlopen handle with dlinfo, then walks the loaded objects with
 * dl_iterate_phdr until one matches it, collecting that object's readable PT_LOAD segments as
 * address and size.
 */
#include "platform/LoadedSegments.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace quelvin {
namespace {

struct Search {
    const link_map* object;
    std::vector<ReadableRange>* ranges;
};

int Collect(dl_phdr_info* info, size_t /*size*/, void* data) {
    auto* search = static_cast<Search*>(data);
    // The base address alone could match the main program (base 0 when it is not position-independent).
    const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    if (info->dlpi_addr != search->object->l_addr || std::strcmp(name, search->object->l_name) != 0) return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_R) == 0 || ph.p_memsz == 0) continue;
        // p_vaddr is relative to the load base, so dlpi_addr is added; p_memsz, not p_filesz, also
        // counts the zero-filled tail.
        search->ranges->emplace_back(reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr),
                                     static_cast<size_t>(ph.p_memsz));
    }
    // Nonzero ends the iteration after the first match.
    return 1;
}

}  // namespace

std::vector<ReadableRange> LoadedSegments(void* handle) {
    std::vector<ReadableRange> ranges;
    link_map* object = nullptr;
    if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &object) != 0 || object == nullptr)
        return ranges;
    Search search{object, &ranges};
    ::dl_iterate_phdr(Collect, &search);
    return ranges;
}

}  // namespace quelvin
