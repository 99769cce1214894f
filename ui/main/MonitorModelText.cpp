// The monitor model of the shown test, for the report's footer.
#include "ui/MainWindow.h"

#include "core/studyfile/MonitorModelText.h"
#include "core/studyfile/QuelvinProFile.h"

namespace quelvin {

std::string TfrmMain::GetMonitorModelText() {
    return MonitorModelText(StudyFile());
}

}  // namespace quelvin
