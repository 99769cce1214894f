#pragma once
// The readings view's services in the program: the window's lease, the readings graph's refill and the
// statistics, the diary-comment dialog, and caliper mode and the caliper page (the window connects the two
// views; neither includes the other).

#include "ui/main/ReadingsView.h"

#include <memory>

namespace quelvin {

class TfrmMain;

std::unique_ptr<ReadingsServices> MainWindowReadingsHost(TfrmMain& window);
// The window's readings view: the form's widgets and context menu, the program's study object and settings,
// the services above.
std::unique_ptr<ReadingsView> MakeMainWindowReadings(TfrmMain& window);

}  // namespace quelvin
