#include "clinic/export/TextExportWriter.h"

#include "clinic/export/ConfigBlock.h"
#include "clinic/export/StatisticsBlock.h"
#include "core/runtime/ResourceDLL.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/BPRec.h"
#include "core/studyfile/DecodedReadings.h"
#include "core/studyfile/QuelvinProFile.h"

#include <array>
#include <memory>
#include <vector>

namespace quelvin {

namespace {

// One reading of the test as the sections need it.
struct Row {
    TBPRec Reading;
    bool Awake = false;
};

struct Section {
    bool EffectiveExportOptions::*Switch;
    int Title;
    bool Omitted;  // status not 0, else status 0
    bool Awake;
    bool Asleep;
};

constexpr std::array<Section, 6> kSections{{
    {&EffectiveExportOptions::AllEdited, 69, false, true, true},
    {&EffectiveExportOptions::AwakeEdited, 70, false, true, false},
    {&EffectiveExportOptions::AsleepEdited, 71, false, false, true},
    {&EffectiveExportOptions::AllOmitted, 72, true, true, true},
    {&EffectiveExportOptions::AwakeOmitted, 73, true, true, false},
    {&EffectiveExportOptions::AsleepOmitted, 74, true, false, true},
}};

// Every reading of the test, read once; one that cannot be read fails the export rather than going missing
// from it unnoticed. A reading stored as valid or excluded without a pressure is taken with the status it is
// shown with (2), as the section counts take it: otherwise a section would list a row its count leaves out.
std::vector<Row> ReadRows(TQuelvinProFile& study) {
    const AwakeRule period(study.GetPeriodStarts());
    // Decoded once for the rows and the section counts after them.
    const std::shared_ptr<const TDecodedReadings> readings = study.DecodedReadings();
    const int32_t count = readings ? readings->Count : 0;
    std::vector<Row> rows;
    rows.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (int32_t n = 1; n <= count; ++n) {
        TBPRec reading = study.ReadReading(*readings, n);
        reading.Status = ShownReadingStatus(reading);
        rows.push_back({reading, period.IsAwake(reading)});
    }
    return rows;
}

void WriteSection(ExportCells& cells, TQuelvinProFile& study, const Section& section,
                  const std::vector<Row>& rows) {
    cells.Text(GetResourceString(section.Title), true);
    cells.Integer(study.CountReadings(section.Omitted, section.Awake, section.Asleep), true);
    WriteReadingHeader(cells);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if ((row.Reading.Status != bpsValid) != section.Omitted) continue;
        if (row.Awake ? !section.Awake : !section.Asleep) continue;
        const auto number = static_cast<int32_t>(i + 1);
        WriteReadingRow(cells, number, row.Reading, study.GetReadingComment(number));
    }
    cells.EmptyLine();
}

}  // namespace

std::vector<std::string> TextExportOpeningHeadings() {
    std::vector<std::string> headings;
    for (const Section& section : kSections) headings.push_back(GetResourceString(section.Title));
    // The configuration block's, the statistics block's and the demographics block's first cells.
    for (const int text : {341, 95, 138}) headings.push_back(GetResourceString(text));
    return headings;
}

void WriteReadingHeader(ExportCells& cells) {
    for (int text = 75; text <= 90; ++text) cells.Text(GetResourceString(text), text == 90);
}

void WriteReadingRow(ExportCells& cells, int32_t number, const TBPRec& r, const std::string& comment) {
    cells.Integer(number);
    for (const int64_t value :
         {int64_t{r.Flags}, int64_t{r.Sys}, int64_t{r.Dia}, int64_t{r.HR}, int64_t{r.MAP}, int64_t{r.Hour},
          int64_t{r.Minute}, int64_t{r.Month}, int64_t{r.Day}, int64_t{TQuelvinProFile::ExpandYear(r.Year)},
          int64_t{r.ErrorBits}, int64_t{r.Condition}, int64_t{r.Code}, int64_t{r.Status}})
        cells.Integer(value);
    cells.Text(comment, true);
}

void WriteDemographics(ExportCells& cells, TQuelvinProFile& study) {
    for (int text = 138; text <= 144; ++text) cells.Text(GetResourceString(text), text == 144);
    const TQuelvinProPatientData p = study.GetPatientData();
    for (const std::string* value : {&p.Name, &p.ID, &p.Race, &p.Gender, &p.Birthday, &p.Height})
        cells.Text(*value);
    cells.Text(p.Weight, true);
    cells.Text("", true);
}

std::string WriteTextExport(TQuelvinProFile& study, TStatistics& statistics, TConfigFile& settings,
                            const EffectiveExportOptions& options, const FormatSettings& format,
                            int32_t test) {
    ExportCells cells(options.Delimiter, options.QuoteStrings, options.QuoteNumbers, format);
    study.SetTestNumber(test);
    bool anySection = false;
    for (const Section& section : kSections) anySection = anySection || options.*section.Switch;
    if (anySection) {
        const std::vector<Row> rows = ReadRows(study);
        // A row with its comment is about 140 bytes; the blocks after the rows a few kilobytes.
        cells.Reserve(rows.size() * 160 + 16384);
        for (const Section& section : kSections)
            if (options.*section.Switch) WriteSection(cells, study, section, rows);
    }
    if (options.Configuration) WriteConfigBlock(cells, study, format);
    if (options.Statistics) WriteStatisticsBlock(cells, study, statistics, settings);
    if (options.Demographics) WriteDemographics(cells, study);
    return cells.TakeBytes();
}

}  // namespace quelvin
