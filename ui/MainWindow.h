#pragma once
// The main window frmMain: toolbar, menus, start picture, the page control with the pages of the current
// test, and the commands. The form (ui/MainWindow.ui) holds the whole component tree; the command table
// (MainWindowCommands.h) connects each component by its name to its handler. Start-up and shutdown
// live in MainWindowStartup.cpp, the layout and commands in MainWindow.cpp and MainWindowCommands.cpp.

#include "core/stats/Statistics.h"
#include "core/studyfile/Calipers.h"
#include "graphs/model/TimeGraph.h"
#include "ui/WindowServices.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace Ui {
class frmMain;
}

namespace quelvin {

class CalipersView;
class HourlyView;
class LoginView;
class MonitorCommandsView;
class ReadingsView;
class StatisticsView;
class SummaryView;
class TFrameGraph;
class TQuelvinProFile;
class TResourceDLL;
class ModelGrid;
class ReadingsTableModel;

// The topic the next help request opens (a command about to show its dialog); nothing without help.
void SetHelpTopic(const char* topic);

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // `services` (the program's: ProgramWindowServices) outlives the window.
    explicit TfrmMain(WindowServices& services, QWidget* parent = nullptr);
    ~TfrmMain() override;
    WindowServices& Services() const { return services_; }

    // The form's components, and the status bar's four panels.
    Ui::frmMain& Form() const { return *ui; }
    const std::vector<QLabel*>& StatusPanels() const { return statusPanels_; }
    // ---- Start-up and shutdown (MainWindowStartup.cpp) ----
    // Creation steps; false when a step ended the run (the first showing is then skipped).
    bool Create();
    void Localize(TResourceDLL& library);
    void StartUp();  // the first showing
    void FirstRunSetup();
    void FormActivate();
    void FormDestroy();  // shutdown, once
    void EndProgram();
    void AppException(const std::exception& error);
    bool AutomationMode() const { return automationMode_; }
    void SetAutomationMode(bool on) { automationMode_ = on; }

    // ---- Layout and commands (MainWindow.cpp, MainWindowCommands.cpp) ----
    void Log(std::string_view line);
    void EnableStudyCommands(bool on);
    void EnableCommands(bool on);
    // Toolbar pictures from the library: every item by its glyph name, the report buttons as two images.
    void LoadToolbarGlyphs(TResourceDLL& library);
    void ApplySettings();
    void SetGridSelectionColors();
    void ShowStartPicture(bool on);
    bool StartPictureShown() const;
    void HideTimeCursors(bool hide);
    void PageControlChange(int index);
    void ShowHelpForPage();
    // "Show Hint": tool tips of the window and both graph frames.
    void SetShowHint(bool on);
    bool ShowHint() const { return showHint_; }
    bool StudyOpen() const;
    // Caliper mode: a caliper is being drawn; the "*" toolbar commands idle.
    bool InCaliperMode() const { return caliperMode_; }
    void SetCaliperMode(bool on);

    // Runs a command as its table row says (guards, log line, handler); false for an unknown component.
    bool RunCommand(std::string_view component);

    // Report wrappers.
    void PreviewReport();
    void PrintStudyReport();
    void CreatePDF();
    void PrintCurrentPage();
    // The settings dialog on its report-format page; true after OK, when `changed` (if given) receives the
    // current format for a report under way. Nothing is stored here.
    bool ConfigureReportFormats(TReportFormat* changed = nullptr);
    // A report run with the window locked; commands, cursors and the window come back on every path.
    void RunReport(const ReportRun& run, bool hideCursors);

    // Small commands.
    void CopyFiles();
    void DeleteFiles();
    void OpenWebsite();
    void ShowAboutBox();
    // The hidden threshold calculator program beside this one.
    void StartThresholdCalculator();

    // ---- Showing a study (main/) ----
    void OpenStudyFile();
    void ShowStudy(TQuelvinProFile& study);
    void CloseStudy();
    void FillGraph(TFrameGraph& frame, TQuelvinProFile& study, bool newRange, bool newTimes);
    void SetGraphThresholds(TFrameGraph& frame, bool placeholders);
    void ShowPatientPage();
    void ShowPhysicianPage();
    void ShowStatusBar();
    std::string GetMonitorModelText();

    // ---- Monitor commands and the download road (download/MonitorCommandsView.h) ----
    MonitorCommandsView& MonitorCommands();
    // ---- Readings grid and graph (main/ReadingsView.h, main/MainWindowReadingsHost.cpp) ----
    ReadingsView& Readings() { return *readings_; }
    // The application's restore: both graphs drawn again with their cursors at the grids' rows.
    void AppRestore();
    // What the window's key preview asks instead of the readings view (tests watch the keys with it).
    void SetKeyPreview(std::function<bool(int key, Qt::KeyboardModifiers modifiers)> preview);
    // ---- Hourly averages and comparison (main/HourlyView.h, the host main/MainWindowHourlyHost.cpp) ----
    HourlyView& Hourly() { return *hourly_; }
    // ---- Calipers (main/CalipersView.h, the window's side in main/MainWindowCalipersHost.cpp) ----
    CalipersView& Calipers() { return *calipers_; }

    // ---- Commands that write the shown study (main/ShowStudy.cpp) ----
    // Whether a study is shown and may be written (its lease held, its file writable).
    bool StudyWritable() const;
    // Enables the buttons that write the study exactly while StudyWritable(): the patient and physician
    // edits, the two threshold buttons, the children's thresholds, and the caliper buttons (New also below
    // the most calipers, Edit and Delete with an entry selected). Every path that shows or closes a study
    // runs it.
    void EnableLeaseCommands();

    // ---- The logged-in state, the auto-logoff and the users-file watch (login/LoginView.h) ----
    LoginView& LoginState();
    // ---- The statistics page (main/StatisticsView.h); the summary page and the thresholds group
    // (main/SummaryView.h, the window's side in main/MainWindowSummaryHost.cpp) ----
    StatisticsView& StatisticsPage() { return *statistics_; }
    SummaryView& Summary() { return *summary_; }

    // ---- State kept for the whole run ----

    // The graph frames and grids by their component names.
    TFrameGraph* GraphBP() const;
    TFrameGraph* HourlyAvgs() const;
    ModelGrid* GridTabularData() const;
    ModelGrid* GridHourlyAvgs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void ConnectCommands();
    void PlaceGraphLegend();
    bool OwnsWidget(const QObject* object) const;
    void RepaintSplash();
    // The readings grid's model: the shown test's readings.
    ReadingsTableModel& ReadingsModel() const;

    std::unique_ptr<Ui::frmMain> ui;
    std::vector<QLabel*> statusPanels_;
    WindowServices& services_;

    // The views, made with the window: caliper pages, hourly page, logged-in state, statistics page, summary
    // view, readings grid and graph, the Monitor menu's commands.
    std::unique_ptr<CalipersView> calipers_;
    std::unique_ptr<HourlyView> hourly_;
    std::unique_ptr<LoginView> login_;
    std::unique_ptr<StatisticsView> statistics_;
    std::unique_ptr<SummaryView> summary_;
    std::unique_ptr<ReadingsView> readings_;
    std::function<bool(int, Qt::KeyboardModifiers)> keyPreview_;
    std::unique_ptr<MonitorCommandsView> monitor_;
    bool automationMode_ = false;
    bool caliperMode_ = false;
    bool showHint_ = true;
    bool shutDown_ = false;
    bool cursorsHidden_ = false;
    bool savedCursorBP_ = false;
};

// The program's main window while it exists (the message boxes' repaint hook, the report).
extern QPointer<TfrmMain> frmMain;

}  // namespace quelvin
