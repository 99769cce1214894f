/*
 * Runs one download from the second-generation monitor. RunDownload clears the previous results,
 * starts the notification link, opens the port and wakes the monitor for its reading count. It
 * then downloads the record, fetches the serial number and copies out each reading. Every failure
 * goes through Fail, which logs the text, restores the buttons and closes the port as its kind
 * requires, then reports to the command file or as a warning. Library notifications arrive through
 * the registration and update the progress and the result code; SetButtons tells the view to
 * redraw.
 */
#include "monitor/merlo2/M2DownloadRun.h"

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "monitor/merlo2/Merlo2Object.h"

#include <cstring>
#include <string_view>

namespace quelvin {

namespace {

// The bytes of a record field with every zero byte left out.
std::string WithoutZeros(const uint8_t* bytes, size_t count) {
    std::string text;
    // Zero bytes anywhere in the field are dropped, not only trailing ones; for example, 'A', 0,
    // 'B' gives "AB".
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0) text.push_back(static_cast<char>(bytes[i]));
    return text;
}

}  // namespace

M2DownloadRun::M2DownloadRun(TransferServices services, TMerlo2Object& facade)
    : services_(std::move(services)),
      facade_(facade),
      display_(services_),
      notices_(display_),
      registration_([this](uint32_t message, uint32_t code, int32_t value) -> int32_t {
          // Messages other than kM2NotifyMessage are answered with 0 and not handled.
          return message == kM2NotifyMessage ? HandleNotification(code, value) : 0;
      }) {}

void M2DownloadRun::Show() {
    // A result code of 0 means no outcome yet, which the Abort and Cancel handlers test before
    // setting their own code.
    resultCode_ = 0;
    display_.AddLogLine("CLEAR");
    SetButtons(true, abortEnabled_, cancelEnabled_);
}

int M2DownloadRun::RunDownload() {
    // A failed run must never serve an earlier download's patient or readings.
    record_ = TM2UploadRecord{};
    readings_.clear();
    serial_.clear();
    wakeCount_ = 0;

    // Starting from kFailed means every early Fail returns it unless a notification has changed
    // the code.
    resultCode_ = kFailed;
    facade_.SetDebug(16);
    commandFile_ = services_.CommandFile ? services_.CommandFile() : nullptr;
    SetButtons(abortVisible_, true, true);
    display_.SetProgress(0);
    display_.AddLogLine("CLEAR");

    // Kind A is used before the port is opened and does not close it; kind B, after the port
    // opened, does.
    if (notices_.StartLink(registration_.Token()) == 0) return Fail(FailureKind::A, display_.Text(214));

    const int port = TransferPort(services_, commandFile_);
    if (facade_.SelectPort(port) == 0)
        return Fail(FailureKind::A, display_.Text(213) + ": " + std::to_string(port));
    display_.CaptionAndLine(Format(display_.Text(157), {port}));

    // -1 means the wake-up failed; 0 means the monitor answered but reported no readings.
    const int count = WakeMonitor();
    if (count == -1) return Fail(FailureKind::B, display_.Text(2216));
    wakeCount_ = count;
    display_.AddLogLine(Format(display_.Text(158), {count}));
    if (count == 0) {
        display_.SetCaption(display_.Text(9));
        return Fail(FailureKind::C, display_.Text(9));
    }

    SetButtons(abortVisible_, true, cancelEnabled_);
    if (Download(&record_) == 0) return Fail(FailureKind::C, display_.Text(216));

    char serial[13] = {};
    if (GetSerialNumber(serial) == 0) display_.AddLogLine("Failed to fetch serial number.");
    // strnlen stops at the buffer's end when no terminator was written, so at most 13 bytes are
    // taken.
    serial_.assign(serial, strnlen(serial, sizeof serial));

    facade_.ClosePort();

    // The library serves as many readings as the record's count says, which may differ from the wake-up's.
    const uint16_t served = record_.ReadingCount;
    if (served != count)
        display_.AddLogLine(Format("The monitor reported %d readings; %d were downloaded.", {count, served}));
    // For example, if the wake-up reported 40 and the record says 38, the note is logged and 38
    // readings are fetched.
    readings_.resize(served);
    for (uint16_t i = 0; i < served; ++i) GetBP(i, &readings_[i]);

    facade_.SetDebug(0);
    resultCode_ = kDone;
    if (commandFile_ != nullptr) {
        commandFile_->SetResultCode(0);
        commandFile_->SetResultText("M2 download ok");
    }
    return resultCode_;
}

int M2DownloadRun::Fail(FailureKind kind, const std::string& text) {
    display_.AddLogLine(text);
    // Kind C restores the buttons before closing the port, while A and B switch debugging off
    // first; only B and C close the port.
    if (kind == FailureKind::C) {
        SetButtons(false, abortEnabled_, cancelEnabled_);
        facade_.ClosePort();
        facade_.SetDebug(0);
    } else {
        facade_.SetDebug(0);
        SetButtons(false, abortEnabled_, cancelEnabled_);
        if (kind == FailureKind::B) facade_.ClosePort();
    }
    if (commandFile_ != nullptr) {
        commandFile_->SetResultCode(2);
        commandFile_->SetResultText(text);
    } else {
        ShowTransferWarning(services_, "", text);
    }
    return resultCode_;
}

int32_t M2DownloadRun::HandleNotification(uint32_t code, int32_t value) {
    // Every answer is the shared abort answer unless the shared handler, in the default case,
    // replaces it.
    int32_t answer = notices_.AbortAnswer();
    switch (code) {
        case mnReading:
            display_.CaptionAndLine(Format(display_.Text(159), {value + 1, wakeCount_}));
            // Parameter steps fill 0 to 25 and readings continue from value + 26. With 40
            // readings, the maximum is 65, and the last reading, index 39, reaches 65.
            display_.SetProgress(value + 26);
            break;
        case mnParamStep:
            display_.CaptionAndLine(Format(display_.Text(160), {value}));
            display_.SetProgress(value);
            display_.SetProgressMax(wakeCount_ + 25);
            break;
        case mnDownloadDone:
            display_.CaptionAndLine(display_.Text(11));
            resultCode_ = kDone;
            break;
        case mnWakeupDetected:
            display_.CaptionAndLine(display_.Text(13));
            break;
        case mnBadChecksum:
            display_.AddLogLine("Bad checksum");
            resultCode_ = kAborted;
            break;
        case mnTimeout:
            display_.AddLogLine("Timeout at " + std::to_string(value));
            resultCode_ = kAborted;
            break;
        case mnAborted:
            display_.CaptionAndLine(display_.Text(12));
            resultCode_ = kFailed;
            break;
        default:
            answer = notices_.HandleShared(code, value, answer);
            break;
    }
    return answer;
}

int M2DownloadRun::AbortPressed() {
    notices_.LogButton("Abort button pressed");
    SetButtons(abortVisible_, false, cancelEnabled_);
    // Only a run with no result yet becomes kAborted; a result already set by a notification is
    // kept.
    if (resultCode_ == 0) resultCode_ = kAborted;
    notices_.RequestAbort();
    return resultCode_;
}

int M2DownloadRun::CancelPressed() {
    notices_.LogButton("Cancel button pressed");
    SetButtons(abortVisible_, abortEnabled_, false);
    if (resultCode_ == 0) resultCode_ = kFailed;
    notices_.RequestAbort();
    return resultCode_;
}

int M2DownloadRun::WakeMonitor() {
    uint16_t count = 0;
    // The count is discarded when the wake-up fails.
    return facade_.WakeUp(count) ? count : -1;
}

std::string M2DownloadRun::GetPatientName() const {
    return WithoutZeros(record_.HostData, 32);
}

std::string M2DownloadRun::GetPatientID() const {
    return WithoutZeros(record_.HostData + 32, 12);
}

void M2DownloadRun::SetButtons(bool abortVisible, bool abortEnabled, bool cancelEnabled) {
    abortVisible_ = abortVisible;
    abortEnabled_ = abortEnabled;
    cancelEnabled_ = cancelEnabled;
    display_.Notify(TransferDisplay::Change::Controls);
}

}  // namespace quelvin
