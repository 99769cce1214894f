/*
 * Wraps the second-generation link library's exports. Port choice prefers a single attached cable
 * over a numbered serial port. The port tests open a port, wake the monitor where asked and close
 * the serial side. The two transfer dialogs are reached through launchers installed from outside.
 */
#include "monitor/merlo2/Merlo2Object.h"

#include "core/settings/ConfigFile.h"
#include "monitor_link/include/m2dllprj.h"

#include <algorithm>

namespace quelvin {

namespace {

// A port number as the exports take it. Numbers past 16 bits become 65535, which the library refuses, rather
// than wrapping round to a port that exists.
uint16_t PortArg(int n) {
    // A negative number is also turned into 65535, and 3 stays 3.
    return n < 0 || n > 65535 ? uint16_t{65535} : static_cast<uint16_t>(n);
}

}  // namespace

TMerlo2Object::TMerlo2Object(TConfigFile& settings) : settings_(settings) {}

void TMerlo2Object::SetUploadLauncher(M2UploadLauncher launcher) {
    upload_ = std::move(launcher);
}

void TMerlo2Object::SetDownloadLauncher(M2DownloadLauncher launcher) {
    download_ = std::move(launcher);
}

int TMerlo2Object::ShowUploadDialog() {
    return upload_ ? upload_() : 0;
}

int TMerlo2Object::ShowDownloadDialog() {
    return download_.Show ? download_.Show() : 0;
}

std::string TMerlo2Object::GetPatientName() {
    return download_.PatientName ? download_.PatientName() : std::string();
}

std::string TMerlo2Object::GetPatientID() {
    return download_.PatientID ? download_.PatientID() : std::string();
}

TM2UploadRecord TMerlo2Object::GetDownloadRecord() {
    return download_.Record ? download_.Record() : TM2UploadRecord{};
}

std::vector<TM2DllBPRec> TMerlo2Object::GetDownloadReadings() {
    return download_.Readings ? download_.Readings() : std::vector<TM2DllBPRec>{};
}

void TMerlo2Object::SetDebug(uint16_t flags) {
    // With logging off, neither the remembered flags nor the library change.
    if (!settings_.GetLogEnabled()) return;
    debugFlags_ = flags;
    Debug(flags);
}

int TMerlo2Object::USBDeviceIndex() {
    int32_t count = 0;
    // A failed count call, no cable and two cables all give -1.
    if (GetUSBDeviceCount(&count) != 1 || count != 1) return -1;
    TM2USBDeviceInfo info{};
    if (GetUSBDeviceInfo(0, &info) != 1) return -1;
    return info.ListIndex;
}

bool TMerlo2Object::USBPresent() {
    return USBDeviceIndex() >= 0;
}

int TMerlo2Object::SelectPort(int n) {
    // The cable wins over serial port `n`: the serial port is closed first and `n` is ignored.
    if (USBPresent()) {
        SetComPort(0);
        return SetUSBPort(0);
    }
    if (n >= 1) return SetComPort(PortArg(n));
    // With no cable and n below 1, no port is touched.
    return 0;
}

int TMerlo2Object::ClosePort() {
    SetComPort(0);
    SetUSBPort(-1);
    // Returns 1 whatever the two exports answered.
    return 1;
}

bool TMerlo2Object::TestPort(int n) {
    if (Init(0, 0) == 0) return false;
    uint16_t opened = 0;
    if (n != 0) {
        opened = SetComPort(PortArg(n));
    } else {
        SetComPort(0);
        // Without a cable, -1 is passed as the cable index.
        opened = SetUSBPort(USBPresent() ? 0 : -1);
    }
    if (opened == 0) return false;
    uint16_t count = 0;
    const bool awake = WakeUp(count);
    // Only the serial port is closed: an opened cable stays open for the transfer that follows.
    SetComPort(0);
    return awake;
}

bool TMerlo2Object::TestComPort(int n) {
    if (Init(0, 0) == 0) return false;
    const uint16_t r = SetComPort(PortArg(n));
    // The port is closed right after opening; only the opening's success is reported.
    SetComPort(0);
    return r != 0;
}

uint16_t TMerlo2Object::GetDLLVersion() {
    return GetVersion();
}

bool TMerlo2Object::WakeUp(uint16_t& count) {
    int16_t raw = 0;
    // Calls the library's global export, which the member's own name would otherwise hide. On
    // failure `count` keeps its old value. A raw value of -1 is read as 65535.
    if (::WakeUp(&raw) == 0) return false;
    count = static_cast<uint16_t>(raw);
    return true;
}

TMerlo2Object& Merlo2Object() {
    // Built on first call over the program's settings object.
    static TMerlo2Object object(ConfigFile());
    return object;
}

}  // namespace quelvin
