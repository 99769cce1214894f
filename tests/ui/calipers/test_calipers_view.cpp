// The caliper pages without the main window: the view over widgets of its own, a study object and settings
// of the test's (not the program's), and services that record what the view asks of the window. The
// readings graph is a real graph frame filled from the study; the study is a real file on disk.
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "graphs/FrameGraph.h"
#include "graphs/FrameStatistics.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/StudyGraph.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "ui/main/CalipersView.h"
#include "ui/review/CaliperTexts.h"

#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <fstream>
#include <sstream>

namespace {

using namespace quelvin;

// The whole file is read in binary into a string, so a refused action can be checked by comparing
// the bytes before and after.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Records what the view asks; answers as the test sets.
class FakeServices : public CalipersServices {
public:
    // The state belongs to the fixture, not to the services object the view owns. A test can
    // therefore preset answers and read the records between calls, and `state = {}` resets
    // everything.
    struct State {
        std::vector<std::string> Calls;
        std::vector<std::pair<std::string, bool>> Edited;  // name of the current item, new
        std::vector<std::string> Boxes;
        // An editor answer of 1 keeps the caliper and 2 takes it back. A yes/no answer of 6 lets a
        // delete go ahead and 7 declines it, as the tests show.
        int EditorAnswer = 1;
        int YesNoAnswer = 6;
        bool ShowAgainReturns = false;
        bool Writable = true;
        bool CaliperMode = false;
        bool CommandsOn = true;
        // Show points this at the fixture's statistics before the view is made. Statistics() reads
        // through it as it is.
        TStatistics* Statistics = nullptr;
    };
    explicit FakeServices(State& state) : s_(state) {}

    // GetItem(-1) reads the list's current item. Its name is recorded before the editor would
    // change anything, and this fake never changes the list itself.
    int EditCaliper(TCalipersList& list, bool isNew) override {
        TCalipersRec current;
        list.GetItem(-1, current);
        s_.Edited.emplace_back(current.Name, isNew);
        return s_.EditorAnswer;
    }
    // The caption, the text and the incoming switch are recorded. The test's value is then written
    // back, so a test can check that the view stores what the box returned.
    bool ShowAgain(const std::string& caption, const std::string& text, bool& showAgain) override {
        s_.Calls.push_back("ShowAgain " + caption + "|" + text + "|" + (showAgain ? "on" : "off"));
        showAgain = s_.ShowAgainReturns;
        return true;
    }
    // Questions and notices go into one record, so their order can be checked.
    int AskYesNo(const std::string& text) override {
        s_.Boxes.push_back(text);
        return s_.YesNoAnswer;
    }
    void ShowInformation(const std::string& text) override { s_.Boxes.push_back(text); }
    const TStatistics& Statistics() override { return *s_.Statistics; }
    bool StudyWritable() override { return s_.Writable; }
    void EnableLeaseCommands() override {}
    // The mode and command flags are plain fields, so tests can watch the view toggle them and can
    // preset them, as the refused-New cases do.
    bool InCaliperMode() override { return s_.CaliperMode; }
    void SetCaliperMode(bool on) override { s_.CaliperMode = on; }
    void EnableCommands(bool on) override { s_.CommandsOn = on; }
    // Each call is recorded and answers false.
    bool CursorToSelectedRow() override {
        s_.Calls.push_back("CursorToSelectedRow");
        return false;
    }

private:
    State& s_;
};

// Base classes are built before members, so QtAppFirst's setup comes before the widget `top` is
// constructed.
class CalipersViewTest : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    // The settings file lives in the test's temporary folder, so the program's own settings are
    // not touched.
    CalipersViewTest() {
        library_ = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        settings.Open(dir.file("quelcfg32.ini"));
        BuildWidgets();
    }
    // The destructor body runs before any member is destroyed, so the view goes while the widgets,
    // study and settings it points at still exist.
    ~CalipersViewTest() override { view.reset(); }

    // Every widget hangs off `top` and is deleted with it. The view only reaches them through the
    // pointers gathered in `w`.
    void BuildWidgets() {
        auto* layout = new QVBoxLayout(&top);
        graph = new TFrameGraph(&top);
        graph->setMinimumSize(800, 300);
        layout->addWidget(graph);
        auto* controls = new QTabWidget(&top);
        auto* calipersTab = new QWidget;
        auto* thresholdsTab = new QWidget;
        controls->addTab(thresholdsTab, "Thresholds");
        controls->addTab(calipersTab, "Calipers");
        layout->addWidget(controls);
        auto* pages = new QTabWidget(&top);
        auto* statsTab = new QWidget;
        pages->addTab(new QWidget, "Readings");
        pages->addTab(statsTab, "Caliper statistics");
        layout->addWidget(pages);
        w.GraphBP = graph;
        w.pageGraphControls = controls;
        w.tabCalipers = calipersTab;
        w.tabThresholds = thresholdsTab;
        w.PageControl = pages;
        w.tabCalipersStats = statsTab;
        w.scrollCalipersContents = new QWidget(statsTab);
        w.comboCalipersNames = new QComboBox(calipersTab);
        const auto label = [calipersTab] { return new QLabel(calipersTab); };
        w.lblCaliperStartTime = label();
        w.lblCaliperStopTime = label();
        w.lblCaliperSampleCount = label();
        w.lblCaliperDurationValue = label();
        // Each variable gets three labels in its own slot, indexed by its constant. The tests read
        // 0, 1 and 2 as mean, maximum and minimum.
        for (int variable : {svSys, svDia, svHR, svMAP})
            for (QLabel*& cell : w.Values[static_cast<std::size_t>(variable)]) cell = label();
    }

    // 25 readings every 15 minutes from 08:00 on June 1, 2005 (the fourth excluded) with the calipers given,
    // opened on the test's own study object; the graph and the statistics filled from it, the view made on
    // it with the caliper page in front.
    void Show(const std::vector<TCalipersRec>& calipers = {}, const std::string& name = "calipers.qvp") {
        path = dir.file(name);
        study.SetWriteGuard({});
        study.Open(path);
        // Reading i is (i-1)*15 minutes after eight, with systolic 110+i and diastolic 70+i. For
        // example, reading 3 is at 08:30 with systolic 113.
        testsupport::SaveDownload(study, path, 25, [](int i) {
            return testsupport::ReadingAfterEight(1, (i - 1) * 15, static_cast<uint16_t>(110 + i),
                                                  static_cast<uint16_t>(70 + i), 60,
                                                  static_cast<uint8_t>(i == 4 ? bpsExcluded : bpsValid));
        });
        TCalipersList list;
        for (const TCalipersRec& caliper : calipers) list.Add(caliper);
        // Calipers are written only when some are given.
        if (!calipers.empty()) study.SaveCalipers(list);
        statistics.Calculate(&study, &settings);
        statistics.ComputeSummary();
        statistics.ComputeLoads();
        state.Statistics = &statistics;
        // The window is shown and its events handled before the graph is filled, so FollowSize
        // maps times onto a real width.
        top.resize(900, 700);
        top.show();
        QApplication::processEvents();
        FillStudyGraph(graph->Graph->Graph(), study, settings, true, true);
        graph->Graph->FollowSize();
        // The view owns a new services object over the fixture's state.
        view = std::make_unique<CalipersView>(w, study, settings, std::make_unique<FakeServices>(state));
        // The view first loads and lists the calipers. It is then told the caliper page is in
        // front, which lets it draw the highlight.
        view->LoadFromStudy();
        view->FillList();
        w.pageGraphControls->setCurrentWidget(w.tabCalipers);
        view->GraphControlsChanged();
    }

    // The handler is called directly, as the window does on a user's choice.
    void Select(int index) {
        w.comboCalipersNames->setCurrentIndex(index);
        view->CalipersNamesChanged();
    }
    // A separate reader opens the file, so the names are those that reached disk, not the view's
    // list.
    std::vector<std::string> StoredNames() const {
        TQuelvinProFile reader;
        reader.Open(path);
        TCalipersList list;
        reader.LoadCalipers(list);
        std::vector<std::string> names;
        TCalipersRec rec;
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetItem(i, rec)) names.push_back(rec.Name);
        return names;
    }
    TTimeGraph& Graph() { return graph->Graph->Graph(); }
    // Label text is converted to cp1252 so it compares with the library's narrow strings.
    static std::string Text(QLabel* label) { return ToCp1252(label->text()); }

    // Minutes count from eight on day one, so a caliper from minute 30 starts on reading 3.
    static TCalipersRec Caliper(const std::string& name, int fromMinute, int toMinute, bool enabled = true) {
        TCalipersRec rec;
        rec.Name = name;
        rec.StartTime = testsupport::TimeOf(testsupport::ReadingAfterEight(1, fromMinute));
        rec.StopTime = testsupport::TimeOf(testsupport::ReadingAfterEight(1, toMinute));
        rec.Enabled = enabled;
        return rec;
    }

    testsupport::TempDir dir;
    TConfigFile settings;
    TQuelvinProFile study;
    TStatistics statistics;
    std::string path;
    QWidget top;
    TFrameGraph* graph = nullptr;
    CalipersWidgets w;
    FakeServices::State state;
    std::unique_ptr<CalipersView> view;

private:
    std::unique_ptr<TResourceDLL> library_;
};

TEST_F(CalipersViewTest, TheSelectedCaliperShowsItsRangeAndValues) {
    // 08:30 to 10:00 holds readings 3 to 9; reading 4 is excluded.
    Show({Caliper("Morning", 30, 120)});
    // Showing the study selects no caliper.
    EXPECT_EQ(w.comboCalipersNames->currentIndex(), -1);
    EXPECT_TRUE(w.PageControl->isTabVisible(w.PageControl->indexOf(w.tabCalipersStats)));
    Select(0);
    EXPECT_EQ(view->GetSelectedCaliperName(), "Morning");
    EXPECT_EQ(Text(w.lblCaliperStartTime), "08:30 06/01/2005");
    EXPECT_EQ(Text(w.lblCaliperStopTime), "10:00 06/01/2005");
    // Readings 3 to 9 are seven readings; excluded reading 4 leaves six.
    EXPECT_EQ(Text(w.lblCaliperSampleCount), "6");
    EXPECT_EQ(Text(w.lblCaliperDurationValue), Format(GetResourceString(513), {1, 30}));
    // Systolic 113, 115..119: mean 116.33, max 119, min 113; by variable, as handed in.
    EXPECT_EQ(Text(w.Values[svSys][0]), "116");
    EXPECT_EQ(Text(w.Values[svSys][1]), "119");
    EXPECT_EQ(Text(w.Values[svSys][2]), "113");
    // Diastolic maximum is 70+9 = 79, padded to three characters.
    EXPECT_EQ(Text(w.Values[svDia][1]), " 79");
    const int first = Graph().TimeToX(Caliper("", 30, 120).StartTime);
    EXPECT_TRUE(Graph().bit_is_set(first));
    EXPECT_FALSE(Graph().bit_is_set(first - 1));
    EXPECT_TRUE(state.Boxes.empty());

    // The thresholds page clears the highlight.
    w.pageGraphControls->setCurrentWidget(w.tabThresholds);
    view->GraphControlsChanged();
    EXPECT_FALSE(Graph().bit_is_set(first));
}

TEST_F(CalipersViewTest, ADragAddsTheCaliperThroughTheEditorAndSavesIt) {
    settings.SetCaliperHelp(true);
    Show();
    // New turns caliper mode on and the commands off. It then asks the show-again box once, with
    // the switch on.
    view->NewCaliper();
    EXPECT_TRUE(state.CaliperMode);
    EXPECT_FALSE(state.CommandsOn);
    // The show-again box gets the settings' switch and gives it back to them.
    ASSERT_EQ(state.Calls.size(), 1u);
    EXPECT_EQ(state.Calls[0], "ShowAgain " + GetResourceString(494) + "|" + GetResourceString(495) + "|on");
    EXPECT_FALSE(settings.GetCaliperHelp());

    // FinishDrag sorts the two columns, so the caliper starts near column 200.
    view->FinishDrag(400, 200);  // dragged leftwards: the range is still 200..400
    EXPECT_FALSE(state.CaliperMode);
    EXPECT_TRUE(state.CommandsOn);
    // The cursor goes to the selected row last, after the save.
    EXPECT_EQ(state.Calls.back(), "CursorToSelectedRow");
    const std::string name = GetResourceString(500) + "1";
    ASSERT_EQ(state.Edited.size(), 1u);
    EXPECT_EQ(state.Edited[0], std::make_pair(name, true));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{name});
    EXPECT_EQ(view->GetSelectedCaliperName(), name);
    ASSERT_NE(view->List(), nullptr);
    TCalipersRec added;
    view->List()->GetItem(0, added);
    EXPECT_NEAR(Graph().TimeToX(added.StartTime), 200, 1);

    // A cancelled editor takes the caliper back and leaves the file; an empty drag asks nothing.
    const std::string bytes = FileBytes(path);
    // With answer 2 the drawn caliper is removed again and the file keeps its bytes.
    state.EditorAnswer = 2;
    view->NewCaliper();
    view->FinishDrag(100, 300);
    view->NewCaliper();
    // Equal columns make an empty range: the editor is not called, so only two edits are recorded.
    view->FinishDrag(150, 150);
    EXPECT_EQ(state.Edited.size(), 2u);
    EXPECT_EQ(view->List()->Count(), 1);
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_TRUE(state.CommandsOn);
}

// New refuses when the study may not be written, while a caliper is drawn, and with the page full.
TEST_F(CalipersViewTest, NewIsRefusedWhereItMayNotDraw) {
    std::vector<TCalipersRec> twelve;
    for (int i = 0; i < kMaxPageCalipers; ++i)
        twelve.push_back(Caliper("C" + std::to_string(i), i * 10, i * 10 + 5));
    struct Case {
        const char* name;
        bool writable;
        bool drawing;
        std::vector<TCalipersRec> calipers;
    };
    const std::vector<Case> cases = {
        {"read-only study", false, false, {}},
        {"already drawing", true, true, {}},
        {"page full", true, false, twelve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old view goes before the state is cleared and a new study file is shown. Each case
        // writes its own file.
        view.reset();
        state = {};
        Show(c.calipers, std::string(c.name) + ".qvp");
        // These are set after Show, so they only affect the calls that follow.
        state.Writable = c.writable;
        state.CaliperMode = c.drawing;
        // CanAddCaliper only checks for room on the page: it is true in the read-only and drawing
        // cases, yet New still refuses there.
        EXPECT_EQ(view->CanAddCaliper(), c.calipers.empty());
        view->NewCaliper();
        // The mode stays as it was: on when already drawing, off otherwise.
        EXPECT_EQ(state.CaliperMode, c.drawing);
        EXPECT_TRUE(state.CommandsOn);
        EXPECT_TRUE(state.Calls.empty());  // no show-again box either
    }
}

TEST_F(CalipersViewTest, DeleteAsksAndTheLastOneTakesThePagesAlong) {
    Show({Caliper("Morning", 30, 120)});
    Select(0);
    const std::string bytes = FileBytes(path);
    // Answer 7 declines the delete. The question is text 491 filled with the name and clock times,
    // and the list and file stay as they were.
    state.YesNoAnswer = 7;
    view->DeleteSelectedCaliper();
    EXPECT_EQ(state.Boxes,
              std::vector<std::string>{Format(GetResourceString(491), {"Morning", "08:30", "10:00"})});
    EXPECT_EQ(view->List()->Count(), 1);
    EXPECT_EQ(FileBytes(path), bytes);

    // Answer 6 deletes. The last caliper takes the statistics tab and the combo with it, and the
    // labels are reset.
    state.YesNoAnswer = 6;
    view->DeleteSelectedCaliper();
    EXPECT_EQ(view->List()->Count(), 0);
    EXPECT_TRUE(StoredNames().empty());
    EXPECT_FALSE(w.PageControl->isTabVisible(w.PageControl->indexOf(w.tabCalipersStats)));
    EXPECT_FALSE(w.comboCalipersNames->isEnabled());
    EXPECT_EQ(Text(w.Values[svSys][0]), "-");
    EXPECT_EQ(Text(w.lblCaliperStartTime), " ");
}

// A range without a column on the graph is said once per selection by the user, never by a repaint.
TEST_F(CalipersViewTest, ARangeOffTheGraphIsReportedOncePerSelection) {
    Show({Caliper("Morning", 30, 120)});
    graph->Graph->setFixedWidth(10);
    graph->Graph->FollowSize();
    ASSERT_LT(Graph().TimeToX(0.5), 0);
    // With nothing selected, reselecting reports nothing.
    for (int i = 0; i < 3; ++i) view->ReselectCaliperRange();
    // Changing the index without the handler is not a user selection, so reselecting still raises
    // no box.
    w.comboCalipersNames->setCurrentIndex(0);
    view->ReselectCaliperRange();
    EXPECT_TRUE(state.Boxes.empty());
    // The box appears once for this selection, even though the caliper is shown again with true. A
    // second user selection reports again.
    view->CalipersNamesChanged();
    view->ShowSelectedCaliper(true);
    EXPECT_EQ(state.Boxes, std::vector<std::string>{kInvalidCaliperRange});
    view->CalipersNamesChanged();
    EXPECT_EQ(state.Boxes.size(), 2u);
}

TEST_F(CalipersViewTest, TheStatisticsPageHasATablePerCaliperFromTheGivenStudy) {
    Show({Caliper("Caliper A", 0, 90), Caliper("Off", 60, 120, false)});
    view->ShowCaliperStatistics();
    // A second call rebuilds the tables, so there are still two, named after their places in the
    // list.
    view->ShowCaliperStatistics();  // the tables are replaced, not added
    EXPECT_EQ(w.scrollCalipersContents->findChildren<TFrameStatistics*>().size(), 2);
    for (const char* name : {"FrameStatistics0", "FrameStatistics1"})
        EXPECT_NE(w.scrollCalipersContents->findChild<TFrameStatistics*>(name), nullptr) << name;

    // Without a list the page is emptied and nothing is drawn.
    view->Forget();
    view->ShowCaliperStatistics();
    EXPECT_TRUE(w.scrollCalipersContents->findChildren<TFrameStatistics*>().empty());
    EXPECT_EQ(view->List(), nullptr);
    EXPECT_FALSE(view->CanAddCaliper());
}

}  // namespace
