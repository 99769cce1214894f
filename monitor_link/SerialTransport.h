#pragma once
// The engine's transport over a termios serial port (sysio/ports/SerialTransport.h, shared with the
// first-generation link) and the opener that SetComPort uses: port n through the port map, read anew at every
// open.

#include "sysio/ports/SerialTransport.h"

#include <memory>

namespace m2link {

using quelvin::SerialTransport;

// Serial port n (1-254) at 9600 baud through the port map; null when it does not open, the reason logged
// as an "INF" line.
std::unique_ptr<quelvin::Transport> OpenMappedSerialPort(uint8_t port);

}  // namespace m2link
