#pragma once
// Values read out of the monitor's replies: firmware version, battery voltage, switch bits and the
// configuration bytes kept in two copies.

#include "monitor_link/LinkTypes.h"

#include <array>
#include <optional>
#include <string_view>

namespace m2link {

// "M2 x.yy" gives x.yy * 100, "." being the decimal separator whatever the locale, rounded half to even.
// Any other text, or one that does not convert, gives 0.
uint16_t FirmwareVersionFromText(std::string_view text);

// Battery counts c of the status reply: c * 5 / 1024 volts in hundredths of a volt, half to even.
uint16_t BatteryHundredthsFromCounts(uint16_t counts);

struct SwitchStates {
    bool Display = false;
    bool StartKey = false;
    bool Scheduler = false;
};

// Byte 36 of the 37-byte status reply: bit 1 display, bit 2 start key, bit 3 scheduler.
SwitchStates SwitchesFromStatusByte(uint8_t bits);

using ConfigBytes = std::array<uint8_t, 7>;

// Of the 18-byte reply: bytes 1-7 when byte 0 is 1, else bytes 10-16 when byte 9 is 1, else nothing.
std::optional<ConfigBytes> ConfigBytesFromReply(ByteView reply);

// Bit 4 of the second configuration byte is set while the time dither is off.
bool TimeDitherOn(const ConfigBytes& config);

}  // namespace m2link
