#pragma once
// Tests of each monitor kind written through the core with the configuration record a monitor leaves, and
// the configuration section generated from them alone.

#include "FrameFixture.h"

#include "core/ini/NewIniFile.h"
#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/StudyFileFormat.h"
#include "report/pages/ReportPages.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace configtest {

using namespace frametest;

class ConfigPageTest : public FrameTest {
protected:
    ConfigPageTest() = default;
    explicit ConfigPageTest(const std::string& languagePath) : FrameTest(languagePath) {}

    // A test of ten readings whose configuration `configure` writes (none: no configuration).
    int AddConfigTest(const std::function<void(TQuelvinProFile&)>& configure) {
        TQuelvinProFile file;
        file.Open(studyPath);
        auto batch = file.Batch();
        file.SelectNewTest();
        if (configure) configure(file);
        for (int i = 1; i <= 10; ++i) file.WriteReading(i, testsupport::VariedReading(i - 1, 3, 20));
        file.SetReadingCount(10);
        file.SetTestBeginDate(testsupport::TimeOf(file.ReadReading(1)));
        file.SetTestEndDate(testsupport::TimeOf(file.ReadReading(10)));
        file.SetFormat2Signature();
        file.WriteFileCRC(0);
        return file.TestNumber();
    }

    // The monitor's counters of the file's current test, as a download leaves them.
    static void WriteDiagnostics(TQuelvinProFile& file,
                                 const std::vector<std::pair<std::string, int>>& keys) {
        const std::string section = studyfile::DiagnosticsSectionPrefix + std::to_string(file.TestNumber());
        for (const auto& [key, value] : keys) file.GetIniFile()->WriteInteger(section, key, value);
    }

    // The configuration section of test `test`, the only section printed.
    const ReportDocument& PrintConfig(int test) {
        MakeBuilder(test);
        return Generate(FormatWithPages({9}), ReportPages());
    }

    // The text items of page 1 below the body top, in the order written.
    std::vector<TextItem> BodyTexts(const ReportDocument& document) {
        std::vector<TextItem> texts;
        for (const TextItem& text : ItemsOf<TextItem>(document, 1))
            if (text.Y > builder->Page.BodyTop - kTol && text.Y < builder->Page.SectionBottom)
                texts.push_back(text);
        return texts;
    }
};

// A second-generation record: awake 07, asleep 22, the given schedule entries (hour and minute BCD, interval
// code) ending with the end mark, the maximum cuff pressure and the switches.
inline TMerlo2ConfigRec Merlo2Record(const std::vector<std::array<uint8_t, 3>>& schedule,
                                     uint16_t maxPressure) {
    TMerlo2ConfigRec record = testsupport::Merlo2Config(7, 22);
    using O = Merlo2ConfigOfs;
    std::size_t i = 0;
    for (const auto& entry : schedule) {
        const std::size_t at = O::Schedule + O::ScheduleEntrySize * i++;
        record[at] = entry[0];
        record[at + 1] = entry[1];
        record[at + 2] = entry[2];
    }
    const std::size_t end = O::Schedule + O::ScheduleEntrySize * i;
    record[end] = 0x24;
    record[end + 2] = 0xFF;
    PutRecordWord(record, O::MaxPressure, maxPressure);
    record[O::Display] = 1;
    record[O::StartKey] = 0;
    const std::string firmware = "2.10";
    for (std::size_t k = 0; k < firmware.size(); ++k)
        record[O::FirmwareVersion + k] = static_cast<uint8_t>(firmware[k]);
    return record;
}

}  // namespace configtest
