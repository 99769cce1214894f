// The GDT record of one test, compared byte for byte with lines put together here from the record's
// description: three digits of length, four of field, the content, CR LF.
#include "clinic/export/GdtWriter.h"

#include "core/settings/ConfigRecords.h"
#include "core/stats/Statistics.h"

#include "clinic/export/ExportFixture.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace quelvin;
using namespace exporttest;
using testsupport::JuneReading;

namespace {

// Builds a study file with one test of five readings, opens it and sets the patient, test number
// and begin date the record carries. Each test then calls Export for the test number held in test.
class GdtExportTest : public ExportTest {
protected:
    GdtExportTest() {
        // Awake 120/80/70 and 125/81/71, asleep 125/85/60 (above both asleep thresholds) and one excluded;
        // an event marker is no measurement.
        test = AddTest(path,
                       {JuneReading(1, 8, 0), JuneReading(1, 9, 0, 125, 81, 71),
                        JuneReading(1, 23, 0, 125, 85, 60), JuneReading(1, 23, 30, 110, 70, 60, bpsExcluded),
                        JuneReading(1, 23, 45, 0, 0, 0, bpsEventMarker)});
        study.Open(path);
        TQuelvinProPatientData patient;
        patient.Name = "Smith, John";
        patient.ID = "A123";
        study.SetPatientData(patient);
        study.SetTestNumber(test);
        // 5 March 2007 at 14:07:00 comes back in the expected record as 8432 "05032007" and 8439
        // "140700".
        study.SetTestBeginDate(EncodeDate(2007, 3, 5) + EncodeTime(14, 7, 0, 0));
        // The parameters are read from the settings once. The first test's expected record shows
        // what they come to here, such as 8315 PRAX_PDS and 8316 KRV_ABD.
        settings.GetGDTParams(params);
    }
    ~GdtExportTest() override { study.Open(""); }

    std::string Export(bool summary) {
        return WriteGDTExport(study, statistics, settings, params, summary, test);
    }
    // The lines of field `field` in a record.
    static std::vector<std::string> Fields(const std::string& record, const std::string& field) {
        // Each line runs to its CR LF, and the field number sits at offset 3, after the three
        // length digits. The whole line is returned, length and CR LF included, so a field met
        // twice gives two entries. Text after the last CR LF is never looked at.
        std::vector<std::string> found;
        std::size_t start = 0;
        for (std::size_t end; (end = record.find("\r\n", start)) != std::string::npos; start = end + 2)
            if (record.compare(start + 3, 4, field) == 0)
                found.push_back(record.substr(start, end + 2 - start));
        return found;
    }

    const std::string path = dir.file("Smith.qvp");
    int32_t test = 0;
    TQuelvinProFile study;
    TStatistics statistics;
    GdtExportParams params;
};

TEST_F(GdtExportTest, RecordWithoutSummaryFromAnEmptySettingsFile) {
    // Each length counts its whole line: "0133000A123" is 3 + 4 + 4 bytes of content + 2 for CR LF
    // = 13, and the empty 3100 line is 9. Field 8100 holds the size of the whole record, 00182.
    const std::string expected =
        "01380006310\r\n"
        "014810000182\r\n"
        "0178315PRAX_PDS\r\n"
        "0168316KRV_ABD\r\n"
        "014921801.00\r\n"
        "0133000A123\r\n"
        "0093100\r\n"
        "0143101Smith\r\n"
        "0133102John\r\n"
        "0148402BDM01\r\n"
        "0138410ABDM\r\n"
        "017843205032007\r\n"
        "0158439140700\r\n";
    // Checks the expected text itself: its 8100 value only holds if its lines really add up to 182
    // bytes.
    ASSERT_EQ(expected.size(), 182u);
    EXPECT_EQ(Export(false), expected);
}

TEST_F(GdtExportTest, SummaryLinesAndTheSizeOfTheWholeRecord) {
    const std::string record = Export(true);
    // The event marker is not a measurement, which leaves four; the excluded reading counts but is
    // not valid, so 3 of 4 gives 75%. The 24h line takes the three valid readings: systolic 120,
    // 125 and 125 average 123.3, written 123. The load of 33% is the asleep 125/85 alone, one
    // reading of three.
    const std::vector<std::string> summary = Fields(record, "6221");
    const std::vector<std::string> expected = {
        "0386221"
        "4 measurements, 3 valid (75%)\r\n",
        "0316221"
        "Awake 122/80 HR 70 n=2\r\n",  // 122.5, 80.5 and 70.5 round to even
        "0326221"
        "Asleep 125/85 HR 60 n=1\r\n",
        "0296221"
        "24h 123/82 HR 67 n=3\r\n",
        "0216221"
        "Load 33%/33%\r\n",
        "0336221"
        "Thresholds 140/90 120/80\r\n",
    };
    EXPECT_EQ(summary, expected);
    EXPECT_EQ(record.substr(record.size() - expected.back().size()), expected.back());
    const std::vector<std::string> size = Fields(record, "8100");
    ASSERT_EQ(size.size(), 1u);
    // 8100 holds the record's own byte count, padded to five digits with zeros; a 450-byte record
    // would read "0148100" "00450".
    EXPECT_EQ(size[0], "0148100" + std::string(5 - std::to_string(record.size()).size(), '0') +
                           std::to_string(record.size()) + "\r\n");
}

TEST_F(GdtExportTest, NameSplitAndContentBytes) {
    struct Case {
        std::string name;
        std::string addition, surname, first;
    };
    const std::string longName(1200, 'x');
    // Without a comma, the last word is the surname and a middle word the addition, with its
    // period dropped. With a comma, the surname comes before the comma and a word after the first
    // name is the addition. The space after "van Dijk," stays in the first name.
    for (const Case& c :
         {Case{"Smith, John", "", "Smith", "John"}, Case{"John Smith", "", "Smith", "John"},
          Case{"John Q. Smith", "Q", "Smith", "John"}, Case{"van Dijk, Jan", "van", "Dijk", " Jan"},
          Case{"Smith, John Q", "Q", "Smith", "John"}, Case{"Anna M\xFCller", "", "M\xFCller", "Anna"}}) {
        TQuelvinProPatientData patient = study.GetPatientData();
        patient.Name = c.name;
        study.SetPatientData(patient);
        const std::string record = Export(false);
        const auto line = [](const std::string& field, const std::string& content) {
            char length[4];
            // The length is the content plus nine bytes: three of length, four of field and CR LF,
            // so "Smith" gives "014". The buffer holds three digits and the terminating zero.
            std::snprintf(length, sizeof length, "%03zu", content.size() + 9);
            return std::vector<std::string>{length + field + content + "\r\n"};
        };
        EXPECT_EQ(Fields(record, "3100"), line("3100", c.addition)) << c.name;
        EXPECT_EQ(Fields(record, "3101"), line("3101", c.surname)) << c.name;
        EXPECT_EQ(Fields(record, "3102"), line("3102", c.first)) << c.name;
    }
    // Code-page bytes are counted, not characters of another encoding.
    EXPECT_EQ(MakeGDTLine(3101, "M\xFCller"), "0153101M\xFCller\r\n");
    // A content longer than three digits can count is cut.
    TQuelvinProPatientData patient = study.GetPatientData();
    patient.Name = longName;
    study.SetPatientData(patient);
    // A single 1200-byte word lands in the first name and is cut to 990 bytes, so 990 + 9 = 999,
    // the most three digits can count.
    const std::vector<std::string> cut = Fields(Export(false), "3102");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], "9993102" + std::string(990, 'x') + "\r\n");
    // Line breaks at the ends go, those inside stay.
    EXPECT_EQ(MakeGDTLine(3000, "\r\nA\r1\n\n"), "0123000A\r1\r\n");
}

TEST_F(GdtExportTest, ATestWithoutMeasurementsHasNoSummary) {
    // The only reading is an event marker, so the test has no measurement. The summary throws,
    // while a record without it is still written.
    test = AddTest(path, {JuneReading(2, 8, 0, 0, 0, 0, bpsEventMarker)});
    EXPECT_THROW(Export(true), Exception);
    EXPECT_NO_THROW(Export(false));
}

}  // namespace
