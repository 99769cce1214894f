#pragma once
// The main window's command table: every menu item and button by its component name.

#include <vector>

namespace quelvin {

class TfrmMain;

// One row of the command table: the component, the line it logs (may be empty), its handler, whether it
// idles while a caliper is being drawn ("*") and whether it needs an open study ("open").
struct MainCommand {
    const char* Component;
    const char* LogLine;
    void (*Handler)(TfrmMain&);
    bool IdleWhileDrawing;
    bool NeedsStudy;
};
const std::vector<MainCommand>& MainCommandTable();

}  // namespace quelvin
