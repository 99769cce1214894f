// The main window's graph loading: the work is the graph model's, shared with the report's graphs.
#include "ui/MainWindow.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "graphs/model/StudyGraph.h"

namespace quelvin {

namespace {

void RepaintFrame(TFrameGraph& frame) {
    frame.Graph->Repaint();
    frame.AxisPaint();
}

}  // namespace

void TfrmMain::FillGraph(TFrameGraph& frame, TQuelvinProFile& study, bool newRange, bool newTimes) {
    FillStudyGraph(frame.Graph->Graph(), study, ConfigFile(), newRange, newTimes);
    RepaintFrame(frame);
}

void TfrmMain::SetGraphThresholds(TFrameGraph& frame, bool placeholders) {
    SetStudyGraphThresholds(frame.Graph->Graph(), StudyFile(), ConfigFile(), placeholders);
    RepaintFrame(frame);
}

}  // namespace quelvin
