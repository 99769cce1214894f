#pragma once
// The hourly page's services in the program: the main window's statistics and graph scrolling, and the
// comparison test picker.

#include "ui/main/HourlyView.h"

#include <memory>

namespace quelvin {

class TfrmMain;

std::unique_ptr<HourlyServices> MainWindowHourlyHost(TfrmMain& window);
// The window's hourly page: the form's widgets, the program's study, comparison study object and settings,
// the services above.
std::unique_ptr<HourlyView> MakeMainWindowHourly(TfrmMain& window);

}  // namespace quelvin
