// The hourly page's services over the main window.
#include "ui/main/MainWindowHourlyHost.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/DlgSelectTest.h"
#include "ui/main/GraphCursor.h"
#include "ui/main/StatisticsView.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

// The quelvin:: qualified calls reach the free functions of the same names; unqualified, they
// would call these overrides again.
class HourlyHost final : public HourlyServices {
public:
    explicit HourlyHost(TfrmMain& window) : window_(window) {}

    TStatistics& Statistics() override { return window_.StatisticsPage().Current(); }
    int SelectComparisonTest(TQuelvinProFile& comparison, TDateTime leaveOut) override {
        return quelvin::SelectComparisonTest(comparison, leaveOut);
    }
    // The reading number goes through unchanged as the row, with 1 as the second argument, so
    // reading 1 is the first row.
    void MoveCursorToReading(TFrameGraph& frame, int reading) override { MoveCursorToRow(frame, 1, reading); }
    void ScrollGraphTo(TFrameGraph& frame, TDateTime t) override { quelvin::ScrollGraphTo(frame, t); }

private:
    TfrmMain& window_;
};

}  // namespace

std::unique_ptr<HourlyServices> MainWindowHourlyHost(TfrmMain& window) {
    return std::make_unique<HourlyHost>(window);
}

// Only these eight form widgets are copied; the view's constructor connects the grid and the graph
// to the page.
std::unique_ptr<HourlyView> MakeMainWindowHourly(TfrmMain& window) {
    const Ui::frmMain& ui = window.Form();
    HourlyWidgets w;
    w.GridHourlyAvgs = ui.GridHourlyAvgs;
    w.HourlyAvgs = ui.HourlyAvgs;
    w.HourlyAvgLegend = ui.HourlyAvgLegend;
    w.btGetCompStudy = ui.btGetCompStudy;
    w.rbHourlyAverages = ui.rbHourlyAverages;
    w.rbBothStudies = ui.rbBothStudies;
    w.rbDifference = ui.rbDifference;
    w.cbEnableWhiteCoatAnalysis = ui.cbEnableWhiteCoatAnalysis;
    // The page works on the program's one study object, comparison object and settings, which outlive the
    // window.
    return std::make_unique<HourlyView>(w, StudyFile(), ComparisonStudyFile(), ConfigFile(),
                                        MainWindowHourlyHost(window));
}

}  // namespace quelvin
