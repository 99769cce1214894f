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
#include <cerrno>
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

namespace {

// Asked only when a study shows nothing (it failed to open or holds no such test): a study with tests was
// read, so it stood there as a regular file, and an export needs no look of its own.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A generated name that another program takes between the probe and the rename goes to the next free name;
// a folder filling this fast fails the test instead of looping.
constexpr int kPublishAttempts = 10;

}  // namespace

IniSnapshot ExportRun::OpenStudy(const std::string& path) {
    // A missing file reads as an empty study, and would give an export of nothing; the read refuses anything
    // but a regular file, a FIFO too, without waiting for it.
    try {
        return study_.OpenWithSnapshot(path);
    } catch (const std::exception&) {
        if (!IsRegularFile(path)) throw Exception(FileNotFoundText);
        throw;
    }
}

bool ExportRun::NamedByCommandFile(bool gdt) const {
    return !gdt && actionFile_ != nullptr && !actionFile_->GetOutputFile().empty();
}

std::string ExportRun::OutputName(const std::string& folder, const std::string& studyPath, int32_t test,
                                  bool gdt) const {
    if (NamedByCommandFile(gdt)) return actionFile_->GetOutputFile();
    return ExportFileName(folder, studyPath, test, GetResourceString(gdt ? 182 : 181));
}

void ExportRun::RefuseOutput(const std::string& output) const {
    if (actionFile_ != nullptr && actionFile_->IsRefusedOutputFile(output))
        throw Exception(Format(OutputFileRefusedText, {output}));
}

void ExportRun::ExportTest(std::string& output, const std::string& folder, const std::string& studyPath,
                           int32_t test, bool gdt) {
    output = OutputName(folder, studyPath, test, gdt);
    RefuseOutput(output);
    // The command file's "Output File" is the caller's name for a file, and the command file stays for the
    // whole run: an export started later from the window writes there too. What stands there is replaced only
    // when it is an earlier export (one this run wrote already counts).
    const bool named = NamedByCommandFile(gdt);
    if (named && std::find(written_.begin(), written_.end(), output) == written_.end() &&
        CheckExistingOutput(output, OutputKind::TextExport, TextExportOpeningHeadings()) ==
            ExistingOutput::Foreign)
        throw Exception(Format(OutputFileNotEarlierOutputText, {FullPath(output)}));
    const std::string bytes =
        gdt ? WriteGDTExport(study_, statistics_, settings_, gdtParams_, options_.GDTSummary, test)
            : WriteTextExport(study_, statistics_, settings_, options_, format_, test);
    if (named) {
        WriteFileAtomically(output, bytes);
    } else {
        // The generated name was free when it was made, so it is published without replacing anything.
        for (int attempt = 1;; ++attempt) {
            try {
                WriteNewFileAtomically(output, bytes);
                break;
            } catch (const EFileWriteError& error) {
                if (error.Errno != EEXIST || attempt == kPublishAttempts) throw;
            }
            output = OutputName(folder, studyPath, test, gdt);
            RefuseOutput(output);
        }
    }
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
            }
            const bool found = item.Test == 0 ? last > 0 : study_.TestExists(item.Test);
            if (!found && !IsRegularFile(item.Path)) throw Exception(FileNotFoundText);
            if (!found && item.Test != 0) throw Exception(Format("Test %d not found", {item.Test}));
        } catch (const std::exception& error) {
            fail(item.Path, error.what());
            continue;
        }
        for (int32_t test = first; test <= last; ++test) {
            std::string output = item.Path;
            try {
                ExportTest(output, folder, item.Path, test, gdt);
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
