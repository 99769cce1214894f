#pragma once
// Reading a first-generation monitor out: the logic behind its download dialog. It opens the serial port,
// wakes the monitor, reads all 248 memory blocks and the information block through the link object, closes
// the port and reports the outcome by a result code and at most one warning box. It also logs the link's
// traffic ("M1XMT", "M1RCV") for as long as it lives, so programming is logged too.

#include "monitor/TransferDisplay.h"
#include "monitor/TransferServices.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelvin {

class TMerlo1Object;

class M1DownloadRun {
public:
    // The result codes; the result code becomes the dialog's modal result.
    static constexpr int kRunning = 0;
    static constexpr int kDone = 1;
    static constexpr int kFailed = 2;
    static constexpr int kAborted = 3;
    static constexpr int kNoReadings = 7;
    // The last block of the monitor's memory: the progress bar's maximum.
    static constexpr int kLastBlock = 247;

    // Binds the link's read-progress and traffic events to this logic; it unbinds them when it goes unless
    // a newer logic has bound them since.
    M1DownloadRun(TransferServices services, TMerlo1Object& link);
    ~M1DownloadRun();
    M1DownloadRun(const M1DownloadRun&) = delete;
    M1DownloadRun& operator=(const M1DownloadRun&) = delete;

    // The whole download; returns the result code. A port that will not open fails the run with its own
    // message as the warning; every other failure shows text 14, an empty monitor text 9.
    int RunDownload();
    // The link's read progress: block `block` is being read; `keepGoing` false once Abort was pressed.
    void ReadProgress(int block, bool& keepGoing);

    // Abort: its line, the aborted flag, result 3 while the result is still 0. Returns the modal result
    // to set (the result code).
    int AbortPressed();
    // Cancel and Escape: the line in the program log, result 2 while still 0; the transfer goes on.
    // Returns the modal result to set (the result code).
    int CancelPressed();

    // The link's traffic as hex lines of the program log under `name`, whatever "Log Enabled" says: what is
    // sent at once, one line a command; what is received gathered into one line, written before the next
    // line of this run (the next command, a list line, the port's closing, the run's end). The bytes of a
    // reply come a few at a time off a paced line: a line each would open and close the log for every few
    // bytes.
    void LogTraffic(std::span<const uint8_t> bytes, const char* name) const;
    // "CLEAR" empties the list; other lines are listed (and logged with "Log Enabled").
    void LogLine(const std::string& text) {
        LogReceived();
        display_.AddLogLine(text);
    }

    int ResultCode() const { return resultCode_; }
    bool Aborted() const { return aborted_; }
    TransferDisplay& Display() { return display_; }
    const TransferDisplay& Display() const { return display_; }
    bool AbortEnabled() const { return abortEnabled_; }
    bool ProgressVisible() const { return progressVisible_; }
    // The dialog stays open after the run with "Extra Info Enabled".
    bool StaysOpen() const;

private:
    void SetControls(bool abortEnabled, bool progressVisible);
    void ClosePort(int port);
    // The received bytes gathered since the last line of traffic, as one "M1RCV" line.
    void LogReceived() const;

    TransferServices services_;
    mutable std::vector<uint8_t> received_;
    TMerlo1Object& link_;
    TransferDisplay display_;
    int resultCode_ = kRunning;
    bool aborted_ = false;
    bool abortEnabled_ = false;
    bool progressVisible_ = false;
};

}  // namespace quelvin
