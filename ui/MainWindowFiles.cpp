// The main window's small commands: copy and delete study files, the website, the about box and the
// threshold calculator.
#include "ui/MainWindow.h"

#include "core/fs/ProgramFolder.h"
#include "core/runtime/FileVersionInfo.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"
#include "ui/DlgAbout.h"
#include "ui/FileCommands.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quelvin {

namespace {

// The help topic is set before the file picker opens, so help asked for inside the picker goes to
// the matching page.
constexpr const char* kTopicCopy = "Topics\\2._Basic_functions\\2._Managing_files\\Copy_file.htm";
constexpr const char* kTopicDelete = "Topics\\2._Basic_functions\\2._Managing_files\\5._Delete.htm";
// The separate children's threshold calculator beside the program (the menu item stays hidden).
constexpr const char* kThresholdCalculator = "ThreshCalc";

}  // namespace

// The steps are: pick files with conversion offered, then a folder. An empty pick or a cancel at
// either step ends silently, and one message then says copied (172) or not (173).
void TfrmMain::CopyFiles() {
    SetHelpTopic(kTopicCopy);
    std::vector<std::string> files;
    if (!services_.SelectPatientFiles(*this, GetResourceString(186), true, files) || files.empty()) return;
    const QString folder = services_.ChooseFolder(this, FromCp1252(GetResourceString(403)));
    // An empty folder name means the folder dialog was cancelled.
    if (folder.isEmpty()) return;
    const bool copied = CopyFilesInto(files, folder);
    ShowInformation("", GetResourceString(copied ? 172 : 173));
}

void TfrmMain::DeleteFiles() {
    // The open study's name is read before the picker, so that file is skipped even if the user
    // chooses it.
    const std::string openStudy = StudyFile().FileName();
    SetHelpTopic(kTopicDelete);
    std::vector<std::string> files;
    if (!services_.SelectPatientFiles(*this, GetResourceString(188), false, files) || files.empty()) return;
    bool deleted = true;
    for (const std::string& file : files) {
        if (SameFile(file, openStudy)) continue;
        const QString path = PathQ(file);
        // A failure is logged for that file and the loop goes on to the next; text 175 appears
        // once at the end if any file failed, and success shows nothing.
        if (!MoveToTrash(path)) {
            Log("Could not move to the trash: " + file);
            deleted = false;
        }
    }
    if (!deleted) ShowInformation("", GetResourceString(175));
}

void TfrmMain::OpenWebsite() {
    std::string address = ConfigFile().GetWebAddress();
    // The settings address comes first, then text 6; if both are empty, nothing opens.
    if (address.empty()) address = GetResourceString(6);
    if (address.empty()) return;
    // The address is parsed strictly and must pass IsWebAddress before the desktop is asked to
    // open it.
    const QUrl url(FromCp1252(address).trimmed(), QUrl::StrictMode);
    if (!IsWebAddress(url)) {
        Log("Web address refused: " + address);
        return;
    }
    if (!QDesktopServices::openUrl(url)) Log("Web address not opened: " + address);
}

void TfrmMain::ShowAboutBox() {
    std::string version;
    FileVersionInfo.GetValue(3, version);
    DlgAbout box(this);
    box.Setup(FromCp1252(GetResourceString(230)), FromCp1252(GetResourceString(4)),
              FromCp1252(GetResourceString(5)), FromCp1252(version),
              ResourceObject != nullptr ? LoadIcon(*ResourceObject, "QUELVIN_DESKTOP") : QIcon());
    box.exec();
}

void TfrmMain::StartThresholdCalculator() {
    // The path is GetExeDir() and the name joined as plain strings. A file that is not executable
    // and a failed start are both only logged.
    const QString program = PathQ(GetExeDir() + kThresholdCalculator);
    if (!QFileInfo(program).isExecutable() || !QProcess::startDetached(program, {}))
        Log(std::string("Program not started: ") + GetExeDir() + kThresholdCalculator);
}

}  // namespace quelvin
