// A study opened over bytes in memory (OpenBytes) answers every query as the same bytes opened from a file,
// raises the same CRC error, looks at no file and refuses writes.
#include "core/ini/IniDocument.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/TextCRC32.h"

#include "StudyFileTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace quelvin;
using studytest::StudyFileTest;

namespace {

// A query's answer: its value, or the message of the Exception it raised.
template <class T>
struct Answer {
    // Holds the value only when the query returned; `raised` keeps the Exception's message
    // otherwise. The defaulted comparison makes two answers equal only when both returned the same
    // value, or both raised the same message.
    std::optional<T> value;
    std::string raised;
    bool operator==(const Answer&) const = default;
};

// Runs the query once and catches only quelvin's Exception. Anything else escapes and fails the
// test. The answer type follows from what the query returns.
template <class Query>
auto AnswerOf(TQuelvinProFile& file, Query query) {
    // `decltype` does not call the query here, so the query still runs exactly once, in the try
    // below.
    Answer<decltype(query(file))> answer;
    try {
        answer.value = query(file);
    } catch (const Exception& e) {
        answer.raised = e.Message();
    }
    return answer;
}

class OpenBytes : public StudyFileTest {
protected:
    // The same query on the study from the file and from memory gives the same answer.
    template <class Query>
    void ExpectSame(const std::string& what, Query query) {
        // Each study gets its own call of the query, so a query that raises on one side and
        // returns on the other makes the answers differ.
        EXPECT_TRUE(AnswerOf(fromFile, query) == AnswerOf(fromMemory, query)) << what;
    }

    // Every query of the patient record and of each test up to one past the last, as the fuzz target asks
    // them; the walks over a test's readings include each stored reading.
    void ExpectSameAnswers() {
        ExpectSame("ReadStoredCRC", [](TQuelvinProFile& f) { return f.ReadStoredCRC(); });
        ExpectSame("CalcFileCRC", [](TQuelvinProFile& f) { return f.CalcFileCRC(); });
        ExpectSame("GetSignature", [](TQuelvinProFile& f) { return f.GetSignature(); });
        ExpectSame("IsFormat2", [](TQuelvinProFile& f) { return f.IsFormat2(); });
        ExpectSame("GetThresholdStandard", [](TQuelvinProFile& f) { return f.GetThresholdStandard(); });
        ExpectSame("GetPatientData", [](TQuelvinProFile& f) { return f.GetPatientData(); });
        ExpectSame("GetAddressText", [](TQuelvinProFile& f) { return f.GetAddressText(); });
        // The test count comes from the study read from the file. If that query raised,
        // `value_or(0)` below still runs the loop for test 1.
        const auto tests = AnswerOf(fromFile, [](TQuelvinProFile& f) { return f.GetTestCount(); });
        ExpectSame("GetTestCount", [](TQuelvinProFile& f) { return f.GetTestCount(); });
        // Runs one past the last test, so a missing test is compared too. With a count of 2, the
        // loop asks tests 1, 2 and 3.
        for (int32_t n = 1; n <= tests.value.value_or(0) + 1; ++n) {
            const std::string test = "test " + std::to_string(n) + ": ";
            ExpectSame(test + "TestExists", [n](TQuelvinProFile& f) { return f.TestExists(n); });
            // The per-test queries below read the current test number, so both studies must be
            // switched before them.
            fromFile.SetTestNumber(n);
            fromMemory.SetTestNumber(n);
            ExpectSame(test + "GetTestBeginDate", [](TQuelvinProFile& f) { return f.GetTestBeginDate(); });
            ExpectSame(test + "GetReferringPhysician",
                       [](TQuelvinProFile& f) { return f.GetReferringPhysician(); });
            ExpectSame(test + "GetMedicationsText",
                       [](TQuelvinProFile& f) { return f.GetMedicationsText(); });
            ExpectSame(test + "GetCommentsText", [](TQuelvinProFile& f) { return f.GetCommentsText(); });
            ExpectSame(test + "GetDiagnostics", [](TQuelvinProFile& f) { return f.GetDiagnostics(); });
            ExpectSame(test + "GetMonitorKind", [](TQuelvinProFile& f) { return f.GetMonitorKind(); });
            ExpectSame(test + "GetWakeTime", [](TQuelvinProFile& f) { return f.GetWakeTime(); });
            ExpectSame(test + "GetReadingCount", [](TQuelvinProFile& f) { return f.GetReadingCount(); });
            ExpectSame(test + "StoredReadingNumbers",
                       [](TQuelvinProFile& f) { return f.StoredReadingNumbers(); });
            // Adds -1 and 0 ahead of the stored numbers, so a reading number that no key holds is
            // compared as well, raise or not.
            std::vector<int32_t> numbers = {-1, 0};
            // The stored numbers come from the file's study only. If that query raised, the list
            // holds just -1 and 0.
            for (const int32_t r : AnswerOf(fromFile, [](TQuelvinProFile& f) {
                                       return f.StoredReadingNumbers();
                                   }).value.value_or(std::vector<int32_t>{}))
                numbers.push_back(r);
            for (const int32_t r : numbers) {
                const std::string reading = test + "reading " + std::to_string(r) + ": ";
                ExpectSame(reading + "ReadReading", [r](TQuelvinProFile& f) { return f.ReadReading(r); });
                ExpectSame(reading + "GetReadingComment",
                           [r](TQuelvinProFile& f) { return f.GetReadingComment(r); });
                ExpectSame(reading + "GetReadingTime",
                           [r](TQuelvinProFile& f) { return f.GetReadingTime(r); });
            }
            // Three counts in one answer: valid readings of both periods, every reading of both
            // periods, and valid awake readings.
            ExpectSame(test + "CountReadings", [](TQuelvinProFile& f) {
                return std::make_tuple(f.CountReadings(false, true, true), f.CountReadings(true, true, true),
                                       f.CountReadings(false, true, false));
            });
            ExpectSame(test + "CountMeasurements", [](TQuelvinProFile& f) { return f.CountMeasurements(0); });
            ExpectSame(test + "GetMaxSys", [](TQuelvinProFile& f) { return f.GetMaxSys(); });
            ExpectSame(test + "GetMinDia", [](TQuelvinProFile& f) { return f.GetMinDia(); });
            ExpectSame(test + "GetFirstReadingTime",
                       [](TQuelvinProFile& f) { return f.GetFirstReadingTime(); });
            ExpectSame(test + "GetTestSpan", [](TQuelvinProFile& f) { return f.GetTestSpan(); });
        }
    }

    // Opens `bytes` written to a file and from memory; what each open raised ("" for none).
    std::pair<std::string, std::string> OpenBoth(const std::string& bytes) {
        // `fromFile` reads the bytes back from disk. `fromMemory` gets the same bytes with only
        // the name "study.qvp".
        const std::string path = dir.write("study.qvp", bytes);
        std::pair<std::string, std::string> raised;
        // The opens sit in separate try blocks so that one raising does not skip the other. An
        // empty message means the open did not raise.
        try {
            fromFile.Open(path);
        } catch (const Exception& e) {
            raised.first = e.Message();
        }
        try {
            fromMemory.OpenBytes("study.qvp", bytes);
        } catch (const Exception& e) {
            raised.second = e.Message();
        }
        return raised;
    }

    TQuelvinProFile fromFile;
    TQuelvinProFile fromMemory;
};

// The fuzz target's seeds: a study of every kind of record, a plain one.
const char* const kSeeds[] = {"seed-full.qvp", "seed-plain.qvp"};

std::string SeedBytes(const char* name) {
    return testsupport::readBytes(std::string(QUELVIN_STUDY_SEEDS) + "/" + name);
}

}  // namespace

TEST_F(OpenBytes, TheSameBytesFromAFileAndFromMemoryAnswerAlike) {
    // Each seed, and a study as a download saves it (with its CRC).
    std::vector<std::pair<std::string, std::string>> cases;
    // Each case is a name for the trace and the bytes to open.
    for (const char* seed : kSeeds) cases.emplace_back(seed, SeedBytes(seed));
    {
        TQuelvinProFile maker;
        const std::string path = dir.file("saved.qvp");
        maker.Open(path);
        // Saves a test of 30 readings to `path` through `maker`, so the case also carries a stored
        // CRC.
        SaveTest(maker, 30, path);
        maker.Open("");
        cases.emplace_back("saved download", testsupport::readBytes(path));
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        const auto raised = OpenBoth(bytes);
        // Both opens must raise the same message, or neither may raise.
        EXPECT_EQ(raised.first, raised.second);
        // The study from memory is expected to be open whether or not its open raised, so that the
        // queries can be compared.
        ASSERT_TRUE(fromMemory.IsOpen());
        EXPECT_EQ(fromMemory.FileName(), "study.qvp");
        // The CRC of the parsed document equals the CRC of the raw bytes, so no byte was lost or
        // changed on the way in.
        EXPECT_EQ(fromMemory.CalcFileCRC(), CalcTextCRC32Bytes(bytes));
        ExpectSameAnswers();
    }
}

TEST_F(OpenBytes, AStoredCrcThatDiffersRaisesTheSameAndTheStudyStaysOpen) {
    TQuelvinProFile maker;
    const std::string path = dir.file("saved.qvp");
    maker.Open(path);
    SaveTest(maker, 5, path);
    // Stores a CRC that does not match the saved content, so every later open of these bytes
    // raises ECRCError.
    maker.WriteFileCRC(0x12345678);
    maker.Open("");
    const std::string bytes = testsupport::readBytes(path);

    // Catches only ECRCError: any other exception escapes and fails the test.
    std::optional<ECRCError> fileError, memoryError;
    try {
        fromFile.Open(dir.write("study.qvp", bytes));
    } catch (const ECRCError& e) {
        fileError = e;
    }
    try {
        fromMemory.OpenBytes("study.qvp", bytes);
    } catch (const ECRCError& e) {
        memoryError = e;
    }
    ASSERT_TRUE(fileError && memoryError);
    EXPECT_EQ(memoryError->Message(), fileError->Message());
    // `Stored` is the value written above. `Computed` must match between the two because both
    // opens parse the same bytes.
    EXPECT_EQ(memoryError->Stored, 0x12345678u);
    EXPECT_EQ(memoryError->Computed, fileError->Computed);
    // After the CRC error the study stays open, so every query can still be compared.
    EXPECT_TRUE(fromMemory.IsOpen());
    ExpectSameAnswers();
}

TEST_F(OpenBytes, NothingIsLookedUpOnDiskAndWritesAreRefused) {
    std::string bytes;
    {
        TQuelvinProFile maker;
        const std::string made = dir.file("made.qvp");
        maker.Open(made);
        TQuelvinProPatientData patient;
        patient.Name = "Plain Patient";
        maker.SetPatientData(patient);
        SaveTest(maker, 3, made);
        maker.Open("");
        bytes = testsupport::readBytes(made);
        // Removing the maker's file leaves `study.qvp` as the only file in the directory, which
        // the last check counts on.
        std::filesystem::remove(made);
    }
    // A file of the same name with other content is neither read nor changed.
    const std::string path = dir.write("study.qvp", "[PATIENT]\r\nName=Someone Else\r\n");
    // These counters cover the whole process, so only their change across the open and the queries
    // is compared.
    const auto before = IniDocument::ProcessCounters();
    fromMemory.OpenBytes(path, bytes);
    const std::string name = fromMemory.GetPatientData().Name;
    EXPECT_EQ(name, "Plain Patient");
    EXPECT_TRUE(fromMemory.TestExists(1));
    EXPECT_FALSE(fromMemory.TestExists(2));
    const auto after = IniDocument::ProcessCounters();
    // No file look during the open or the three queries, and exactly one parse: the bytes are
    // parsed once and reused by every later query.
    EXPECT_EQ(after.FileLooks, before.FileLooks);
    EXPECT_EQ(after.Parses, before.Parses + 1);

    // Each write is refused, whether alone or inside a batch.
    EXPECT_THROW(fromMemory.SetReferringPhysician("Dr. Who"), EIniFileException);
    EXPECT_THROW(fromMemory.WriteFileCRC(), EIniFileException);
    {
        IniBatch batch = fromMemory.Batch();
        EXPECT_THROW(fromMemory.SetStudyReason(1, "x"), EIniFileException);
    }
    // The refused writes left the document in memory unchanged.
    EXPECT_EQ(fromMemory.GetPatientData().Name, name);
    // No commit happened, so nothing was written anywhere.
    EXPECT_EQ(after.Commits, IniDocument::ProcessCounters().Commits);
    EXPECT_EQ(testsupport::readBytes(path), "[PATIENT]\r\nName=Someone Else\r\n");
    // Only `study.qvp` remains in the directory, so no write produced a new file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no other file appeared";
}
