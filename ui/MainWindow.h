#pragma once
// The main window frmMain: toolbar, menus, start picture, the page control with the pages of the current
// test, and the commands. The form (ui/MainWindow.ui) holds the whole component tree; handlers
// keep their component names and are connected explicitly from the command table. Start-up and shutdown
// live in MainWindowStartup.cpp, the layout and commands in MainWindow.cpp and MainWindowCommands.cpp.

#include "core/stats/Statistics.h"
#include "core/studyfile/Calipers.h"
#include "graphs/model/TimeGraph.h"
#include "ui/MainWindowEntries.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QColor;
class QLabel;
class QMenu;
class QTimer;

namespace Ui {
class frmMain;
}

namespace quelvin {

class Canvas;
class CalipersView;
class LoginView;
class MonitorCommandsView;
class TFrameGraph;
class TQuelvinProFile;
class TResourceDLL;
class HourlyAveragesModel;
class ModelGrid;
class ReadingsTableModel;

class TfrmMain;

// One row of the command table: the component, the line it logs (may be empty), its handler, whether it
// idles while a caliper is being drawn ("*") and whether it needs an open study ("open").
struct MainCommand {
    const char* Component;
    const char* LogLine;
    void (TfrmMain::*Handler)();
    bool IdleWhileDrawing;
    bool NeedsStudy;
};
const std::vector<MainCommand>& MainCommandTable();

// The page flags the current page prints (report pages 1 to 10), by page name; empty for any other page.
std::vector<int> PageFlagsOfPage(std::string_view pageName);
// The help topic of the visible page (-1: the page control is hidden).
std::string HelpTopicOfPage(int pageIndex);
// The topic the next help request opens (a command about to show its dialog); nothing without help.
void SetHelpTopic(const char* topic);

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The form's components.
    std::unique_ptr<Ui::frmMain> ui;
    QMenu* BPGraphPopupMenu = nullptr;
    std::vector<QLabel*> StatusPanels;  // the status bar's four panels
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
    void RepaintSplash();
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

    // Handlers (command table).
    void miOpenClick();
    void sbtBPDataClick();
    void miCloseClick();
    void miCopyClick();
    void miExportDisplayedClick();
    void miExportFromDatabaseClick();
    void miEmailDisplayedClick();
    void miEmailFromDatabaseClick();
    void miDeleteClick();
    void miExitClick();
    void sbtExitClick();
    void miProgramStudyClick();
    void sbtUploadClick();
    void miRetrieveDataClick();
    void sbtDownloadClick();
    void miConfigurePortClick();
    void miViewMonitorConfigClick();
    void miReportConfigClick();
    void miReportPreviewClick();
    void sbtPrintPreviewClick();
    void miReportPrintClick();
    void sbtPrintClick();
    void miReportPrintPageClick();
    void sbtPrintPageClick();
    void miReportCreatePDFClick();
    void sbtPrintPDFClick();
    void miConfigPreferencesClick();
    void miPasswordMaintClick();
    void miChangePasswordClick();
    void miChangeUserClick();
    void miAppSettingsClick();
    void miThresholdCalculatorClick();
    void miHelpTopicsClick();
    void sbtHelpClick();
    void miWebsiteClick();
    void miAboutClick();
    void miToggleTagClick();
    void miSetCommentClick();
    void miToggleGraphTypeClick();
    void btSetThresholdLimitsClick();
    void btSetThresholdTimesClick();
    void btPedThresholdsClick();
    void btEdit_PatientInfoClick();
    void btEdit_PhysicianInfoClick();
    void cbEnableAASIClick();
    void btGetCompStudyClick();
    void rbHourlyAveragesClick();
    void rbBothStudiesClick();
    void rbDifferenceClick();
    void btNewCalipersClick();
    void btEditCalipersClick();
    void btDeleteCalipersClick();
    void comboCalipersNamesChange();
    void comboBPInterpGuidelineChange();
    void cbEnableWhiteCoatAnalysisClick();
    void pageGraphControlsChange();
    void tabCalipersStatsShow();

    // ---- Showing a study (main/) ----
    void OpenStudyFile();
    void ShowStudy(TQuelvinProFile& study);
    void CloseStudy();
    void FillGraph(TFrameGraph& frame, TQuelvinProFile& study, bool newRange, bool newTimes);
    void SetGraphThresholds(TFrameGraph& frame, bool placeholders);
    void ShowReadings();
    void ShowPatientPage();
    void ShowPhysicianPage();
    void ShowStatusBar();
    void ShowStatistics();
    void RefreshStatistics();
    std::string GetMonitorModelText();
    // The hourly curves checked in row 0 of the hourly grid (columns 2 to 7).
    TAvgGraph GetAvgGraphLines() const;
    // The comment column of the readings grid (9 for the older model, else 8).
    int CommentColumn() const { return commentColumn_; }

    // ---- Monitor commands and the download road (download/MonitorCommandsView.h) ----
    MonitorCommandsView& MonitorCommands();
    // ---- Readings grid and graph, summary and threshold labels (main/ReadingsGrid*, main/Summary*) ----
    // Connects the readings grid, the readings graph and its legend, and the classifier's events (made once,
    // with the window).
    void ConnectReadingsView();
    // Grid events, in grid rows (row 0 the header).
    void gridTabularDataSelectCell(int column, int row);
    void gridTabularDataClickCell(int column, int row);
    void gridTabularDataDblClickCell(int column, int row);
    // Whether the column edits with the drop-down of comment choices.
    bool gridTabularDataGetEditorType(int column) const;
    bool gridTabularDataCanEditCell(int column, int row) const;
    void gridTabularDataCellValidate(int column, int row);
    // The editor of `row` closed with its text written to the cell.
    void gridTabularDataEditingDone(int row);
    enum class GridOption { Editing, RowSelect };
    void SetGridOption(GridOption option, bool on);
    void MoveCursorToRow(TFrameGraph& frame, int column, int row);
    void ScrollGraphTo(TFrameGraph& frame, TDateTime t);
    void CursorToSelectedRow();
    void ToggleReadingStatus(int row);
    void StoreReadingComment(const std::string& text, int row);
    void FillCommentEditor();
    std::vector<std::string> GetCommentChoices();
    void UpdatePopupMenu();
    void ToggleSelectedReading();  // miToggleTag
    void EditSelectedComment();    // miSetComment
    void ToggleGraphType();        // miToggleGraphType and its button
    void AppRestore();
    void BPGraphPaint(Canvas& canvas);
    void BPGraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void BPGraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void GraphBPGraphMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void BPGraphLegendPaint(Canvas& canvas);
    // The pixel column where a caliper drag began, -1 when none (set by the graph's mouse handlers).
    int DragAnchor = -1;
    // What the readings graph's paint does with the caliper page in front: the selected caliper's range
    // again, never a message (ReselectCaliperRange unless replaced).
    std::function<void()> PaintReselectHook;
    // Summary page and threshold labels.
    void ConnectClassifier();
    void SetupClassifier();
    double ClassifierGetMean(int meanIndex);
    int32_t ClassifierGetCount(bool awake);
    int32_t ClassifierGetFirstHourMax(bool systolic);
    void ShowSummary();
    void GuidelineChange();          // comboBPInterpGuideline
    void WhiteCoatAnalysisChange();  // cbEnableWhiteCoatAnalysis
    void ShowThresholdLabels();
    void SetThresholdLimits(int tag);  // btSetThresholdLimits, btSetThresholdTimes
    void PedThresholds();              // btPedThresholds
    // The last grid cell selected (-1: none).
    int LastSelectedColumn = -1;
    int LastSelectedRow = -1;
    // ---- Hourly averages and comparison (main/HourlyAverages*.cpp) ----
    // Fills the hourly grid and graph from StudyFile() and ComparisonStudyFile(); start hour -1: the hour of
    // the study's test begin.
    void ShowStudyComparison(int mode, int startHour);
    // 0 hourly averages, 1 both studies, 2 difference; 0 when no button is checked.
    int GetCompareMode() const;
    void SetCompareMode(int mode);
    // The comparison test picker (btGetCompStudy).
    void GetComparisonStudy();
    void GridHourlyAvgsSelectCell(int column, int row);
    void GridHourlyAvgsClickCell(int column, int row);
    void GridHourlyAvgsDblClickCell(int column, int row);
    void HourlyAvgsGraphPaint(Canvas& canvas);
    // The hourly graph's scale for a compare mode, 0 to 280 (modes 0 and 1) or -100 to 100 (mode 2), and its
    // right axis only while the pressure-rate product is ticked. Every filling and painting sets it, so the
    // graph never shows the filling's own range.
    void ScaleHourlyGraph(int mode);
    void HourlyAvgsGraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void HourlyAvgsGraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void HourlyAvgLegendPaint();
    // The hourly graph's cursor to the hour of grid row `row` (4 and beyond).
    void MoveHourlyCursorToRow(int row);
    // ---- Calipers (main/CalipersView.h, the window's side in main/MainWindowCalipersHost.cpp) ----
    CalipersView& Calipers() { return *calipers_; }
    // The readings graph's handlers reach the caliper page through these: the values of a dragged window,
    // the end of a drag at column `x` (the anchor DragAnchor, then none), the repaint's reselection and the
    // pointer's fence after a restore.
    void ShowCaliperValues(int firstColumn, int lastColumn, TDateTime stopTime, TDateTime startTime);
    void FinishCaliperDrag(int x, int y);
    void ReselectCaliperRange();
    void FenceCaliperPointer();
    // A key that ends a caliper drag (a character or Escape); true when it did.
    bool CaliperKeyPreview(int key, Qt::KeyboardModifiers modifiers);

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

    // ---- State kept for the whole run ----
    TStatistics Statistics;
    bool StatisticsStale = true;
    std::vector<std::string> CommentChoices;

    // The graph frames and grids by their component names.
    TFrameGraph* GraphBP() const;
    TFrameGraph* HourlyAvgs() const;
    ModelGrid* GridTabularData() const;
    ModelGrid* GridHourlyAvgs() const;
    // The grids' models: the shown test's readings and its hourly page.
    ReadingsTableModel& ReadingsModel() const;
    HourlyAveragesModel& HourlyModel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void ConnectCommands();
    void PlaceGraphLegend();
    void ConnectHourlyAverages();
    bool OwnsWidget(const QObject* object) const;

    // The caliper pages, made with the window.
    std::unique_ptr<CalipersView> calipers_;
    // The logged-in state, made with the window.
    std::unique_ptr<LoginView> login_;
    // The Monitor menu's commands, made with the window.
    std::unique_ptr<MonitorCommandsView> monitor_;
    int commentColumn_ = 8;
    bool automationMode_ = false;
    bool caliperMode_ = false;
    bool showHint_ = true;
    bool shutDown_ = false;
    bool cursorsHidden_ = false;
    bool savedCursorBP_ = false;
    bool savedCursorHourly_ = false;
    // The hourly grid's last selected cell (column, row); -1 none.
    int hourlyColumn_ = -1;
    int hourlyRow_ = -1;
};

// The program's main window while it exists (the message boxes' repaint hook, the report).
extern QPointer<TfrmMain> frmMain;

}  // namespace quelvin
