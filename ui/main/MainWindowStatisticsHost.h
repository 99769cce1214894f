#pragma once
// The main window's statistics page: the form's four frames and two check boxes, the program's study object
// and settings. The page asks nothing of the window, so there are no services.

#include "ui/main/StatisticsView.h"

#include <memory>

namespace quelvin {

class TfrmMain;

std::unique_ptr<StatisticsView> MakeMainWindowStatistics(TfrmMain& window);

}  // namespace quelvin
