// The printed report over a damaged study: any bytes opened as a study file, and every page of the report
// (patient, summary, statistics, tables, graphs, hourly averages, histograms, monitor configuration) written
// headless for its first test with the program's language library, measured with fixed character widths on
// Letter paper. The graphs need the Qt application (offscreen) for their fonts.

#include "FuzzSupport.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/ResourceLoader.h"
#include "report/ReportBuilder.h"
#include "report/ReportStatus.h"
#include "report/StudyReportContext.h"
#include "report/document/PageSetup.h"
#include "report/document/ReportDocument.h"
#include "report/document/TextMetrics.h"
#include "report/pages/ReportPages.h"

#include <QApplication>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

class SilentStatus final : public ReportStatus {
public:
    void Show(bool, std::function<void()>) override {}
    void SetText(const std::string&) override {}
    void Hide() override {}
};

struct Environment {
    Environment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_reportpages";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        language = LoadResourceDLL(QUELVIN_FUZZ_LANGUAGE_LIBRARY);
        const std::string text =
            "[Defaults]\r\nPrevious Config=Fuzz\r\n[Config Fuzz]\r\nReport Format=All\r\n";
        settings.Open(fuzzsupport::WriteScratch(ConfigFileName, reinterpret_cast<const uint8_t*>(text.data()),
                                                text.size()));
        settings.SelectConfig("Fuzz");
        fuzzsupport::ResetKeys();
        format.Name = "All";
        format.PageFlags.fill(true);
        format.Titles[0] = "Fuzz report";
    }
    std::unique_ptr<TResourceDLL> language;
    TConfigFile settings;
    TReportFormat format;
    FixedWidthMetrics metrics{0.1, 0.15};
    SilentStatus status;
};

Environment& Env() {
    static Environment* env = new Environment();
    return *env;
}

// Every position and size a page item carries is a number: a NaN or an infinity from a damaged study's values
// would reach the printer as a drawing nobody can place.
bool Finite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(const ReportRect& r) {
    return Finite({r.Left, r.Top, r.Right, r.Bottom});
}

bool ItemIsFinite(const ReportItem& item) {
    if (const auto* text = std::get_if<TextItem>(&item)) return Finite({text->X, text->Y, text->Font.Size});
    if (const auto* line = std::get_if<LineItem>(&item))
        return Finite({line->X1, line->Y1, line->X2, line->Y2, line->Pen.Width});
    if (const auto* rect = std::get_if<RectItem>(&item)) return Finite(rect->Rect);
    if (const auto* ellipse = std::get_if<EllipseItem>(&item)) return Finite(ellipse->Rect);
    if (const auto* image = std::get_if<ImageItem>(&item))
        return Finite(image->Target) && Finite({image->Ppi});
    return true;
}

}  // namespace

// What fontconfig keeps until the end (as tests/lsan.supp says for the test programs that start Qt).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    Environment& env = Env();
    const std::string path = fuzzsupport::WriteScratch("report.qvp", data, size);

    std::optional<StudyReportContext> context;
    StudyReportOptions options;
    options.ProgramFolder = fuzzsupport::ScratchFolder() + "/";
    Try([&] { context.emplace(path, 1, env.settings, options); });
    if (!context) return 0;
    TReportBuilder builder(*context, env.metrics, LetterPageSetup());
    builder.SetStatus(&env.status);
    builder.SetReportFormat(&env.format);
    builder.SetSections(ReportPages());
    bool generated = false;
    Try([&] { generated = builder.GenerateReport(); });
    if (!generated) return 0;
    const ReportDocument* document = builder.Document();
    if (document == nullptr || document->PageCount() < 1) Fail("a generated report without a page");
    for (int page = 1; page <= document->PageCount(); ++page)
        for (const ReportItem& item : document->Items(page)) {
            if (!ItemIsFinite(item)) Fail("a page item at a position that is no number");
            if (const TextItem* text = std::get_if<TextItem>(&item)) document->ResolveText(text->Text, page);
        }
    return 0;
}
