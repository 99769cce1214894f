/*
 * Uploads a configuration record to a second-generation monitor behind the upload dialog. Okay
 * saves the settings, builds the record and runs one of two paths. The interactive path asks
 * questions and shows warning boxes; the command-file path asks nothing and writes its outcome to
 * the result file. While the library works, its notifications reach HandleNotification through the
 * router registration, which updates the caption, log and progress and passes back the abort
 * answer. Every run ends by restoring the caption and controls and setting the debug level back to
 * 0.
 */
#include "monitor/merlo2/M2UploadRun.h"

#include "core/commandfile/ActionFile.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Format.h"
#include "monitor/merlo2/Merlo2Object.h"

#include <exception>
#include <string>

namespace quelvin {

namespace {

// kYes is compared with AskTransferYesNo's answer. kDone and kNotDone are run results, separate
// from the modal result OkayFor returns.
constexpr int kYes = 6;
constexpr int kDone = 1;
constexpr int kNotDone = 3;

}  // namespace

M2UploadRun::M2UploadRun(TransferServices services, TMerlo2Object& merlo2)
    : services_(std::move(services)),
      merlo2_(merlo2),
      display_(services_),
      notices_(display_),
      registration_([this](uint32_t message, uint32_t code, int32_t value) {
          // Only the message given to Init is the library's notification.
          return message == kM2NotifyMessage ? HandleNotification(code, value) : 0;
      }) {
    // The mnUploadStep notifications report step numbers, so the progress bar counts up to the
    // same total.
    display_.SetProgressMax(M2UploadSteps);
}

void M2UploadRun::SetControls(bool okayEnabled, bool abortVisible, bool progressVisible) {
    okayEnabled_ = okayEnabled;
    abortVisible_ = abortVisible;
    progressVisible_ = progressVisible;
    display_.Notify(TransferDisplay::Change::Controls);
}

void M2UploadRun::ClosePort() {
    merlo2_.ClosePort();
    AddLogLine("Port closed.");
}

bool M2UploadRun::Wake(uint16_t& count) {
    // On failure the port is already closed here, so callers just return kNotDone.
    if (merlo2_.WakeUp(count)) return true;
    AddLogLine("Cannot wake M2");
    ClosePort();
    ShowTransferWarning(services_, "", Text(14));
    return false;
}

int M2UploadRun::Okay() {
    TActionFile* actionFile = services_.CommandFile ? services_.CommandFile() : nullptr;
    // Without a command file, exceptions pass straight through. With one, anything thrown outside
    // OkayFor's own handler, such as from SaveSettings, also reaches the result file.
    if (actionFile == nullptr) return OkayFor(nullptr);
    try {
        return OkayFor(actionFile);
    } catch (const std::exception& error) {
        // The dialog closes on it and keeps it from its caller (the log has it): the result file says it.
        ReportFailure(*actionFile, error.what());
        throw;
    }
}

void M2UploadRun::ReportFailure(TActionFile& actionFile, const std::string& what) {
    try {
        WriteTransferFailure(actionFile, what);
    } catch (const std::exception& error) {
        // A write failure is only logged, so the exception Okay rethrows stays the original one.
        AddLogLine(std::string("Result not written: ") + error.what());
    }
}

int M2UploadRun::OkayFor(TActionFile* actionFile) {
    SaveSettings();
    // Okay is disabled for the run; Abort and progress keep their state until the upload starts.
    SetControls(false, abortVisible_, progressVisible_);
    TM2UploadRecord record = BuildUploadRecord();
    merlo2_.SetDebug(16);

    int modalResult = 0;
    try {
        if (actionFile != nullptr) {
            modalResult = 1;  // a command-file run always closes; its outcome is in the result file
            RunUploadFromActionFile(record, *actionFile);
        } else if (RunUpload(record) == kDone && !Settings().GetExtraInfoEnabled()) {
            modalResult = 1;
        }
    } catch (const std::exception& error) {
        // A result file or settings file that cannot be written: the run ends here with the port closed,
        // and the dialog is made ready again below (a command-file run still closes).
        merlo2_.ClosePort();
        AddLogLine(std::string("Upload failed: ") + error.what());
        if (actionFile != nullptr) ReportFailure(*actionFile, error.what());
    }

    display_.SetCaption(FormCaption);
    // The dialog is made ready for another attempt: Okay enabled, Abort and progress hidden.
    SetControls(true, false, false);
    merlo2_.SetDebug(0);
    return modalResult;
}

int M2UploadRun::RunUpload(TM2UploadRecord& record) {
    AddLogLine("CLEAR");
    // A 0 from StartLink or SelectPort means failure. Before the port is open there is nothing to
    // close, and every return after that point closes it.
    if (notices_.StartLink(WindowToken()) == 0) {
        AddLogLine("Cannot init M2DLL");
        ShowTransferWarning(services_, "", Text(214));
        return kNotDone;
    }
    const int port = TransferPort(services_, nullptr);
    if (merlo2_.SelectPort(port) == 0) {
        AddLogLine(Format("Cannot open comport: %d", {port}));
        ShowTransferWarning(services_, "", Text(213));
        return kNotDone;
    }
    display_.CaptionAndLine(Format(Text(157), {port}));

    uint16_t count = 0;
    if (!Wake(count)) return kNotDone;
    AddLogLine(Format("M2 contains %d readings", {count}));

    // SetTimeDither(0) asks for fixed times, and a 0 answer means the request was refused. The
    // setting and the Controls copy then switch to varied times.
    if (!Settings().GetTimeDitherEnabled() && SetTimeDither(0) == 0) {
        // The monitor's firmware cannot take fixed times: the profile switches to varied times.
        Settings().SetTimeDitherEnabled(true);
        Controls.TimeDither = 1;
        display_.Notify(TransferDisplay::Change::Controls);
        if (AskTransferYesNo(services_, "", Text(428)) != kYes) {
            AddLogLine("User opts not to use fixed times.");
            ClosePort();
            return kNotDone;
        }
        // The monitor is woken again after each question before going on; the new count is not
        // used.
        if (uint16_t again = 0; !Wake(again)) return kNotDone;
    }

    // Stored readings are overwritten only with the user's consent.
    if (count > 0) {
        if (AskTransferYesNo(services_, Text(165), Format(Text(164), {count})) != kYes) {
            AddLogLine("User opts not to overwrite ABP memory.");
            ClosePort();
            return kNotDone;
        }
        if (uint16_t again = 0; !Wake(again)) return kNotDone;
    }

    // Passes the time setting, possibly just changed above, to the library before Upload. Upload
    // returning 1 means success.
    SetTimeDitherParam(Settings().GetTimeDitherEnabled() ? 1 : 0);
    display_.SetProgress(0);
    SetControls(okayEnabled_, true, true);
    if (Upload(&record) == 1) {
        ClosePort();
        return kDone;
    }
    AddLogLine("Upload failed.");
    ClosePort();
    ShowTransferWarning(services_, "", Text(215));
    return kNotDone;
}

void M2UploadRun::FailCommandFile(TActionFile& actionFile, const std::string& text, bool closePort) {
    AddLogLine(text);
    // The port is closed before the result file is written: a result file that cannot be written must not
    // leave it open.
    if (closePort) ClosePort();
    actionFile.SetResultText(text);
    // Result code 1 marks failure; the success path sets 0.
    actionFile.SetResultCode(1);
}

int M2UploadRun::RunUploadFromActionFile(TM2UploadRecord& record, TActionFile& actionFile) {
    AddLogLine("CLEAR");
    if (notices_.StartLink(WindowToken()) == 0) {
        FailCommandFile(actionFile, Text(214), false);
        return kNotDone;
    }

    const int port = TransferPort(services_, &actionFile);
    if (merlo2_.SelectPort(port) == 0) {
        FailCommandFile(actionFile, Text(213) + ": " + std::to_string(port), false);
        return kNotDone;
    }
    display_.CaptionAndLine(Format(Text(157), {port}));

    uint16_t count = 0;
    // WakeUp is called directly rather than through Wake, so no warning box appears in a
    // command-file run.
    if (!merlo2_.WakeUp(count)) {
        FailCommandFile(actionFile, Text(2216), true);
        return kNotDone;
    }

    // No questions in a command-file run: a refused fixed-times request quietly takes varied times, and
    // stored readings are erased.
    if (!Settings().GetTimeDitherEnabled() && SetTimeDither(0) == 0) {
        Settings().SetTimeDitherEnabled(true);
        Controls.TimeDither = 1;
        display_.Notify(TransferDisplay::Change::Controls);
    }

    SetTimeDitherParam(Settings().GetTimeDitherEnabled() ? 1 : 0);
    SetControls(okayEnabled_, true, true);
    if (Upload(&record) == 1) {
        ClosePort();
        actionFile.SetResultCode(0);
        actionFile.SetResultText("M2 upload ok");
        return kDone;
    }
    FailCommandFile(actionFile, Text(1216), true);
    return kNotDone;
}

int32_t M2UploadRun::HandleNotification(uint32_t code, int32_t value) {
    // The abort answer is worked out once and returned for every code, so a pressed Abort reaches
    // the library at whichever notification comes next.
    const int32_t answer = notices_.AbortAnswer("Aborting...");
    switch (code) {
        case mnUploadStep:
            display_.SetCaption(Format(Text(405), {value, M2UploadSteps}));
            AddLogLine("Uploading record " + std::to_string(value));
            // value is the step number, within the range SetProgressMax set.
            display_.SetProgress(value);
            return answer;
        case mnUploadDone:
            display_.SetCaption(Text(406));
            AddLogLine("Upload complete");
            return answer;
        case mnWakeupDetected:
            AddLogLine("Wakeup detected");
            display_.SetCaption(Text(13));
            return answer;
        case mnBadChecksum:
            AddLogLine("Bad checksum");
            return answer;
        case mnTimeout:
            AddLogLine("Timeout at " + std::to_string(value));
            return answer;
        case mnAborted:
            AddLogLine("Transfer aborted at " + std::to_string(value));
            display_.SetCaption(Text(407));
            return answer;
        default:
            // Codes not specific to the upload go to the shared handler with the same answer.
            return notices_.HandleShared(code, value, answer);
    }
}

void M2UploadRun::LogCancel() {
    notices_.LogButton("Cancel button pressed");
}

bool M2UploadRun::StartsByItself() const {
    const TActionFile* actionFile = services_.CommandFile ? services_.CommandFile() : nullptr;
    // True only when a command file exists and asks for the automatic dialog.
    return actionFile != nullptr && actionFile->GetAutomaticDialog();
}

}  // namespace quelvin
