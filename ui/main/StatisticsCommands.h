#pragma once
// The statistics page's own command: the "Enable AASI" check box (entry EnableAASIClick).

namespace quelvin {

class TfrmMain;

// Stores "Enable AASI" as the check box now stands and draws the statistics page again.
void EnableAASIClick(TfrmMain& window);

}  // namespace quelvin
