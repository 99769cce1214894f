/*
 * Restores the default report formats by loading the profile's formats into an editor and then
 * adding the defaults through it. The load must come first.
 */
#include "ui/ResetReportFormats.h"

#include "graphs/model/ReportFormatEditor.h"

namespace quelvin {

void ResetReportFormats(TConfigFile& config) {
    ReportFormatEditor editor(config);
    editor.LoadFromConfig();
    editor.AddDefaultFormats();
}

}  // namespace quelvin
