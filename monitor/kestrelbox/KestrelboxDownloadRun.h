#pragma once
// Reading the older monitor model out: the logic behind its download dialog. It opens the serial port, runs
// the link's download, closes the port and turns the outcome into the dialog's result: 1 done (caption text
// 11), 2 failed, 3 aborted by the user. While it lives it shows the link's handshake and block progress and,
// with "Log Enabled", logs the link's traffic ("QUELR" received, "QUELX" sent).

#include "monitor/TransferDisplay.h"
#include "monitor/TransferServices.h"

#include <cstdint>
#include <span>
#include <string>

namespace quelvin {

class TKestrelbox;

class KestrelboxDownloadRun {
public:
    // The result codes; the result code becomes the dialog's modal result.
    static constexpr int kRunning = 0;
    static constexpr int kDone = 1;
    static constexpr int kFailed = 2;
    static constexpr int kAborted = 3;

    // Binds the link's block, handshake and traffic events to this logic; it unbinds them when it goes
    // unless a newer logic has bound them since.
    KestrelboxDownloadRun(TransferServices services, TKestrelbox& link);
    ~KestrelboxDownloadRun();
    KestrelboxDownloadRun(const KestrelboxDownloadRun&) = delete;
    KestrelboxDownloadRun& operator=(const KestrelboxDownloadRun&) = delete;

    // The whole download; returns the result code. 1 only for a complete transfer, 3 only after Abort.
    int RunDownload();
    // The link's events: block `block` of `total` arrived; handshake step `step` began.
    void BlockProgress(int block, int total);
    void HandshakeProgress(int step);

    // Abort: its line, the aborted flag, the link's Abort, result 3 while the result is still 0. Returns the
    // modal result to set (the result code).
    int AbortPressed();
    // Cancel and Escape: its line, result 2 while still 0; the transfer goes on. Returns the modal result.
    int CancelPressed();

    // The link's traffic, only with "Log Enabled": one hex line of the program log under `name`.
    void LogTraffic(std::span<const uint8_t> bytes, const char* name) const;
    // "CLEAR" empties the list; other lines are listed (and logged with "Log Enabled").
    void LogLine(const std::string& text) { display_.AddLogLine(text); }

    int ResultCode() const { return resultCode_; }
    bool Aborted() const { return aborted_; }
    // What the link's Download returned in the last run (-1: not called).
    int DownloadResult() const { return downloadResult_; }
    TransferDisplay& Display() { return display_; }
    const TransferDisplay& Display() const { return display_; }
    bool ProgressVisible() const { return progressVisible_; }
    // The dialog stays open after the run with "Extra Info Enabled".
    bool StaysOpen() const;

private:
    void SetProgressVisible(bool visible);
    void Failed(const std::string& text);

    TransferServices services_;
    TKestrelbox& link_;
    TransferDisplay display_;
    int resultCode_ = kRunning;
    int downloadResult_ = -1;
    bool aborted_ = false;
    bool progressVisible_ = false;
};

}  // namespace quelvin
