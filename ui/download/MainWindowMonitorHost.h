#pragma once
// The Monitor menu's services in the program: the main window's activity watch, enabled state, study showing
// and calipers, the browser's pick and the new-file name dialog, the patient dialog of the entry table, the
// monitor-configuration view, help and the language library's pictures.

#include "ui/download/MonitorCommandsView.h"

#include <memory>

namespace quelvin {

class TfrmMain;

// The window owns the view that owns these services, so they never outlive it.
std::unique_ptr<MonitorCommandsServices> MainWindowMonitorHost(TfrmMain& window);
// The window's monitor commands: the form's widgets, the program's study object, settings and monitors
// (ProgramMonitors), the services above.
std::unique_ptr<MonitorCommandsView> MakeMainWindowMonitorCommands(TfrmMain& window);

}  // namespace quelvin
