// The monitor's command set on the link object: one exchange each, with the wait and reply length the
// monitor needs.

#include "monitor_link/Bcd.h"
#include "monitor_link/LinkLog.h"
#include "monitor_link/TMerlo2.h"

#include <algorithm>
#include <cstring>

namespace m2link {

using namespace std::chrono_literals;

namespace {

// These waits are in seconds and go to Query or Command as waitSeconds. Single-field queries and
// the setters use this wait.
constexpr int kShortWait = 3;  // seconds
// Scratchpad page reads and writes get a longer wait than single-field queries.
constexpr int kPageWait = 5;
// Erasing the memory gets the longest wait of any command here.
constexpr int kEraseWait = 25;
constexpr int kSends = 5;  // sends while the monitor answers busy

// Reads the bytes at and at+1 as a little-endian value, so bytes 0x34, 0x12 give 0x1234. Every
// caller checks the reply length first, which keeps at+1 in range.
uint16_t Le16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

// Every write-style command goes through here, so each gets the same kSends budget. Only the wait
// differs from one command to the next.
bool TMerlo2::SimpleCommand(ByteView payload, int waitSeconds) {
    return Command(payload, waitSeconds, kSends);
}

// This sends the same one-byte request as ReadSerialNumber; the two differ only in how many reply
// bytes are asked for and kept. A reply of any length but 7 fails and leaves text untouched.
bool TMerlo2::ReadFirmwareText(std::string& text) {
    const uint8_t cmd[] = {0x00};
    const Bytes reply = Query(cmd, 7, kShortWait);
    if (reply.size() != 7) return false;
    text.assign(reply.begin(), reply.end());
    return true;
}

// Returns 0 for a failed read. Callers that compare against a minimum version therefore treat an
// unreadable monitor as too old.
uint16_t TMerlo2::FirmwareVersion() {
    std::string text;
    if (!ReadFirmwareText(text)) return 0;
    return FirmwareVersionFromText(text);
}

// This asks for 48 bytes and keeps bytes 36 to 47, twelve in all, as the serial text.
bool TMerlo2::ReadSerialNumber(std::string& serial) {
    const uint8_t cmd[] = {0x00};
    const Bytes reply = Query(cmd, 48, kShortWait);
    if (reply.size() != 48) return false;
    serial.assign(reply.begin() + 36, reply.end());
    return true;
}

// This sends the same request as ReadSwitches but asks for 28 bytes. The voltage comes from the
// counts in bytes 26 and 27.
bool TMerlo2::ReadBatteryVoltage(uint16_t& hundredths) {
    const uint8_t cmd[] = {0x05};
    const Bytes reply = Query(cmd, 28, kShortWait);
    if (reply.size() != 28) return false;
    hundredths = BatteryHundredthsFromCounts(Le16(reply, 26));
    return true;
}

// This asks for a 37-byte reply, and byte 36 carries the switch states. Each output is normalised
// to 0 or 1.
bool TMerlo2::ReadSwitches(uint8_t& display, uint8_t& startKey, uint8_t& scheduler) {
    const uint8_t cmd[] = {0x05};
    const Bytes reply = Query(cmd, 37, kShortWait);
    if (reply.size() != 37) return false;
    const SwitchStates s = SwitchesFromStatusByte(reply[36]);
    display = s.Display ? 1 : 0;
    startKey = s.StartKey ? 1 : 0;
    scheduler = s.Scheduler ? 1 : 0;
    return true;
}

// This fails on a wrong reply length or when ConfigBytesFromReply yields nothing. bytes is written
// only on success.
bool TMerlo2::ReadConfigBytes(ConfigBytes& bytes) {
    const uint8_t cmd[] = {0x40};
    const Bytes reply = Query(cmd, 18, kShortWait);
    if (reply.size() != 18) return false;
    const auto copy = ConfigBytesFromReply(reply);
    if (!copy) return false;
    bytes = *copy;
    return true;
}

// Each call runs a fresh ReadConfigBytes query; ReadTimeDither does the same rather than sharing a
// cached copy.
bool TMerlo2::ReadConfigByte(uint8_t& value) {
    ConfigBytes bytes{};
    if (!ReadConfigBytes(bytes)) return false;
    value = bytes[0];
    return true;
}

bool TMerlo2::ReadTimeDither(uint8_t& on) {
    ConfigBytes bytes{};
    if (!ReadConfigBytes(bytes)) return false;
    on = TimeDitherOn(bytes) ? 1 : 0;
    return true;
}

// diagnostics is zeroed first, so a failed read hands back all zeros. A short reply also pauses
// 500 ms before failing. Only sizeof(TM2Diagnostics) bytes are ever copied.
bool TMerlo2::ReadDiagnostics(TM2Diagnostics& diagnostics) {
    std::memset(&diagnostics, 0, sizeof diagnostics);
    const uint8_t cmd[] = {'E'};
    const Bytes reply = Query(cmd, sizeof(TM2Diagnostics), kShortWait);
    if (reply.size() < sizeof(TM2Diagnostics)) {
        Pause(500ms);
        return false;
    }
    std::memcpy(&diagnostics, reply.data(), sizeof diagnostics);
    return true;
}

// The reply echoes the page number in byte 0, followed by 8 data bytes. A wrong length or a
// mismatched echo is logged in printable form and fails.
bool TMerlo2::ReadScratchpadPage(uint8_t page, std::array<uint8_t, 8>& data) {
    const uint8_t cmd[] = {';', page};
    const Bytes reply = Query(cmd, 9, kPageWait);
    if (reply.size() != 9 || reply[0] != page) {
        DebugOut(FormatText("[%d %s]", page, BytesToPrintable(reply).c_str()));
        return false;
    }
    std::copy(reply.begin() + 1, reply.end(), data.begin());
    return true;
}

// data is cut or space-padded to 8 bytes, so two bytes become those two plus six spaces. The write
// counts only when a read-back returns exactly the padded bytes.
bool TMerlo2::WriteScratchpadPage(uint8_t page, ByteView data) {
    std::array<uint8_t, 8> padded;
    padded.fill(' ');
    std::copy_n(data.begin(), std::min<size_t>(data.size(), padded.size()), padded.begin());
    std::array<uint8_t, 10> cmd{':', page};
    std::copy(padded.begin(), padded.end(), cmd.begin() + 2);
    if (!SimpleCommand(cmd, kPageWait)) return false;
    std::array<uint8_t, 8> readBack{};
    return ReadScratchpadPage(page, readBack) && readBack == padded;
}

// result packs reply bytes 4 to 7 little-endian and is filled even when reply[7] is not 1. A short
// reply leaves result at 0. Because reply[7] is the top byte, a successful result always has 1 in
// bits 24 to 31.
bool TMerlo2::ToshibaRequest(uint8_t reg, uint8_t value1, uint8_t value2, int waitSeconds, uint32_t& result) {
    const uint8_t cmd[] = {'~', reg, value1, value2};
    const Bytes reply = Query(cmd, 8, waitSeconds);
    result = 0;
    if (reply.size() != 8) return false;
    result = static_cast<uint32_t>(reply[4]) | static_cast<uint32_t>(reply[5]) << 8 |
             static_cast<uint32_t>(reply[6]) << 16 | static_cast<uint32_t>(reply[7]) << 24;
    return reply[7] == 1;
}

// The version is built from result bytes 1 and 2 (reply bytes 5 and 6), with byte 5 high. For
// example, 0x01 and 0x20 give 0x0120, which is 288. A result of 0 means the request failed.
uint16_t TMerlo2::ToshibaVersion() {
    uint32_t result = 0;
    if (!ToshibaRequest(0x21, 0, 0, kShortWait, result)) return 0;
    const unsigned byte5 = (result >> 8) & 0xFF;
    const unsigned byte6 = (result >> 16) & 0xFF;
    return static_cast<uint16_t>(byte5 * 256 + byte6);
}

// The six-byte reply holds a valid flag, then BCD hour, minute, month, day and year within the
// century. Seconds are set to 0. Timestamp 0 never goes through DateCorrection, and the correction
// runs only when one is set.
bool TMerlo2::ReadTimestamp(uint8_t n, bool applyCorrection, TM2DateTime& stamp) {
    const uint8_t cmd[] = {'8', n};
    const Bytes reply = Query(cmd, 6, kShortWait);
    if (reply.size() != 6) return false;
    TM2DateTime t{};
    t.Index = n;
    t.Valid = reply[0] == 1 ? 1 : 0;
    t.Hour = FromBcd(reply[1]);
    t.Minute = FromBcd(reply[2]);
    t.Second = 0;
    uint16_t month = FromBcd(reply[3]);
    uint16_t day = FromBcd(reply[4]);
    uint16_t year = static_cast<uint16_t>(2000 + FromBcd(reply[5]));
    if (n > 0 && applyCorrection && DateCorrection) DateCorrection(year, month, day);
    t.Year = year;
    t.Month = month;
    t.Day = day;
    stamp = t;
    return true;
}

// MarkStudyStart calls this with n 0, the slot that ReadTimestamp leaves uncorrected.
bool TMerlo2::LatchTimestamp(uint8_t n) {
    const uint8_t cmd[] = {'7', n};
    return SimpleCommand(cmd, kShortWait);
}

bool TMerlo2::MarkStudyStart() {
    return LatchTimestamp(0);
}

// Hour and minute are sent as BCD, while index, interval and kind go raw. This is the layout
// ReadScheduleEntry decodes.
bool TMerlo2::WriteScheduleEntry(const TM2ScheduleEntry& entry) {
    const uint8_t cmd[] = {'5',       entry.Index, ToBcd(entry.Hour), ToBcd(entry.Minute), entry.Interval,
                           entry.Kind};
    return SimpleCommand(cmd, kShortWait);
}

// This fails unless reply byte 0 is 1. entry is touched only on success, and is then marked valid.
bool TMerlo2::ReadScheduleEntry(uint8_t index, TM2ScheduleEntry& entry) {
    const uint8_t cmd[] = {'6', index};
    const Bytes reply = Query(cmd, 5, kShortWait);
    if (reply.size() != 5 || reply[0] != 1) return false;
    entry.Index = index;
    entry.Hour = FromBcd(reply[1]);
    entry.Minute = FromBcd(reply[2]);
    entry.Interval = reply[3];
    entry.Kind = reply[4];
    entry.Valid = 1;
    return true;
}

// Returns -1 on a failed query, so callers can tell failure apart from a count of 0. A real count
// is the two reply bytes read little-endian, from 0 to 65535.
int32_t TMerlo2::ReadReadingCount() {
    const uint8_t cmd[] = {'4', 0x04, 0x00};
    const Bytes reply = Query(cmd, 2, kShortWait);
    if (reply.size() != 2) return -1;
    return Le16(reply, 0);
}

bool TMerlo2::EraseMemory() {
    const uint8_t cmd[] = {'4', 'E', 'E'};
    return SimpleCommand(cmd, kEraseWait);
}

// Any nonzero on is sent as 1; SetStartKey and SetScheduler normalise the same way.
bool TMerlo2::SetDisplay(uint8_t on) {
    const uint8_t cmd[] = {0x10, ';', static_cast<uint8_t>(on != 0 ? 1 : 0)};
    return SimpleCommand(cmd, kShortWait);
}

bool TMerlo2::SetStartKey(uint8_t on) {
    const uint8_t cmd[] = {0x10, '<', static_cast<uint8_t>(on != 0 ? 1 : 0)};
    return SimpleCommand(cmd, kShortWait);
}

bool TMerlo2::SetScheduler(uint8_t on) {
    const uint8_t cmd[] = {0x10, '9', static_cast<uint8_t>(on != 0 ? 1 : 0)};
    return SimpleCommand(cmd, kShortWait);
}

// value is sent unchanged, unlike the on/off setters above.
bool TMerlo2::SetAutoSleep(uint8_t value) {
    const uint8_t cmd[] = {0x10, 0x15, value};
    return SimpleCommand(cmd, kShortWait);
}

bool TMerlo2::SendGoToSleep() {
    const uint8_t cmd[] = {0x10, 'D', 0x07};
    return SimpleCommand(cmd, kShortWait);
}

bool TMerlo2::SendProgramStepD05() {
    const uint8_t cmd[] = {0x10, 'D', 0x05};
    return SimpleCommand(cmd, kShortWait);
}

bool TMerlo2::SendProgramStepC00() {
    const uint8_t cmd[] = {0x10, 'C', 0x00};
    return SimpleCommand(cmd, kShortWait);
}

// Both outputs are zeroed first, so a failure returns 0s. Firmware below 252 fails after
// FirmwareVersion's own query, without asking for the pressures.
bool TMerlo2::ReadPressures(uint16_t& maxPressure, uint16_t& targetPressure) {
    maxPressure = 0;
    targetPressure = 0;
    if (FirmwareVersion() < 252) return false;
    const uint8_t cmd[] = {0x10, '6', 0x00};
    const Bytes reply = Query(cmd, 6, kShortWait);
    if (reply.size() != 6) return false;
    maxPressure = Le16(reply, 0);
    targetPressure = Le16(reply, 2);
    return true;
}

// The pressure is sent low byte first, so 300 (0x012C) goes out as 0x2C, 0x01.
bool TMerlo2::WriteMaxPressure(uint16_t pressure) {
    const uint8_t cmd[] = {0x16, static_cast<uint8_t>(pressure & 0xFF), static_cast<uint8_t>(pressure >> 8)};
    return SimpleCommand(cmd, kShortWait);
}

bool TMerlo2::WriteTargetPressure(uint16_t pressure) {
    const uint8_t cmd[] = {0x17, static_cast<uint8_t>(pressure & 0xFF), static_cast<uint8_t>(pressure >> 8)};
    return SimpleCommand(cmd, kShortWait);
}

// The command is value followed by six zero bytes, eight bytes in all.
bool TMerlo2::WriteConfigByte(uint8_t value) {
    const uint8_t cmd[] = {'?', value, 0, 0, 0, 0, 0, 0};
    return SimpleCommand(cmd, kShortWait);
}

// There is no firmware check here; SetTimeDither makes that check before calling.
bool TMerlo2::WriteTimeDither(uint8_t value) {
    const uint8_t cmd[] = {0xB4, value};
    return SimpleCommand(cmd, kShortWait);
}

}  // namespace m2link
