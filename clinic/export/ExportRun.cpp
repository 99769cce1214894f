#include "clinic/export/ExportRun.h"

#include "clinic/export/GdtWriter.h"
#include "clinic/export/TextExportWriter.h"
#include "core/commandfile/ActionFile.h"
#include "core/commandfile/ActionKinds.h"
#include "core/commandfile/ReplaceableFiles.h"
#include "core/fs/Paths.h"
#include "core/fs/UniqueFileName.h"
#include "core/ini/AtomicFile.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/text/Exceptions.h"

#include <algorithm>
#include <filesystem>

namespace quelvin {

std::string ExportFileName(const std::string& folder, const std::string& studyPath, int32_t test,
                           const std::string& extension) {
    const std::string name = ChangeFileExt(ExtractFileName(studyPath), "");
    const std::string path =
        IncludeTrailingPathDelimiter(folder) + name + Format("%3.3d", {test}) + extension;
    return MakeUniqueFileName(path, GetResourceString(185));
}

std::string FailureReport(const std::vector<ExportFailure>& failures) {
    std::string text = GetResourceString(151);
    for (const ExportFailure& failure : failures) text += "\n" + failure.Name;
    return text;
}

ExportRun::ExportRun(TConfigFile& settings, const TActionFile* actionFile)
    : settings_(settings), actionFile_(actionFile) {}

void ExportRun::LoadOptions() {
    TExportOptions stored;
    settings_.GetExportOptions(stored);
    options_ = EffectiveOptions(stored, actionFile_);
    settings_.GetGDTParams(gdtParams_);
}

IniSnapshot ExportRun::OpenStudy(const std::string& path) {
    std::error_code ec;
    // Opening a missing file would give an empty study, and so an export of nothing.
    if (!std::filesystem::is_regular_file(path, ec)) throw Exception("File not found");
    return study_.OpenWithSnapshot(path);
}

std::string ExportRun::OutputName(const std::string& folder, const std::string& studyPath, int32_t test,
                                  bool gdt) const {
    if (!gdt && actionFile_ != nullptr && !actionFile_->GetOutputFile().empty())
        return actionFile_->GetOutputFile();
    return ExportFileName(folder, studyPath, test, GetResourceString(gdt ? 182 : 181));
}

void ExportRun::ExportTest(const std::string& output, int32_t test, bool gdt) {
    if (actionFile_ != nullptr && actionFile_->IsRefusedOutputFile(output))
        throw Exception(Format(OutputFileRefusedText, {output}));
    // The command file's "Output File" is the caller's name for a file, and the command file stays for the
    // whole run: an export started later from the window writes there too. What stands there is replaced only
    // when it is an earlier export (one this run wrote already counts).
    if (actionFile_ != nullptr && output == actionFile_->GetOutputFile() &&
        std::find(written_.begin(), written_.end(), output) == written_.end() &&
        CheckExistingOutput(output, OutputKind::TextExport, TextExportOpeningHeadings()) ==
            ExistingOutput::Foreign)
        throw Exception(Format(OutputFileNotEarlierOutputText, {FullPath(output)}));
    const std::string bytes =
        gdt ? WriteGDTExport(study_, statistics_, settings_, gdtParams_, options_.GDTSummary, test)
            : WriteTextExport(study_, statistics_, settings_, options_, format_, test);
    WriteFileAtomically(output, bytes);
    written_.push_back(output);
}

std::vector<ExportFailure> ExportRun::ExportAll(const std::vector<ExportItem>& list, bool gdt,
                                                const std::string& folder, const ExportProgress& progress) {
    std::vector<ExportFailure> failures;
    written_.clear();
    const auto fail = [&failures](const std::string& name, const std::string& message) {
        LogInfo(Format("Export failed: %s - %s", {name, message}));
        failures.push_back({name, message});
    };
    const int count = static_cast<int>(list.size());
    const IniSnapshot settingsLook = settings_.Snapshot();
    if (progress) progress(0, count);
    for (int i = 0; i < count; ++i) {
        if (progress) progress(i, count);
        const ExportItem& item = list[static_cast<std::size_t>(i)];
        int32_t first = item.Test;
        int32_t last = item.Test;
        IniSnapshot studyLook;  // one look at the file, the open's, for all of its tests
        try {
            studyLook = OpenStudy(item.Path);
            if (item.Test == 0) {
                first = 1;
                last = study_.GetTestCount();
            } else if (!study_.TestExists(item.Test)) {
                throw Exception(Format("Test %d not found", {item.Test}));
            }
        } catch (const std::exception& error) {
            fail(item.Path, error.what());
            continue;
        }
        for (int32_t test = first; test <= last; ++test) {
            std::string output = item.Path;
            try {
                output = OutputName(folder, item.Path, test, gdt);
                ExportTest(output, test, gdt);
            } catch (const std::exception& error) {
                fail(output, error.what());
            }
        }
    }
    study_.Open("");
    if (progress) progress(count, count);
    return failures;
}

}  // namespace quelvin
