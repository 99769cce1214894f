#pragma once
// The USB backend over libftdi1 and libusb-1.0: FTDI devices listed by libftdi (FTDI's default vendor and
// product IDs), their texts read from sysfs (reading string descriptors would need the device opened, which
// fails without the udev rule), a channel per open cable whose one I/O thread owns the libftdi context, and
// libusb's hot-plug callbacks serviced by a thread of their own, which only queue events.
//
// Location: the bus number in bits 24-31 and the port path from the root hub in bits 0-23, four bits a
// level from bits 20-23 down (ports 1-15, at most six levels, 0 ends the path). A path that does not fit
// keeps 0 in bits 20-23, where no real device sits, and a 20-bit hash of the path below. Devices are
// compared across libusb contexts by this value, never by pointer.

#include "sysio/usb/UsbBackend.h"

#include <memory>
#include <span>
#include <string>

namespace quelvin {

uint32_t PackUsbLocation(uint8_t bus, std::span<const uint8_t> ports);
// The device's folder name under /sys/bus/usb/devices, e.g. "1-2.3".
std::string SysfsUsbName(uint8_t bus, std::span<const uint8_t> ports);
// FTDI's chip type numbers from the device's release number (bcdDevice): 0x0600 is an FT232R (5).
uint32_t FtdiTypeFromRelease(uint16_t bcdDevice);
// A version as major * 65536 + minor * 256 + micro (1.5 gives 0x00010500).
uint32_t PackVersion(int major, int minor, int micro);

std::shared_ptr<UsbBackend> MakeFtdiBackend();

}  // namespace quelvin
