// The port map: any bytes as "portmap.txt", its entries and look-ups, an entry set and one removed (the map
// written back and read again), and a change refused by a read-only map, which must leave it byte for byte;
// a map written back keeps the mode it had.

#include "FuzzSupport.h"

#include "core/ini/AtomicFile.h"
#include "core/text/Exceptions.h"
#include "sysio/ports/PortMap.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;

namespace {

void CheckEntries(const std::vector<PortMapEntry>& entries, std::string_view text) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (entries.size() > lines) Fail("more entries than lines");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PortMapEntry& e = entries[i];
        if (e.Number < PortMap::kFirstPort || e.Number > PortMap::kLastPort)
            Fail("a port number out of range");
        if (i > 0 && entries[i - 1].Number >= e.Number)
            Fail("entries not in order of their numbers, or twice");
        if (!e.Device.starts_with("/") || (!e.Observer.empty() && !e.Observer.starts_with("/")))
            Fail("a path that is not absolute");
        for (const std::string* path : {&e.Device, &e.Observer})
            if (path->find('\n') != std::string::npos ||
                (!path->empty() && (path->back() == ' ' || path->back() == '\t')))
                Fail("a path with a line end or a trailing blank");
    }
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Fail("the map is gone");
    return st.st_mode & 07777;
}

std::string Bytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratch("portmap.txt", data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PortMap map(path, [](const std::string&) {});

    const std::vector<PortMapEntry> entries = map.Entries();
    CheckEntries(entries, text);
    for (const PortMapEntry& e : entries) {
        if (map.Find(e.Number) != e || map.Lookup(e.Number) != e)
            Fail("a listed entry is not found as listed");
    }
    for (const int n : {0, 1, 2, 128, 254, 255}) {
        const bool listed =
            std::any_of(entries.begin(), entries.end(), [n](const PortMapEntry& e) { return e.Number == n; });
        if (!listed && map.Lookup(n) != PortMapEntry{n, PortMap::DefaultDevice(n), {}})
            Fail("an unlisted number does not give its default device");
    }
    if (entries.empty()) return 0;

    // A map refused for writing stays as it is, byte for byte. Made narrower than the program's own files
    // first, so that a rewrite that did not keep the mode would show.
    ::chmod(path.c_str(), 0640);
    ::chmod(path.c_str(), 0444);
    try {
        map.Set({entries.front().Number, "/dev/fuzz", {}});
        Fail("a read-only map was written");
    } catch (const EFileWriteError&) {
    }
    ::chmod(path.c_str(), 0640);
    if (Bytes(path) != text) Fail("a refused change altered the map");

    // Setting an entry to what it is keeps every entry; the lines that were skipped go.
    map.Set(entries.front());
    if (map.Entries() != entries) Fail("setting an entry to itself changed the map");
    if (ModeOf(path) != 0640) Fail("writing the map back changed its mode");
    if (!map.Remove(entries.back().Number)) Fail("a listed entry could not be removed");
    std::vector<PortMapEntry> fewer(entries.begin(), entries.end() - 1);
    if (map.Entries() != fewer) Fail("removing an entry changed others");
    if (map.Remove(entries.back().Number)) Fail("an entry was removed twice");
    return 0;
}
