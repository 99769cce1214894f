/*
 * Opens a numbered serial port by looking its device up in the port map, read from its file on
 * each call, and wraps the opened port as the engine's transport.
 */
#include "monitor_link/SerialTransport.h"

#include "monitor_link/LinkLog.h"
#include "sysio/ports/PortMap.h"

namespace m2link {

namespace {

constexpr uint32_t kBaud = 9600;

// Lets the port map and serial port send their notes to the link log.
void InfoLine(const std::string& line) {
    LogInfo(line);
}

}  // namespace

std::unique_ptr<quelvin::Transport> OpenMappedSerialPort(uint8_t port) {
    const quelvin::PortMap map(quelvin::PortMap::DefaultFile(), &InfoLine);
    const quelvin::PortMapEntry entry = map.Lookup(port);
    std::string error;
    auto serial = quelvin::SerialPort::Open(entry, kBaud, error, &InfoLine);
    if (!serial) {
        LogInfo(FormatText("Serial port %d not opened: %s", static_cast<int>(port), error.c_str()));
        return nullptr;
    }
    return std::make_unique<SerialTransport>(std::move(serial));
}

}  // namespace m2link
