/*
 * Hands saved colours to the main window's readings and hourly-averages graphs, skipping any frame
 * or graph view that is absent, and repaints them as a separate step.
 */
#include "ui/settings/GraphColorsHost.h"

#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "ui/MainWindow.h"

namespace quelvin {

void MainWindowGraphColors::CopyGraphColors(const TGraphColors& colors) {
    for (TFrameGraph* frame : {window_.GraphBP(), window_.HourlyAvgs()})
        if (frame != nullptr && frame->Graph != nullptr) frame->Graph->Graph().Colors = colors;
}

void MainWindowGraphColors::RepaintGraphs() {
    for (TFrameGraph* frame : {window_.GraphBP(), window_.HourlyAvgs()})
        if (frame != nullptr && frame->Graph != nullptr) frame->Graph->Repaint();
}

}  // namespace quelvin
