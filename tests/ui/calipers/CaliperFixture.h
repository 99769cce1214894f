/*
 * Builds a test fixture on the main-window fixture that wires the window's service hooks to
 * recorders. Opening a patient file goes through the shared study access to the path ShowStudy
 * last wrote. The caliper editor and show-again hooks log each call and return answers the test
 * sets, and every message box is logged and answered with Answer. ShowStudy must run before any
 * helper that reads studyPath_; it writes the file with its own TQuelvinProFile, destroyed at the
 * end of its block, before the window opens that file. The destructor ends any caliper drag and
 * closes the study.
 */
#pragma once
// The real main window with its caliper pages, the shipped language library and a study of
// readings shown through the open command; the caliper editor and the show-again box are recorders.

#include "MainWindowFixture.h"

#include "clinic/study/StudyAccess.h"
#include "core/ini/IniDocument.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "ui/main/ReadingsView.h"

#include "support/StudyBuilder.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calipertest {

using namespace quelvin;

// Streams the whole file buffer into a string; if the file cannot be opened nothing is copied and
// the result is empty.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CaliperTest : public mainwintest::MainWindowTest {
protected:
    CaliperTest() {
        auto& e = Services.On;
        // Hands the open command to the program's own services, so the real open path runs rather
        // than a recorder.
        e.OpenStudyFile = [](TfrmMain& shown) { ProgramWindowServices().OpenStudyFile(shown); };
        // Read-only mode reports success whatever OpenReadOnly does; edit mode counts only an
        // Opened result as success.
        e.OpenPatientFile = [this](TfrmMain&) {
            if (readOnly_) {
                TheStudyAccess().OpenReadOnly(studyPath_, 1);
                return true;
            }
            return TheStudyAccess().OpenForEdit(studyPath_, 1) == StudyAccess::OpenResult::Opened;
        };
        // Logs the name of the list's item at -1 and whether it is new; only when the answer is 1
        // and RenameTo is set is the renamed record written back at the same index.
        e.EditCaliper = [this](TfrmMain&, TCalipersList& list, bool isNew) {
            TCalipersRec current;
            list.GetItem(-1, current);
            Edited.push_back({current.Name, isNew});
            if (EditorAnswer == 1 && !RenameTo.empty()) {
                current.Name = RenameTo;
                list.SetItem(-1, current);
            }
            return EditorAnswer;
        };
        // Logs the incoming flag before overwriting it with ShowAgainReturns, so tests can see
        // both what was passed and what came back; the box always answers 1.
        e.ShowAgain = [this](const std::string& caption, const std::string& text, bool& showAgain) {
            ShowAgainAsked.push_back({caption, text, showAgain});
            showAgain = ShowAgainReturns;
            return 1;
        };
        // Box text goes through ToCp1252 so tests compare it as narrow std::string values.
        SetMessageResponder([this](const MessageRequest& box) {
            Boxes.push_back(ToCp1252(box.Text));
            return Answer;
        });
        // A shown, sized window gives the graph real geometry for the mouse columns tests use;
        // processEvents lets the show and layout events run first.
        window->resize(1200, 900);
        window->show();
        QApplication::processEvents();
    }
    ~CaliperTest() override {
        window->Calipers().FinishDrag(-1, 0);  // leaves no mouse grab behind
        // Closes the shared study access so the next test starts with no study open.
        TheStudyAccess().Close();
    }

    // 25 readings every 15 minutes from 08:00 on June 1, 2005 (the fourth excluded), written by the test's
    // own object with the calipers given, then opened through the open command and the caliper page shown.
    void ShowStudy(const std::vector<TCalipersRec>& calipers = {}, bool readOnly = false) {
        studyPath_ = Path("calipers.qvp");
        // Read later by the OpenPatientFile hook when the window opens the study.
        readOnly_ = readOnly;
        {
            // Scoped so this writer is gone before the window opens the same file.
            TQuelvinProFile maker;
            maker.SetWriteGuard({});
            maker.Open(studyPath_);
            testsupport::SaveDownload(maker, studyPath_, 25, [](int i) {
                // Example: i = 1 sits at minute 0 with values 111 and 71, i = 4 at minute 45 is
                // the excluded one, and i = 25 lands at minute 360.
                return testsupport::ReadingAfterEight(1, (i - 1) * 15, static_cast<uint16_t>(110 + i),
                                                      static_cast<uint16_t>(70 + i), 60,
                                                      static_cast<uint8_t>(i == 4 ? bpsExcluded : bpsValid));
            });
            TCalipersList list;
            for (const TCalipersRec& caliper : calipers) list.Add(caliper);
            // With no calipers given nothing is saved, so the default study holds no caliper list
            // at all.
            if (!calipers.empty()) maker.SaveCalipers(list);
        }
        window->OpenStudyFile();
        window->Form().pageGraphControls->setCurrentWidget(window->Form().tabCalipers);
        QApplication::processEvents();
    }

    std::string StudyPath() const { return studyPath_; }
    TTimeGraph& Graph() { return window->GraphBP()->Graph->Graph(); }
    QComboBox* Combo() { return window->Form().comboCalipersNames; }
    // A process-wide counter; tests compare it before and after an action to see whether the ini
    // document was committed.
    uint64_t Commits() const { return IniDocument::ProcessCounters().Commits; }
    bool CommandsOn() const { return window->Form().miFile->menuAction()->isEnabled(); }
    // The calipers as the study file holds them.
    std::vector<std::string> StoredNames() {
        // A fresh reader shows what was saved to disk, not what the window holds in memory.
        TQuelvinProFile reader;
        reader.Open(studyPath_);
        TCalipersList list;
        reader.LoadCalipers(list);
        std::vector<std::string> names;
        TCalipersRec rec;
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetItem(i, rec)) names.push_back(rec.Name);
        return names;
    }
    // A drag on the readings graph from column `from` to column `to`, ended by the button's release.
    void Drag(int from, int to) {
        // Row 10 is fixed and no move event is sent, so only the press and release columns decide
        // the drag.
        window->Readings().GraphMouseDown(Qt::LeftButton, Qt::NoModifier, from, 10);
        window->Readings().GraphMouseUp(Qt::LeftButton, Qt::NoModifier, to, 10);
    }

    // Minutes count from 08:00 on day 1 through the same helper as the readings, so 15 and 45 put
    // the edges exactly on the second and fourth readings.
    static TCalipersRec Caliper(const std::string& name, int fromMinute, int toMinute, bool enabled = true) {
        TCalipersRec rec;
        rec.Name = name;
        rec.StartTime = testsupport::TimeOf(testsupport::ReadingAfterEight(1, fromMinute));
        rec.StopTime = testsupport::TimeOf(testsupport::ReadingAfterEight(1, toMinute));
        rec.Enabled = enabled;
        return rec;
    }

    struct EditorCall {
        std::string Name;
        bool IsNew;
        // The defaulted comparison lets EXPECT_EQ compare whole vectors of calls.
        bool operator==(const EditorCall&) const = default;
    };
    struct ShowAgainCall {
        std::string Caption, Text;
        bool ShowAgain;
    };
    int EditorAnswer = 1;
    std::string RenameTo;
    std::vector<EditorCall> Edited;
    bool ShowAgainReturns = false;
    std::vector<ShowAgainCall> ShowAgainAsked;
    // Returned for every message box the fixture answers.
    int Answer = 6;

private:
    std::string studyPath_;
    bool readOnly_ = false;
};

}  // namespace calipertest
