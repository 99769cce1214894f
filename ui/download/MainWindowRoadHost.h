#pragma once
// The download road's host in the program: the main window's activity watch and enabled state, and the
// dialogs of its entry table.

#include "clinic/download/DownloadRoad.h"

namespace quelvin {

class TfrmMain;

// Holds the window weakly: after the window has gone the host does nothing (and its dialogs answer Cancel).
RoadHost MainWindowRoadHost(TfrmMain& window);

}  // namespace quelvin
