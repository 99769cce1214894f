#pragma once
// The program's one handle on the second-generation monitor's link library: port choice, closing, port tests,
// the debug switch, the version and the two transfer dialogs. It calls the library's exports only; the
// program links libm2dllprj.so, the tests the same exports in-process.

#include "monitor_link/include/m2dllprj.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class TConfigFile;

// What the dialog layer installs at start-up so that this Qt-free object can open the transfer dialogs.
struct M2DownloadLauncher {
    std::function<int()> Show;                 // runs the download dialog; its modal result
    std::function<std::string()> PatientName;  // of the last download, from the dialog that ran it
    std::function<std::string()> PatientID;
    // The configuration record and the readings of the last download, for the saver.
    std::function<TM2UploadRecord()> Record;
    std::function<std::vector<TM2DllBPRec>()> Readings;
};
using M2UploadLauncher = std::function<int()>;  // runs the program-study dialog; its result

class TMerlo2Object {
public:
    // "Log Enabled" is read from `settings` at each SetDebug.
    explicit TMerlo2Object(TConfigFile& settings);

    void SetUploadLauncher(M2UploadLauncher launcher);
    void SetDownloadLauncher(M2DownloadLauncher launcher);

    // The installed launcher's result; 0 when none is installed.
    int ShowUploadDialog();
    int ShowDownloadDialog();
    // From the download launcher's dialog; empty when none is installed.
    std::string GetPatientName();
    std::string GetPatientID();
    // The last download's record (zeros) and readings (none) from the launcher's dialog.
    TM2UploadRecord GetDownloadRecord();
    std::vector<TM2DllBPRec> GetDownloadReadings();

    // Only with "Log Enabled" on: remembers the flags and hands them to the library.
    void SetDebug(uint16_t flags);
    uint16_t DebugFlags() const { return debugFlags_; }

    // The one matching cable's index in the driver's full device list; -1 unless exactly one is attached.
    int USBDeviceIndex();
    bool USBPresent();
    // The cable when exactly one is attached, else serial port n (n >= 1), else nothing (0).
    int SelectPort(int n);
    // Closes the serial port and the cable; 1.
    int ClosePort();
    // Whether a monitor answers on port n (0: the cable). Switches the library's notifications off.
    bool TestPort(int n);
    // Whether serial port n opens. Switches the library's notifications off.
    bool TestComPort(int n);
    uint16_t GetDLLVersion();

    // WakeUp; on success the stored reading count, read unsigned (the export hands it out as signed 16 bits).
    bool WakeUp(uint16_t& count);

private:
    TConfigFile& settings_;
    uint16_t debugFlags_ = 0;
    M2UploadLauncher upload_;
    M2DownloadLauncher download_;
};

// The program-wide object, made on first use over the program's settings.
TMerlo2Object& Merlo2Object();

}  // namespace quelvin
