/*
 * Drives one download of the older model for its dialog. The constructor binds the link's events
 * to this logic and the destructor unbinds them. RunDownload opens the port, runs the link's
 * Download and closes the port again. The button handlers change the shared result code while it
 * runs; each setter acts only while the code is still kRunning, so the first outcome is kept,
 * except that a set aborted flag always ends as kAborted.
 */
#include "monitor/kestrelbox/KestrelboxDownloadRun.h"

#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "monitor/OwnedEvent.h"
#include "monitor/kestrelbox/Kestrelbox.h"

#include <exception>

namespace quelvin {

namespace {

// The link's events as this logic sets them: named, so that a logic going away unbinds only what is still its
// own (a newer dialog may have bound the events meanwhile).
struct BlockHandler {
    KestrelboxDownloadRun* Run;
    void operator()(int block, int total) const { Run->BlockProgress(block, total); }
};
struct HandshakeHandler {
    KestrelboxDownloadRun* Run;
    void operator()(int step) const { Run->HandshakeProgress(step); }
};
struct TrafficHandler {
    const KestrelboxDownloadRun* Run;
    const char* Name;
    void operator()(std::span<const uint8_t> bytes) const { Run->LogTraffic(bytes, Name); }
};

}  // namespace

KestrelboxDownloadRun::KestrelboxDownloadRun(TransferServices services, TKestrelbox& link)
    : services_(std::move(services)), link_(link), display_(services_) {
    link_.OnBlock = BlockHandler{this};
    link_.OnHandshakeProgress = HandshakeHandler{this};
    link_.OnRawOutput = TrafficHandler{this, "QUELX"};
    link_.OnRawInput = TrafficHandler{this, "QUELR"};
}

// Each UnbindOwn is given the handler type and this, so an event that a newer logic has bound is
// left alone.
KestrelboxDownloadRun::~KestrelboxDownloadRun() {
    UnbindOwn<BlockHandler>(link_.OnBlock, this);
    UnbindOwn<HandshakeHandler>(link_.OnHandshakeProgress, this);
    UnbindOwn<TrafficHandler>(link_.OnRawOutput, this);
    UnbindOwn<TrafficHandler>(link_.OnRawInput, this);
}

// The state is reset first so that a second run on the same logic starts again from kRunning.
int KestrelboxDownloadRun::RunDownload() {
    LogLine("CLEAR");
    aborted_ = false;
    resultCode_ = kRunning;
    downloadResult_ = -1;

    const int port = services_.Settings().GetSerialPort();
    // Port 0 is no port here: nothing could answer on it.
    if (port == 0 || !link_.SetPort(port)) {
        Failed("Could not open port.");
        return resultCode_;
    }
    LogLine(Format("Port %d open.", {port}));
    SetProgressVisible(true);

    try {
        downloadResult_ = link_.Download();
        // Only a complete transfer is a success; 0 is the user's abort only when Abort was pressed.
        if (downloadResult_ != TKestrelbox::kComplete && resultCode_ == kRunning) resultCode_ = kFailed;
    } catch (const std::exception& error) {
        // Failures from the block events end here; Failed keeps kAborted when Abort was pressed
        // meanwhile.
        Failed(error.what());
    } catch (...) {
        Failed("Download failed.");
    }

    // Reached whether Download returned or threw, so a port opened above is closed again.
    link_.SetPort(0);
    LogLine(Format("Port %d closed.", {port}));

    // Cancel followed by Abort leaves the code at 2 with the flag set; this still makes it 3.
    if (aborted_) resultCode_ = kAborted;
    if (resultCode_ == kRunning) {
        resultCode_ = kDone;
        display_.SetCaption(display_.Text(11));
    }
    return resultCode_;
}

void KestrelboxDownloadRun::Failed(const std::string& text) {
    LogLine(text);
    // The list's lines reach the program log only with "Log Enabled"; a failure always does.
    const bool logged = services_.Settings && services_.Settings().GetLogEnabled();
    // Without settings, or with logging off, the text goes straight to the transfer log when there
    // is one.
    if (!logged) {
        if (TLog* log = TransferLog(services_)) log->WriteLine(text, "INFO ");
    }
    if (resultCode_ == kRunning) resultCode_ = kFailed;
}

void KestrelboxDownloadRun::BlockProgress(int block, int total) {
    display_.SetProgressMax(total);
    display_.SetProgress(block);
    display_.CaptionAndLine(Format(display_.Text(161), {block, total}));
}

void KestrelboxDownloadRun::HandshakeProgress(int step) {
    display_.CaptionAndLine(Format(display_.Text(162), {step}));
}

int KestrelboxDownloadRun::AbortPressed() {
    LogLine("Abort button pressed");
    // The flag is set before the link's Abort so that RunDownload sees it once Download returns.
    aborted_ = true;
    link_.Abort();
    if (resultCode_ == kRunning) resultCode_ = kAborted;
    return resultCode_;
}

int KestrelboxDownloadRun::CancelPressed() {
    LogLine("Cancel button pressed");
    // The link is not stopped: Download runs on, and its outcome no longer changes a code that is
    // already 2.
    if (resultCode_ == kRunning) resultCode_ = kFailed;
    return resultCode_;
}

bool KestrelboxDownloadRun::StaysOpen() const {
    return services_.Settings && services_.Settings().GetExtraInfoEnabled();
}

void KestrelboxDownloadRun::SetProgressVisible(bool visible) {
    progressVisible_ = visible;
    display_.Notify(TransferDisplay::Change::Controls);
}

void KestrelboxDownloadRun::LogTraffic(std::span<const uint8_t> bytes, const char* name) const {
    // Traffic is dropped when no settings source is set or logging is off.
    if (!services_.Settings || !services_.Settings().GetLogEnabled()) return;
    if (TLog* log = TransferLog(services_)) log->WriteHex(bytes.data(), bytes.size(), name);
}

}  // namespace quelvin
