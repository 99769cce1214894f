// The statistics page without the main window: the view over frames and check boxes of its own, a study
// object and settings of the test's (the program's study object stays closed), the study a real file on disk.
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameStatistics.h"
#include "graphs/ImageBox.h"
#include "platform/ResourceLoader.h"
#include "ui/main/StatisticsPageTexts.h"
#include "ui/main/StatisticsTables.h"
#include "ui/main/StatisticsView.h"

#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>

namespace {

using namespace quelvin;
using testsupport::JuneReading;

class StatisticsViewTest : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    StatisticsViewTest() {
        library_ = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        settings.Open(dir.file("quelcfg32.ini"));
        auto* layout = new QVBoxLayout(&top);
        for (TFrameStatistics*& frame : w.Frames) {
            frame = new TFrameStatistics(&top);
            frame->setMinimumSize(500, 220);
            frame->SetFitToFrame(true);
            layout->addWidget(frame);
        }
        w.cbEnableAASI = new QCheckBox(&top);
        w.cbEnableWhiteCoatAnalysis = new QCheckBox(&top);
        layout->addWidget(w.cbEnableAASI);
        layout->addWidget(w.cbEnableWhiteCoatAnalysis);
        top.resize(600, 1000);
        top.show();
        QApplication::processEvents();
    }

    // Three awake readings, one excluded, two asleep, written to disk and opened on the test's own object.
    void Open(const std::string& name = "stats.qvp") {
        const std::vector<TBPRec> readings{
            JuneReading(1, 8, 0, 120, 80, 70),  JuneReading(1, 8, 30, 122, 82, 72),
            JuneReading(1, 12, 0, 124, 84, 74), JuneReading(1, 12, 30, 200, 100, 90, bpsExcluded),
            JuneReading(1, 23, 0, 110, 70, 60), JuneReading(2, 2, 0, 106, 66, 58)};
        const std::string path = dir.file(name);
        study.SetWriteGuard({});
        study.Open(path);
        testsupport::SaveDownload(study, path, static_cast<int>(readings.size()),
                                  [&](int i) { return readings[static_cast<std::size_t>(i - 1)]; });
        view = std::make_unique<StatisticsView>(w, study, settings);
    }

    static QImage Picture(TFrameStatistics* frame) { return frame->Image->Picture().copy(); }
    static bool Inked(TFrameStatistics* frame) {
        const QImage picture = Picture(frame);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != picture.pixel(0, 0)) return true;
        return false;
    }

    testsupport::TempDir dir;
    TConfigFile settings;
    TQuelvinProFile study;
    QWidget top;
    StatisticsWidgets w;
    std::unique_ptr<StatisticsView> view;

private:
    std::unique_ptr<TResourceDLL> library_;
};

// The page reads the study and settings it was given: the tables come from the test's own study object and
// are the texts the page's rules give for them.
TEST_F(StatisticsViewTest, TablesOfTheGivenStudy) {
    ASSERT_TRUE(StudyFile().FileName().empty());
    Open();
    EXPECT_TRUE(view->Stale());
    view->Show();
    EXPECT_FALSE(view->Stale());
    TStatistics& statistics = view->Current();
    EXPECT_EQ(statistics.RowCount(), 5);  // the excluded reading is none of the statistics' rows
    TStatValues sys;
    statistics.GetSummary(svSys, scAll, sys);
    EXPECT_EQ(sys.Count, 5);
    EXPECT_EQ(sys.Max, 124);
    for (TFrameStatistics* frame : w.Frames) EXPECT_TRUE(Inked(frame)) << frame->objectName().toStdString();

    // The same texts drawn on a frame of the test's own give the same picture.
    const auto tables = StatisticsPageTexts(statistics, study, ReadStatisticsOffsets(), false);
    TFrameStatistics check(&top);
    check.setGeometry(w.Frames[scAwake]->geometry());
    check.SetFitToFrame(true);
    check.show();
    QApplication::processEvents();
    DrawStatisticsTable(check, tables[scAwake]);
    EXPECT_EQ(Picture(&check), Picture(w.Frames[scAwake]));
}

// Computed once per change: a stale mark computes again from the study, otherwise the study is not read.
TEST_F(StatisticsViewTest, ComputedOncePerChange) {
    Open();
    view->Current();
    IniDocument::ResetProcessCounters();
    view->Current();
    EXPECT_EQ(IniDocument::ProcessCounters().Lookups, 0u);
    view->MarkStale();
    EXPECT_TRUE(view->Stale());
    study.ForgetDecodedReadings();
    IniDocument::ResetProcessCounters();
    view->Current();
    EXPECT_GE(IniDocument::ProcessCounters().Lookups, 6u);  // each reading read again
    EXPECT_FALSE(view->Stale());
}

// The AASI switch is stored in the given settings (not the program's) and draws the line; a hidden box draws
// none. The first-hour table follows the white-coat switch.
TEST_F(StatisticsViewTest, SwitchesOfThePage) {
    Open();
    w.cbEnableAASI->setChecked(false);
    view->Show();
    const QImage without = Picture(w.Frames[scAll]);
    struct Case {
        bool checked, hidden, stored, line;
    };
    for (const Case& c :
         {Case{true, false, true, true}, Case{true, true, true, false}, Case{false, false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.checked) + std::to_string(c.hidden));
        w.cbEnableAASI->setHidden(c.hidden);
        w.cbEnableAASI->setChecked(c.checked);
        view->EnableAasiClicked();
        EXPECT_EQ(settings.GetEnableAASI(), c.stored);
        EXPECT_EQ(Picture(w.Frames[scAll]) != without, c.line);
    }
    for (const bool on : {true, false}) {
        w.cbEnableWhiteCoatAnalysis->setChecked(on);
        view->Show();
        EXPECT_EQ(w.Frames[scFirstHour]->isHidden(), !on);
    }
}

}  // namespace
