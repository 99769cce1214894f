// The main window's component tree, toolbar pictures, command switches, command table and help by page.
#include "MainWindowFixture.h"
#include "download/MonitorRecorders.h"

#include "clinic/users/PasswordFile.h"
#include "core/runtime/HelpSystem.h"
#include "graphs/FrameGraph.h"
#include "graphs/FrameStatistics.h"
#include "graphs/ImageBox.h"
#include "graphs/TimeGraphView.h"
#include "ui/MainWindowCommands.h"
#include "ui/browser/BrowserEntries.h"
#include "ui/browser/DlgSelectPatient.h"
#include "ui/login/LoginView.h"
#include "ui/widgets/ModelGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string_view>

namespace {

using namespace quelvin;
using mainwintest::MainWindowTest;

namespace {

// Flattens actions into names for table comparison: "-" for a separator, the submenu's objectName
// for an action that opens a menu, otherwise the action's own objectName.
std::vector<std::string> Names(const QList<QAction*>& actions) {
    std::vector<std::string> names;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            names.emplace_back("-");
        else if (action->menu() != nullptr)
            names.push_back(action->menu()->objectName().toStdString());
        else
            names.push_back(action->objectName().toStdString());
    }
    return names;
}

// Renders the icon at 32 by 32 in the given mode and converts it to ARGB32, so QImage equality
// against Bitmap compares pixels in one format.
QImage ImageOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(QSize(32, 32), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Cuts frame number part out of a strip of 32-pixel squares: part 1 is the square from x 32 to 63.
// A bitmap that fails to load gives a null image, which callers assert against.
QImage Bitmap(const TResourceDLL& library, const std::string& name, int part = 0) {
    QPixmap pixmap;
    if (!LoadBitmap(library, name, pixmap)) return {};
    return pixmap.copy(part * 32, 0, 32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// The component names the language library and the window's code rely on, with their classes.
TEST_F(MainWindowTest, NamesContract) {
    // Each name must occur exactly once among the window's descendants and report this class name.
    const std::vector<std::pair<const char*, const char*>> components = {
        {"SpeedBar1", "QToolBar"},
        {"imgSplash", "QLabel"},
        {"StatusBar", "QStatusBar"},
        {"PageControl", "QTabWidget"},
        {"BPGraphPopupMenu", "QMenu"},
        // page 0
        {"tabGraphTable", "QWidget"},
        {"pnlBPGrid", "QWidget"},
        {"GridTabularData", "quelvin::ModelGrid"},
        {"GraphBP", "TFrameGraph"},
        {"pnlBPGraphLegend", "QWidget"},
        {"pageGraphControls", "QTabWidget"},
        {"tabThresholds", "QWidget"},
        {"tabCalipers", "QWidget"},
        {"miToggleGraphType_Button", "QPushButton"},
        {"gbThresholdSettings", "QGroupBox"},
        {"btSetThresholdLimits", "QPushButton"},
        {"btSetThresholdTimes", "QPushButton"},
        {"btPedThresholds", "QPushButton"},
        {"lblThresholdSettings", "QLabel"},
        {"lblThresholdStandard", "QLabel"},
        {"lblAwakeThreshold", "QLabel"},
        {"lblAsleepThreshold", "QLabel"},
        {"gbBPGraphLegend", "QGroupBox"},
        {"BPGraphLegend", "quelvin::TImageBox"},
        {"comboCalipersNames", "QComboBox"},
        {"btNewCalipers", "QPushButton"},
        {"btEditCalipers", "QPushButton"},
        {"btDeleteCalipers", "QPushButton"},
        {"lblCaliperStartTime", "QLabel"},
        {"lblCaliperStopTime", "QLabel"},
        {"lblCaliperDurationValue", "QLabel"},
        {"lblCaliperSampleCount", "QLabel"},
        {"lblCaliperSysAvg", "QLabel"},
        {"lblCaliperSysMax", "QLabel"},
        {"lblCaliperSysMin", "QLabel"},
        {"lblCaliperDiaAvg", "QLabel"},
        {"lblCaliperDiaMax", "QLabel"},
        {"lblCaliperDiaMin", "QLabel"},
        {"lblCaliperMAPAvg", "QLabel"},
        {"lblCaliperMAPMax", "QLabel"},
        {"lblCaliperMAPMin", "QLabel"},
        {"lblCaliperHrtAvg", "QLabel"},
        {"lblCaliperHrtMax", "QLabel"},
        {"lblCaliperHrtMin", "QLabel"},
        // page 1
        {"tabPatientInfo", "QWidget"},
        {"txtPatientName", "QLineEdit"},
        {"txtPatientID", "QLineEdit"},
        {"txtPatientPhone", "QLineEdit"},
        {"txtPatientBirthday", "QLineEdit"},
        {"txtPatientGender", "QLineEdit"},
        {"txtPatientRace", "QLineEdit"},
        {"txtPatientHeight", "QLineEdit"},
        {"txtPatientWeight", "QLineEdit"},
        {"txtPatientAddress", "QPlainTextEdit"},
        {"btEdit_PatientInfo", "quelvin::TBitBtnWithColor"},
        // page 2
        {"tabPhysicianInfo", "QWidget"},
        {"txtPhysicianComments", "QPlainTextEdit"},
        {"txtMedications", "QPlainTextEdit"},
        {"txtPhysicianInterpretation", "QPlainTextEdit"},
        {"txtReferringPhysician", "QLineEdit"},
        {"txtInterpretingPhysician", "QLineEdit"},
        {"txtReasonForTest", "QLineEdit"},
        {"nbReasonForTestDetails", "QStackedWidget"},
        {"nbPageNone", "QWidget"},
        {"nbPageWCH", "QWidget"},
        {"txtPreStudyDate1", "QLineEdit"},
        {"txtPreStudyDate5", "QLineEdit"},
        {"txtPreStudyBP1", "QLineEdit"},
        {"txtPreStudyBP5", "QLineEdit"},
        {"txtPreStudyBP1a", "QLineEdit"},
        {"txtPreStudyBP3a", "QLineEdit"},
        {"btEdit_PhysicianInfo", "quelvin::TBitBtnWithColor"},
        // page 3
        {"tabStatistics", "QWidget"},
        {"frameTotalStats", "quelvin::TFrameStatistics"},
        {"frameAwakeStats", "quelvin::TFrameStatistics"},
        {"frameAsleepStats", "quelvin::TFrameStatistics"},
        {"frameWhiteCoatStats", "quelvin::TFrameStatistics"},
        {"cbEnableAASI", "QCheckBox"},
        // page 4
        {"tabCalipersStats", "QWidget"},
        {"scrollCalipers", "QScrollArea"},
        // page 5
        {"tabStudyComparison", "QWidget"},
        {"GridHourlyAvgs", "quelvin::ModelGrid"},
        {"HourlyAvgs", "TFrameGraph"},
        {"HourlyAvgLegend", "quelvin::TImageBox"},
        {"gbCompareMode", "QGroupBox"},
        {"btGetCompStudy", "QPushButton"},
        {"rbHourlyAverages", "QRadioButton"},
        {"rbBothStudies", "QRadioButton"},
        {"rbDifference", "QRadioButton"},
        // page 6
        {"tabSummary", "QWidget"},
        {"imageInterpSummary", "quelvin::TImageBox"},
        {"imageInterpSummarySettings", "quelvin::TImageBox"},
        {"lblInterpMethod", "QLabel"},
        {"comboBPInterpGuideline", "QComboBox"},
        {"cbEnableWhiteCoatAnalysis", "QCheckBox"},
        {"gbInterpretiveSummarySettings", "QGroupBox"},
        {"TabSheet1", "QWidget"},
        // without a window
        {"AutoLogoffTimer", "QTimer"},
        {"ShellNotify", "quelvin::FolderWatch"},
    };
    // SCOPED_TRACE makes every failure below name its component.
    for (const auto& [name, cls] : components) {
        SCOPED_TRACE(name);
        const auto found = window->findChildren<QObject*>(QString::fromLatin1(name));
        // Exactly one match, so a duplicate objectName fails as surely as a missing one.
        ASSERT_EQ(found.size(), 1);
        if (std::string(cls) == "TFrameGraph")  // the frame has no meta-object of its own
            EXPECT_NE(dynamic_cast<TFrameGraph*>(found[0]), nullptr);
        else
            EXPECT_STREQ(found[0]->metaObject()->className(), cls);
    }
    EXPECT_EQ(window->objectName(), "frmMain");
    // The two edit buttons wear the patient colour (blue 0xDB, green 0x99, red 0x5F).
    EXPECT_EQ(window->Form().btEdit_PatientInfo->Color(), 14391647);
    EXPECT_EQ(window->Form().btEdit_PhysicianInfo->Color(), 14391647);
    // The form's status bar must be the one the QMainWindow itself manages.
    EXPECT_EQ(window->Form().StatusBar, window->statusBar());
    // Right after construction, before any login, the login state's timer is not running.
    EXPECT_FALSE(window->LoginState().Timer()->isActive());

    // Toolbar: ten items in flat buttons 62 pixels high and at least 66 wide, each with its glyph name and
    // its caption under the picture; the edit item hidden.
    const std::vector<std::string> toolbar = {"sbtUpload",       "sbtDownload", "sbtBPData",    "sbtEdit",
                                              "sbtPrintPreview", "sbtPrint",    "sbtPrintPage", "sbtPrintPDF",
                                              "sbtHelp",         "sbtExit"};
    // Exactly these ten actions, in this order, with no separators between them.
    EXPECT_EQ(Names(window->Form().SpeedBar1->actions()), toolbar);
    for (QAction* action : window->Form().SpeedBar1->actions()) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_EQ(action->property("glyphName").toString(), action->objectName());
        // widgetForAction gives the widget the toolbar made for the action; it must be a
        // QToolButton to carry the size and style checks.
        const auto* button = qobject_cast<QToolButton*>(window->Form().SpeedBar1->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        // A 62 minimum with a 62 maximum pins the height, while the width may grow beyond 66.
        EXPECT_EQ(button->minimumSize(), QSize(66, 62));
        EXPECT_EQ(button->maximumHeight(), 62);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_TRUE(button->autoRaise());
        // Only sbtEdit is hidden; every other toolbar item is visible.
        EXPECT_EQ(action->isVisible(), action->objectName() != "sbtEdit");
    }

    // Menus, their items and separators in order.
    std::map<std::string, std::vector<std::string>> menus = {
        {"miFile",
         {"miOpen", "miClose", "-", "miCopy", "miExport", "miEmailFile", "miDelete", "-", "miExit"}},
        {"miExport", {"miExportDisplayed", "miExportFromDatabase"}},
        {"miEmailFile", {"miEmailDisplayed", "miEmailFromDatabase"}},
        {"miMonitor",
         {"miProgramStudy", "miRetrieveData", "-", "miConfigurePort", "-", "miViewMonitorConfig"}},
        {"miReport",
         {"miReportConfig", "miReportPreview", "miReportPrint", "miReportPrintPage", "miReportCreatePDF"}},
        {"miConfig",
         {"miConfigPreferences", "miPasswordMaint", "miChangePassword", "miChangeUser", "miAppSettings",
          "miThresholdCalculator"}},
        {"miHelp", {"miHelpTopics", "miWebsite", "-", "miAbout"}},
        {"BPGraphPopupMenu", {"miToggleTag", "miSetComment", "miToggleGraphType"}},
    };
    // The menu bar's actions all open menus, so Names yields the menus' objectNames.
    EXPECT_EQ(Names(window->menuBar()->actions()),
              (std::vector<std::string>{"miFile", "miMonitor", "miReport", "miConfig", "miHelp"}));
    for (const auto& [menu, items] : menus) {
        // findChild searches the whole tree, so submenus and the popup BPGraphPopupMenu, which is
        // not on the menu bar, are found by name as well.
        const auto* found = window->findChild<QMenu*>(QString::fromStdString(menu));
        ASSERT_NE(found, nullptr) << menu;
        EXPECT_EQ(Names(found->actions()), items) << menu;
    }
    // Listed in miConfig above, yet hidden.
    EXPECT_FALSE(window->Form().miThresholdCalculator->isVisible());

    // Pages in order, tabs at the bottom, the last tab never shown.
    const std::vector<std::string> pages = {"tabGraphTable", "tabPatientInfo",   "tabPhysicianInfo",
                                            "tabStatistics", "tabCalipersStats", "tabStudyComparison",
                                            "tabSummary",    "TabSheet1"};
    QTabWidget* control = window->Form().PageControl;
    // Eight pages, TabSheet1 included: it stays in the control while its tab is hidden.
    ASSERT_EQ(control->count(), static_cast<int>(pages.size()));
    for (int i = 0; i < control->count(); ++i) {
        EXPECT_EQ(control->widget(i)->objectName().toStdString(), pages[static_cast<size_t>(i)]);
        // Only index 7, TabSheet1, has its tab hidden.
        EXPECT_EQ(control->isTabVisible(i), i != 7) << i;
    }
    EXPECT_EQ(control->tabPosition(), QTabWidget::South);
    EXPECT_EQ(window->Form().pageGraphControls->widget(0), window->Form().tabThresholds);
    EXPECT_EQ(window->Form().pageGraphControls->widget(1), window->Form().tabCalipers);

    // Four status panels; the start picture centred and shown while the pages are hidden.
    ASSERT_EQ(window->StatusPanels().size(), 4u);
    // Every panel is a direct child of the form's status bar.
    for (QLabel* panel : window->StatusPanels()) EXPECT_EQ(panel->parent(), window->Form().StatusBar);
    EXPECT_EQ(window->Form().imgSplash->alignment(), Qt::AlignCenter);
    // The start picture has a pixmap loaded, not just an empty label.
    EXPECT_FALSE(window->Form().imgSplash->pixmap().isNull());
}

// Cell and SetRow take column first and count the header as row 0, so grid row n is model row n -
// 1.
TEST_F(MainWindowTest, GridsAddressCellsByColumnAndRowWithTheHeaderAsRowZero) {
    // Before a study: the readings grid is its header alone, over the readings model.
    ModelGrid* grid = window->GridTabularData();
    // One row means the header alone: the readings model has no rows before a study is opened.
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->ColCount(), 9);
    // Header data written to model column 2 reads back through Cell(2, 0).
    grid->model()->setHeaderData(2, Qt::Horizontal, QStringLiteral("SYS"));
    EXPECT_EQ(grid->Cell(2, 0), "SYS");
    EXPECT_EQ(grid->Cell(2, 1), "");  // beyond the last row

    ModelGrid* hourly = window->GridHourlyAvgs();
    // 28 rows is the header plus 27 model rows.
    EXPECT_EQ(hourly->RowCount(), 28);
    EXPECT_EQ(hourly->ColCount(), 8);
    // Grid row 3 selects model row 2, and Row reports it back as 3.
    hourly->SetRow(3);
    EXPECT_EQ(hourly->currentIndex().row(), 2);
    EXPECT_EQ(hourly->Row(), 3);
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(hourly->HasHeaderCheckBox(column), column >= 2 && column <= 7) << column;
    hourly->SetHeaderChecked(3, true);
    EXPECT_TRUE(hourly->HeaderChecked(3));
    // Checking column 3 leaves its neighbour unchecked.
    EXPECT_FALSE(hourly->HeaderChecked(2));
    std::vector<std::pair<int, int>> clicks;
    QObject::connect(hourly, &ModelGrid::ClickCell,
                     [&](int column, int row) { clicks.emplace_back(column, row); });
    emit hourly->horizontalHeader()->sectionClicked(5);
    emit hourly->clicked(hourly->model()->index(3, 1));
    // A header click reports row 0 for its column; a click on model row 3, column 1 reports row 4,
    // the same shift by one.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{5, 0}, {1, 4}}));
}

TEST_F(MainWindowTest, GridPanelsKeepOnePixelAndTheLegendSitsAboveTheBottom) {
    // With the start picture hidden the pages are shown, so the splitters and the legend get real
    // geometry.
    window->ShowStartPicture(false);
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();
    for (QSplitter* splitter : {window->Form().splitterBP, window->Form().splitterHourlyAvgs}) {
        // Dragging the first panel to 0 must still leave it at least one pixel high.
        splitter->setSizes({0, 600});
        QApplication::processEvents();
        EXPECT_GE(splitter->widget(0)->height(), 1);
    }
    QWidget* page = window->Form().tabThresholds;
    // Two page heights show the legend keeps its 34-pixel gap from the bottom as the page grows,
    // not only at one size.
    for (int height : {500, 640}) {
        window->Form().pageGraphControls->resize(240, height);
        QApplication::processEvents();
        EXPECT_EQ(window->Form().gbBPGraphLegend->y() + window->Form().gbBPGraphLegend->height(),
                  page->height() - 34)
            << height;
    }
}

// Program Study and Retrieve follow "Device"; each change loads the picture named by the new glyph.
TEST_F(MainWindowTest, UpdateMonitorButtonsTable) {
    // Precondition: for each kind, the four pictures load and differ pairwise, so an icon
    // comparison below can tell which glyph was loaded.
    for (const char* kind : {"sbtUpload", "sbtDownload"}) {
        std::vector<QImage> pictures;
        for (const char* model : {"", "Quel", "Merlo2", "Corra"}) {
            pictures.push_back(Bitmap(*library, std::string(kind) + model));
            ASSERT_FALSE(pictures.back().isNull());
            // Each new picture is compared with every earlier one: six pairs per kind.
            for (size_t i = 0; i + 1 < pictures.size(); ++i)
                ASSERT_NE(pictures[i], pictures.back()) << "the test library's monitor pictures must differ";
        }
    }
    // Each row gives a device, the glyph names expected for both buttons and whether Program Study
    // is enabled.
    for (const monitortest::ToolbarRow& row : monitortest::ToolbarByDevice()) {
        SCOPED_TRACE(row.device);
        ConfigFile().SetDevice(row.device);
        // UpdateMonitorButtons reads the device just written to the configuration.
        window->MonitorCommands().UpdateMonitorButtons();
        EXPECT_EQ(window->Form().sbtUpload->property("glyphName").toString(), row.upload);
        EXPECT_EQ(window->Form().sbtDownload->property("glyphName").toString(), row.download);
        // The shown picture itself must match the library's bitmap, not only the glyphName
        // property.
        EXPECT_EQ(ImageOf(window->Form().sbtUpload->icon()), Bitmap(*library, row.upload));
        EXPECT_EQ(ImageOf(window->Form().sbtDownload->icon()), Bitmap(*library, row.download));
        EXPECT_EQ(window->Form().sbtUpload->isEnabled(), row.uploadEnabled);
        // The menu item follows the toolbar button.
        EXPECT_EQ(window->Form().miProgramStudy->isEnabled(), row.uploadEnabled);
    }
}

TEST_F(MainWindowTest, EnableStudyCommandsAndEnableCommandsSwitchExactlyTheirItems) {
    // The items EnableStudyCommands(false) disables, and no others.
    const std::set<std::string> study = {
        "miEmailDisplayed", "miClose",           "miExportDisplayed", "miReportPreview",
        "miReportPrint",    "miReportPrintPage", "miReportCreatePDF", "miViewMonitorConfig",
        "sbtPrint",         "sbtPrintPreview",   "sbtPrintPage",      "sbtPrintPDF"};
    // The items EnableCommands(false) disables: the five top menus and the four print buttons.
    const std::set<std::string> locked = {"miFile",          "miMonitor",    "miReport",
                                          "miConfig",        "miHelp",       "sbtPrint",
                                          "sbtPrintPreview", "sbtPrintPage", "sbtPrintPDF"};
    // Collects the names of visible, disabled actions anywhere in the window, naming a menu action
    // by its menu.
    const auto disabled = [this] {
        std::set<std::string> names;
        for (QAction* action : window->findChildren<QAction*>()) {
            const QString name =
                action->menu() != nullptr ? action->menu()->objectName() : action->objectName();
            // A hidden action reports itself disabled; sbtEdit and miThresholdCalculator stay hidden.
            if (!name.isEmpty() && action->isVisible() && !action->isEnabled())
                names.insert(name.toStdString());
        }
        return names;
    };
    window->EnableStudyCommands(true);
    EXPECT_EQ(disabled(), std::set<std::string>{});
    window->EnableStudyCommands(false);
    EXPECT_EQ(disabled(), study);
    // The toolbar items not tied to a study stay enabled.
    for (const char* name : {"sbtUpload", "sbtDownload", "sbtBPData", "sbtHelp", "sbtExit"})
        EXPECT_TRUE(window->findChild<QAction*>(name)->isEnabled()) << name;
    // Study commands go back on first, so the next set reflects EnableCommands alone.
    window->EnableStudyCommands(true);
    window->EnableCommands(false);
    EXPECT_EQ(disabled(), locked);
    window->EnableCommands(true);
    // EnableCommands(true) leaves nothing disabled, print buttons included.
    EXPECT_EQ(disabled(), std::set<std::string>{});

    // A report button shows image 0 of its strip when enabled, image 1 when disabled.
    for (QAction* button : {window->Form().sbtPrint, window->Form().sbtPrintPreview,
                            window->Form().sbtPrintPage, window->Form().sbtPrintPDF}) {
        const std::string name = button->objectName().toStdString();
        // Each report button's icon holds two frames of one strip: frame 0 for Normal, frame 1 for
        // Disabled.
        EXPECT_EQ(ImageOf(button->icon(), QIcon::Normal), Bitmap(*library, name, 0)) << name;
        EXPECT_EQ(ImageOf(button->icon(), QIcon::Disabled), Bitmap(*library, name, 1)) << name;
    }
}

// The login view's dialogs as recorders: every login is the administrator's, every other dialog cancelled;
// the users file is one of the test's own, with protection on.
class RecordingLogin final : public LoginServices {
public:
    // Keeps a reference to calls, which must outlive the object; the test passes the fixture's
    // Calls.
    RecordingLogin(std::vector<std::string>& calls, std::string usersFile)
        : calls_(calls), usersFile_(std::move(usersFile)) {}
    LoginDialogs Dialogs() override {
        LoginDialogs dialogs;
        // The prompt always logs in "admin" as Administrator without a forced change.
        dialogs.Prompt = [this](std::string& userName, bool& mustChange, int, int) {
            calls_.push_back("LoginPrompt");
            userName = "admin";
            mustChange = false;
            return LoginLevel::Administrator;
        };
        dialogs.ChangePassword = [this](const std::string& userName) {
            calls_.push_back("ChangePassword " + userName);
            return kPasswordChangeCancelled;
        };
        dialogs.Box = [this](int text) { calls_.push_back("Box " + std::to_string(text)); };
        return dialogs;
    }
    // Records the call instead of opening user maintenance.
    void ShowUserMaintenance(const std::string& userName) override {
        calls_.push_back("UserMaintenance " + userName);
    }
    std::string UsersFile() override { return usersFile_; }
    void Log(const std::string& line) override { calls_.push_back("Log " + line); }
    void ShowWarning(const std::string&, const std::string& text) override {
        calls_.push_back("Warning " + text);
    }
    // These four answers keep the login view from waiting for anything or touching the start
    // picture.
    bool Unattended() override { return false; }
    bool StartPictureShown() override { return false; }
    void ShowStartPicture(bool) override {}
    void AppRestore() override {}

private:
    std::vector<std::string>& calls_;
    std::string usersFile_;
};

// Each command writes exactly its log lines and reaches its routine through the real connections (the hourly
// page's own refills, by the reports and the mode buttons: test_hourly_page.cpp).
TEST_F(MainWindowTest, CommandTableLogLines) {
    // A study is open and its commands enabled, so every study item in the table can run.
    OpenStudy("open.qvp");
    window->EnableStudyCommands(true);
    window->show();
    // The user commands with protection on and the administrator logged in, so that all three menus are
    // there.
    const std::string usersFile = Path("_dedov.txt");
    {
        // The block scope destroys the PasswordFile before the login state loads the saved file.
        PasswordFile file(usersFile, 1000);
        file.PasswordsInUse = true;
        file.AddUser("admin", "secret", LoginLevel::Administrator);
        file.Save();
    }
    // The recorder must be in place before the file is loaded and Login prompts.
    window->LoginState().UseServices(std::make_unique<RecordingLogin>(Calls, usersFile));
    ASSERT_TRUE(window->LoginState().LoadUsersFile());
    // Login goes through the recorder's prompt, which answers Administrator; its "LoginPrompt"
    // call is cleared with Calls in the loop.
    ASSERT_EQ(window->LoginState().Login(0, 0), LoginLevel::Administrator);
    // The Monitor menu reaches the second generation's transfer dialogs (cancelled) and the configuration
    // view.
    ConfigFile().SetDevice(3);
    // The recorder writes the transfer dialogs' calls into Calls, beside the config view's and the
    // fixture's.
    monitortest::DialogRecorder monitors(Calls);
    window->MonitorCommands().UseMonitors(monitors);
    window->MonitorCommands().UseServices(std::make_unique<monitortest::ConfigViewRecorder>(Calls));
    struct Row {
        const char* component;
        std::vector<std::string> log;
        std::vector<std::string> calls;
        bool computes = false;  // the statistics computed (the statistics page or the summary drawn)
    };
    // The two print-page rows log two lines and leave the statistics stale; the other report rows
    // compute them. Rows with no log or call still must run without effect.
    const std::vector<Row> rows = {
        {"miOpen", {"Open file menu item selected"}, {"OpenStudyFile"}},
        {"sbtBPData", {"BP data button pressed"}, {"OpenStudyFile"}},
        {"miClose", {}, {"CloseStudy"}},
        {"miCopy", {}, {"SelectPatientFiles Copy caption (186) offer"}},
        {"miDelete", {}, {"SelectPatientFiles Delete caption (188)"}},
        {"miHelpTopics", {}, {}},
        {"sbtHelp", {}, {}},
        {"miExportDisplayed", {"Export displayed data menu item selected."}, {"ShowExportDialog displayed"}},
        {"miExportFromDatabase", {"Export from database menu item selected."}, {"ShowExportDialog files"}},
        {"miEmailDisplayed", {}, {"ShowSendEmailDialog displayed"}},
        {"miEmailFromDatabase", {}, {"ShowSendEmailDialog files"}},
        {"miProgramStudy", {"Upload menu item selected"}, {"ShowUploadDialog"}},
        {"sbtUpload", {"Upload button pressed"}, {"ShowUploadDialog"}},
        {"miRetrieveData", {"Download menu item selected"}, {"ShowDownloadDialog"}},
        {"sbtDownload", {"Download button pressed"}, {"ShowDownloadDialog"}},
        {"miConfigurePort", {"Configure port menu item selected"}, {"ShowSetupDialog tabHardwareSettings"}},
        {"miViewMonitorConfig", {}, {"ViewMonitorConfig"}},
        {"miReportConfig", {"Configure report menu item selected"}, {"ShowSetupDialog tabReportFormat"}},
        {"miReportPreview", {"Print preview menu item selected"}, {"PrintReport"}, true},
        {"sbtPrintPreview", {"Print preview button pressed"}, {"PrintReport"}, true},
        {"miReportPrint", {"Print menu item selected"}, {"PrintReport"}, true},
        {"sbtPrint", {"Print button pressed"}, {"PrintReport"}, true},
        {"miReportPrintPage",
         {"Print page menu item selected.", "Print page menu item selected."},
         {"PrintReport"}},
        {"sbtPrintPage",
         {"Print report menu item selected.", "Print page menu item selected."},
         {"PrintReport"}},
        {"miReportCreatePDF", {"Print PDF menu item selected."}, {"PrintReport"}, true},
        {"sbtPrintPDF", {"Print PDF speed button selected."}, {"PrintReport"}, true},
        {"miConfigPreferences", {"Preferences menu item selected"}, {"SelectConfiguration"}},
        {"miPasswordMaint", {}, {"UserMaintenance admin"}},
        {"miChangePassword", {}, {"ChangePassword admin"}},
        {"miChangeUser", {}, {"LoginPrompt"}},
        {"miAppSettings", {}, {"ShowAppSettings"}},
        {"miWebsite", {"Go to website menu item selected."}, {}},
        // The readings view's commands: no reading is selected here, so only the graph type changes
        // (test_readings_view.cpp shows the others at work).
        {"miToggleTag", {"Toggle tag menu item selected"}, {}},
        {"miSetComment", {"Set comment menu item selected"}, {}},
        {"miToggleGraphType", {"Toggle graph type menu item selected"}, {}},
        {"miToggleGraphType_Button", {"Toggle graph type menu item selected"}, {}},
        {"btSetThresholdLimits", {}, {"ShowThresholdsDialog 1"}},
        {"btSetThresholdTimes", {}, {"ShowThresholdsDialog 0"}},
        {"btPedThresholds", {}, {"ThresholdCalculator"}},
        {"btEdit_PatientInfo", {}, {"EditPatientInfo"}},
        {"btEdit_PhysicianInfo", {}, {"EditPhysicianInfo"}},
        {"cbEnableAASI", {}, {}, true},
        {"btGetCompStudy", {}, {"SelectComparisonTest"}},
        {"rbBothStudies", {}, {}, true},
        {"rbDifference", {}, {}, true},
        {"rbHourlyAverages", {}, {}, true},
        {"btNewCalipers", {}, {}},
        {"btEditCalipers", {}, {}},
        {"btDeleteCalipers", {}, {}},
        {"cbEnableWhiteCoatAnalysis", {}, {}, true},
        {"comboBPInterpGuideline", {}, {}, true},
        {"comboCalipersNames", {}, {}},
        {"sbtExit", {"Exit button pressed"}, {}},
        {"miExit", {"Exit menu item selected"}, {}},
    };
    // The page's own switches store what they show.
    const bool aasi = window->Form().cbEnableAASI->isChecked();
    const bool whiteCoat = window->Form().cbEnableWhiteCoatAnalysis->isChecked();
    const int guideline = window->Form().comboBPInterpGuideline->currentIndex();
    // Storing guideline + 2 beforehand means the final check passes only if the combo's activation
    // wrote its index back.
    ConfigFile().SetBPInterpGuideline(guideline + 2);
    // A report reads the statistics page as drawn for it: the page's last step puts the first-hour table as
    // its switch says, so each row begins with that table the other way round. (The hourly page's refill
    // computes the statistics too: the stale flag alone would not tell that the tables were drawn.)
    QWidget* firstHour = window->Form().frameWhiteCoatStats;
    QCheckBox* firstHourSwitch = window->Form().cbEnableWhiteCoatAnalysis;
    std::vector<bool> drawnAtReport;
    // Keeps the fixture's own PrintReport answer, so its recording of the call and of
    // StatisticsStaleAtReport still happens.
    const auto recordReport = Services.On.PrintReport;
    Services.On.PrintReport = [&](TfrmMain& shown, const ReportRun& run) {
        recordReport(shown, run);
        // True when the first-hour table's visibility now matches its switch: since each row
        // starts it the other way round, the statistics page was drawn before this report.
        drawnAtReport.push_back(firstHour->isHidden() != firstHourSwitch->isChecked());
    };
    // Discards the lines logged during setup, so each row sees only its own.
    NewLogLines();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.component);
        Calls.clear();
        // Marked stale per row, so the computes check reflects this command alone.
        window->StatisticsPage().MarkStale();
        firstHour->setVisible(!firstHourSwitch->isChecked());
        StatisticsStaleAtReport.clear();
        drawnAtReport.clear();
        // Saved so the row can show whether it changed the graph type.
        const int graphType = ConfigFile().GetGraphType();
        QObject* component = window->findChild<QObject*>(row.component);
        ASSERT_NE(component, nullptr);
        // An action is triggered, a combo activated at index 0, and every other component in the
        // table is clicked as a button.
        if (auto* action = qobject_cast<QAction*>(component))
            action->trigger();
        else if (auto* combo = qobject_cast<QComboBox*>(component))
            emit combo->activated(0);
        else
            qobject_cast<QAbstractButton*>(component)->click();
        EXPECT_EQ(NewLogLines(), row.log);
        EXPECT_EQ(Calls, row.calls);
        EXPECT_EQ(!window->StatisticsPage().Stale(), row.computes);
        // The whole-report commands draw the statistics before the report begins; the page's print does not.
        const bool reports = std::count(row.calls.begin(), row.calls.end(), "PrintReport") > 0;
        // A computing row reports with the statistics already fresh ({false}); the print-page rows
        // report them still stale ({true}).
        EXPECT_EQ(StatisticsStaleAtReport, reports ? std::vector<bool>{!row.computes} : std::vector<bool>{});
        EXPECT_EQ(drawnAtReport, reports ? std::vector<bool>{row.computes} : std::vector<bool>{});
        // starts_with covers both miToggleGraphType and miToggleGraphType_Button.
        const bool togglesGraphType = std::string_view(row.component).starts_with("miToggleGraphType");
        EXPECT_EQ(ConfigFile().GetGraphType() != graphType, togglesGraphType);
    }
    EXPECT_FALSE(window->isVisible());  // the exit commands closed it
    // Each check box was clicked once, so each stored setting is the opposite of where it started.
    EXPECT_EQ(ConfigFile().GetEnableAASI(), !aasi);
    EXPECT_EQ(ConfigFile().GetEnableWhiteCoatAnalysis(), !whiteCoat);
    EXPECT_EQ(ConfigFile().GetBPInterpGuideline(), guideline);

    // Every row of the table names a component of the window.
    for (const MainCommand& command : MainCommandTable())
        EXPECT_NE(window->findChild<QObject*>(command.Component), nullptr) << command.Component;
}

// In caliper mode the starred commands do nothing: no log line, no call, and sbtExit leaves the
// window open. Without a study the report commands do nothing either.
TEST_F(MainWindowTest, StarCommandsIdleWhileACaliperIsDrawnAndOpenCommandsWithoutAStudy) {
    window->show();
    window->EnableStudyCommands(true);
    window->SetCaliperMode(true);
    NewLogLines();
    for (const char* name :
         {"sbtBPData", "sbtExit", "sbtUpload", "sbtDownload", "sbtHelp", "sbtPrint", "sbtPrintPreview"})
        window->findChild<QAction*>(name)->trigger();
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{});
    EXPECT_EQ(Calls, std::vector<std::string>{});
    EXPECT_TRUE(window->isVisible());
    window->Form().miOpen->trigger();  // the menu item is no "*" command
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Open file menu item selected"});

    window->SetCaliperMode(false);
    Calls.clear();
    // No study was opened in this test, so the report commands have nothing to print.
    ASSERT_FALSE(window->StudyOpen());
    for (const char* name : {"miReportPreview", "sbtPrintPreview", "miReportPrint", "sbtPrint"})
        window->findChild<QAction*>(name)->trigger();
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{});
    EXPECT_EQ(Calls, std::vector<std::string>{});
}

TEST_F(MainWindowTest, UnansweredServicesLeaveTheirCommandLogging) {
    // An empty Answers set leaves every service unanswered; the fixture lists each one reached in
    // Unset.
    Services.On = testsupport::FakeWindowServices::Answers{};
    NewLogLines();
    window->Form().miOpen->trigger();
    window->Form().miRetrieveData->trigger();
    window->Form().miConfigurePort->trigger();
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"Open file menu item selected", "Download menu item selected",
                                        "Configure port menu item selected"}));
    // Only these two services are recorded as reached without an answer.
    EXPECT_EQ(Services.Unset, (std::vector<std::string>{"OpenStudyFile", "ShowSetupDialog"}));
    EXPECT_EQ(Calls, std::vector<std::string>{});
}

// The entries that open modal dialogs answer through the fixture's recorders: a test that reaches one must
// not wait for a user. A window that opens all the same is closed and named, so the test fails and ends.
TEST_F(MainWindowTest, ModalDialogEntriesAnswerWithoutAWindow) {
    // A zero-interval timer fires on each event-loop pass; any modal widget is recorded by class
    // name and closed, so a stray dialog fails the test instead of hanging it.
    std::vector<std::string> windows;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&windows] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            windows.push_back(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(0);
    bool showAgain = true;
    OpenStudy("a.qvp");
    Calls.clear();
    // The fixture answers 2 by default; the picker below goes through the same service, hence its
    // name twice in Calls.
    EXPECT_EQ(Services.SelectComparisonTest(StudyFile(), 0), 2);
    window->Hourly().GetComparisonStudy();  // the hourly page's picker
    EXPECT_EQ(Services.ShowAgain("Calipers", "Drag on the graph.", showAgain), 1);
    window->Summary().SetThresholdLimits(1);
    window->Summary().PedThresholds();
    EXPECT_EQ(Calls,
              (std::vector<std::string>{"SelectComparisonTest", "SelectComparisonTest", "ShowAgain Calipers",
                                        "ShowThresholdsDialog 1", "ThresholdCalculator"}));
    EXPECT_EQ(windows, std::vector<std::string>{});
    // The recorded ShowAgain leaves the flag as it was.
    EXPECT_TRUE(showAgain);
}

// The program's browser, made for the window and kept, asks the window's services which test of a file of two
// tests to open, with nothing left out; their answer is its answer.
TEST_F(MainWindowTest, TheBrowsersTestQuestionGoesToTheWindowsServices) {
    // The browser's parent is the window.
    TdlgSelectPatient& browser = SelectPatientDialog(*window);
    EXPECT_EQ(browser.parentWidget(), window.get());
    // PickTest must be set before it is called.
    ASSERT_TRUE(browser.PickTest);
    OpenStudy("a.qvp");
    Calls.clear();
    EXPECT_EQ(browser.PickTest(StudyFile(), 0), 2);
    EXPECT_EQ(Calls, std::vector<std::string>{"SelectComparisonTest"});
    std::vector<TDateTime> leftOut;
    // A new answer of 1 also records the date the browser asks to leave out.
    Services.On.SelectComparisonTest = [&leftOut](TQuelvinProFile&, TDateTime leaveOut) {
        leftOut.push_back(leaveOut);
        return 1;
    };
    EXPECT_EQ(SelectPatientDialog(*window).PickTest(StudyFile(), 0), 1);
    // Asking again gives the same browser object: it is made once and kept.
    EXPECT_EQ(&SelectPatientDialog(*window), &browser);
    // The 0 passed to PickTest reaches the service unchanged.
    EXPECT_EQ(leftOut, std::vector<TDateTime>{0});
    EXPECT_TRUE(Services.Unset.empty());
}

// Help for the visible page, the start picture counting as -1.
TEST_F(MainWindowTest, HelpTopicsByPage) {
    std::vector<std::string> opened;
    // The callback records each requested topic instead of opening help.
    THelpSystem help("help.chm",
                     [&](const std::string&, const std::string& topic) { opened.push_back(topic); });
    // Points the program's help at the local object; it is cleared again before the test ends,
    // while the object still lives.
    HelpSystem = &help;
    // The first topic is for the start picture, then one per page 0 to 6; pages 1 and 2 share a
    // topic.
    const std::vector<std::string> topics = {
        "Topics\\1._Quelvin_v3_at_a_glance\\Quelvin_Pro_v3_at_a_glance.htm",
        "Topics\\4._Editing_patient_files\\Editing_patient_files.htm",
        "Topics\\4._Editing_patient_files\\Managing_patient_and_physician_information.htm",
        "Topics\\4._Editing_patient_files\\Managing_patient_and_physician_information.htm",
        "Topics\\5._Reviewing_ABP_studies\\Statistics.htm",
        "Topics\\4._Editing_patient_files\\Time-slice_periods.htm",
        "Topics\\5._Reviewing_ABP_studies\\Hourly_averages.htm",
        "Topics\\5._Reviewing_ABP_studies\\Viewing_the_Interpretative_Report_Summary.htm",
    };
    window->ShowStartPicture(true);
    window->Form().sbtHelp->trigger();
    window->ShowStartPicture(false);
    // Even pages use the menu item and odd pages the toolbar button, showing both reach the same
    // per-page lookup.
    for (int page = 0; page <= 6; ++page) {
        window->Form().PageControl->setCurrentIndex(page);
        (page % 2 == 0 ? window->Form().miHelpTopics : window->Form().sbtHelp)->trigger();
    }
    HelpSystem = nullptr;
    EXPECT_EQ(opened, topics);
}

TEST_F(MainWindowTest, PageChangesFillTheirPages) {
    OpenStudy("pages.qvp");
    window->ShowStartPicture(false);
    Calls.clear();
    // The statistics page, the summary (with a study) and the caliper statistics compute what is stale.
    std::vector<bool> computed;
    // Marking stale before each switch makes each entry record that page's own computing.
    for (QWidget* page : {window->Form().tabStatistics, window->Form().tabStudyComparison,
                          window->Form().tabSummary, window->Form().tabCalipersStats}) {
        window->StatisticsPage().MarkStale();
        window->Form().PageControl->setCurrentWidget(page);
        computed.push_back(!window->StatisticsPage().Stale());
    }
    // The hourly page, the statistics page and the summary are views of their own (tests/ui/hourly,
    // tests/ui/statistics, tests/ui/summary), the caliper statistics page the caliper view's
    // (tests/ui/calipers).
    EXPECT_EQ(Calls, (std::vector<std::string>{}));
    EXPECT_EQ(computed, (std::vector<bool>{true, true, true, true}));
}

TEST_F(MainWindowTest, StartPictureAndStatusBarFollowThePages) {
    // Shown, so isVisible reflects the start picture's switching.
    window->show();
    window->ShowStartPicture(false);
    EXPECT_TRUE(window->Form().PageControl->isVisible());
    EXPECT_TRUE(window->Form().StatusBar->isVisible());
    EXPECT_FALSE(window->Form().imgSplash->isVisible());
    window->ShowStartPicture(true);
    EXPECT_FALSE(window->Form().PageControl->isVisible());
    EXPECT_FALSE(window->Form().StatusBar->isVisible());
    EXPECT_TRUE(window->Form().imgSplash->isVisible());
}

namespace {

// Counts the tool-tip events that reach a widget (object filters run after the application's).
struct ToolTipCounter : QObject {
    // Returns false, so each counted event still goes on to the widget.
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) ++Count;
        return false;
    }
};

}  // namespace

TEST_F(MainWindowTest, ShowHintOffFiltersToolTipsOfTheWindowAndTheGraphs) {
    window->show();
    // A window button and both graphs' inner Graph widgets must all follow the window's hint
    // switch.
    for (QWidget* target : {static_cast<QWidget*>(window->Form().btGetCompStudy),
                            static_cast<QWidget*>(window->GraphBP()->Graph),
                            static_cast<QWidget*>(window->HourlyAvgs()->Graph)}) {
        SCOPED_TRACE(target->objectName().toStdString());
        ToolTipCounter counter;
        target->installEventFilter(&counter);
        // Off, on, then off again: hints can be turned back off, not only start off.
        for (bool on : {false, true, false}) {
            window->SetShowHint(on);
            const int before = counter.Count;
            // A tool-tip event at local point (1, 1), with the matching global position.
            QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), target->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(target, &event);
            // With hints off the event never reaches the object filter; with them on it arrives
            // once.
            EXPECT_EQ(counter.Count - before, on ? 1 : 0) << on;
        }
        target->removeEventFilter(&counter);
    }
    // Widgets of other windows keep their hints.
    QWidget other;
    ToolTipCounter counter;
    other.installEventFilter(&counter);
    window->SetShowHint(false);
    QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&other, &event);
    EXPECT_EQ(counter.Count, 1);
}

TEST_F(MainWindowTest, SelectionColoursComeFromTheReadingsGraph) {
    TTimeGraph& graph = window->GraphBP()->Graph->Graph();
    // Colours store red in the low byte: 0x0000FF becomes QColor(255, 0, 0) below.
    graph.Colors[16] = 0x0000FF;  // fore: red
    graph.Colors[17] = 0x00FF00;  // back: green
    window->SetGridSelectionColors();
    for (ModelGrid* grid : {window->GridTabularData(), window->GridHourlyAvgs()}) {
        // Colour 17 becomes the grids' Highlight and colour 16 their HighlightedText.
        EXPECT_EQ(grid->palette().color(QPalette::Active, QPalette::Highlight), QColor(0, 255, 0));
        EXPECT_EQ(grid->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(255, 0, 0));
    }
}

namespace {

// Counts the key presses that reach a widget (object filters run after the application's).
struct KeyCounter : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++Count;
        return false;
    }
};

}  // namespace

// The window sees each key first, once, at the widget with the focus; a key the preview takes goes no
// further.
TEST_F(MainWindowTest, KeyPreviewSeesEachKeyOnceBeforeTheFocusWidget) {
    std::vector<int> previewed;
    bool take = false;
    // The callback's return value says whether the preview takes the key.
    window->SetKeyPreview([&](int key, Qt::KeyboardModifiers) {
        previewed.push_back(key);
        return take;
    });
    window->ShowStartPicture(false);
    window->Form().PageControl->setCurrentWidget(window->Form().tabPatientInfo);
    window->show();
    // Active window and focus make the edit the focus widget, which the assertion checks.
    QApplication::setActiveWindow(window.get());
    QWidget* edit = window->Form().txtPatientName;
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    KeyCounter counter;
    edit->installEventFilter(&counter);
    for (bool taken : {false, true}) {
        take = taken;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        // The first press passes the preview and reaches the edit; the second is taken.
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(previewed, (std::vector<int>{Qt::Key_Left, Qt::Key_Left}));
    EXPECT_EQ(counter.Count, 1);  // the taken key never reached the edit
    edit->removeEventFilter(&counter);

    // Keys of other windows are theirs.
    QWidget other;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&other, &press);
    // A key sent to another window's widget does not reach the preview: still two entries.
    EXPECT_EQ(previewed.size(), 2u);
}

// OK in the settings dialog or the profile chooser applies what changed: monitor buttons, comment choices,
// selection colours and hints; Cancel applies nothing.
TEST_F(MainWindowTest, SettingsAppliedAfterOkOnly) {
    // 2 first, read as Cancel; 1 later, read as OK.
    int answer = 2;
    // The fake dialog changes the configuration whatever its answer, so only the window's applying
    // depends on the answer.
    Services.On.ShowSetupDialog = [&](TfrmMain& w, const std::string&) {
        ConfigFile().SetDevice(1);
        ConfigFile().SetShowHint(false);
        ConfigFile().SetComments(ConfigFile().CurrentConfig(), {"Walking"});
        w.GraphBP()->Graph->Graph().Colors[17] = 0x00FF00;  // "Table bar back color": green
        return answer;
    };
    Services.On.SelectConfiguration = [&](TfrmMain&) {
        ConfigFile().SetDevice(3);
        ConfigFile().SetShowHint(true);
        ConfigFile().SetComments(ConfigFile().CurrentConfig(), {"Sitting", "Lying"});
        return answer;
    };
    const std::vector<std::string> choices = window->Readings().CommentChoices();
    // Baseline: device 2 with Program Study enabled, and hints on.
    ConfigFile().SetDevice(2);
    window->SetShowHint(true);
    window->MonitorCommands().UpdateMonitorButtons();
    const QColor before = window->GridHourlyAvgs()->palette().color(QPalette::Active, QPalette::Highlight);
    // Cancelled: the button, hints, selection colour and comment choices all stay as they were.
    window->Form().miConfigurePort->trigger();
    EXPECT_TRUE(window->Form().sbtUpload->isEnabled());
    EXPECT_TRUE(window->ShowHint());
    EXPECT_EQ(window->GridHourlyAvgs()->palette().color(QPalette::Active, QPalette::Highlight), before);
    EXPECT_EQ(window->Readings().CommentChoices(), choices);

    // OK: device 1 disables Program Study and loads sbtUploadQuel, hints go off, colour 17 turns
    // the grids' highlight green, and the comment choices become "Walking".
    answer = 1;
    window->Form().miConfigurePort->trigger();
    EXPECT_FALSE(window->Form().sbtUpload->isEnabled());
    EXPECT_EQ(window->Form().sbtUpload->property("glyphName").toString(), "sbtUploadQuel");
    EXPECT_FALSE(window->ShowHint());
    for (ModelGrid* grid : {window->GridTabularData(), window->GridHourlyAvgs()})
        EXPECT_EQ(grid->palette().color(QPalette::Active, QPalette::Highlight), QColor(0, 255, 0));
    EXPECT_EQ(window->Readings().CommentChoices(), std::vector<std::string>{"Walking"});

    // The answer is still 1, so the chooser's device 3 loads sbtUploadMerlo2 and enables Program
    // Study.
    window->Form().miConfigPreferences->trigger();
    EXPECT_TRUE(window->Form().sbtUpload->isEnabled());
    EXPECT_EQ(window->Form().sbtUpload->property("glyphName").toString(), "sbtUploadMerlo2");
    EXPECT_TRUE(window->ShowHint());
    EXPECT_EQ(window->Readings().CommentChoices(), (std::vector<std::string>{"Sitting", "Lying"}));
}

// Commands that open a dialog set its help topic first, as the dialog comes up; the toolbar's Retrieve does
// not.
TEST_F(MainWindowTest, DialogCommandsSetTheirHelpTopicFirst) {
    // Only the current topic is read; the callback opens nothing.
    THelpSystem help("help.chm", [](const std::string&, const std::string&) {});
    HelpSystem = &help;
    OpenStudy("open.qvp");
    window->EnableStudyCommands(true);
    std::string seen;
    // Records the topic while the file dialog is up and cancels it.
    Services.On.SelectPatientFiles = [&](TfrmMain&, const std::string&, bool, std::vector<std::string>&) {
        seen = help.Topic();
        return false;
    };
    // Program Study and Retrieve: the topic as their transfer dialog comes up.
    ConfigFile().SetDevice(3);
    // The recorder's callback records the topic as a transfer dialog comes up.
    monitortest::DialogRecorder monitors([&](const std::string&) { seen = help.Topic(); });
    window->MonitorCommands().UseMonitors(monitors);
    Services.On.SelectConfiguration = [&](TfrmMain&) {
        seen = help.Topic();
        return 2;
    };
    Services.On.PrintReport = [&](TfrmMain&, const ReportRun&) { seen = help.Topic(); };
    // "before" means the command left the topic as the loop set it.
    const std::vector<std::pair<QAction*, std::string>> rows = {
        {window->Form().miCopy, "Topics\\2._Basic_functions\\2._Managing_files\\Copy_file.htm"},
        {window->Form().miDelete, "Topics\\2._Basic_functions\\2._Managing_files\\5._Delete.htm"},
        {window->Form().miProgramStudy, "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm"},
        {window->Form().miRetrieveData,
         "Topics\\3._Creating_a_patient_study\\3._Retrieving_patient_data\\1._Retrieving_patient_data.htm"},
        {window->Form().miConfigPreferences,
         "Topics\\7._Configuring_Quelvin_Pro_v3\\Configuring_Quelvin_Pro_v3.htm"},
        {window->Form().miReportPreview, "Topics\\6._Creating_Reports\\Previewing_a_report.htm"},
        // The toolbar's Program Study sets no topic of its own; the command sets its dialog's as the menu's
        // does.
        {window->Form().sbtUpload, "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm"},
        {window->Form().sbtDownload, "before"},
    };
    for (const auto& [command, topic] : rows) {
        SCOPED_TRACE(command->objectName().toStdString());
        // Reset per row, so a command that sets no topic shows "before".
        help.SetTopic("before");
        seen.clear();
        command->trigger();
        EXPECT_EQ(seen, topic);
    }
    // Clears the global before the local help object goes out of scope.
    HelpSystem = nullptr;
}

}  // namespace
