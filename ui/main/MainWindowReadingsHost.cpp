// The readings view's services over the main window, and the window's restore that reaches the view.
#include "ui/main/MainWindowReadingsHost.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/DlgSetComment.h"
#include "ui/main/CalipersView.h"
#include "ui/main/GraphCursor.h"
#include "ui/main/StatisticsView.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

#include <QMenu>

namespace quelvin {

namespace {

class ReadingsHost final : public ReadingsServices {
public:
    explicit ReadingsHost(TfrmMain& window) : window_(window) {}

    bool StudyWritable() override { return window_.StudyWritable(); }
    void ReadingStatusChanged(TQuelvinProFile& study) override {
        window_.FillGraph(*window_.GraphBP(), study, true, true);
        window_.StatisticsPage().MarkStale();
    }
    int EditDiaryComment(std::string& comment, const std::vector<std::string>& choices) override {
        return quelvin::EditDiaryComment(comment, choices, &window_);
    }
    bool InCaliperMode() override { return window_.InCaliperMode(); }
    void ShowCaliperValues(int firstColumn, int lastColumn) override {
        window_.Calipers().ShowCaliperValues(firstColumn, lastColumn, 0, 0);
    }
    void FinishCaliperDrag(int anchor, int x) override { window_.Calipers().FinishDrag(anchor, x); }
    void ReselectCaliperRange() override { window_.Calipers().ReselectCaliperRange(); }

private:
    TfrmMain& window_;
};

}  // namespace

std::unique_ptr<ReadingsServices> MainWindowReadingsHost(TfrmMain& window) {
    return std::make_unique<ReadingsHost>(window);
}

std::unique_ptr<ReadingsView> MakeMainWindowReadings(TfrmMain& window) {
    const Ui::frmMain& ui = window.Form();
    ReadingsWidgets w;
    w.GridTabularData = ui.GridTabularData;
    w.GraphBP = ui.GraphBP;
    w.BPGraphLegend = ui.BPGraphLegend;
    w.cbEnableWhiteCoatAnalysis = ui.cbEnableWhiteCoatAnalysis;
    w.pageGraphControls = ui.pageGraphControls;
    w.tabCalipers = ui.tabCalipers;
    // The window's layout makes the menu (the hourly grid offers it too).
    w.BPGraphPopupMenu = window.findChild<QMenu*>(QStringLiteral("BPGraphPopupMenu"));
    w.miToggleTag = ui.miToggleTag;
    w.miSetComment = ui.miSetComment;
    // The view works on the program's one study object and settings, which outlive the window.
    return std::make_unique<ReadingsView>(w, StudyFile(), ConfigFile(), MainWindowReadingsHost(window));
}

// ---- The window's side of the readings view ----

void TfrmMain::AppRestore() {
    GraphBP()->Graph->Repaint();
    const int row = GridHourlyAvgs()->Row();
    if (row >= 4) MoveCursorToRow(*HourlyAvgs(), 1, row - 3);
    HourlyAvgs()->Graph->Repaint();
    readings_->CursorToSelectedRow();
    if (InCaliperMode()) calipers_->FenceCaliperPointer();
}

}  // namespace quelvin
