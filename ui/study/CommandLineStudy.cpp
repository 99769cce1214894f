#include "ui/study/CommandLineStudy.h"

#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "platform/MessageBoxes.h"

#include <filesystem>
#include <system_error>

namespace quelvin {

namespace {
constexpr int kTextFileInUse = 509;
}

bool OpenCommandLineStudy(const std::string& path, const std::function<void()>& show,
                          const std::function<void()>& showStartPicture) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    if (TheStudyAccess().OpenForEdit(path, 1) == StudyAccess::OpenResult::InUse) {
        ShowInformation("", Format(GetResourceString(kTextFileInUse), {path}));
        showStartPicture();
        return false;
    }
    show();
    return true;
}

}  // namespace quelvin
