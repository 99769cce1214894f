/*
 * Builds the list of serial port names from a tty class folder and a device folder. RawNames scans
 * the tty entries: ttyS lines whose UART answers are named by their index plus one. ttyUSB and
 * ttyACM adapters are sorted and numbered by the port map through their by-id path. Map entries
 * whose device still exists are then added. ListSerialPorts passes that raw list through
 * NormalizePortNames. The constructor points the map at the same tty folder before any adapter is
 * numbered.
 */
#include "sysio/ports/SerialPortCatalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace quelvin {

namespace fs = std::filesystem;

namespace {

// Works on a copy; the cast to unsigned char keeps toupper defined for bytes above 127.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Byte order after upper-casing, so "COM10" sorts before "COM3" because '1' is less than '3'.
bool LessNoCase(const std::string& a, const std::string& b) {
    return Upper(a) < Upper(b);
}

// The number after `prefix` in a tty name ("ttyS3" → 3); -1 when the name is not prefix and digits.
int TtyIndex(std::string_view name, std::string_view prefix) {
    // A bare prefix such as "ttyS" has no digits and is rejected here rather than handed to
    // from_chars.
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return -1;
    int index = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(first, last, index);
    // The whole rest must parse: "ttyUSB0x" stops early and gives -1, and a number too large for
    // int fails with result_out_of_range and also gives -1.
    return ec == std::errc() && ptr == last ? index : -1;
}

// A driver names every line it could have; "type" 0 means no UART answered there.
bool HasUart(const fs::path& ttyEntry) {
    // A missing or unreadable "type" file fails the stream, so such a line counts as having no
    // UART.
    std::ifstream type(ttyEntry / "type");
    int value = 0;
    return type && (type >> value) && value != 0;
}

std::string RawName(int number) {
    return "COM" + std::to_string(number);
}

}  // namespace

SerialPortCatalog::SerialPortCatalog(PortMap map, std::string ttyClassFolder, std::string deviceFolder)
    : map_(std::move(map)), ttyClass_(std::move(ttyClassFolder)), devices_(std::move(deviceFolder)) {
    map_.SetTtyClassFolder(ttyClass_);
}

// Returns the first by-id link, in directory order, whose target ends in ttyName, e.g. a link to
// "../../ttyUSB0" for "ttyUSB0". Without a by-id folder or a match it falls back to
// "<devices>/ttyUSB0".
std::string SerialPortCatalog::ByIdPath(const std::string& ttyName) const {
    std::error_code ec;
    const fs::path byId = fs::path(devices_) / "serial" / "by-id";
    // Errors end the loop through ec instead of throwing.
    for (fs::directory_iterator it(byId, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (!linkError && target.filename() == ttyName) return it->path().string();
    }
    return (fs::path(devices_) / ttyName).string();
}

std::vector<std::string> SerialPortCatalog::RawNames() {
    std::vector<std::string> names;
    std::vector<std::string> adapters;
    std::error_code ec;
    for (fs::directory_iterator it(ttyClass_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "ttyS0" gives index 0 and so "COM1".
        if (const int index = TtyIndex(name, "ttyS"); index >= 0) {
            if (HasUart(it->path())) names.push_back(RawName(index + 1));
        } else if (TtyIndex(name, "ttyUSB") >= 0 || TtyIndex(name, "ttyACM") >= 0) {
            adapters.push_back(name);
        }
    }
    // The directory's order is the file system's: numbers are handed out in name order, the same each time.
    std::sort(adapters.begin(), adapters.end());
    for (const std::string& adapter : adapters) {
        try {
            // A result of 0 or less means the map gave no number, and the adapter is skipped.
            if (const int n = map_.NumberForAdapter(ByIdPath(adapter)); n > 0) names.push_back(RawName(n));
        } catch (const std::exception&) {
            // A map that cannot be read or written gives the adapter no number: it is not listed.
        }
    }
    // A map entry can repeat a name already pushed, so RawNames may hold duplicates;
    // ListSerialPorts removes them.
    for (const PortMapEntry& entry : map_.Entries()) {
        std::error_code existsError;
        // An error while checking counts as the device not existing.
        if (fs::exists(entry.Device, existsError)) names.push_back(RawName(entry.Number));
    }
    return names;
}

std::vector<std::string> SerialPortCatalog::ListSerialPorts() {
    return NormalizePortNames(RawNames());
}

std::vector<std::string> NormalizePortNames(const std::vector<std::string>& raw) {
    std::vector<std::string> sorted = raw;
    // The sort is stable, so unique keeps the first of case variants such as "com3" and "COM3".
    // Both upper-case to the same text anyway.
    std::stable_sort(sorted.begin(), sorted.end(), LessNoCase);
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }),
                 sorted.end());
    std::vector<std::string> list;
    for (const std::string& name : sorted) {
        std::string text = Upper(name);
        // The check runs after upper-casing, so "lpt1" is dropped too.
        if (text.find("LPT") != std::string::npos) continue;
        // Only the first occurrence is changed: "COM3" becomes "COM 3". A name without "COM", such
        // as "SERIAL1", becomes "COM 1" on the next line.
        if (const auto at = text.find("COM"); at != std::string::npos) text.replace(at, 3, "COM ");
        if (const auto at = text.find("SERIAL"); at != std::string::npos) text.replace(at, 6, "COM ");
        list.push_back(std::move(text));
    }
    return list;
}

}  // namespace quelvin
