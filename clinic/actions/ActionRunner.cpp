#include "clinic/actions/ActionRunner.h"

#include "clinic/download/DownloadRoad.h"
#include "clinic/export/TextExportWriter.h"
#include "clinic/study/StudyAccess.h"
#include "core/commandfile/ActionFile.h"
#include "core/commandfile/ReplaceableFiles.h"
#include "core/ini/AtomicFile.h"
#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/StudyFileCheck.h"
#include "core/text/CharSet.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "monitor/MonitorFamily.h"

#include <array>

namespace quelvin {

namespace {

// Closes the study when the download leaves it, whatever happened: the pages must not show another file
// than the one the study object names.
class CloseAtEnd {
public:
    explicit CloseAtEnd(ActionWindow& window) : window_(window) {}
    ~CloseAtEnd() {
        try {
            window_.CloseStudy();
        } catch (const std::exception& error) {
            LogInfo(std::string("Study not closed: ") + error.what());
        }
    }
    CloseAtEnd(const CloseAtEnd&) = delete;
    CloseAtEnd& operator=(const CloseAtEnd&) = delete;

private:
    ActionWindow& window_;
};

void Keep(std::string& field, const std::string& value) {
    if (!value.empty()) field = value;
}

// Logs the full path of a file that stood under `path` before and is another file (or other bytes) when the
// step ends, however it ends: the caller sees every file a run replaced.
class ReplacementLog {
public:
    ReplacementLog(std::string what, std::string path) : what_(std::move(what)), path_(std::move(path)) {
        if (!path_.empty()) StatFileIdentity(path_, before_);
    }
    ~ReplacementLog() {
        if (!before_.Exists) return;
        FileIdentity after;
        if (StatFileIdentity(path_, after) && after.Exists && !(after == before_))
            LogInfo("Command file - " + what_ + " replaced: " + FullPath(path_));
    }
    ReplacementLog(const ReplacementLog&) = delete;
    ReplacementLog& operator=(const ReplacementLog&) = delete;

private:
    std::string what_;
    std::string path_;
    FileIdentity before_;
};

}  // namespace

ActionRunner::ActionRunner(ActionWindow& window, TActionFile& actionFile, StudyAccess& access,
                           TQuelvinProFile& study, TConfigFile& settings)
    : window_(window), action_(actionFile), access_(access), study_(study), settings_(settings) {}

void ActionRunner::Refuse(int code, const char* text) {
    action_.SetResultCode(code);
    action_.SetResultText(text);
}

void ActionRunner::CheckOutputFile(OutputKind kind) {
    const std::string output = action_.GetOutputFile();
    // A data file or a file the program holds is refused by the writer itself, in its own words.
    if (action_.IsRefusedOutputFile(output)) return;
    const std::vector<std::string> headings =
        kind == OutputKind::TextExport ? TextExportOpeningHeadings() : std::vector<std::string>();
    if (CheckExistingOutput(output, kind, headings) == ExistingOutput::Foreign)
        throw Exception(Format(OutputFileNotEarlierOutputText, {FullPath(output)}));
}

namespace {

// The actions on a study ("Patient File"): each needs the file, may need "Output File", checks what stands
// there, opens the file with its test, then asks the window for its part.
struct StudyAction {
    TActionKind Kind;
    const char* LogLine;
    bool NeedsOutputFile;
    // What an existing "Output File" must be an earlier output of; the report's only when it runs by itself.
    enum class Output { None, Text, Report } Check;
    // The study shown (and its calipers read for the report) before the window's part.
    bool Show;
    bool LoadCalipers;
    void (ActionWindow::*Part)();
};

constexpr std::array<StudyAction, 4> kStudyActions = {{
    {TActionKind::Open, "action file: open file", false, StudyAction::Output::None, true, false, nullptr},
    {TActionKind::ExportAscii, "action file: export file", true, StudyAction::Output::Text, false, false,
     &ActionWindow::ExportShownStudy},
    {TActionKind::Pdf, "action file: print pdf", true, StudyAction::Output::Report, true, true,
     &ActionWindow::CreatePdf},
    {TActionKind::Print, "action file: print file", false, StudyAction::Output::Report, true, true,
     &ActionWindow::PrintReport},
}};

const StudyAction* StudyActionOf(TActionKind kind) {
    for (const StudyAction& action : kStudyActions)
        if (action.Kind == kind) return &action;
    return nullptr;
}

}  // namespace

void ActionRunner::RunActionFile() {
    window_.StatisticsStale();
    // The configured "Device" as the family table reads it (what ConfiguredDevice answers; the clinic links
    // no monitor code, only the table's header).
    const TActionKind kind =
        MapActionForDevice(action_.GetActionCode(), DeviceOf(settings_.GetDevice()).Code);
    const bool noPatientFile = action_.GetPatientFile().empty();
    const StudyAction* study = StudyActionOf(kind);
    // The output file is the caller's name: what stands there is replaced only when it is an earlier output
    // of the same action. The report takes "Output File" only when it runs by itself.
    const bool reportToFile = action_.GetAutomaticDialog() && !action_.GetOutputFile().empty();
    const bool checksOutput =
        study != nullptr && (study->Check == StudyAction::Output::Text ||
                             (study->Check == StudyAction::Output::Report && reportToFile));
    const ReplacementLog outputLog("output file", checksOutput ? action_.GetOutputFile() : std::string());
    if (study != nullptr) {
        window_.Log(study->LogLine);
        if (noPatientFile) return Refuse(arPatientFileMissing, PatientFileMissingText);
        if (study->NeedsOutputFile && action_.GetOutputFile().empty())
            return Refuse(arOutputFileMissing, OutputFileMissingText);
        RequireStudy();
        if (checksOutput)
            CheckOutputFile(study->Check == StudyAction::Output::Text ? OutputKind::TextExport
                                                                      : OutputKind::Pdf);
        OpenWithTestNumber();
        if (study->Show) window_.ShowStudy();
        if (study->LoadCalipers) window_.LoadCalipers();
        if (study->Part != nullptr) (window_.*(study->Part))();
        return;
    }
    switch (kind) {
        case TActionKind::M2Upload:
            window_.Log("action file: upload m2");
            window_.UploadMerlo2();
            return;
        case TActionKind::M2Download:
            window_.Log("action file: download m2");
            if (noPatientFile) return Refuse(arPatientFileMissing, PatientFileMissingText);
            DownloadByActionFile();
            return;
        default:
            window_.Log("action file: unknown action");
            action_.SetResultCode(arRefusedAction);
            action_.SetResultText(RefusedActionText(action_.GetAction()));
            return;
    }
}

void ActionRunner::RequireStudy() {
    const std::string path = action_.GetPatientFile();
    std::string detail;
    const StudyFileState state = CheckStudyFile(path, &detail);
    if (state != StudyFileState::Study) throw Exception(StudyFileStateText(state, path, detail));
}

void ActionRunner::OpenWithTestNumber() {
    const std::string path = action_.GetPatientFile();
    const int32_t test = action_.GetTestNumber();
    // A file another program holds is still shown, exported or printed, but never written. Either way a
    // number that names no test of the file gives its last test.
    if (access_.OpenForEdit(path, test) == StudyAccess::OpenResult::InUse) {
        LogInfo("Command file - " + path + " is in use elsewhere; opened read-only");
        access_.OpenReadOnly(path, test);
    }
    TQuelvinProFile& study = study_;
    if (!study.TestExists(study.TestNumber())) {
        window_.CloseStudy();
        throw Exception(Format(StudyWithoutTestText, {path}));
    }
    if (study.TestNumber() != test)
        LogInfo(Format("Command file - test %d is not in %s; its last test, %d, is used",
                       {test, path, study.TestNumber()}));
}

bool ActionRunner::DownloadByActionFile() {
    const std::string path = action_.GetPatientFile();
    // A new file is the download's normal road, and so is an empty one; a missing folder, a file that is no
    // study or that cannot be read is said as such before the monitor is touched.
    std::string detail;
    const StudyFileState state = CheckStudyFile(path, &detail);
    if (state != StudyFileState::Study && state != StudyFileState::FileMissing &&
        state != StudyFileState::Empty) {
        const std::string text = StudyFileStateText(state, path, detail);
        LogInfo("Command file - " + text);
        action_.SetResultCode(arDownloadFailed);
        action_.SetResultText(text);
        return false;
    }
    // The file is ours before the monitor is woken: a download must never be read out for a file that
    // cannot take it.
    PendingLease lease = access_.Claim(path);
    if (!lease.Valid()) {
        // Only a lock another holder keeps is "in use"; a folder that takes no lock file is said as such.
        const std::string why = lease.FailureText();
        if (why.empty() || why.rfind("in use", 0) == 0) {
            LogInfo("Command file - patient file in use: " + path);
            action_.SetResultCode(arDownloadFailed);
            action_.SetResultText(PatientFileInUseText);
        } else {
            const std::string text = Format(PatientFileNotLockedText, {path, why});
            LogInfo("Command file - " + text);
            action_.SetResultCode(arDownloadFailed);
            action_.SetResultText(text);
        }
        return false;
    }
    RoadMonitors& monitors = window_.Monitors();
    if (window_.RunMerlo2Download() != 1) return false;

    const CloseAtEnd close(window_);
    const TActionFile& a = action_;
    const std::string monitorName = monitors.GetPatientName(MonitorModel::Merlo2);
    const std::string monitorID = monitors.GetPatientID(MonitorModel::Merlo2);
    // The patient and note values go into the new test inside the save's one commit.
    const BeforeReadings patientAndNotes = [&](TQuelvinProFile& study) {
        TQuelvinProPatientData data = study.GetPatientData();
        const std::string name = TrimBlanksAndControls(a.GetPatientName());
        data.Name = name.empty() ? TrimBlanksAndControls(monitorName) : name;
        const std::string id = TrimBlanksAndControls(a.GetPatientID());
        data.ID = id.empty() ? TrimBlanksAndControls(monitorID) : id;
        Keep(data.Phone, TrimBlanksAndControls(a.GetPatientPhone()));
        Keep(data.Race, a.GetPatientRace());
        Keep(data.Gender, a.GetPatientGender());
        Keep(data.Birthday, a.GetPatientBirthday());
        Keep(data.Height, a.GetPatientHeight());
        Keep(data.Weight, a.GetPatientWeight());
        study.SetPatientData(data);
        if (const std::string referring = a.GetReferringPhysician(); !referring.empty())
            study.SetReferringPhysician(referring);
        if (const std::string interpreting = a.GetInterpretingPhysician(); !interpreting.empty())
            study.SetInterpretingPhysician(interpreting);
        std::vector<std::string> lines;
        if (a.GetPatientAddress(lines) > 0) study.SetAddress(lines);
        if (a.GetPatientMedications(lines) > 0) study.SetMedications(lines);
        if (a.GetPatientHistory(lines) > 0) study.SetComments(lines);
        if (a.GetInterpretation(lines) > 0) study.SetClinicalInterp(lines);
    };
    {
        const ReplacementLog studyLog("patient file", path);
        monitors.SaveDownload(MonitorModel::Merlo2, study_, path, patientAndNotes);
    }
    action_.SetResultValue("Output File", path);
    return false;
}

}  // namespace quelvin
