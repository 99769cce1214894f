#pragma once
// The caliper pages' services in the program: the main window's caliper mode, commands, lease buttons and
// statistics, the message boxes, and the editor and show-again box of the entry table (which tests replace).

#include "ui/main/CalipersView.h"

#include <memory>

namespace quelvin {

class TfrmMain;

std::unique_ptr<CalipersServices> MainWindowCalipersHost(TfrmMain& window);
// The window's caliper view: the form's widgets, the program's study object and settings, the services above.
std::unique_ptr<CalipersView> MakeMainWindowCalipers(TfrmMain& window);

}  // namespace quelvin
