/*
 * Drives one read-out of a first-generation monitor through the link object and turns its outcome
 * into a result code. The constructor binds the link's read-progress and raw traffic events to
 * handler structs that hold this run, and the destructor writes any gathered received bytes before
 * unbinding them. RunDownload opens the port, enables and wakes the monitor, reads blocks 0 to
 * kLastBlock and the information block, then closes the port. While it runs, ReadProgress,
 * AbortPressed and CancelPressed share the result code and abort flag with it. Received bytes pile
 * up in received_ and are written as one hex line before the next line of any other kind.
 */
#include "monitor/merlo1/M1DownloadRun.h"

#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "monitor/OwnedEvent.h"
#include "monitor/merlo1/Merlo1Object.h"

#include <chrono>
#include <exception>
#include <string_view>

namespace quelvin {

namespace {

// Wait after enabling the monitor, before the wake-up attempt.
constexpr std::chrono::milliseconds kEnablePause{300};
// The tag of received traffic; LogTraffic compares names by content against it to gather bytes
// instead of writing them.
constexpr const char* kReceivedName = "M1RCV";

// The link's events as this logic sets them: named, so that a logic going away unbinds only what is still its
// own (a newer dialog may have bound the events meanwhile).
struct ReadProgressHandler {
    M1DownloadRun* Run;
    // The link hands the block as uint8_t; it widens to ReadProgress's int.
    void operator()(uint8_t block, bool& keepGoing) const { Run->ReadProgress(block, keepGoing); }
};
struct TrafficHandler {
    const M1DownloadRun* Run;
    // The hex line's tag: "M1XMT" for output, kReceivedName for input.
    const char* Name;
    void operator()(std::span<const uint8_t> bytes) const { Run->LogTraffic(bytes, Name); }
};

}  // namespace

M1DownloadRun::M1DownloadRun(TransferServices services, TMerlo1Object& link)
    : services_(std::move(services)), link_(link), display_(services_) {
    display_.SetProgressMax(kLastBlock);
    link_.OnReadProgress = ReadProgressHandler{this};
    link_.OnRawOutput = TrafficHandler{this, "M1XMT"};
    link_.OnRawInput = TrafficHandler{this, kReceivedName};
}

M1DownloadRun::~M1DownloadRun() {
    // A reply still gathered is written before the events go, so the run's last received bytes
    // reach the log.
    LogReceived();
    UnbindOwn<ReadProgressHandler>(link_.OnReadProgress, this);
    UnbindOwn<TrafficHandler>(link_.OnRawOutput, this);
    UnbindOwn<TrafficHandler>(link_.OnRawInput, this);
}

int M1DownloadRun::RunDownload() {
    LogLine("CLEAR");
    aborted_ = false;
    // Abort stays disabled and the progress hidden until the monitor has woken.
    SetControls(false, false);
    resultCode_ = kRunning;
    display_.SetProgress(0);

    // The warning for every failure but the port's; a failing SetPort replaces it with its own
    // message.
    std::string warning = display_.Text(14);
    const int port = services_.Settings().GetSerialPort();
    bool opened = false;
    try {
        link_.SetPort(port);
        opened = true;
    } catch (const std::exception& error) {
        // The run's one warning names the port failure; the run goes on to its end as a failed one.
        resultCode_ = kFailed;
        warning = error.what();
        LogLine(warning);
    }

    if (opened) {
        LogLine(Format("Port %d open.", {port}));
        link_.EnableMonitor(true);
        LogLine("Enable Merlo");
        link_.Pause(kEnablePause);
        // A failed wake-up fails the run without reading; the port is still closed below.
        if (link_.WakeUp()) {
            LogLine("Wake up");
            SetControls(true, true);
            try {
                // ReadBlocks calls back ReadProgress for each block, where an abort turns
                // keepGoing false.
                link_.ReadBlocks(0, kLastBlock);
                TM1InfoSummary summary{};
                link_.ReadInfo(summary);
            } catch (const std::exception& error) {
                LogLine(error.what());
                resultCode_ = kFailed;
            }
        } else {
            LogLine("Wake up failed!");
            resultCode_ = kFailed;
        }
        // Reached after success and after a caught read failure alike, since both are handled
        // above.
        ClosePort(port);
    }

    // An abort outranks every other outcome: a read error after Abort still gives 3, and then no
    // warning is shown.
    if (aborted_) resultCode_ = kAborted;
    if (resultCode_ == kRunning) {
        resultCode_ = kDone;
        // A run without error that found no readings gives 7 with text 9 instead of 1.
        if (link_.ReadingCount() == 0) {
            ShowTransferWarning(services_, "", display_.Text(9));
            resultCode_ = kNoReadings;
        }
    }
    if (resultCode_ == kFailed) ShowTransferWarning(services_, "", warning);
    LogReceived();
    return resultCode_;
}

void M1DownloadRun::ClosePort(int port) {
    try {
        // Port 0 closes the link's port; a failure is only listed, and the closed line is listed
        // either way.
        link_.SetPort(0);
    } catch (const std::exception& error) {
        LogLine(error.what());
    }
    LogLine(Format("Port %d closed.", {port}));
}

void M1DownloadRun::ReadProgress(int block, bool& keepGoing) {
    LogReceived();  // the progress line is a line of the run's log too (with "Log Enabled")
    display_.SetProgress(block);
    // Text 161 formatted with the block and 247, e.g. block 12 of 247.
    display_.CaptionAndLine(Format(display_.Text(161), {block, kLastBlock}));
    // Abort reaches the read only through this flag, at the next progress call.
    keepGoing = !aborted_;
}

int M1DownloadRun::AbortPressed() {
    LogLine("Abort button pressed");
    aborted_ = true;
    // Only a running result becomes 3; a result already set, e.g. 2 after Cancel, is kept and
    // returned.
    if (resultCode_ == kRunning) resultCode_ = kAborted;
    return resultCode_;
}

int M1DownloadRun::CancelPressed() {
    LogReceived();
    // Written straight to the program log, not through LogLine, so it does not appear in the
    // dialog's list.
    if (services_.Log) {
        if (TLog* log = services_.Log()) log->WriteLine("Cancel button pressed", "INFO ");
    }
    // No abort flag is set, so the read carries on; at its end RunDownload sees 2 and shows text
    // 14.
    if (resultCode_ == kRunning) resultCode_ = kFailed;
    return resultCode_;
}

bool M1DownloadRun::StaysOpen() const {
    // False when no settings accessor is set.
    return services_.Settings && services_.Settings().GetExtraInfoEnabled();
}

void M1DownloadRun::SetControls(bool abortEnabled, bool progressVisible) {
    abortEnabled_ = abortEnabled;
    progressVisible_ = progressVisible;
    display_.Notify(TransferDisplay::Change::Controls);
}

void M1DownloadRun::LogTraffic(std::span<const uint8_t> bytes, const char* name) const {
    // The traffic is logged whatever "Log Enabled" says.
    if (!services_.Log) return;
    if (std::string_view(name) == kReceivedName) {
        // Gathered only; the bytes are written at the next line of any other kind.
        received_.insert(received_.end(), bytes.begin(), bytes.end());
        return;
    }
    // Outgoing bytes first flush the reply gathered so far, keeping the log in the line's order.
    LogReceived();
    if (TLog* log = services_.Log()) log->WriteHex(bytes.data(), bytes.size(), name);
}

void M1DownloadRun::LogReceived() const {
    if (received_.empty()) return;
    std::vector<uint8_t> bytes;
    // Swapping empties received_ before writing, so without a log the bytes are dropped rather
    // than kept.
    bytes.swap(received_);
    if (!services_.Log) return;
    if (TLog* log = services_.Log()) log->WriteHex(bytes.data(), bytes.size(), kReceivedName);
}

}  // namespace quelvin
