#pragma once
// The factory report formats restored into the current profile: the first run and the settings dialog.

namespace quelvin {

class TConfigFile;

// Loads the profile's formats, then writes the three factory formats over those of the same names (one
// commit). Raises what the write raises; the file is then as it was.
void ResetReportFormats(TConfigFile& config);

}  // namespace quelvin
