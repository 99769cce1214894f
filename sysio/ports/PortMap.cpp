/*
 * Reads, checks and rewrites the file that maps port numbers to device paths. Every query reads
 * and parses the whole file again through Load and Parse, so nothing is kept between calls. Set,
 * Remove and NumberForAdapter each hold a flock on the file's folder across their load, edit and
 * write, so changes from several processes follow one another. They load with forChange true, so a
 * file that exists but cannot be read throws instead of being taken as empty and written over.
 * Parse and every writer keep the entries sorted by number, with at most one entry per number.
 */
#include "sysio/ports/PortMap.h"

#include "core/fs/Paths.h"
#include "core/ini/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quelvin {

namespace {

constexpr const char* kMapName = "portmap.txt";
// The leading space is part of the key, so an observer is found only after whitespace that follows
// the device path; Write emits the same text.
constexpr std::string_view kObserverKey = " observer=";

// Strips spaces and tabs from both ends only; a view that is all blanks gives an empty string.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// Changes to the map are read, changed and written under a lock on its folder, so two programs adding
// their entries at once both keep them (the file itself is replaced by rename, so it cannot carry the lock).
class FolderLock {
public:
    explicit FolderLock(const std::string& file)
        : fd_(::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            // Retries only when a signal interrupted the wait; the lock is released when the
            // descriptor is closed.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

std::string PortMap::DefaultFile() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("QUELVIN_PORT_MAP"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be resolved, the bare name is used, relative to the working
    // directory.
    if (ec) return kMapName;
    return (exe.parent_path() / kMapName).string();
}

PortMap::PortMap(std::string file, PortInfoSink info) : file_(std::move(file)), info_(std::move(info)) {}

std::string PortMap::DefaultDevice(int number) {
    // Port 1 gives /dev/ttyS0 and port 3 gives /dev/ttyS2; the number is not range-checked here.
    return "/dev/ttyS" + std::to_string(number - 1);
}

void PortMap::Info(const std::string& line) const {
    // Without a sink, information lines are dropped.
    if (info_) info_(line);
}

std::vector<PortMapEntry> PortMap::Parse(const std::string& text) const {
    std::vector<PortMapEntry> entries;
    std::set<int> seen;
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view raw(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Drops one trailing CR, so the CRLF lines that Write produces parse the same; a last line
        // without a newline is still read.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string line = Trim(raw);
        // Blank lines and comment lines are ignored without an information line.
        if (line.empty() || line.front() == '#') continue;

        auto skip = [&](const char* why) {
            Info("Port map " + file_ + " line " + std::to_string(lineNumber) + " skipped (" + why +
                 "): " + line);
        };
        // The first '=' splits the number from the rest, so a device path may itself contain '='.
        const auto equals = line.find('=');
        int number = 0;
        if (equals == std::string::npos || equals == 0) {
            skip("no number");
            continue;
        }
        const std::string numberText = Trim(std::string_view(line).substr(0, equals));
        const auto [ptr, ec] =
            std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        // from_chars must consume the whole trimmed number: "12a", "+3" and "0" are all skipped,
        // while " 7 " gives 7.
        if (ec != std::errc() || ptr != numberText.data() + numberText.size() || number < kFirstPort ||
            number > kLastPort) {
            skip("not a port number from 1 to 254");
            continue;
        }
        PortMapEntry entry;
        entry.Number = number;
        std::string rest = line.substr(equals + 1);
        // rfind takes the last key, so "3=/dev/x observer=/run/s" gives device /dev/x and observer
        // /run/s.
        if (const auto at = rest.rfind(kObserverKey); at != std::string::npos) {
            entry.Observer = Trim(std::string_view(rest).substr(at + kObserverKey.size()));
            rest.resize(at);
            if (entry.Observer.empty() || entry.Observer.front() != '/') {
                skip("the observer is not an absolute path");
                continue;
            }
        }
        entry.Device = Trim(rest);
        if (entry.Device.empty() || entry.Device.front() != '/') {
            skip("the device is not an absolute path");
            continue;
        }
        // The duplicate check comes after validation, so a malformed line does not reserve its
        // number; the first valid line for a number wins.
        if (!seen.insert(number).second) {
            skip("the number came before");
            continue;
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const PortMapEntry& a, const PortMapEntry& b) { return a.Number < b.Number; });
    return entries;
}

std::vector<PortMapEntry> PortMap::Load(bool forChange) const {
    std::string text;
    try {
        // When ReadWholeFile reports false, the map is empty, and a change starts from no entries.
        if (!ReadWholeFile(file_, text)) return {};
    } catch (const std::exception& e) {
        // A map that cannot be read is never written over: its entries would be lost.
        if (forChange) throw;
        // A plain look-up falls back to an empty map, so every number gets its default device.
        Info(std::string("Port map not read: ") + e.what());
        return {};
    }
    return Parse(text);
}

std::vector<PortMapEntry> PortMap::Entries() const {
    return Load(false);
}

std::optional<PortMapEntry> PortMap::Find(int number) const {
    // Each call reads the file again; the matching entry is moved out of the temporary list.
    for (PortMapEntry& e : Entries()) {
        if (e.Number == number) return std::move(e);
    }
    return std::nullopt;
}

PortMapEntry PortMap::Lookup(int number) const {
    if (auto entry = Find(number)) return *entry;
    // With no entry, 5 gives /dev/ttyS4 without an observer.
    return PortMapEntry{number, DefaultDevice(number), {}};
}

void PortMap::Write(const std::vector<PortMapEntry>& entries) const {
    std::string text;
    for (const PortMapEntry& e : entries) {
        // One line per entry, in the form Parse reads back, ending in CRLF.
        text += std::to_string(e.Number) + "=" + e.Device;
        if (!e.Observer.empty()) text += std::string(kObserverKey) + e.Observer;
        text += "\r\n";
    }
    WriteFileAtomically(file_, text);
}

void PortMap::Set(const PortMapEntry& entry) {
    // Held until return, across both the load and the write.
    FolderLock lock(file_);
    std::vector<PortMapEntry> entries = Load(true);
    // Drops any entry with the same number, so the new one replaces it.
    std::erase_if(entries, [&](const PortMapEntry& e) { return e.Number == entry.Number; });
    entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const PortMapEntry& a, const PortMapEntry& b) { return a.Number < b.Number; });
    Write(entries);
}

bool PortMap::Remove(int number) {
    FolderLock lock(file_);
    std::vector<PortMapEntry> entries = Load(true);
    // erase_if returns the count it removed; zero means the file is left as it is.
    if (std::erase_if(entries, [&](const PortMapEntry& e) { return e.Number == number; }) == 0) return false;
    Write(entries);
    return true;
}

bool PortMap::MachinePortAt(int number) const {
    // A serial port driver names every line it could have; "type" 0 means no UART answered there.
    std::ifstream type(ttyClass_ + "/ttyS" + std::to_string(number - 1) + "/type");
    int value = 0;
    // A missing file or an unreadable value counts as no machine port, so that number may be
    // handed out.
    return type && (type >> value) && value != 0;
}

int PortMap::NumberForAdapter(const std::string& byIdPath) {
    FolderLock lock(file_);
    std::vector<PortMapEntry> entries = Load(true);
    // An adapter that is already mapped keeps its number; the match is on the exact path string.
    for (const PortMapEntry& e : entries) {
        if (e.Device == byIdPath) return e.Number;
    }
    // Picks the lowest number with neither an entry nor a UART. For example, with 1 mapped and
    // ttyS1 a real UART, the adapter gets 3.
    for (int n = kFirstPort; n <= kLastPort; ++n) {
        const bool mapped =
            std::any_of(entries.begin(), entries.end(), [n](const PortMapEntry& e) { return e.Number == n; });
        if (mapped || MachinePortAt(n)) continue;
        entries.push_back({n, byIdPath, {}});
        std::sort(entries.begin(), entries.end(),
                  [](const PortMapEntry& a, const PortMapEntry& b) { return a.Number < b.Number; });
        Write(entries);
        return n;
    }
    // Every number from 1 to 254 is taken, and nothing is written.
    return 0;
}

}  // namespace quelvin
