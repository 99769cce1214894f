// The main window's start-up and shutdown: creation, localisation, the first showing, the first run and
// the end of the run.
#include "ui/MainWindowStartup.h"

#include "core/fs/ProgramFolder.h"
#include "core/ini/TempFileSweep.h"
#include "core/runtime/FileVersionInfo.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/stats/ClassifierSetup.h"
#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/TimeGraphView.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "ui/CommandLine.h"
#include "ui/MainWindow.h"
#include "ui/ResetReportFormats.h"
#include "ui/StartupTexts.h"
#include "ui/actions/MainWindowActionHost.h"
#include "ui/download/MonitorCommandsView.h"
#include "ui/login/LoginSplash.h"
#include "ui/login/LoginView.h"
#include "ui/main/CalipersView.h"
#include "ui/study/CommandLineStudy.h"
#include "ui/widgets/ModelGrid.h"

#include "ui_MainWindow.h"

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
#include <memory>

namespace quelvin {

namespace {

std::unique_ptr<TResourceDLL>& Library() {
    static std::unique_ptr<TResourceDLL> library;
    return library;
}

bool gTerminationRequested = false;
bool gFirstShowingPending = true;

// Texts of the language library that the start-up uses.
constexpr int kTextM2DllVersion = 404;
constexpr int kTextCaption = 152;
constexpr int kTextTestingWord = 1;
constexpr int kTextOldSignatures = 177;
constexpr int kTextStudyExtension = 178;
constexpr int kTextDefaultProfile = 190;
constexpr int kTextStandardReport = 408;

// Hourly-average columns with a check box in the header, and the settings they show.
constexpr int kFirstCheckedColumn = 2;
constexpr int kLastCheckedColumn = 7;

void LogSweep(const std::string& line) {
    LogInfo(line);
}

// The library's version as the failure text and the log show it: three or more upper-case hex digits.
std::string DllVersionText(uint16_t version) {
    return IntToHex(version, 3);
}

}  // namespace

void ReleaseResourceLibrary() {
    Library().reset();
}

bool TerminationRequested() {
    return gTerminationRequested;
}

bool FirstShowingPending() {
    return gFirstShowingPending;
}

void TfrmMain::EndProgram() {
    gTerminationRequested = true;
    QCoreApplication::quit();
}

void TfrmMain::AppException(const std::exception& error) {
    Log(std::string("Exception: ") + error.what());
    ShowWarning(startup::FailureCaption, error.what());
}

bool TfrmMain::Create() {
    // A failure is logged and shown, and ends the run before any later step.
    auto fail = [this](const std::string& text) {
        Log(text);
        ShowWarning(startup::FailureCaption, text);
        EndProgram();
        return false;
    };

    // 1. Statistics exist with the window; the classifier's callbacks come with the summary page.
    ui->miThresholdCalculator->setVisible(false);
    readings_->ForgetCommentChoices();

    // 2. Settings beside the program; leftovers of an interrupted save there go first.
    ConfigFile().Open(GetExeDir() + ConfigFileName);
    SweepLeftoverTempFiles(GetExeDir(), LogSweep);

    // 3, 4. The language library.
    std::string libraryName = ParamValue("/R:");
    if (libraryName.empty()) libraryName = ConfigFile().GetResourceFileName();
    try {
        Library() = LoadResourceDLL(libraryName);
    } catch (const std::exception&) {
        return fail(Format(startup::ResourceFileNotFound, {libraryName}));
    }
    ConfigFile().SetResourceFileName(libraryName);
    TResourceDLL& library = *Library();

    // 5. Its version.
    std::string version;
    library.GetVersionString(version);
    if (version != startup::ExpectedResourceVersion)
        return fail(Format(startup::WrongResourceVersion, {startup::ExpectedResourceVersion, version}));

    // 6. The monitor link library's version; a text 404 that is no number is a mismatch too.
    const std::string wanted = library.GetString(kTextM2DllVersion);
    const uint16_t dllVersion = Merlo2Object().GetDLLVersion();
    int32_t wantedVersion = 0;
    if (!TryStrToInt(wanted, wantedVersion) || dllVersion < wantedVersion)
        return fail(Format(startup::WrongM2DllVersion, {wanted, DllVersionText(dllVersion)}));

    // 7. The banner and the run's particulars.
    std::string banner = "******************** ";
    banner += FormatDateTime("dd-mmm-yyyy ", Now());
    banner += Format("Quelvin v%s ********************", {version});
    Log(banner);
    if (AutomationMode()) {
        Log("Launched as automation server.");
        hide();
    } else {
        Log("Launched as stand-alone application.");
    }
    const std::vector<std::string>& params = ProgramParams();
    for (std::size_t i = 0; i < params.size(); ++i)
        Log(Format("Param[%d]: %s", {static_cast<int32_t>(i + 1), params[i]}));
    Log("Resource file: " + libraryName);
    Log("M2DLL version: " + DllVersionText(dllVersion));

    // 8.
    Localize(library);

    // 9. The night of the settings is what every study without a configuration record uses.
    TDateTime awakeFrom = 0;
    TDateTime asleepFrom = 0;
    ConfigFile().GetSleepTimes(awakeFrom, asleepFrom);
    TQuelvinProFile::SetFallbackPeriodStarts({awakeFrom, asleepFrom});

    // 10. Summary settings.
    const int32_t guideline = ConfigFile().GetBPInterpGuideline();
    ui->comboBPInterpGuideline->setCurrentIndex(guideline < 0 ? 0 : guideline);
    ui->cbEnableWhiteCoatAnalysis->setChecked(ConfigFile().GetEnableWhiteCoatAnalysis());
    ui->cbEnableAASI->setChecked(ConfigFile().GetEnableAASI());

    // 11. The exception hook is the application object's (main()); the message and restore hooks come with
    // the login and the readings page.

    // 12. Graph frames.
    if (TFrameGraph* hourly = HourlyAvgs()) {
        hourly->SetAxisMargins(HourlyFrameMargins);
        hourly->SetNightLine(true);
    }
    if (TFrameGraph* readings = GraphBP()) {
        readings->SetAxisMargins(ReadingsFrameMargins);
        readings->SetNightLine(true);
        readings->Graph->Graph().BandDivisor = ConfigFile().BandDivisor();
    }

    // 13. Check boxes over the hourly-average columns.
    for (int column = kFirstCheckedColumn; column <= kLastCheckedColumn; ++column)
        GridHourlyAvgs()->SetHeaderCheckBox(column, true);

    // 14.
    ui->pageGraphControls->setCurrentWidget(ui->tabThresholds);
    ui->imageInterpSummary->PictureCanvas().SetFontName("Arial");
    ui->nbReasonForTestDetails->setCurrentWidget(ui->nbPageNone);

    // 15.
    EnableStudyCommands(false);

    // 16. The users file beside the program is watched for the whole run.
    login_->WatchUsersFile(PasswordFileName());

    // 17. The users file (an unreadable one has been shown and logged; damaged entries are said).
    if (!login_->LoadUsersFile(true)) {
        EndProgram();
        return false;
    }

    // 18. With protection on, the login behind the splash.
    if (login_->PasswordProtection() && ShowLoginSplash(*login_) == LoginLevel::None) {
        EndProgram();
        return false;
    }
    return true;
}

void TfrmMain::Localize(TResourceDLL& library) {
    LocalizeForm(library, this);
    LoadFormGlyphs(library, this);
    LoadToolbarGlyphs(library);
    const QIcon icon = LoadIcon(library, "QUELVIN_DESKTOP");
    if (!icon.isNull()) {
        QApplication::setWindowIcon(icon);
        setWindowIcon(icon);
    }

    LoadClassifierTexts(BPClassifier, library);

    StudyFile().OldFileReader().SetSignatureLines(library.GetString(kTextOldSignatures));
    PatientFileList().SetExtension(library.GetString(kTextStudyExtension));

    if (library.GetString(kTextTestingWord) == TestingModeWord) {
        std::string fileVersion;
        FileVersionInfo.GetValue(3, fileVersion);
        setWindowTitle(FromCp1252("Quelvin Pro v" + fileVersion + " - Testing only - do not distribute"));
    } else {
        setWindowTitle(FromCp1252(library.GetString(kTextCaption)));
    }
}

void TfrmMain::StartUp() {
    if (!gFirstShowingPending) return;
    gFirstShowingPending = false;

    // 1. The profile.
    std::string profile = ParamValue("/P:");
    if (profile.empty()) profile = ConfigFile().GetPreviousConfig();
    if (profile.empty()) profile = "Default";
    ConfigFile().SelectConfig(profile);

    // 2.
    calipers_->StartEmpty();

    // 3. "/F:": the named study under its lease, or text 509 and the start picture. What the open or the
    // showing raises is shown and logged; the later steps (the activation hook among them) still run.
    try {
        OpenCommandLineStudy(
            ParamValue("/F:"), [this] { ShowStudy(StudyFile()); }, [this] { ShowStartPicture(true); });
    } catch (const std::exception& error) {
        AppException(error);
    }

    // 4. Graph colours.
    TGraphColors colors;
    ConfigFile().GetGraphColors(colors);
    if (TFrameGraph* readings = GraphBP()) readings->Graph->Graph().Colors = colors;
    if (TFrameGraph* hourly = HourlyAvgs()) hourly->Graph->Graph().Colors = colors;

    // 5.
    monitor_->UpdateMonitorButtons();

    // 6. The hourly-average columns shown.
    const bool shown[] = {ConfigFile().GetHourlyAvgSys(), ConfigFile().GetHourlyAvgDia(),
                          ConfigFile().GetHourlyAvgHrt(), ConfigFile().GetHourlyAvgMap(),
                          ConfigFile().GetHourlyAvgPp(),  ConfigFile().GetHourlyAvgPrp()};
    for (int column = kFirstCheckedColumn; column <= kLastCheckedColumn; ++column)
        GridHourlyAvgs()->SetHeaderChecked(column, shown[column - kFirstCheckedColumn]);

    // 7.
    SetShowHint(ConfigFile().GetShowHint());

    // 8.
    if (ConfigFile().GetPreviousConfig().empty())
        ConfigFile().SelectConfig(GetResourceString(kTextDefaultProfile));

    // 9.
    FirstRunSetup();

    // Leftovers of an interrupted save in the patient files' folder, now that the profile names it.
    SweepLeftoverTempFiles(ConfigFile().GetPatientFilePath(), LogSweep);

    // 10. The activation hook; a failed login after a lock ends the run as Exit would.
    login_->SetEndRunFunction([this] {
        close();
        EndProgram();
    });
    login_->InstallActivationHook();

    // 11. The command file of "/A:".
    RunStartupActionFile(*this);
}

void TfrmMain::FirstRunSetup() {
    if (!ConfigFile().GetFirstTime()) return;
    ResetReportFormats(ConfigFile());
    ConfigFile().SetReportFormat(GetResourceString(kTextStandardReport));
    if (ConfigFile().get_str("Patient File Path", "").empty())
        ConfigFile().SetPatientFilePath(std::filesystem::current_path().string());
    ConfigFile().SetFirstTime(false);
}

void TfrmMain::FormActivate() {
    if (gTerminationRequested) close();
}

void TfrmMain::FormDestroy() {
    if (shutDown_) return;
    shutDown_ = true;
    services_.CloseStudy(*this);
    readings_->ForgetCommentChoices();
    calipers_->Forget();
    // The report keeps its document in memory and writes no scratch file, so nothing of the user's in the
    // current folder is deleted; the lines stay for those who read the log.
    Log("Deleting temp.ndr file...");
    Log("File not deleted.");
    Log("End of run.");
}

}  // namespace quelvin
