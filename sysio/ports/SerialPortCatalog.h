#pragma once
// The serial ports of the machine, as the settings dialog lists them: the built-in ports that have a UART
// (ttyS* whose sysfs "type" is not 0), every USB serial adapter (ttyUSB*, ttyACM*) and the port-map entries
// whose device exists. Each is named "COM<n>" by its number in the port map, then normalised ("COM 1").
// The sysfs and device folders are parameters, so that tests can make a machine of their own.

#include "sysio/ports/PortMap.h"

#include <string>
#include <vector>

namespace quelvin {

class SerialPortCatalog {
public:
    // Sets the map's tty class folder to `ttyClassFolder`, so that an adapter's new number stays clear of the
    // built-in ports found there.
    explicit SerialPortCatalog(PortMap map, std::string ttyClassFolder = "/sys/class/tty",
                               std::string deviceFolder = "/dev");

    // The raw names "COM<n>", one per port found, in no particular order. An adapter gets its number from
    // NumberForAdapter by its /dev/serial/by-id path (its /dev path when it has none), which may write the
    // map; an adapter that gets no number (every number taken, a map that cannot be written) is left out.
    std::vector<std::string> RawNames();
    // The normalised names of RawNames.
    std::vector<std::string> ListSerialPorts();

private:
    std::string ByIdPath(const std::string& ttyName) const;

    PortMap map_;
    std::string ttyClass_;
    std::string devices_;
};

// The port list of the raw names: sorted and made unique without regard to case by the raw names; each
// upper-cased, dropped when it holds "LPT", else its first "COM" becomes "COM " and then its first "SERIAL"
// "COM ". So "COM3", "com10", "Serial1" give "COM 10", "COM 3", "COM 1".
std::vector<std::string> NormalizePortNames(const std::vector<std::string>& raw);

}  // namespace quelvin
