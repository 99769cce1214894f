// What reads a whole test of a study: the statistics (summaries, loads, success, windows, AASI, histograms),
// the hourly averages, the interpretive classifier over them, and the two export writers (delimited text and
// GDT), run over any bytes opened as a study file, for its first test and its last. Each checks what its
// numbers must satisfy: counts never exceed the readings present, a statistic lies within the values it
// summarises, a GDT record's lengths are the lengths of its lines.

#include "FuzzSupport.h"

#include "clinic/export/ExportOptions.h"
#include "clinic/export/GdtWriter.h"
#include "clinic/export/TextExportWriter.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/stats/ClassifierSetup.h"
#include "core/stats/HourlyAverages.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/BPRec.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

// Each input becomes a scratch study; the settings are built once for all inputs, and one IniBatch
// is held while the study is read. For test 1, and the last test when there are more, readings are
// counted first, then statistics are calculated and, only if that succeeds, checked against those
// counts and passed to the hourly averages and the classifier. The exports run either way. Steps
// that may throw run in Try, so one failure does not stop the next. kSlack is the tolerance when
// double means and deviations are compared with integer bounds.
constexpr double kSlack = 1e-6;

// Built on the first call and never deleted, so every later input reuses the same opened
// configuration. The text names Fuzz as the previous config and gives it four thresholds;
// ResetKeys runs only after the open and select.
TConfigFile& Settings() {
    static TConfigFile* settings = [] {
        const std::string text =
            "[Defaults]\r\nPrevious Config=Fuzz\r\n[Config Fuzz]\r\nAwake Sys Threshold=135\r\n"
            "Awake Dia Threshold=85\r\nAsleep Sys Threshold=120\r\nAsleep Dia Threshold=70\r\n";
        const std::string path = fuzzsupport::WriteScratch(
            ConfigFileName, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        auto* made = new TConfigFile();
        made->Open(path);
        made->SelectConfig("Fuzz");
        fuzzsupport::ResetKeys();
        return made;
    }();
    return *settings;
}

// The range of one variable over the rows of a category (or all rows).
struct Range {
    // Min and Max mean something only when Count is above zero.
    int32_t Min = 0, Max = 0, Count = 0;
};

// A row counts when any bit of the mask is set in its flags, and the first such row seeds both
// bounds: values 120, 140, 130 give Min 120, Max 140, Count 3.
Range RangeOf(const TStatistics& stats, int variable, uint8_t mask) {
    Range r;
    for (const TStatRow& row : stats.Rows()) {
        if ((row.Flags & mask) == 0) continue;
        const int32_t v = StatValueOf(row, variable);
        if (r.Count == 0 || v < r.Min) r.Min = v;
        if (r.Count == 0 || v > r.Max) r.Max = v;
        ++r.Count;
    }
    return r;
}

// Compares a summary with the range worked out from the rows. With Min 100 and Max 140, the mean
// must lie in 100..140 and the SD in 0..40, each within kSlack. The negated SD test also rejects
// NaN.
void CheckValues(const TStatValues& values, const Range& range, const char* what) {
    if (values.Count != range.Count) Fail(what);
    if (values.Count == 0) return;
    if (values.Min != range.Min || values.Max != range.Max) Fail(what);
    if (!(values.Mean >= values.Min - kSlack && values.Mean <= values.Max + kSlack)) Fail(what);
    if (!(values.SD >= 0) || values.SD > (values.Max - values.Min) + kSlack) Fail(what);
}

// `readable`: the stored readings that read; `valid`: those of them that are valid (IsValidReading), the
// only ones a row may stand for.
void CheckStatistics(TStatistics& stats, int32_t readable, int32_t valid) {
    const int32_t rows = stats.RowCount();
    if (rows > readable) Fail("more statistics rows than readings that read");
    if (rows > valid) Fail("more statistics rows than valid readings");
    // Listed in category index order, so that kMasks[c] filters the rows the way category c is
    // meant to.
    static constexpr uint8_t kMasks[StatCategoryCount] = {sfAll, sfAwake, sfAsleep, sfFirstHour};
    for (int c = 0; c < StatCategoryCount; ++c) {
        const int32_t readings = stats.GetCategoryReadingCount(c);
        const int32_t validCounted = stats.GetCategoryValidCount(c);
        const int32_t percent = stats.GetCategorySuccessPercent(c);
        // A category's valid count is bounded by its own readings and by the rows, since each row
        // stands for one valid reading.
        if (readings < 0 || readings > readable || validCounted < 0 || validCounted > readings ||
            validCounted > rows)
            Fail("a category counts more readings than there are");
        if (percent < 0 || percent > 100) Fail("a success rate outside 0-100");
        for (int v = 0; v < StatVariableCount; ++v) {
            TStatValues values;
            stats.GetSummary(v, c, values);
            CheckValues(values, RangeOf(stats, v, kMasks[c]),
                        "a summary is not within the values it summarises");
        }
        for (const int v : {svSys, svDia}) {
            TLoadRec load;
            stats.GetLoad(v, c, load);
            if (load.Percent < 0 || load.Percent > 100 || load.Count < 0 || load.Count > validCounted)
                Fail("a load outside its readings");
        }
    }
    // Every row must be exactly one of awake or asleep.
    if (stats.CountAwakeRows(scAll) + stats.CountAsleepRows(scAll) != rows)
        Fail("awake and asleep rows do not add up");
    for (const double dip : {stats.GetSysDipPercent(), stats.GetDiaDipPercent()})
        if (!std::isfinite(dip)) Fail("a dip that is no number");

    THistogramData histograms;
    stats.GetHistograms(5, histograms);
    for (const auto& bins : histograms.Histograms) {
        int64_t sum = 0;
        for (const int32_t b : bins) sum += b;
        // A histogram may leave rows out of its bins, but it may not count more than there are;
        // Total, by contrast, must equal the rows exactly.
        if (sum > rows) Fail("a histogram counts more than the rows");
    }
    if (histograms.Total != rows) Fail("the histograms' total is not the rows");

    // The window needs a first and a last row to take its times from.
    if (rows == 0) return;
    TTimeWindow window{stats.Rows().front().Time, stats.Rows().back().Time};
    // Rows need not be in time order, so the ends are swapped to keep Start not after Stop.
    if (window.Stop < window.Start) std::swap(window.Start, window.Stop);
    std::array<TStatValues, StatVariableCount> inWindow;
    stats.GetWindowSummary(window, inWindow);
    for (int v = 0; v < StatVariableCount; ++v) {
        const Range all = RangeOf(stats, v, sfAll);
        const TStatValues& w = inWindow[static_cast<std::size_t>(v)];
        if (w.Count > rows) Fail("a window holds more rows than there are");
        // Any window summary must fall inside the range of all rows, because the window can only
        // hold a subset of them.
        if (w.Count > 0 && (w.Min < all.Min || w.Max > all.Max ||
                            !(w.Mean >= all.Min - kSlack && w.Mean <= all.Max + kSlack)))
            Fail("a window's statistic is outside the values");
    }
    // Window loads and AASI are computed here, but their results are not compared with anything.
    std::array<TLoadRec, 2> loads;
    stats.GetWindowLoads(window, loads);
    long double aasi = 0;
    stats.GetAASI(window, aasi);
}

// The 24 by 4 bins together may hold no more readings than the rows. The three averages all start
// from bin 0, 0; each may count no more than the bins, and its systolic value must lie within the
// rows' systolic range.
void CheckHourly(TQuelvinProFile& study, const TStatistics& stats) {
    const THourlyAverages hourly(study);
    int32_t total = 0;
    for (int h = 0; h < 24; ++h)
        for (int q = 0; q < 4; ++q) total += hourly.Bin(h, q).Count;
    if (total > stats.RowCount()) Fail("the hourly bins hold more readings than the rows");
    const Range sys = RangeOf(stats, svSys, sfAll);
    for (const uint16_t length : {uint16_t{15}, uint16_t{60}, uint16_t{1440}}) {
        THourlyBin bin;
        hourly.GetAverage(0, 0, length, bin);
        if (bin.Count > total) Fail("an hourly average counts more than the bins");
        if (bin.Count > 0 && (bin.Sys < sys.Min || bin.Sys > sys.Max))
            Fail("an hourly average outside the values");
    }
}

// The template is taken from the input itself, and every guideline 0 to 2 is run, each followed by
// classes 0 to 5.
void Classify(TStatistics& stats, std::string_view templateText) {
    TBPClassifier classifier;
    AnswerFromStatistics(classifier, stats);
    classifier.SetTemplate(std::string(templateText));
    for (int guideline = 0; guideline <= 2; ++guideline) {
        classifier.Guideline = guideline;
        std::string text;
        classifier.GetInterpretation(text);
        for (int i = 0; i <= 5; ++i) classifier.Classify(i);
    }
    if (classifier.GetAwakeCount() > stats.RowCount() || classifier.GetAsleepCount() > stats.RowCount())
        Fail("the classifier counts more readings than the rows");
}

// Each GDT line starts with its own length (three digits, CR LF included) and field; field 8100 holds the
// record's size.
void CheckGdt(const std::string& record) {
    // A line must hold three length digits, four field digits and CR LF, hence at least 9 bytes.
    // The 8100 value lies between field and line end: for "01381001234" plus CR LF, the length is
    // 13 and the value is substr(7, 4), "1234". std::stoul throws if that value has no leading
    // digits.
    std::size_t at = 0;
    std::optional<std::size_t> declared;
    while (at < record.size()) {
        const std::size_t end = record.find("\r\n", at);
        if (end == std::string::npos) Fail("a GDT record without its last line end");
        const std::string_view line(record.data() + at, end + 2 - at);
        if (line.size() < 9) Fail("a GDT line too short for its length and field");
        int length = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            if (line[i] < '0' || line[i] > '9') Fail("a GDT line without its length");
            length = length * 10 + (line[i] - '0');
        }
        if (static_cast<std::size_t>(length) != line.size()) Fail("a GDT line's length is not its own");
        if (line.substr(3, 4) == "8100") declared = std::stoul(std::string(line.substr(7, line.size() - 9)));
        at = end + 2;
    }
    // A record with no 8100 line fails here as well.
    if (!declared || *declared != record.size()) Fail("the GDT record's size is not its own");
}

// The bits of choices pick the options: for 0x13, bit 0 gives ';', bit 1 quotes strings, bits 2
// and 3 are clear, so numbers go unquoted and the edited and omitted sections are off, and bit 4
// passes true to the GDT writer.
void Export(TQuelvinProFile& study, TStatistics& stats, int32_t test, uint8_t choices) {
    EffectiveExportOptions options;
    options.Delimiter = (choices & 1) ? ';' : '\t';
    options.QuoteStrings = (choices & 2) != 0;
    options.QuoteNumbers = (choices & 4) != 0;
    options.AwakeEdited = options.AsleepEdited = options.AwakeOmitted = options.AsleepOmitted =
        (choices & 8) != 0;
    options.Configuration = options.Statistics = options.Demographics = true;
    Try([&] { WriteTextExport(study, stats, Settings(), options, DefaultFormatSettings(), test); });
    GdtExportParams params{"6310", "RECV", "SEND", "02.10", "BPM", "Device"};
    Try([&] { CheckGdt(WriteGDTExport(study, stats, Settings(), params, (choices & 16) != 0, test)); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    // Settings are built before the study is opened, so the first input does not pay for them
    // inside any Try.
    TConfigFile& settings = Settings();
    const std::string path = fuzzsupport::WriteScratch("consumers.qvp", data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TQuelvinProFile study;
    Try([&] { study.Open(path); });
    // An input that does not open as a study ends here.
    if (!study.IsOpen()) return 0;
    // Nothing below writes the study: one batch, so the engine reads the document it parsed.
    std::optional<IniBatch> batch;
    Try([&] { batch.emplace(*study.GetIniFile()); });

    int32_t tests = 0;
    Try([&] { tests = study.GetTestCount(); });
    // Test 1 is always run; the last test is added only when there is more than one, so a count of
    // 0 or 1 runs test 1 alone.
    std::vector<int32_t> numbers = {1};
    if (tests > 1) numbers.push_back(tests);
    for (const int32_t test : numbers) {
        Try([&] { study.SetTestNumber(test); });
        int32_t readable = 0, valid = 0;
        // The outer Try covers listing the stored numbers, the inner one each single read, so one
        // unreadable reading still lets the others be counted. readable grows only after a read
        // returns.
        Try([&] {
            for (const int32_t n : study.StoredReadingNumbers())
                Try([&] {
                    const TBPRec rec = study.ReadReading(n);
                    ++readable;
                    if (IsValidReading(rec)) ++valid;
                });
        });
        TStatistics stats;
        // The checks run only on statistics that finished calculating, while the export below runs
        // even when they did not.
        bool calculated = false;
        Try([&] {
            stats.Calculate(&study, &settings);
            calculated = true;
        });
        if (calculated) {
            CheckStatistics(stats, readable, valid);
            Try([&] { CheckHourly(study, stats); });
            Classify(stats, text.substr(0, std::min<std::size_t>(size, 600)));
        }
        // The last input byte picks the export options, so they vary with the input; an empty
        // input gives 0.
        Export(study, stats, test, size > 0 ? data[size - 1] : 0);
    }
    return 0;
}
