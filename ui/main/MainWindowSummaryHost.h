#pragma once
// The summary view's services in the program: the statistics of the window's statistics page, the window's
// lease, readings graph and grid, the thresholds dialog and the children's threshold calculator.

#include "ui/main/SummaryView.h"

#include <memory>

namespace quelvin {

class TfrmMain;

std::unique_ptr<SummaryServices> MainWindowSummaryHost(TfrmMain& window);
// The window's summary view: the form's widgets, the program's study object and settings, the services above.
std::unique_ptr<SummaryView> MakeMainWindowSummary(TfrmMain& window);

}  // namespace quelvin
