// The main window's Retrieve over the download road: after a download is appended, the new test is shown
// with its calipers, on the real window with the shipped language library.
#include "MainWindowFixture.h"
#include "MonitorRecorders.h"

#include "clinic/download/DownloadRoad.h"
#include "core/text/Format.h"
#include "ui/download/MonitorCommandsView.h"
#include "ui/widgets/ModelGrid.h"

#include "support/StudyBuilder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// Runs each test on the real main window with "Device" 3, an existing "patients" folder as the
// patient file path, and recording monitors and services.
class MonitorCommandsTest : public mainwintest::MainWindowTest {
protected:
    MonitorCommandsTest() {
        std::filesystem::create_directories(Path("patients"));
        ConfigFile().SetDevice(3);
        ConfigFile().SetPatientFilePath(Path("patients"));
        // The program path passed here ends with "/", so the monitors get a folder prefix rather
        // than a bare name.
        window->MonitorCommands().UseMonitors(monitors, Path("program") + "/");
        // Records each message box's text in CP1252 so it can be compared with resource strings;
        // confirmations get 6 and every other box gets 1.
        SetMessageResponder([this](const MessageRequest& box) {
            Boxes.push_back(ToCp1252(box.Text));
            return box.Kind == MessageKind::Confirmation ? 6 : 1;  // Yes: a new file
        });
        // Records the name, id and page the dialog was given, then returns true so Retrieve goes
        // on to save the download.
        Services.On.ShowPatientInfoDialog = [this](TfrmMain&, const std::string& name, const std::string& id,
                                                   int page) {
            Calls.push_back("ShowPatientInfoDialog " + name + "|" + id + "|" + std::to_string(page));
            return true;
        };
    }

    // Saved lists each study file path the download wrote, which the tests check against the
    // window's state.
    monitortest::ThreeReadings monitors;
};

TEST_F(MonitorCommandsTest, RetrieveShowsTheNewTestWithItsCalipers) {
    QTabWidget* controls = window->Form().pageGraphControls;
    // Brings the calipers statistics tab to front first, so the test can see Retrieve hide it and
    // switch to thresholds.
    controls->setCurrentWidget(window->Form().tabCalipersStats);
    // Clears Calls so that only the calls made by DownloadStudy are compared.
    Calls.clear();
    window->MonitorCommands().DownloadStudy();

    ASSERT_EQ(monitors.Saved.size(), 1u);
    const std::string file = monitors.Saved[0];
    EXPECT_EQ(Calls, (std::vector<std::string>{"ShowPatientInfoDialog Doe, Jane|J-1|0"}));
    // The last box is resource string 163 formatted with the saved file path.
    EXPECT_EQ(Boxes.back(), Format(GetResourceString(163), {file}));
    EXPECT_EQ(StudyFile().FileName(), file);
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    EXPECT_FALSE(controls->isTabVisible(controls->indexOf(window->Form().tabCalipersStats)));
    EXPECT_EQ(controls->currentWidget(), window->Form().tabThresholds);
    EXPECT_FALSE(window->StartPictureShown());
    EXPECT_EQ(window->GridTabularData()->RowCount(), 4);
    // The new test's calipers (none) are loaded and the drop-down refilled from them.
    ASSERT_NE(window->Calipers().List(), nullptr);
    EXPECT_EQ(window->Calipers().List()->Count(), 0);
    EXPECT_FALSE(window->Form().comboCalipersNames->isEnabled());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(MonitorCommandsTest, AnAbandonedRetrieveLeavesThePagesAlone) {
    // Answers 2 to every confirmation, so each question is refused and nothing is saved.
    SetMessageResponder([this](const MessageRequest& box) {
        Boxes.push_back(ToCp1252(box.Text));
        return box.Kind == MessageKind::Confirmation ? 2 : 1;  // every question closed: abandon
    });
    window->MonitorCommands().DownloadStudy();
    EXPECT_TRUE(monitors.Saved.empty());
    EXPECT_EQ(Boxes.back(), GetResourceString(65));
    // With no study opened, the start picture stays and the patient dialog is never asked.
    EXPECT_TRUE(window->StartPictureShown());
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_TRUE(Calls.empty());
}

}  // namespace
