/*
 * Builds the GDT record of one test as a single string in memory. WriteGDTExport selects the test,
 * recomputes the statistics and collects each field as a line through AddGDTLine, which formats it
 * with MakeGDTLine. AddSummary and AddPeriodLine append the optional summary lines from the same
 * statistics. The size line is first written with a placeholder of the final width and overwritten
 * once every line exists.
 */
#include "clinic/export/GdtWriter.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigRecords.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/CharSet.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "core/text/Tokenizer.h"

#include <numeric>

namespace quelvin {

namespace {

// Where the record's size goes once every line is known; both contents are five digits long.
constexpr std::size_t kSizeLine = 1;
constexpr const char* kProvisionalSize = "00000";

const ByteSet& LineBreaks() {
    static const ByteSet set = MakeCharSet("\r\n");
    return set;
}

const ByteSet& NameDelimiters() {
    static const ByteSet set = MakeCharSet(" \t.");
    return set;
}

// Means, readings and the awake systolic count of one period.
void AddPeriodLine(std::vector<std::string>& lines, TStatistics& statistics, int category, int text) {
    TStatValues sys, dia, hr;
    statistics.GetSummary(svSys, category, sys);
    statistics.GetSummary(svDia, category, dia);
    statistics.GetSummary(svHR, category, hr);
    AddGDTLine(lines, 6221,
               Format(GetResourceString(text),
                      {RoundHalfEven(sys.Mean), RoundHalfEven(dia.Mean), RoundHalfEven(hr.Mean), sys.Count}));
}

void AddSummary(std::vector<std::string>& lines, TQuelvinProFile& study, TStatistics& statistics) {
    const int32_t measurements = study.CountMeasurements(qkAll);
    const int32_t valid = study.CountValidReadings(qkAll);
    // Checked before the percentage below, which divides by this count; 45 valid of 50
    // measurements gives 45 * 100 / 50 = 90, and uneven results are truncated toward zero.
    if (measurements == 0) throw Exception("The test holds no measurements");
    AddGDTLine(lines, 6221,
               Format(GetResourceString(145), {measurements, valid, valid * 100 / measurements}));
    AddPeriodLine(lines, statistics, scAwake, 146);
    AddPeriodLine(lines, statistics, scAsleep, 147);
    AddPeriodLine(lines, statistics, scAll, 148);
    TLoadRec sysLoad, diaLoad;
    statistics.GetLoad(svSys, scAll, sysLoad);
    statistics.GetLoad(svDia, scAll, diaLoad);
    AddGDTLine(lines, 6221, Format(GetResourceString(149), {sysLoad.Percent, diaLoad.Percent}));
    AddGDTLine(lines, 6221,
               Format(GetResourceString(150),
                      {statistics.GetThreshold(svSys, scAwake), statistics.GetThreshold(svDia, scAwake),
                       statistics.GetThreshold(svSys, scAsleep), statistics.GetThreshold(svDia, scAsleep)}));
}

}  // namespace

std::string MakeGDTLine(int field, std::string_view content) {
    std::string text = TrimCharSet(content, LineBreaks());
    // Cutting at MaxGDTContent keeps the line length at 999 or less, within its three digits.
    if (text.size() > MaxGDTContent) text.resize(MaxGDTContent);
    // Nine is the three-digit length plus the four-digit field plus CR LF, so the length counts
    // the whole line: content "00000" in field 8100 gives 5 + 9 = 14, and the line "0148100",
    // "00000", CR LF is 14 bytes.
    const auto length = static_cast<int>(text.size() + 9);
    return Format("%3.3d%4.4d%s", {length, field, text + "\r\n"});
}

void AddGDTLine(std::vector<std::string>& lines, int field, std::string_view content) {
    lines.push_back(MakeGDTLine(field, content));
}

GDTName SplitGDTName(std::string_view name) {
    GDTName split;
    TextTokenizer tokens;
    // Without a comma the name is read first name first: two words give first name and surname,
    // three give first name, addition and surname, and words past the third are dropped. Blanks,
    // tabs and dots all separate words.
    if (name.find(',') == std::string_view::npos) {
        const std::string t1 = tokens.NextToken(name, NameDelimiters());
        const std::string t2 = tokens.NextToken("", NameDelimiters());
        const std::string t3 = tokens.NextToken("", NameDelimiters());
        split.FirstName = t1;
        if (t3.empty()) {
            split.Surname = t2;
        } else {
            split.Addition = t2;
            split.Surname = t3;
        }
        return split;
    }
    const std::string before = tokens.NextToken(name, MakeCharSet(","));
    // With a comma, the part before it decides the order: a single word is the surname, while
    // several words are taken as addition then surname, and the tokenizer's remainder after the
    // comma becomes the first name.
    if (before.find(' ') == std::string::npos) {
        split.Surname = before;
        // The rest after the comma: its first word is the first name, whatever follows it the addition.
        split.FirstName = tokens.NextToken("", NameDelimiters());
        split.Addition = tokens.Remainder();
    } else {
        split.FirstName = tokens.Remainder();
        TextTokenizer words;
        split.Addition = words.NextToken(before, NameDelimiters());
        split.Surname = words.NextToken("", NameDelimiters());
    }
    return split;
}

std::string WriteGDTExport(TQuelvinProFile& study, TStatistics& statistics, TConfigFile& settings,
                           const GdtExportParams& params, bool summary, int32_t test) {
    // Selected before Calculate, which works on the study's current test; the three compute steps
    // run in the same order as in the statistics block.
    study.SetTestNumber(test);
    statistics.Calculate(&study, &settings);
    statistics.ComputeSummary();
    statistics.ComputeLoads();

    const TQuelvinProSparsePatientData patient = study.GetSparsePatientData();
    const GDTName name = SplitGDTName(patient.Name);
    DateTimeParts begin;
    DecodeDateTime(study.GetTestBeginDate(), begin);

    std::vector<std::string> lines;
    AddGDTLine(lines, 8000, params.RecordType);
    AddGDTLine(lines, 8100, kProvisionalSize);
    AddGDTLine(lines, 8315, params.ReceiverGDTID);
    AddGDTLine(lines, 8316, params.SenderGDTID);
    AddGDTLine(lines, 9218, params.GDTVersion);
    AddGDTLine(lines, 3000, patient.ID);
    AddGDTLine(lines, 3100, name.Addition);
    AddGDTLine(lines, 3101, name.Surname);
    AddGDTLine(lines, 3102, name.FirstName);
    AddGDTLine(lines, 8402, params.DeviceField);
    AddGDTLine(lines, 8410, params.TestIdentifier);
    AddGDTLine(lines, 8432, Format("%2.2d%2.2d%4.4d", {begin.Day, begin.Month, begin.Year}));
    AddGDTLine(lines, 8439, Format("%2.2d%2.2d00", {begin.Hour, begin.Minute}));
    if (summary) AddSummary(lines, study, statistics);

    // The sum includes the placeholder size line; its replacement below has the same five-digit
    // content and so the same 14 bytes, which keeps the sum right for the finished record.
    const std::size_t size =
        std::accumulate(lines.begin(), lines.end(), std::size_t{0},
                        [](std::size_t sum, const std::string& line) { return sum + line.size(); });
    lines[kSizeLine] = MakeGDTLine(8100, Format("%5.5d", {static_cast<int64_t>(size)}));
    std::string record;
    record.reserve(size);
    for (const std::string& line : lines) record += line;
    return record;
}

}  // namespace quelvin
