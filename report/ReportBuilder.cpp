// The run of a report: the active format, the document written from the first page to the last, the
// status shown meanwhile and the abort.
#include "report/ReportBuilder.h"

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "report/ReportContext.h"
#include "report/ReportLogos.h"
#include "report/ReportStatus.h"
#include "report/document/ReportWriter.h"

namespace quelvin {

namespace {

// Resource string index of the date format that BeginReport passes to FormatDateTime.
constexpr int kTextDateFormat = 153;
// Resource list whose lines name the report pages; PageName reads line item + 1.
constexpr const char* kPageList = "cbReportPages";

}  // namespace

// Hides the status and forgets the running writer however the run ends.
class TReportBuilder::StatusScope {
public:
    // Setting running_ lets AbortReport reach the writer. The destructor clears it and hides the
    // status on every exit, including exceptions.
    StatusScope(TReportBuilder& builder, ReportWriter& writer) : builder_(builder) {
        builder_.running_ = &writer;
    }
    ~StatusScope() {
        builder_.running_ = nullptr;
        builder_.HideStatus();
    }
    StatusScope(const StatusScope&) = delete;
    StatusScope& operator=(const StatusScope&) = delete;

private:
    TReportBuilder& builder_;
};

TReportBuilder::TReportBuilder(ReportContext& context, const TextMetrics& metrics, const PageSetup& setup)
    : context_(context), metrics_(metrics), setup_(setup) {}

TReportBuilder::~TReportBuilder() = default;

void TReportBuilder::SetReportFormat(const TReportFormat* format) {
    if (format != nullptr) {
        activeFormat_ = *format;
        return;
    }
    TConfigFile& settings = context_.Settings();
    settings.ReadReportFormat(settings.GetReportFormat(), activeFormat_);
}

// The previous document is dropped first, so a failed or aborted run leaves none.
bool TReportBuilder::GenerateReport() {
    document_.reset();
    sectionList_.clear();
    auto document = std::make_unique<ReportDocument>(setup_);
    ReportWriter writer(*document, metrics_);
    writer.Reset();
    writer.SetNewPageHandler([this](ReportWriter& w) { StartPage(w); });
    writer.SetPumpFunction(pump_);
    bool done = false;
    {
        // One look at each file for the whole report, and every page from one version of each.
        const IniSnapshot studyLook = context_.Study().Snapshot();
        TQuelvinProFile* comparison = context_.ComparisonStudy();
        const IniSnapshot comparisonLook = comparison != nullptr ? comparison->Snapshot() : IniSnapshot();
        const IniSnapshot settingsLook = context_.Settings().Snapshot();
        StatusScope scope(*this, writer);
        try {
            // Brought up to date before anything is shown: a test that cannot be read stops here.
            context_.Statistics();
            BeginReport(writer);
            writer.BeginDocument();
            PrintSections(writer);
            EndReport(writer);
            // An abort can also end the run without throwing; the writer records it.
            done = !writer.Aborted();
        } catch (const EReportAborted&) {
            done = false;
        } catch (...) {
            // Other exceptions drop the section list and propagate; the local document is
            // destroyed with them.
            sectionList_.clear();
            throw;
        }
    }
    // Reached after the scope has hidden the status; it releases the patient values and logos.
    Run = RunValues();
    if (!done) {
        sectionList_.clear();
        return false;
    }
    document_ = std::move(document);
    return true;
}

void TReportBuilder::AbortReport() {
    // Outside GenerateReport running_ is null, so an abort then does nothing.
    if (running_ != nullptr) running_->Abort();
}

void TReportBuilder::BeginReport(ReportWriter& writer) {
    ApplyMargins(writer);
    TQuelvinProFile& study = context_.Study();
    const TQuelvinProSparsePatientData patient = study.GetSparsePatientData();
    Run.PatientName = patient.Name;
    Run.PatientID = patient.ID;
    Run.StudyDate = FormatDateTime(GetResourceString(kTextDateFormat), study.GetTestBeginDate());
    Run.LibraryLogo = LoadLibraryLogo();
    Run.CustomLogo = LoadCustomLogo(context_.ProgramFolder());
    ShowStatus();
}

void TReportBuilder::PrintSections(ReportWriter& writer) {
    sectionList_.clear();
    bool printed = false;
    // Printers left empty are skipped without taking a page. NewPage runs only between printed
    // sections, so the first section starts on the page BeginDocument opened, and each entry
    // records its page before the section writes.
    for (const int item : SectionsToPrint(activeFormat_, context_.GetCompareMode())) {
        const SectionPrinter& printer = sections_[static_cast<std::size_t>(item)];
        if (!printer) continue;
        if (printed) writer.NewPage();
        sectionList_.push_back({PageName(item), writer.CurrentPage(), item});
        printer(*this, writer);
        printed = true;
    }
}

void TReportBuilder::EndReport(ReportWriter&) {
    Run.LibraryLogo.reset();
    Run.CustomLogo.reset();
    // Logs when a status exists but was never shown.
    if (status_ != nullptr && !statusShown_) LogInfo("Debug message: DlgPrinterStatus is nil");
    HideStatus();
}

std::string TReportBuilder::PageName(int item) const {
    // Without resources every page name is empty.
    return ResourceObject != nullptr ? ResourceObject->GetLine(kPageList, item + 1) : std::string();
}

void TReportBuilder::ShowStatus() {
    if (status_ == nullptr) return;
    status_->Show(abortable_, [this] { AbortReport(); });
    statusShown_ = true;
}

void TReportBuilder::HideStatus() {
    // statusShown_ makes a second call do nothing, since EndReport and StatusScope both hide. The
    // flag is cleared before Hide is called.
    if (status_ == nullptr || !statusShown_) return;
    statusShown_ = false;
    status_->Hide();
}

}  // namespace quelvin
