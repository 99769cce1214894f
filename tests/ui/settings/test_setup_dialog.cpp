// The settings dialog on the offscreen platform with the shipped language library, on a settings file each
// test writes by hand: the page by name, caption and help, Cancel and Escape writing nothing, OK writing
// every page in one commit (and nothing when a write fails), the colours reaching the main window's graphs,
// the prefix rule, a data folder that cannot be found, the Default buttons, and the factory report formats
// without any window.
#include "ui/settings/DlgSetupConfig.h"

#include "core/fs/ProgramFolder.h"
#include "core/ini/IniDocument.h"
#include "core/ini/IniFile.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/FrameReportFormat.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/ReportFormatEditor.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/RadioGroup.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"
#include "ui/FileCommands.h"
#include "ui/MainWindow.h"
#include "ui/ProgramWindowServices.h"
#include "ui/ResetReportFormats.h"
#include "ui/settings/FrameEditComments.h"
#include "ui/settings/FrameExport.h"
#include "ui/settings/FrameInternetOptions.h"
#include "ui/settings/FrameSelectColors.h"
#include "ui/settings/FrameSelectPort.h"
#include "ui/settings/GraphColorsHost.h"

#include "support/FormInput.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"
#include "support/WholeLabels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using quelvin::TdlgSetupConfig;
using quelvin::TGraphColors;

constexpr quelvin::TColor kChosen = 0x123456;  // red 0x56, green 0x34, blue 0x12

// Three rounds let events posted by the handlers of an earlier round also run, such as show,
// activation, focus and deferred slots, before a test looks at the widgets.
void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Takes the colours OK hands over and counts the repaints.
class RecordingGraphs : public quelvin::GraphColorsHost {
public:
    // Copies keeps each handed-over set of colours in order. Calls interleaves copies and repaints
    // so a test can check that the colours arrive before the repaint.
    void CopyGraphColors(const TGraphColors& colors) override {
        Copies.push_back(colors);
        Calls.push_back("copy");
    }
    void RepaintGraphs() override { Calls.push_back("repaint"); }
    std::vector<TGraphColors> Copies;
    std::vector<std::string> Calls;
};

// The text is converted to code page 1252 bytes so it compares directly with GetResourceString
// results.
struct ShownBox {
    quelvin::MessageKind Kind;
    std::string Text;
};

// QtAppFirst is the first base, so it is built before ::testing::Test and before any member. The
// members are destroyed in reverse order: dialog goes before graphs, settings and the temporary
// folder it refers to.
class SetupDialogTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    // Every message box is diverted into boxes and answered with 1. The "patients" folder exists
    // as the stored data folder. "elsewhere" is the folder that the fake folder chooser returns.
    SetupDialogTest() {
        testsupport::InstallTestKeys();
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back({request.Kind, quelvin::ToCp1252(request.Text)});
            return 1;
        });
        std::filesystem::create_directory(dir.file("patients"));
        std::filesystem::create_directory(dir.file("elsewhere"));
        WriteSettings(dir.file("patients"));
    }
    // The dialog is destroyed first, while the help system, the message responder and the language
    // library it may still use are in place. Those are then cleared in turn.
    ~SetupDialogTest() override {
        dialog.reset();
        quelvin::HelpSystem = nullptr;
        quelvin::SetMessageResponder({});
        library.reset();
        quelvin::SetBuiltInKeys({});
    }

    // The profile "Clinic" with a data folder, a prefix that is not used, e-mail and export settings.
    void WriteSettings(const std::string& patientFolder, const std::string& prepend = "0",
                       const std::string& prefix = "AB") {
        // The lines end in CRLF. Serial Port 2 and Device 3 are the values the port page loads.
        // Show Hint=1 is what clicking cbShowHint turns off. Export Delimiter is read back
        // unchanged after OK.
        dir.write("quelcfg32.ini",
                  "[Defaults]\r\nLog Enabled=0\r\n[Config Clinic]\r\nSerial Port=2\r\nDevice=3\r\n"
                  "Autodetect com ports=1\r\nPatient File Path=" +
                      patientFolder + "\r\nPath Mode=1\r\nShow Hint=1\r\nPrepend patient file name=" +
                      prepend + "\r\nPatient file prepend text=" + prefix +
                      "\r\nSMTP Server=mail.example.org\r\nExport Delimiter=44\r\n");
        // The file is reopened after every write, so that a test calling WriteSettings a second
        // time works on the new contents.
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Clinic");
    }

    // Raw bytes let Cancel and failed-OK tests prove the file is untouched byte for byte, not
    // merely equal after parsing.
    std::string Bytes() const { return testsupport::readBytes(dir.file("quelcfg32.ini")); }
    // Tests compare this counter before and after an action to show exactly how many commits the
    // action made.
    uint64_t Commits() { return settings.the_file().Document().DocumentCounters().Commits; }

    // The port list without the link library: no cable, two serial ports.
    static quelvin::TPortListRefresher::Services FakePorts() {
        // Init always succeeds and no cable is present, so the combo lists exactly these three
        // ports. Index 2 is "COM 5", which EditEveryPage selects and the reread expects as port 5.
        quelvin::TPortListRefresher::Services services;
        services.Init = [](uintptr_t, uint32_t) -> uint16_t { return 1; };
        services.USBPresent = [] { return false; };
        services.ListSerialPorts = [] { return QStringList{"COM 1", "COM 2", "COM 5"}; };
        return services;
    }

    // Each call replaces any earlier dialog. The new one gets the fake ports, a folder chooser
    // that always answers "elsewhere" and a colour picker that always answers kChosen. It is then
    // prepared on the named page, shown, made active and settled. Without a host, OK hands colours
    // to the recording graphs.
    TdlgSetupConfig& Open(const std::string& tab, quelvin::GraphColorsHost* host = nullptr) {
        dialog = std::make_unique<TdlgSetupConfig>(settings, host == nullptr ? &graphs : host);
        dialog->SetPortListServices(FakePorts());
        dialog->ChooseFolder = [this](QWidget*, const QString&) {
            return quelvin::PathQ(dir.file("elsewhere"));
        };
        dialog->FrameSelectColors().ColorDialog = [](QWidget*, const QColor&) {
            return std::optional<QColor>(quelvin::ToQColor(kChosen));
        };
        dialog->Prepare(tab);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        Settle();
        return *dialog;
    }

    // Finds a child of the dialog by object name, typed as T.
    template <typename T = QWidget>
    T* Find(const char* name) {
        return testsupport::Child<T>(*dialog, name);
    }
    QString CurrentPage() { return Find<QTabWidget>("PageControl")->currentWidget()->objectName(); }
    void Click(const char* name) {
        Find<QAbstractButton>(name)->click();
        Settle();
    }
    // Converts a resource string from code page 1252 so it compares with Qt texts such as the
    // window title.
    static QString Text(int number) { return quelvin::FromCp1252(quelvin::GetResourceString(number)); }

    // A change on every page, none of which writes.
    void EditEveryPage() {
        // Index 2 of the fake list is COM 5. The ASSERT_GT below needs two or more comments, so
        // one remains after the deletion and the reread can check that the list is not empty. A
        // failed ASSERT there returns only from this helper.
        Find<QComboBox>("comboSerialPort")->setCurrentIndex(2);  // COM 5
        Click("cbShowHint");
        Click("btBrowse_DirTree");
        dialog->FrameSelectColors().ColorButtonClick(dialog->FrameSelectColors().ButtonFor(0));
        auto* comments = Find<QListWidget>("lbComments");
        ASSERT_GT(comments->count(), 1);
        deletedComment = comments->item(0)->text().toStdString();
        comments->setCurrentRow(0);
        Click("btDeleteComment");
        Find<QLineEdit>("edSMTPServer")->setText("smtp.example.net");
        Click("cbSightLines");
        Click("cbStatistics");
    }

    testsupport::TempDir dir;
    std::unique_ptr<quelvin::TResourceDLL> library;
    quelvin::TConfigFile settings;
    RecordingGraphs graphs;
    std::unique_ptr<TdlgSetupConfig> dialog;
    std::vector<ShownBox> boxes;
    std::string deletedComment;
};

// Page names must match exactly, case included: "tabexport", unknown names and the empty name all
// fall back to the data page tabMisc.
TEST_F(SetupDialogTest, TheNamedPageOpensExactlyElseTheDataPage) {
    const std::vector<std::pair<std::string, QString>> cases = {
        {"tabExport", "tabExport"},
        {"tabexport", "tabMisc"},
        {"bogus", "tabMisc"},
        {"", "tabMisc"},
        {"tabReportFormat", "tabReportFormat"},
        {"tabHardwareSettings", "tabHardwareSettings"},
    };
    for (const auto& [asked, shown] : cases) {
        SCOPED_TRACE(asked);
        Open(asked);
        EXPECT_EQ(CurrentPage(), shown);
        // The caption is resource text 212, a space, then the profile name selected in
        // WriteSettings.
        EXPECT_EQ(dialog->windowTitle(), Text(212) + " Clinic");
    }
    QStringList order;
    for (int i = 0; i < Find<QTabWidget>("PageControl")->count(); ++i)
        order << Find<QTabWidget>("PageControl")->widget(i)->objectName();
    EXPECT_EQ(order, (QStringList{"tabHardwareSettings", "tabMisc", "tabColorPreferences", "tabComments",
                                  "tabInternetOptions", "tabReportFormat", "tabExport"}));
    // The tab caption is the library's first line for tabMisc, which shows the dialog was
    // localised from the library.
    EXPECT_EQ(Find<QTabWidget>("PageControl")->tabText(1), quelvin::GetLineQ(*library, "tabMisc", 0));
}

// Execute runs modally and gives 1 after OK, 2 after Cancel or Escape; the port list stops hearing the link
// library when the dialog closes.
TEST_F(SetupDialogTest, ExecuteGivesOneAfterOkAndTwoAfterCancel) {
    // The dialog is built here rather than through Open because Execute shows it itself. The
    // zero-delay timer fires inside the modal loop. There it finds the modal dialog, checks that
    // the port list holds a nonzero token while the dialog is open, and clicks the button.
    for (const auto& [button, expected] : {std::pair{"btOkay", 1}, std::pair{"btCancel", 2}}) {
        dialog = std::make_unique<TdlgSetupConfig>(settings, &graphs);
        dialog->SetPortListServices(FakePorts());
        QTimer::singleShot(0, [this, name = button] {
            auto* modal = qobject_cast<TdlgSetupConfig*>(QApplication::activeModalWidget());
            ASSERT_NE(modal, nullptr);
            EXPECT_NE(modal->PortList().Token(), 0u);
            modal->findChild<QPushButton*>(name)->click();
        });
        EXPECT_EQ(dialog->Execute("tabExport"), expected) << button;
        // After Execute returns, the token is back to zero.
        EXPECT_EQ(dialog->PortList().Token(), 0u);
    }
}

TEST_F(SetupDialogTest, EachPageSetsItsHelpTopicAndHelpOpensIt) {
    std::vector<std::string> opened;
    // The callback records the topic instead of opening help. HelpSystem is pointed at this local
    // object and cleared again in the fixture's destructor.
    quelvin::THelpSystem help("help.chm",
                              [&](const std::string&, const std::string& topic) { opened.push_back(topic); });
    quelvin::HelpSystem = &help;
    Open("tabExport");
    // Opening the dialog on a page sets that page's topic before any click.
    EXPECT_EQ(help.Topic(), "Topics\\7._Configuring_Quelvin_Pro_v3\\Exporting_data_file.htm");
    const std::vector<std::string> topics = {
        "Topics\\7._Configuring_Quelvin_Pro_v3\\Hardware_settings.htm",
        "Topics\\7._Configuring_Quelvin_Pro_v3\\Data_settings.htm",
        "Topics\\7._Configuring_Quelvin_Pro_v3\\Customizing_colors.htm",
        "Topics\\7._Configuring_Quelvin_Pro_v3\\Customizing_Comments_menu.htm",
        "Topics\\7._Configuring_Quelvin_Pro_v3\\Configuring_email.htm",
        "Topics\\7._Configuring_Quelvin_Pro_v3\\Formatting_reports.htm",
        "Topics\\7._Configuring_Quelvin_Pro_v3\\Exporting_data_file.htm",
    };
    // The seven indices follow the page order asserted in TheNamedPageOpensExactlyElseTheDataPage,
    // so the topics are listed in that order.
    for (int page = 0; page < 7; ++page) {
        Find<QTabWidget>("PageControl")->setCurrentIndex(page);
        Click("btHelp");
    }
    EXPECT_EQ(opened, topics);
}

// With the library's captions every label of every page, inner pages included, is wide and tall enough for
// its text and clear of the edits beside it.
TEST_F(SetupDialogTest, EveryPagesLabelsStandWhole) {
    // For each outer page, every visible inner tab widget is stepped through tab by tab. The page
    // is then checked once more with the inner tabs left at their last tab.
    Open("tabHardwareSettings");
    for (int page = 0; page < Find<QTabWidget>("PageControl")->count(); ++page) {
        Find<QTabWidget>("PageControl")->setCurrentIndex(page);
        Settle();
        for (QTabWidget* inner : dialog->findChildren<QTabWidget*>()) {
            // Inner tab widgets on other pages are hidden and are skipped. The outer PageControl
            // is excluded by name.
            if (!inner->isVisible() || inner->objectName() == "PageControl") continue;
            for (int at = 0; at < inner->count(); ++at) {
                inner->setCurrentIndex(at);
                Settle();
                SCOPED_TRACE(inner->widget(at)->objectName().toStdString());
                for (const std::string& cut : testsupport::CutLabels(*dialog)) ADD_FAILURE() << cut;
            }
        }
        SCOPED_TRACE(Find<QTabWidget>("PageControl")->widget(page)->objectName().toStdString());
        for (const std::string& cut : testsupport::CutLabels(*dialog)) ADD_FAILURE() << cut;
    }
}

TEST_F(SetupDialogTest, CancelAndEscapeAfterEditsOnEveryPageWriteNothing) {
    // Both snapshots are taken before the dialog opens, so anything written while it is open would
    // show up in the final checks.
    const std::string before = Bytes();
    const uint64_t commits = Commits();
    Open("tabMisc");
    EditEveryPage();
    Click("btCancel");
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_FALSE(dialog->isVisible());

    Open("tabExport");
    EditEveryPage();
    Find<QLineEdit>("edSMTPServer")->setFocus();
    // Escape goes to the focused line edit, not to the dialog, so the test covers Escape pressed
    // while typing in a field.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &escape);
    Settle();
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_FALSE(dialog->isVisible());

    // Neither the comment deletion, the colour, the port nor any other edit reached the file, and
    // no graphs were given colours.
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Commits(), commits);
    EXPECT_TRUE(graphs.Calls.empty());
}

TEST_F(SetupDialogTest, OkWritesEveryPageInOneCommitAndHandsTheColoursOver) {
    const uint64_t commits = Commits();
    Open("tabMisc");
    EditEveryPage();
    Click("btOkay");
    EXPECT_EQ(dialog->result(), 1);
    // All pages are written by a single commit, not one commit per page.
    EXPECT_EQ(Commits(), commits + 1);

    quelvin::TConfigFile reread;
    reread.Open(dir.file("quelcfg32.ini"));
    reread.SelectConfig("Clinic");
    // Port 5 is the COM 5 choice. Device 3 is unchanged. Show Hint is off after the one toggle.
    EXPECT_EQ(reread.GetSerialPort(), 5);
    EXPECT_EQ(reread.GetDevice(), 3);
    EXPECT_FALSE(reread.GetShowHint());
    EXPECT_EQ(reread.get_str("Patient File Path", ""), dir.file("elsewhere"));
    EXPECT_EQ(reread.GetPathMode(), 1);
    EXPECT_EQ(reread.GetPatientFilePrependText(), "AB");
    TGraphColors colors;
    reread.GetGraphColors(colors);
    // Only button 0 was clicked, yet slots 0 and 3 both read back as kChosen.
    EXPECT_EQ(colors[0], kChosen);
    EXPECT_EQ(colors[3], kChosen);
    std::vector<std::string> comments;
    reread.GetComments("Clinic", comments);
    EXPECT_FALSE(comments.empty());
    // The comment deleted in EditEveryPage is gone from the stored list.
    EXPECT_EQ(std::find(comments.begin(), comments.end(), deletedComment), comments.end());
    EXPECT_EQ(reread.GetSMTPServer(), "smtp.example.net");
    quelvin::TExportOptions options;
    reread.GetExportOptions(options);
    EXPECT_EQ(options.Delimiter, 44);
    // The settings file as written had no Sight Line Count, so its presence shows the page holding
    // cbSightLines was saved.
    EXPECT_TRUE(reread.the_file().ValueExists("Config Clinic", "Sight Line Count"));

    // OK copies the colours once and then repaints once, in that order.
    EXPECT_EQ(graphs.Calls, (std::vector<std::string>{"copy", "repaint"}));
    ASSERT_EQ(graphs.Copies.size(), 1u);
    // The graphs get exactly the colours that were stored.
    EXPECT_EQ(graphs.Copies[0], colors);
}

TEST_F(SetupDialogTest, TheColoursReachBothGraphsOfTheMainWindow) {
    quelvin::ProgramWindowServices services;
    quelvin::TfrmMain window(services);
    quelvin::MainWindowGraphColors host(window);
    // The ASSERT guarantees the chosen colour differs from the start, so the later equality really
    // shows a change.
    const TGraphColors before = window.GraphBP()->Graph->Graph().Colors;
    ASSERT_NE(before[0], kChosen);

    Open("tabColorPreferences", &host);
    dialog->FrameSelectColors().ColorButtonClick(dialog->FrameSelectColors().ButtonFor(0));
    // Cancel leaves the main window's graph colours as they were.
    Click("btCancel");
    EXPECT_EQ(window.GraphBP()->Graph->Graph().Colors, before);

    Open("tabColorPreferences", &host);
    dialog->FrameSelectColors().ColorButtonClick(dialog->FrameSelectColors().ButtonFor(0));
    Click("btOkay");
    ASSERT_EQ(dialog->result(), 1);
    // Both graphs of the main window receive the colours, not only the blood pressure graph.
    for (quelvin::TFrameGraph* graph : {window.GraphBP(), window.HourlyAvgs()}) {
        EXPECT_EQ(graph->Graph->Graph().Colors[0], kChosen);
        EXPECT_EQ(graph->Graph->Graph().Colors[3], kChosen);
    }
}

// The settings file cannot be replaced: nothing of the page reaches it, the dialog stays open with the
// error shown, and the graphs keep their colours. A second OK once it can be written saves everything.
TEST_F(SetupDialogTest, AFailedWriteLeavesTheFileAndKeepsTheDialogOpen) {
    quelvin::TReportFormat weekly;
    // Weekly is stored before the byte snapshot, so deleting it in the dialog is a pending change
    // that the failed OK must not write.
    ASSERT_TRUE(settings.WriteReportFormat("Weekly", weekly));
    const std::string before = Bytes();
    const std::string path = dir.file("quelcfg32.ini");
    Open("tabMisc");
    EditEveryPage();
    // Weekly is selected in the model and the name list refilled before the delete button is
    // clicked; the ASSERT below confirms the deletion took effect in the dialog.
    dialog->FrameReportFormat().Model().SelectItem(dialog->FrameReportFormat().Model().FindFormat("Weekly"));
    dialog->FrameReportFormat().FillNameList();
    Click("btDeleteReport");
    ASSERT_EQ(dialog->FrameReportFormat().Model().FindFormat("Weekly"), -1);
    // Read-only permissions make writing the settings file fail on OK.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    Click("btOkay");
    // Result 0 means the dialog was neither accepted nor rejected and stays open.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Bytes(), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Kind, quelvin::MessageKind::Warning);
    // The colours are not handed over when the write fails.
    EXPECT_TRUE(graphs.Calls.empty());

    // With write permission restored, the same open dialog still holds every edit, including the
    // deletion from the failed attempt, and the second OK saves them all.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    Click("btOkay");
    EXPECT_EQ(dialog->result(), 1);
    quelvin::TConfigFile reread;
    reread.Open(path);
    reread.SelectConfig("Clinic");
    EXPECT_EQ(reread.GetSMTPServer(), "smtp.example.net");
    EXPECT_EQ(reread.GetSerialPort(), 5);
    quelvin::TReportFormat format;
    EXPECT_FALSE(reread.ReadReportFormat("Weekly", format))
        << "the deletion of the failed OK is saved by the next";
}

// Enter in a field presses no button (the dialog has no default button, and the frames' buttons are none);
// on a focused button it presses that button.
TEST_F(SetupDialogTest, EnterInAFieldPressesNothing) {
    // Opening on the comments page lets the test record the comment count before any Enter is
    // pressed.
    const std::string before = Bytes();
    Open("tabComments");
    const int comments = Find<QListWidget>("lbComments")->count();
    for (const char* field : {"edSMTPServer", "edFileNamePrepend", "edSMTPSubject"}) {
        auto* edit = Find<QLineEdit>(field);
        // Each field's page is the grandparent of its edit. Making that page current makes the
        // edit visible so it can take focus.
        Find<QTabWidget>("PageControl")->setCurrentWidget(edit->parentWidget()->parentWidget());
        // The prefix edit starts disabled because Prepend is 0 in the file, so it is enabled here
        // to receive the keys.
        edit->setEnabled(true);
        edit->setFocus();
        Settle();
        // Both the main Return key and the keypad Enter are sent.
        for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent enter(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            Settle();
        }
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    // An unchanged count shows that Enter pressed none of the comments page's buttons.
    EXPECT_EQ(Find<QListWidget>("lbComments")->count(), comments);
    EXPECT_TRUE(boxes.empty());

    // On a button Enter presses it.
    Find<QPushButton>("btCancel")->setFocus();
    Settle();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    Settle();
    // Enter on the focused Cancel button rejects the dialog, and nothing is written.
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SetupDialogTest, ABlankOrStoredUnsafePrefixIsRefusedOnTheDataPage) {
    const std::string before = Bytes();
    Open("tabColorPreferences");
    auto* prefix = Find<QLineEdit>("edFileNamePrepend");
    // The edit is disabled while Prepend is 0 and is enabled by ticking the check box.
    EXPECT_FALSE(prefix->isEnabled());
    Click("cbFileNamePrepend");
    EXPECT_TRUE(prefix->isEnabled());
    prefix->clear();
    // Moving to another page first shows that the refusal brings the data page back and focuses
    // the prefix edit.
    Find<QTabWidget>("PageControl")->setCurrentIndex(2);
    Click("btOkay");
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(CurrentPage(), "tabMisc");
    EXPECT_EQ(QApplication::focusWidget(), prefix);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Kind, quelvin::MessageKind::Warning);
    EXPECT_EQ(boxes[0].Text, quelvin::GetResourceString(437));
    EXPECT_EQ(Bytes(), before);

    // A prefix edited by hand in the file is shown as it is, and refused the same way.
    WriteSettings(dir.file("patients"), "1", "../");
    const std::string handEdited = Bytes();
    boxes.clear();
    Open("tabExport");
    // The stored text is shown unchanged, because the filter acts only on the user's changes.
    EXPECT_EQ(Find<QLineEdit>("edFileNamePrepend")->text(), "../");
    Click("btOkay");
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(CurrentPage(), "tabMisc");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, quelvin::GetResourceString(437));
    EXPECT_EQ(Bytes(), handEdited);
}

// A key of the profile's own may not be emptied: the e-mail page shows why and nothing is saved.
TEST_F(SetupDialogTest, AnEmptiedEncryptionKeyIsRefusedOnTheEmailPage) {
    // The key is stored before the snapshot, so the profile has a key of its own when the dialog
    // opens.
    ASSERT_TRUE(settings.SetEncryptionKey("clinic key 7"));
    const std::string before = Bytes();
    Open("tabColorPreferences");
    // A colour change gives OK something to write, yet nothing is written.
    dialog->FrameSelectColors().ColorButtonClick(dialog->FrameSelectColors().ButtonFor(0));
    Find<QLineEdit>("edEncryptionKey")->clear();
    Click("btOkay");
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(CurrentPage(), "tabInternetOptions");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Kind, quelvin::MessageKind::Warning);
    // The warning must not echo the stored key.
    EXPECT_EQ(boxes[0].Text.find("clinic key 7"), std::string::npos);
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(graphs.Calls.empty());
}

TEST_F(SetupDialogTest, ThePrefixEditTakesLettersAndDigitsTypedOrPasted) {
    Open("tabMisc");
    Click("cbFileNamePrepend");
    auto* prefix = Find<QLineEdit>("edFileNamePrepend");
    prefix->clear();
    prefix->setFocus();
    Settle();
    // The pasted path has its slash and dots dropped, leaving "abx".
    QApplication::clipboard()->setText("ab/..x");
    prefix->paste();
    EXPECT_EQ(prefix->text(), "abx");
    // The key press is sent straight to the edit with its text, as typing would produce.
    auto type = [&](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(prefix, &press);
    };
    type(Qt::Key_7, "7");
    EXPECT_EQ(prefix->text(), "abx7");
    type(Qt::Key_Q, "q");
    EXPECT_EQ(prefix->text(), "abx7") << "a fifth character is refused";
    type(Qt::Key_Backspace, QString());
    EXPECT_EQ(prefix->text(), "abx");
    type(Qt::Key_Period, ".");
    EXPECT_EQ(prefix->text(), "abx");
    QApplication::clipboard()->setText("123456");
    // Selecting all makes the paste replace the text, and the six digits are cut to four.
    prefix->selectAll();
    prefix->paste();
    EXPECT_EQ(prefix->text(), "1234");
    for (int i = 0; i < 4; ++i) type(Qt::Key_Backspace, QString());
    EXPECT_EQ(prefix->text(), "");

    // One typed letter is a valid prefix, so OK is accepted and stores Prepend on together with
    // "z".
    type(Qt::Key_Z, "z");
    Click("btOkay");
    ASSERT_EQ(dialog->result(), 1);
    quelvin::TConfigFile reread;
    reread.Open(dir.file("quelcfg32.ini"));
    reread.SelectConfig("Clinic");
    EXPECT_TRUE(reread.GetPrependPatientFileName());
    EXPECT_EQ(reread.GetPatientFilePrependText(), "z");
}

// A data folder that cannot be found now (an unplugged disk) is shown marked and is never replaced by the
// current folder: not when the dialog opens, not by OK on another page.
TEST_F(SetupDialogTest, AMissingDataFolderIsShownMarkedAndKept) {
    // The path lies inside the temporary folder but is never created.
    const std::string missing = dir.file("unplugged");
    WriteSettings(missing);
    const std::string before = Bytes();
    Open("tabMisc");
    // The field shows the stored path as it is, and the not-found label is visible with text.
    EXPECT_EQ(Find<QLineEdit>("DirTree")->text(), quelvin::PathQ(missing));
    EXPECT_TRUE(Find<QLabel>("lblPathNotFound")->isVisible());
    EXPECT_FALSE(Find<QLabel>("lblPathNotFound")->text().isEmpty());
    Click("btCancel");
    EXPECT_EQ(Bytes(), before);

    // OK from another page leaves the missing path stored as it was.
    Open("tabColorPreferences");
    dialog->FrameSelectColors().ColorButtonClick(dialog->FrameSelectColors().ButtonFor(0));
    Click("btOkay");
    ASSERT_EQ(dialog->result(), 1);
    quelvin::TConfigFile reread;
    reread.Open(dir.file("quelcfg32.ini"));
    reread.SelectConfig("Clinic");
    EXPECT_EQ(reread.get_str("Patient File Path", ""), missing);

    // Choosing a folder that exists takes the mark away.
    Open("tabMisc");
    // The fake chooser answers "elsewhere", which exists, so the mark disappears.
    Click("btBrowse_DirTree");
    EXPECT_EQ(Find<QLineEdit>("DirTree")->text(), quelvin::PathQ(dir.file("elsewhere")));
    EXPECT_FALSE(Find<QLabel>("lblPathNotFound")->isVisible());
}

// An empty stored path is kept empty on OK. The placeholder shows the folder that
// GetPatientFilePath reports instead.
TEST_F(SetupDialogTest, AnEmptyDataFolderStaysEmptyAndShowsTheFolderInUse) {
    WriteSettings("");
    Open("tabMisc");
    auto* folder = Find<QLineEdit>("DirTree");
    EXPECT_TRUE(folder->text().isEmpty());
    EXPECT_EQ(folder->placeholderText(), quelvin::PathQ(settings.GetPatientFilePath()));
    EXPECT_FALSE(Find<QLabel>("lblPathNotFound")->isVisible());
    Click("btOkay");
    ASSERT_EQ(dialog->result(), 1);
    quelvin::TConfigFile reread;
    reread.Open(dir.file("quelcfg32.ini"));
    reread.SelectConfig("Clinic");
    // The "unset" default tells a missing key apart from a stored empty value.
    EXPECT_EQ(reread.get_str("Patient File Path", "unset"), "");
}

// Five Default buttons change only the controls; the report page's stores the factory formats at once.
TEST_F(SetupDialogTest, DefaultButtonsActOnTheControlsTheReportOneStoresAtOnce) {
    // The boxes are clicked away from their state before the Default buttons, so the restored
    // states show the defaults were applied.
    const std::string before = Bytes();
    Open("tabMisc");
    Click("cbPromptForStudyStart");
    Click("cbFileNamePrepend");
    Click("cbShowHint");
    for (const char* button : {"btDefault_HardwareSettings", "btDefault_Paths", "btDefault_Colors",
                               "btDefault_Comments", "btDefault_Export"})
        Click(button);
    // The five Default buttons change controls only, so the file bytes are unchanged.
    EXPECT_EQ(Bytes(), before);

    // Trailing slashes are stripped, keeping a lone "/", to match the program folder shown as the
    // default data folder.
    std::string program = quelvin::GetExeDir();
    while (program.size() > 1 && program.back() == '/') program.pop_back();
    EXPECT_EQ(Find<QLineEdit>("DirTree")->text(), quelvin::PathQ(program));
    EXPECT_EQ(Find<quelvin::TRadioGroup>("rgPathMode")->itemIndex(), 0);
    EXPECT_FALSE(Find<QCheckBox>("cbPromptForStudyStart")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("cbShowHint")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("cbAutoDetectComPorts")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("cbPromptForPatientFileName")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("cbFileNamePrepend")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>("edFileNamePrepend")->text().isEmpty());
    EXPECT_FALSE(Find<QLineEdit>("edFileNamePrepend")->isEnabled());
    // The default port is "COM 1", which the fake port list contains.
    EXPECT_EQ(Find<QComboBox>("comboSerialPort")->currentText(), "COM 1");
    EXPECT_EQ(dialog->FrameSelectColors().GetColors(), quelvin::DefaultGraphColors);
    EXPECT_TRUE(Find<QAbstractButton>("cbTabDelimited")->isChecked());

    const uint64_t commits = Commits();
    // The report page's Default button stores at once with one commit, without waiting for OK.
    Click("btDefault_Reports");
    EXPECT_EQ(Commits(), commits + 1);
    quelvin::TReportFormat format;
    // The factory formats are stored under the names given by their resource texts.
    for (int text : {quelvin::SummaryReportText, quelvin::StandardReportText, quelvin::CompleteReportText})
        EXPECT_TRUE(settings.ReadReportFormat(quelvin::GetResourceString(text), format)) << text;
}

// The first-run setup and command files reach the factory formats with no form made and no window shown.
TEST_F(SetupDialogTest, ResetReportFormatsStoresTheFactoryFormatsWithoutAWindow) {
    // The top-level window count is taken first, to show that ResetReportFormats opens no window
    // while committing once.
    const auto windows = QApplication::topLevelWidgets().size();
    const uint64_t commits = Commits();
    quelvin::ResetReportFormats(settings);
    EXPECT_EQ(Commits(), commits + 1);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    std::vector<std::string> names;
    settings.GetReportFormatNames(names);
    for (int text : {quelvin::SummaryReportText, quelvin::StandardReportText, quelvin::CompleteReportText})
        EXPECT_NE(std::find(names.begin(), names.end(), quelvin::GetResourceString(text)), names.end())
            << text;
}

}  // namespace
