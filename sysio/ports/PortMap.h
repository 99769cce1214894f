#pragma once
// The port map: serial-port numbers, as settings, command files and the link libraries carry them, to device
// paths. "portmap.txt" beside the program (or the file named by QUELVIN_PORT_MAP) holds lines
// "n=<device path>" with an optional " observer=<socket path>"; a number not in it means /dev/ttyS{n-1}.
// The file is read again for every look-up, so an entry that another process adds is used at the next open.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvin {

// Receives the information lines of the port code (a skipped map line, a port without modem lines).
using PortInfoSink = std::function<void(const std::string& line)>;

struct PortMapEntry {
    int Number = 0;
    std::string Device;
    std::string Observer;  // a datagram socket told of every line change; empty: none
    bool operator==(const PortMapEntry&) const = default;
};

class PortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 254;

    // QUELVIN_PORT_MAP when it is set and not empty, else "portmap.txt" in the folder of the running program.
    static std::string DefaultFile();

    explicit PortMap(std::string file, PortInfoSink info = {});

    const std::string& File() const { return file_; }
    // Where the serial ports' sysfs entries are looked for when a free number is chosen.
    void SetTtyClassFolder(std::string folder) { ttyClass_ = std::move(folder); }

    // The entries as the file holds them now, by number; malformed lines are skipped with an information
    // line.
    std::vector<PortMapEntry> Entries() const;
    std::optional<PortMapEntry> Find(int number) const;
    // The entry for `number`, or /dev/ttyS{number-1} without an observer.
    PortMapEntry Lookup(int number) const;

    // Adds the entry or replaces the one with its number. Raises EFileWriteError, or EFileReadError for a
    // map that exists but cannot be read (core/ini/AtomicFile.h); the file is then untouched.
    void Set(const PortMapEntry& entry);
    // False when the number had no entry.
    bool Remove(int number);
    // The number of a USB serial adapter, kept by its /dev/serial/by-id path: the number it already has, else
    // the lowest number that has no entry and no serial port of the machine behind /dev/ttyS{n-1}, which is
    // then written to the map. 0 when every number is taken.
    int NumberForAdapter(const std::string& byIdPath);

    static std::string DefaultDevice(int number);

private:
    std::vector<PortMapEntry> Load(bool forChange) const;
    std::vector<PortMapEntry> Parse(const std::string& text) const;
    void Write(const std::vector<PortMapEntry>& entries) const;
    bool MachinePortAt(int number) const;
    void Info(const std::string& line) const;

    std::string file_;
    PortInfoSink info_;
    std::string ttyClass_ = "/sys/class/tty";
};

}  // namespace quelvin
