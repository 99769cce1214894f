#pragma once
// Reading a second-generation monitor out: the logic behind the download dialog. It opens the link library,
// picks the port, wakes the monitor, downloads the configuration record and the readings, fetches the serial
// number and closes the port, showing its progress through a TransferDisplay, and reports the outcome by its
// result code and a warning box or, in a command-file run, the result file. The record, the readings and the
// serial number stay until the next run, for the main window and the saver.

#include "monitor/TransferDisplay.h"
#include "monitor/TransferNotices.h"
#include "monitor/TransferServices.h"
#include "monitor/merlo2/M2NotificationRouter.h"
#include "monitor_link/include/m2dllprj.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quelvin {

class TMerlo2Object;

class M2DownloadRun {
public:
    // The result codes; the result code becomes the dialog's modal result.
    static constexpr int kDone = 1;
    static constexpr int kFailed = 2;
    static constexpr int kAborted = 3;

    M2DownloadRun(TransferServices services, TMerlo2Object& facade);
    M2DownloadRun(const M2DownloadRun&) = delete;
    M2DownloadRun& operator=(const M2DownloadRun&) = delete;

    // The dialog is shown: result code 0, the list emptied, Abort shown in place of Cancel.
    void Show();
    // The whole download (the link library pumps the host while it waits); returns the result code.
    int RunDownload();
    // The library's notification (message 1025) with its code and value; returns the answer.
    int32_t HandleNotification(uint32_t code, int32_t value);

    // The buttons: each writes its line to the program log, disables itself, sets the result code (3 Abort,
    // 2 Cancel) while it is still 0, and requests the abort. Returns the modal result to set (the result
    // code), which closes the dialog when the run returns.
    int AbortPressed();
    int CancelPressed();

    void AddLogLine(const std::string& text) { display_.AddLogLine(text); }
    // WakeUp: the stored reading count, or -1 when the monitor did not wake.
    int WakeMonitor();

    const std::vector<TM2DllBPRec>& GetReadings() const { return readings_; }
    // Bytes 0-31 (12 bytes from 32) of the record with every zero byte left out.
    std::string GetPatientName() const;
    std::string GetPatientID() const;
    const TM2UploadRecord& Record() const { return record_; }
    const std::string& SerialNumber() const { return serial_; }
    int ResultCode() const { return resultCode_; }
    int WakeUpCount() const { return wakeCount_; }

    TransferDisplay& Display() { return display_; }
    const TransferDisplay& Display() const { return display_; }
    bool AbortVisible() const { return abortVisible_; }
    bool AbortEnabled() const { return abortEnabled_; }
    bool CancelVisible() const { return !abortVisible_; }
    bool CancelEnabled() const { return cancelEnabled_; }

private:
    enum class FailureKind { A, B, C };

    int Fail(FailureKind kind, const std::string& text);
    void SetButtons(bool abortVisible, bool abortEnabled, bool cancelEnabled);

    TransferServices services_;
    TMerlo2Object& facade_;
    TransferDisplay display_;
    TransferNotices notices_;
    M2Registration registration_;
    TActionFile* commandFile_ = nullptr;

    TM2UploadRecord record_{};
    std::vector<TM2DllBPRec> readings_;
    std::string serial_;
    int wakeCount_ = 0;
    int resultCode_ = 0;
    bool abortVisible_ = true;
    bool abortEnabled_ = true;
    bool cancelEnabled_ = true;
};

}  // namespace quelvin
