/*
 * Runs a monitor's upload or download, then leads the user to a patient file that will hold the
 * downloaded test. DownloadStudy picks the flow for the configured model. Each flow runs the
 * transfer dialog inside RunTransfer, finds or asks for a file, claims and opens it with TakeFile,
 * shows the patient-information dialog and saves with SaveTo, and loops back when a step fails.
 * Every flow first remembers the shown study and runs inside Guarded, so an exception reopens that
 * study; the flow also reopens it when the user abandons. FindPatientFile may instead start the
 * external splitter, with the window disabled and a nested event loop until the splitter ends.
 */
#include "clinic/download/DownloadRoad.h"

#include "clinic/study/StudyAccess.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/FileLease.h"
#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/CharSet.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "monitor/MonitorFamily.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "ui/download/TransferWatch.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <array>
#include <filesystem>
#include <utility>

namespace quelvin {

namespace {

// Codes compared against what AskYesNo and the transfer dialogs return; any other answer leads to
// the abandon question or ends a match search.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kDone = 1;
constexpr int kFailed = 2;

// Resource string numbers passed to GetResourceString; kTextInUse and kTextSaved are format
// strings that take the file name.
constexpr int kTextNoAnswer = 14;
constexpr int kTextDiscarded = 65;
constexpr int kTextAddToFile = 66;
constexpr int kTextNewFile = 67;
constexpr int kTextDiscard = 68;
constexpr int kTextSaved = 163;
constexpr int kTextNoSplitter = 482;
constexpr int kTextSplitterLetter = 490;
constexpr int kTextInUse = 509;

// Widths the question texts are padded to, and the count of blanks appended to each model's
// new-file caption.
constexpr size_t kNameQuestionWidth = 56;
constexpr size_t kMatchQuestionWidth = 45;
constexpr size_t kMerlo1CaptionBlanks = 10;
constexpr size_t kKestrelboxCaptionBlanks = 29;

// The set holds only the space character, so only spaces are stripped from the monitor's name and
// ID.
std::string TrimBlanks(std::string_view text) {
    return TrimCharSet(text, MakeCharSet(" "));
}

std::string NameQuestion(const std::string& name, const std::string& id) {
    return PadRight(Format("%s %s", {name, id}), kNameQuestionWidth);
}

// The error_code overload keeps a missing or unreadable path from throwing; directories and other
// non-regular entries count as absent.
bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Keeps references to the monitors, study and settings, so those must outlive the road; the host
// and folder are moved in and owned.
DownloadRoad::DownloadRoad(RoadMonitors& monitors, RoadHost host, TQuelvinProFile& study,
                           TConfigFile& settings, std::string programFolder)
    : monitors_(monitors),
      host_(std::move(host)),
      study_(study),
      settings_(settings),
      programFolder_(std::move(programFolder)) {}

// The watch lives exactly as long as dialog(), so its destructor also runs when the dialog throws;
// the dialog's result is returned unchanged.
int DownloadRoad::RunTransfer(const std::function<int()>& dialog) {
    TransferWatch watch(host_.WatchActivity, host_.RestartAutoLogoff);
    return dialog();
}

// Does nothing when the configured device has no generation or its generation cannot upload; the
// upload dialog's result is dropped.
void DownloadRoad::UploadStudy() {
    const MonitorDevice device = ConfiguredDevice(settings_);
    const MonitorGeneration* generation = GenerationOf(device);
    if (generation == nullptr || !generation->CanUpload()) return;
    const MonitorModel model = generation->Model();
    RunTransfer([this, model] { return monitors_.ShowUploadDialog(model); });
}

bool DownloadRoad::DownloadStudy() {
    // Each generation's road after its download: the questions and names differ between them.
    using Flow = bool (DownloadRoad::*)();
    static constexpr std::array<std::pair<MonitorModel, Flow>, 3> kFlows = {{
        {MonitorModel::Kestrelbox, &DownloadRoad::DownloadKestrelbox},
        {MonitorModel::Merlo1, &DownloadRoad::DownloadMerlo1},
        {MonitorModel::Merlo2, &DownloadRoad::DownloadMerlo2},
    }};
    // A model missing from the table returns false, so the caller skips the after-download steps.
    const MonitorDevice device = ConfiguredDevice(settings_);
    for (const auto& [model, flow] : kFlows)
        if (device.Model == model) return (this->*flow)();
    return false;
}

// ---- the flows
// ----------------------------------------------------------------------------------------------

bool DownloadRoad::DownloadMerlo2() {
    // Remembered before the transfer, so any later give-up can put back the study that was shown.
    const Remembered before = RememberShownStudy(study_);
    // Any result but kDone ends the flow here without touching files.
    if (RunTransfer([this] { return monitors_.ShowDownloadDialog(MonitorModel::Merlo2); }) != kDone)
        return false;
    TConfigFile& settings = settings_;
    const bool promptForName = settings.GetPromptForPatientFileName();
    const std::string prependText = settings.GetPatientFilePrependText();
    // With prepending on and text "ABC" the prefix is "ABC-"; with empty text it stays empty even
    // when prepending is on.
    const std::string prefix =
        settings.GetPrependPatientFileName() && !prependText.empty() ? prependText + "-" : std::string();
    const std::string monitorName = TrimBlanks(monitors_.GetPatientName(MonitorModel::Merlo2));
    const std::string monitorID = TrimBlanks(monitors_.GetPatientID(MonitorModel::Merlo2));

    return Guarded(before, [&] {
        for (;;) {
            // Every pass starts from the monitor's own name and ID.
            std::string name = monitorName;
            std::string id = monitorID;
            std::string file;
            // A false here also covers the case where FindPatientFile ran the splitter instead of
            // searching.
            if (!FindPatientFile(name, id, file)) {
                const int answer = AskYesNo(GetResourceString(kTextNewFile), NameQuestion(name, id));
                bool newFile = true;
                if (answer == kYes) {
                    // a new file below
                } else if (answer == kNo && host_.PickPatientFile && host_.PickPatientFile(file) &&
                           !file.empty()) {
                    // The patient-information dialog keeps the picked file's own values.
                    name = id = "*";
                    newFile = false;
                } else if (ConfirmAbandonDownload()) {
                    ReopenShownStudy(before, study_);
                    return false;
                }
                if (newFile) {
                    if (promptForName) {
                        file.clear();
                        // A cancelled or empty name dialog starts the pass over, which searches
                        // and asks again.
                        if (!host_.AskPatientFileName || !host_.AskPatientFileName(prefix, file) ||
                            file.empty())
                            continue;
                    } else {
                        // Without the name prompt the file gets a unique generated name in the
                        // patient folder.
                        file = NewFileName(prefix);
                    }
                }
            }
            PendingLease lease;
            // A file that is in use or fails to open starts a new pass; TakeFile has already
            // warned.
            if (!TakeFile(file, lease)) continue;
            if (host_.ShowPatientInfoDialog(name, id)) {
                // A failed save has already released the lease and warned, so the next pass asks
                // again.
                if (SaveTo(MonitorModel::Merlo2, file, lease)) return true;
                continue;
            }
            if (ConfirmAbandonDownload()) {
                // Releases the claim on the file before the earlier study is reopened.
                lease = PendingLease();
                ReopenShownStudy(before, study_);
                return false;
            }
        }
    });
}

bool DownloadRoad::DownloadMerlo1() {
    const Remembered before = RememberShownStudy(study_);
    if (RunTransfer([this] { return monitors_.ShowDownloadDialog(MonitorModel::Merlo1); }) != kDone)
        return false;
    // Trimmed once here; unlike Merlo2, the name and ID are never replaced, even when the user
    // picks a file.
    const std::string name = TrimBlanks(monitors_.GetPatientName(MonitorModel::Merlo1));
    const std::string id = TrimBlanks(monitors_.GetPatientID(MonitorModel::Merlo1));
    const std::string caption = GetResourceString(kTextNewFile) + std::string(kMerlo1CaptionBlanks, ' ');

    return Guarded(before, [&] {
        // Matched once: a file given up later is not offered again.
        std::string found;
        FindPatientFile(name, id, found);
        for (;;) {
            std::string file = std::exchange(found, std::string());
            // A match found above leaves file non-empty, so AskForFile returns true at once
            // without asking.
            if (!AskForFile(caption, NameQuestion(name, id), before, file)) return false;
            PendingLease lease;
            if (!TakeFile(file, lease)) continue;
            if (host_.ShowPatientInfoDialog(name, id)) {
                if (SaveTo(MonitorModel::Merlo1, file, lease)) return true;
                continue;
            }
            if (ConfirmAbandonDownload()) {
                lease = PendingLease();
                ReopenShownStudy(before, study_);
                return false;
            }
        }
    });
}

bool DownloadRoad::DownloadKestrelbox() {
    const Remembered before = RememberShownStudy(study_);
    const int result = RunTransfer([this] { return monitors_.ShowDownloadDialog(MonitorModel::Kestrelbox); });
    // Only kFailed gets a warning; a cancel returns quietly.
    if (result == kFailed) ShowWarning("", GetResourceString(kTextNoAnswer));
    if (result != kDone) return false;
    // The ID is not trimmed and no name is read; the patient dialog below gets an empty name.
    const std::string id = monitors_.GetPatientID(MonitorModel::Kestrelbox);
    const std::string caption = GetResourceString(kTextNewFile) + std::string(kKestrelboxCaptionBlanks, ' ');

    return Guarded(before, [&] {
        for (;;) {
            std::string file;
            // The question shown is the ID as the monitor gave it.
            if (!AskForFile(caption, id, before, file)) return false;
            PendingLease lease;
            if (!TakeFile(file, lease)) continue;
            // The same file's dialog again until it is saved or given up; a failed save asks for a file.
            for (;;) {
                if (host_.ShowPatientInfoDialog("", id)) {
                    if (SaveTo(MonitorModel::Kestrelbox, file, lease)) return true;
                    break;
                }
                if (ConfirmAbandonDownload()) {
                    lease = PendingLease();
                    ReopenShownStudy(before, study_);
                    return false;
                }
            }
        }
    });
}

// ---- the steps
// ----------------------------------------------------------------------------------------------

bool DownloadRoad::ConfirmAbandonDownload() {
    // Only an explicit No keeps the download; any other answer discards it and says so.
    if (AskYesNo("", GetResourceString(kTextDiscard)) == kNo) return false;
    ShowWarning("", GetResourceString(kTextDiscarded));
    return true;
}

// Loops until file holds a name, so a non-empty file from the caller skips the questions. Yes
// makes a unique name with no prefix, and No opens the browser. Any other answer asks whether to
// abandon; abandoning reopens the remembered study and returns false.
bool DownloadRoad::AskForFile(const std::string& caption, const std::string& question,
                              const Remembered& before, std::string& file) {
    while (file.empty()) {
        const int answer = AskYesNo(caption, question);
        if (answer == kYes) {
            file = NewFileName("");
        } else if (answer == kNo && host_.PickPatientFile && host_.PickPatientFile(file)) {
            // an empty pick asks again
        } else if (ConfirmAbandonDownload()) {
            ReopenShownStudy(before, study_);
            return false;
        } else {
            // Declining to abandon clears whatever a failed pick left in file, and the question
            // comes again.
            file.clear();
        }
    }
    return true;
}

bool DownloadRoad::FindPatientFile(const std::string& name, const std::string& id, std::string& fileName) {
    // Cleared first, so every false return leaves the name empty.
    fileName.clear();
    TPatientFileList& list = PatientFileList();
    // The folder is set from the settings on each call, so a changed patient path is picked up.
    list.SetFolder(settings_.GetPatientFilePath());
    std::string candidate;
    // A pending split comes first: the splitter runs, the search is skipped and the result is
    // reported as no match.
    if (FindSplitCandidate(candidate)) {
        RunStudySplitter(candidate);
        return false;
    }
    list.FindPatient(name, id);
    // A copy: the questions may pump events, and nothing here should see the list change under it.
    const std::vector<std::string> matches = list.Matches;
    for (const std::string& match : matches) {
        int32_t position = -1;
        // Matches hold list positions as text; non-numbers, negatives and positions past FileNames
        // are skipped. For example, "2" with three file names selects the third entry.
        if (!TryStrToInt(match, position) || position < 0) continue;
        const auto p = static_cast<size_t>(position);
        if (p >= list.FileNames.size()) continue;
        const std::string text = PadRight(
            Format("%s %s - %s", {list.Names[p], list.IDs[p], list.FileNames[p]}), kMatchQuestionWidth);
        const int answer = AskYesNo(GetResourceString(kTextAddToFile), text);
        if (answer == kYes) {
            // Folder and file name are joined as they are.
            fileName = list.Folder + list.FileNames[p];
            return true;
        }
        // No moves on to the next match; any other answer stops the search with no file.
        if (answer != kNo) return false;
    }
    return false;
}

bool DownloadRoad::FindSplitCandidate(std::string& fileName) {
    return quelvin::FindSplitCandidate(PatientFileList(), fileName);
}

bool DownloadRoad::RunStudySplitter(const std::string& fileName) {
    // Blocks a second run while the nested event loop below pumps events; a missing study file
    // returns false without a warning.
    if (splitterRunning_ || !IsFile(fileName)) return false;
    const std::string program = programFolder_ + kSplitterName;
    if (!IsFile(program)) {
        ShowWarning("", GetResourceString(kTextNoSplitter) + "\n" + fileName);
        return false;
    }
    const std::string letterText = GetResourceString(kTextSplitterLetter);
    // Only the first byte of the resource text is passed, decoded from CP-1252; an empty text
    // gives "E".
    const QString letter = letterText.empty() ? QStringLiteral("E") : FromCp1252(letterText.substr(0, 1));

    splitterRunning_ = true;
    // Disabled so the user cannot act on the window while the loop below runs.
    if (host_.EnableWindow) host_.EnableWindow(false);
    bool started = false;
    {
        // Program and arguments go to exec() as they are: no shell sees the file name.
        QProcess process;
        process.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
        process.setArguments({QFile::decodeName(QByteArray::fromStdString(fileName)), letter});
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
        // -1 waits with no timeout.
        started = process.waitForStarted(-1);
        // A process that has already ended needs no loop; otherwise the loop runs until finished
        // quits it.
        if (started && process.state() != QProcess::NotRunning) {
            QEventLoop loop;
            QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!started) LogInfo("Splitter not started: " + process.errorString().toStdString());
    }
    // The enabled state and the guard are restored whether or not the start worked, and the
    // warning comes after, over an enabled window.
    if (host_.EnableWindow) host_.EnableWindow(true);
    splitterRunning_ = false;
    if (!started) ShowWarning("", GetResourceString(kTextNoSplitter) + "\n" + fileName);
    // Reports whether the splitter started, not how it exited.
    return started;
}

// Any exception from the flow reopens the remembered study and is then rethrown unchanged; a
// std::exception from the reopen itself is only logged, so the first exception is the one that
// propagates.
bool DownloadRoad::Guarded(const Remembered& study, const std::function<bool()>& flow) {
    try {
        return flow();
    } catch (...) {
        try {
            ReopenShownStudy(study, study_);
        } catch (const std::exception& error) {
            LogInfo(std::string("Study not reopened: ") + error.what());
        }
        throw;
    }
}

// On true the caller holds the claim and study_ has the file open; on either failure the lease is
// reset to empty and a warning names the file.
bool DownloadRoad::TakeFile(const std::string& fileName, PendingLease& lease) {
    lease = TheStudyAccess().Claim(fileName);
    if (!lease.Valid()) {
        lease = PendingLease();
        ShowWarning("", Format(GetResourceString(kTextInUse), {fileName}));
        return false;
    }
    try {
        study_.Open(fileName);
    } catch (const std::exception& error) {
        lease = PendingLease();
        ShowWarning("", std::string(error.what()) + "\n" + fileName);
        return false;
    }
    return true;
}

// The lease is committed only after SaveDownload returns; a throwing save releases it instead, so
// the caller can go on to another file.
bool DownloadRoad::SaveTo(MonitorModel model, const std::string& fileName, PendingLease& lease) {
    try {
        monitors_.SaveDownload(model, study_, fileName, {});
    } catch (const std::exception& error) {
        lease = PendingLease();
        ShowWarning("", std::string(error.what()) + "\n" + fileName);
        return false;
    }
    lease.Commit();
    ShowInformation("", Format(GetResourceString(kTextSaved), {fileName}));
    return true;
}

// The name is unique in the configured patient folder and starts with the prefix, which is empty
// when AskForFile calls this.
std::string DownloadRoad::NewFileName(const std::string& prefix) const {
    return TQuelvinProFile::MakeUniqueFileName(settings_.GetPatientFilePath(), prefix);
}

}  // namespace quelvin
