/*
 * Checks the study object on real files in a temporary directory. Each test opens a
 * TQuelvinProFile, writes through it or straight into its ini file, and then compares what the
 * object reads back, what lands in the file and how many commits happen. Fixtures put the object
 * on test 1 of a new file, and Merlo2Schedule builds second-generation configuration records for
 * the decoding cases. Several objects, including the program-wide StudyFile and
 * ComparisonStudyFile, can be open on one path at once and share its document, so tests that touch
 * process-wide state put it back before they end.
 */
#include "StudyFileTesting.h"

#include "core/crypto/Twofish.h"
#include "core/studyfile/QuelvinProFileQueries.h"
#include "core/studyfile/RecordHex.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/studyfile/TextCRC32.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace quelvin;
using namespace studytest;
using testsupport::readBytes;

namespace {

class StudyFileObject : public StudyFileTest {
protected:
    // Points path and the shared object at a name in the test's temporary directory, and the other
    // helpers then act on whatever this opened.
    void OpenNew(const std::string& name = "study.qvp") {
        path = dir.file(name);
        file.Open(path);
    }
    // Dereferences GetIniFile, which answers nullptr on a closed object, so it is used only after
    // OpenNew.
    TNewINIFile& Ini() { return *file.GetIniFile(); }
    // A stored reading text with its tag, as a hand edit or another program would leave it.
    void PutRaw(const std::string& key, const std::string& value) { Ini().WriteString("TEST 1", key, value); }

    std::string path;
    // One object per test, opened by OpenNew. Tests that need a second view of the file open
    // another TQuelvinProFile on path.
    TQuelvinProFile file;
};

// The object on test 1 of a new file, for the tests of one behaviour each.
class OnTestOneOfANewFile : public StudyFileObject {
protected:
    // Test 1 is selected explicitly, so each test starts on the same test number whatever the
    // object chose on opening.
    void SetUp() override {
        StudyFileObject::SetUp();
        OpenNew();
        file.SetTestNumber(1);
    }
};
using StudyFileEdge = OnTestOneOfANewFile;

// Fills the first entries.size() of the ScheduleCount slots from the given triples and marks every
// remaining slot unused. Triples beyond ScheduleCount are ignored, and no checksum is set here.
TMerlo2ConfigRec Merlo2Schedule(const std::vector<std::array<uint8_t, 3>>& entries) {
    TMerlo2ConfigRec t{};
    for (std::size_t i = 0; i < Merlo2ConfigOfs::ScheduleCount; ++i) {
        const std::size_t at = Merlo2ConfigOfs::Schedule + Merlo2ConfigOfs::ScheduleEntrySize * i;
        if (i < entries.size()) {
            t[at] = entries[i][0];
            t[at + 1] = entries[i][1];
            t[at + 2] = entries[i][2];
        } else {
            // Only the first and third bytes of an unused slot are set, and the middle one stays 0
            // from the value-initialised record.
            t[at] = 0x24;  // unused
            t[at + 2] = 9;
        }
    }
    return t;
}

// --- the object's behaviour on its own cases ---------------------------------------------------------------

TEST_F(StudyFileEdge, Tests1_2And4CountTwoAndNewTestsFillTheGapThenFollowTheLast) {
    // SetReadingCount on a test that does not exist yet is the only write here, and it is what
    // brings tests 1, 2 and 4 into the file.
    for (int n : {1, 2, 4}) {
        file.SetTestNumber(n);
        file.SetReadingCount(0);
    }
    // The count stops at the gap: tests 1 and 2 are counted and test 4 is not, though TestExists
    // still finds it.
    EXPECT_EQ(file.GetTestCount(), 2);
    EXPECT_TRUE(file.TestExists(4));
    // The new test fills the gap at 3. Once 3 is used, the next new test follows the highest
    // number, 4, giving 5.
    file.SelectNewTest();
    EXPECT_EQ(file.TestNumber(), 3);
    file.SetReadingCount(0);
    file.SelectNewTest();
    EXPECT_EQ(file.TestNumber(), 5);
}

TEST_F(StudyFileEdge, ANewEmptyFileHasNoReadingsTestsOrConfiguration) {
    // On a new file with nothing stored, the count is -1, while a closed object answers 0.
    // NoConfig and NoFile differ in the same way.
    EXPECT_EQ(file.GetReadingCount(), -1);
    EXPECT_EQ(file.GetTestCount(), 0);
    EXPECT_EQ(file.GetMonitorKind(), TMonitorKind::NoConfig);
    TQuelvinProFile closed;
    EXPECT_EQ(closed.GetMonitorKind(), TMonitorKind::NoFile);
    EXPECT_EQ(closed.GetReadingCount(), 0);
}

TEST_F(StudyFileEdge, ThePatientRecordSignsANewFileFormat1AndKeepsFormat2) {
    // The first patient write on a new file stamps Format 1, and once Format 2 is set a further
    // patient write leaves it as it is.
    file.SetPatientData(TQuelvinProPatientData{});
    EXPECT_EQ(file.GetSignature(), "Format 1");
    file.SetFormat2Signature();
    file.SetPatientData(TQuelvinProPatientData{});
    EXPECT_EQ(file.GetSignature(), "Format 2");
}

TEST_F(StudyFileEdge, Reading0IsAllZeroAndTouchesNothing) {
    const std::string before = readBytes(path);
    const uint64_t commits = Commits();
    EXPECT_EQ(file.ReadReading(0), TBPRec{});
    EXPECT_EQ(Commits(), commits);
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(StudyFileEdge, FirstGenerationStartsBoth2200GiveTheDefaults) {
    TMerlo1ConfigRec m{};
    // The starts are stored as hhmm words, as 630 for 06:30 and 2105 for 21:05 further down. With
    // both at 2200 the getters answer 06:00 and 23:00, the same as the fallback starts checked
    // later.
    PutRecordWord(m, Merlo1ConfigOfs::AwakeStart, 2200);
    PutRecordWord(m, Merlo1ConfigOfs::AsleepStart, 2200);
    file.SetMerlo1Config(m);
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(6, 0, 0, 0));
    EXPECT_EQ(file.GetSleepTime(), EncodeTime(23, 0, 0, 0));
}

TEST_F(StudyFileEdge, ACaliperItemWithoutItsSecondBarStopsTheLoading) {
    file.SetTestBeginDate(EncodeDate(2005, 6, 15));
    file.SetTestEndDate(EncodeDate(2005, 6, 16));
    // The second item has only a name and a start, with no second bar before a stop time or an
    // enabled flag.
    Ini().WriteTaggedList("TEST 1", "Calipers rec",
                          {"A|06/15/2005 08:00|06/15/2005 09:00|1", "B|06/15/2005 10:00",
                           "C|06/15/2005 11:00|06/15/2005 12:00|1"});
    TCalipersList list;
    // Loading fails but keeps the one item read before the bad one. ItemIndex is 0 and the study
    // dates stay 0 rather than the test's begin and end, unlike the successful load further down.
    EXPECT_FALSE(file.LoadCalipers(list));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ItemIndex, 0);
    EXPECT_EQ(list.StudyBegin, 0);
    EXPECT_EQ(list.StudyEnd, 0);
}

TEST_F(StudyFileEdge, AWrongCrcRaisesAndTheFileStaysReadable) {
    file.SetFormat2Signature();
    // Stores a CRC that does not match the text, so a second object opening the file meets the
    // mismatch.
    file.WriteFileCRC(0x12345678);
    TQuelvinProFile other;
    // Open raises ECRCError only after the file is loaded, so the object stays open and answers
    // reads.
    EXPECT_THROW(other.Open(path), ECRCError);
    EXPECT_TRUE(other.IsOpen());
    EXPECT_EQ(other.GetSignature(), "Format 2");
}

// A closed object answers empty defaults for reads and leaves an output list untouched. Only the
// operations in the loop raise "Study file not open."
TEST_F(StudyFileObject, ClosedObjectsAnswerDefaultsAndRefuseTheOpenOnlyOperations) {
    TQuelvinProFile closed;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.GetIniFile(), nullptr);
    EXPECT_EQ(closed.GetSignature(), "");
    EXPECT_FALSE(closed.TestExists(1));
    EXPECT_EQ(closed.ReadReading(1), TBPRec{});
    EXPECT_EQ(closed.GetReadingComment(1), "");
    EXPECT_FALSE(closed.SaveCalipers(TCalipersList{}));
    std::vector<std::string> untouched = {"kept"};
    closed.GetMedications(untouched);
    EXPECT_EQ(untouched, std::vector<std::string>{"kept"});
    for (auto op : std::vector<std::function<void()>>{
             [&] { closed.SelectNewTest(); }, [&] { closed.SetFormat2Signature(); },
             [&] { closed.GetMerlo2Subtype(); }, [&] { closed.SetThresholdStandard(1); },
             [&] { closed.Batch(); }}) {
        try {
            op();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Study file not open.");
        }
    }
    // The test number is checked before the open state, so 0 on a closed object raises the
    // positive-integer error and not the not-open one.
    try {
        closed.SetTestNumber(0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Test number must be a positive integer.");
    }
}

TEST_F(StudyFileObject, ReadingsAndTheirErrors) {
    OpenNew();
    TBPRec r = Reading(5, 121, 80);
    r.MAP = 200;  // never used: the reader computes it
    r.Status = bpsExcluded;
    file.WriteReading(1, r);
    // Flags 00, Sys 79, Dia 50, HR 46, MAP C8 as given, 08:05, 06/15/05, error bits, condition and code 00,
    // status 01; the bytes sum to 0x1FF, so the checksum NOT(sum) is 00.
    EXPECT_EQ(Ini().ReadTaggedString("TEST 1", "1", ""), "00795046C80805060F050000000100");
    const TBPRec back = file.ReadReading(1);
    EXPECT_EQ(back.Sys, 121);
    // The reader ignores the stored MAP byte, C8 or 200, and answers 94 for Sys 121 and Dia 80.
    EXPECT_EQ(back.MAP, 94);
    EXPECT_EQ(file.GetReadingStatus(1), bpsExcluded);
    // Toggling turns excluded into valid. From an event marker it changes nothing and answers the
    // marker again.
    EXPECT_EQ(file.ToggleReadingExcluded(1), bpsValid);
    file.SetReadingStatus(1, bpsEventMarker);
    EXPECT_EQ(file.ToggleReadingExcluded(1), bpsEventMarker);

    // Reading 2 has no stored text, so ReadReading raises "Index error", while GetReadingStatus
    // answers 0 without raising.
    try {
        file.ReadReading(2);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Index error");
    }
    EXPECT_EQ(file.GetReadingStatus(2), 0);

    // A checksum failure raises unless the event takes it; then the reading is still unpacked.
    PutRaw("3", "007850465D0A1E060F050000000053[0001]");
    try {
        file.ReadReading(3);
        ADD_FAILURE() << "no exception";
    } catch (const EChecksumError& e) {
        EXPECT_STREQ(e.what(), "rec:   3 expected: 53 actual 52");
        EXPECT_EQ(e.Record, 3);
    }
    // The status of a reading that fails its checksum reads as 0 and raises nothing.
    EXPECT_EQ(file.GetReadingStatus(3), 0);
    std::vector<int> reported;
    // With a handler set, the failure goes to it with the record number and the stored and
    // computed checksums, and ReadReading returns the unpacked reading instead of raising.
    file.OnChecksumError = [&](TQuelvinProFile& sender, int record, uint8_t stored, uint8_t computed) {
        EXPECT_EQ(&sender, &file);
        reported = {record, stored, computed};
    };
    EXPECT_EQ(file.ReadReading(3).Sys, 120);
    EXPECT_EQ(reported, (std::vector<int>{3, 0x53, 0x52}));

    // Each CR LF in a comment comes back as a single space.
    file.SetReadingComment(1, "line one\r\nline two");
    EXPECT_EQ(file.GetReadingComment(1), "line one line two");
    PutRaw("C2", "from another test[0002]");
    EXPECT_EQ(file.GetReadingComment(2), "???");
}

// The walks' reader gives a reading exactly where ReadReading gives one, the same reading, and none where
// ReadReading raises; a checksum failure goes to the event as ReadReading sends it.
TEST_F(StudyFileObject, TheNonRaisingReaderAgreesWithReadReading) {
    OpenNew();
    // The count is 6 but texts exist only for 1 to 5, so reading 6 exists by count yet has no
    // text. The loop also asks for -1, 0 and 7, beyond both ends.
    file.SetReadingCount(6);
    PutRaw("1", "00795046C80805060F050000000100[0001]");  // good
    PutRaw("2", "007850465D0A1E060F050000000053[0001]");  // checksum 53, computed 52
    PutRaw("3", "00795046C80805060F050000000100[0002]");  // another test's
    PutRaw("4", "00795046C80805060F0500");                // no tag
    PutRaw("5", "[0001]");                                // a tag alone
    for (const bool handled : {false, true}) {
        std::vector<int> reported;
        if (handled)
            file.OnChecksumError = [&](TQuelvinProFile&, int record, uint8_t, uint8_t) {
                reported.push_back(record);
            };
        for (int32_t n = -1; n <= 7; ++n) {
            std::optional<TBPRec> read;
            try {
                // Any Exception from ReadReading leaves read empty, which is then what
                // TryReadReading must answer.
                read = file.ReadReading(n);
            } catch (const Exception&) {
            }
            EXPECT_EQ(file.TryReadReading(n), read) << n << " " << handled;
        }
        // In the handled pass, reading 2 is reported twice, once by ReadReading and once by
        // TryReadReading. In the unhandled pass the failure reaches no event.
        EXPECT_EQ(reported, (handled ? std::vector<int>{2, 2} : std::vector<int>()));
    }
    EXPECT_EQ(file.TryReadReading(1)->Sys, 121);
}

// A stored text that is no record (a pair that is not hexadecimal, anywhere in the record): ReadReading
// raises the conversion error, and the walks' reader gives none without raising, on every call, whatever was
// asked before it and whether or not the test's readings are kept decoded. (It raised; a GCC build then kept
// the reading asked before in the variable the caller assigned it to, and the fuzz check saw it.)
TEST_F(StudyFileObject, ATextThatIsNoRecordReadsAsNoneOnEveryCall) {
    struct Damaged {
        int32_t n;
        const char* text;
        const char* raised;
    };
    // A pair inside the record, text run into the record as a damaged file had it, the checksum pair.
    const Damaged damaged[] = {
        {2, "0079ZZ46C80805060F050000000100[0001]", "'$ZZ' is not a valid integer value"},
        {3, "006F4740540807030ications1=09$*@+~bIf+[0001]", "'$0i' is not a valid integer value"},
        {4, "00795046C80805060F0500000001Z0[0001]", "'$Z0' is not a valid integer value"},
    };
    OpenNew();
    file.SetReadingCount(5);
    PutRaw("1", "00795046C80805060F050000000100[0001]");
    // Sys is one more than in reading 1, which raises the byte sum from 0x1FF to 0x200, so the
    // checksum byte is NOT 0x00 = 0xFF and the record is good.
    PutRaw("5", "007A5046C80805060F0500000001FF[0001]");
    for (const Damaged& d : damaged) PutRaw(std::to_string(d.n), d.text);

    // The readings are asked forward, backward, and in an order that repeats them around the
    // damaged ones, so a failed read cannot leave a value behind for the next.
    const std::vector<std::vector<int32_t>> orders = {
        {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 2, 1, 3, 5, 4, 0, 2}};
    for (const bool kept : {false, true}) {
        for (const std::vector<int32_t>& order : orders) {
            // Calling DecodedReadings keeps the test's readings decoded, as a walk does, and
            // ForgetDecodedReadings drops them, so both paths of TryReadReading are tried.
            if (kept)
                ASSERT_NE(file.DecodedReadings(), nullptr);  // as a walk leaves them
            else
                file.ForgetDecodedReadings();
            for (const int32_t n : order) {
                SCOPED_TRACE("reading " + std::to_string(n) + (kept ? ", readings kept" : ", none kept"));
                std::optional<TBPRec> tried;
                EXPECT_NO_THROW(tried = file.TryReadReading(n));
                const auto d = std::find_if(std::begin(damaged), std::end(damaged),
                                            [n](const Damaged& e) { return e.n == n; });
                // Readings 0, 1 and 5 end up here. Reading 0 answers the all-zero record, and
                // readings 1 and 5 decode normally, so the two readers must match.
                if (d == std::end(damaged)) {
                    ASSERT_TRUE(tried.has_value());
                    EXPECT_EQ(*tried, file.ReadReading(n));
                    continue;
                }
                EXPECT_EQ(tried, std::nullopt);
                EXPECT_EQ(file.GetReadingStatus(n), 0);
                try {
                    file.ReadReading(n);
                    ADD_FAILURE() << "ReadReading answered";
                } catch (const EConvertError& e) {
                    EXPECT_STREQ(e.what(), d->raised);
                }
            }
        }
    }
    // Only readings 1 and 5 count; the three damaged ones are skipped rather than raising out of
    // the walk.
    EXPECT_EQ(file.CountMeasurements(qkAll), 2) << "the walks skip them";
}

// Reads leave the file as it was, and the walks see each write made between them: a reading made readable,
// damaged again, or gone.
TEST_F(StudyFileObject, WalksLeaveTheFileAsItWasAndSeeWritesBetweenThem) {
    OpenNew();
    file.SetReadingCount(3);
    PutRaw("1", "00795046C80805060F050000000100[0001]");
    // Reading 1's stored status is excluded (01), so it is rewritten as valid for
    // CountValidReadings to count it.
    TBPRec valid = file.ReadReading(1);
    valid.Status = bpsValid;
    file.WriteReading(1, valid);
    // ReadString returns the raw text with its tag, so writing it back later through PutRaw
    // restores reading 1 exactly.
    const std::string good = Ini().ReadString("TEST 1", "1", "");
    PutRaw("2", "007850465D0A1E060F050000000053[0001]");  // checksum 53, computed 52
    const std::string before = readBytes(path);
    const uint64_t commits = Commits();
    struct Walked {
        int32_t measurements, valid, maxSys, status2;
        bool firstHour1;
        bool operator==(const Walked&) const = default;
    };
    auto walk = [&] {
        return Walked{file.CountMeasurements(qkAll), file.CountValidReadings(qkAll), file.GetMaxSys(),
                      file.GetReadingStatus(2), file.IsFirstHourReading(1)};
    };
    // Reading 2 fails its checksum, so the first walk sees one measurement, one valid reading with
    // Sys 121, and status 0 for reading 2.
    const Walked first = walk();
    EXPECT_EQ(first, (Walked{1, 1, 121, 0, true}));
    EXPECT_EQ(Commits(), commits);
    EXPECT_EQ(readBytes(path), before);

    TBPRec higher = file.ReadReading(1);
    higher.Sys = 151;
    higher.Status = 1;
    // Status 1 is not valid: reading 2 now counts as a measurement but not as valid, and its Sys
    // of 151 does not reach GetMaxSys.
    file.WriteReading(2, higher);
    EXPECT_EQ(walk(), (Walked{2, 1, 121, 1, true}));
    higher.Status = bpsValid;
    file.WriteReading(2, higher);
    EXPECT_EQ(walk(), (Walked{2, 2, 151, 0, true}));
    PutRaw("2", "007850465D0A1E060F050000000053[0001]");
    EXPECT_EQ(walk(), first);
    // With reading 1 deleted and reading 2 damaged, no reading is left, and reading 1 is no longer
    // a first-hour reading.
    Ini().DeleteKey("TEST 1", "1");
    EXPECT_EQ(walk(), (Walked{0, 0, 0, 0, false}));
    PutRaw("1", good);
    EXPECT_EQ(walk(), first);
}

// --- personal texts
// ------------------------------------------------------------------------------------------

TEST_F(StudyFileObject, PersonalTextsAreEncryptedWithThePrefix) {
    OpenNew();
    TQuelvinProPatientData data;
    // The leading spaces and the tab are trimmed, so the name reads back as "Smith".
    data.Name = "  Smith\t";
    file.SetPatientData(data);
    EXPECT_EQ(Ini().ReadString("PATIENT DATA", "Name", ""), "09$*@+~LurySTEC5KdeSClJcJMLiU");
    // An empty value is still stored with the cipher prefix and reads back empty.
    EXPECT_EQ(Ini().ReadString("PATIENT DATA", "ID", "missing"), "09$*@+~");
    EXPECT_EQ(file.GetPatientData().Name, "Smith");
    EXPECT_EQ(file.GetPatientData().ID, "");

    // A value written without the prefix is read as plain text.
    Ini().WriteString("PATIENT DATA", "Phone", "555 0100");
    EXPECT_EQ(file.GetPatientData().Phone, "555 0100");
    Ini().WriteString("PATIENT DATA", "Race", "09$*@+~abc");  // not whole cipher blocks
    // A value that has the prefix but whose cipher part is not whole blocks makes the whole
    // GetPatientData call raise EInputError.
    EXPECT_THROW(file.GetPatientData(), EInputError);
    Ini().DeleteKey("PATIENT DATA", "Race");

    // 1519 characters still store and read back. 1520 raise EIniFileException and leave the file's
    // bytes as they were, so the refused value reads as empty.
    const std::string longest(1519, 'x');
    file.WriteTextValue("PATIENT DATA", "Weight", longest);
    EXPECT_EQ(file.GetPatientData().Weight, longest);
    const std::string before = readBytes(path);
    EXPECT_THROW(file.WriteTextValue("PATIENT DATA", "Height", std::string(1520, 'x')), EIniFileException);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(file.GetPatientData().Height, "");

    // New keys take effect for the next text; the old cipher text no longer reads back.
    SetBuiltInKeys({"vwxyz", "wxyz", ""});
    file.SetReferringPhysician("Dr. Who");
    EXPECT_EQ(file.GetReferringPhysician(), "Dr. Who");
    // Once the keys change, the name stored under the earlier keys decodes to something other than
    // Smith.
    EXPECT_NE(file.GetPatientData().Name, "Smith");
}

// --- round trips
// -------------------------------------------------------------------------------------------------

TEST_F(StudyFileObject, PatientAndNotesRoundTrip) {
    OpenNew();
    TQuelvinProPatientData data;
    data.Name = "Jane Smith";
    data.ID = "ID-0042";
    // Every address line is filled and then the fifth is emptied. The stored count below is still
    // "10", so the empty line keeps its place.
    for (std::size_t i = 0; i < data.Address.size(); ++i) data.Address[i] = "line " + std::to_string(i + 1);
    data.Address[4] = "";
    data.Phone = "555";
    data.Race = "r";
    data.Gender = "F";
    data.Birthday = "01/02/1950";
    data.Height = "170";
    data.Weight = "60";
    data.AwakeSysThresh = 135;
    data.AwakeDiaThresh = 85;
    data.AsleepSysThresh = 120;
    data.AsleepDiaThresh = -1;
    file.SetPatientData(data);
    EXPECT_EQ(file.GetPatientData(), data);
    EXPECT_EQ(Ini().ReadString("PATIENT DATA", "Addr Count", ""), "10");
    EXPECT_EQ(file.GetAddressText().substr(0, 14), "line 1\r\nline 2");

    // The physicians, medications, comments and interpretation below belong to test 2, while the
    // PATIENT DATA section above is not tied to a test.
    file.SetTestNumber(2);
    // Surrounding spaces are trimmed on read, as with the patient name.
    file.SetReferringPhysician(" Dr. Referring ");
    file.SetInterpretingPhysician("Dr. Reading");
    EXPECT_EQ(file.GetReferringPhysician(), "Dr. Referring");
    EXPECT_EQ(file.GetInterpretingPhysician(), "Dr. Reading");
    // The key spelled InterprettingPhys is the one that holds the interpreting physician, and its
    // value starts with the cipher prefix.
    EXPECT_EQ(Ini().ReadString("TEST 2", "InterprettingPhys", "").substr(0, 7), "09$*@+~");

    const std::vector<std::string> meds = {"aspirin 100 mg", "", "atenolol"};
    file.SetMedications(meds);
    file.SetComments({"normal dipping"});
    file.SetClinicalInterp({"a", "b"});
    std::vector<std::string> list;
    file.GetMedications(list);
    EXPECT_EQ(list, meds);
    file.GetComments(list);
    EXPECT_EQ(list, std::vector<std::string>{"normal dipping"});
    EXPECT_EQ(file.GetClinicalInterpText(), "a\r\nb");
    EXPECT_EQ(file.GetMedicationsText(), "aspirin 100 mg\r\n\r\natenolol");
    EXPECT_EQ(Ini().ReadString("TEST 2", "Medications1", "").substr(0, 7), "09$*@+~");
    // Test-level counts are stored as plain text with test 2's tag, while each line is encrypted.
    EXPECT_EQ(Ini().ReadString("TEST 2", "Medications Count", ""), "3[0002]");

    // The reason keeps its index, 3, and reads back with its line break as a space.
    file.SetStudyReason(3, "first\r\nsecond");
    int32_t index = 0;
    std::string reason;
    file.GetStudyReason(index, reason);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(reason, "first second");

    const TDateTime when = EncodeDate(2005, 6, 14) + EncodeTime(9, 15, 0, 0);
    file.SetPreStudyReadings(5, 140, 90, 138, 88, when);
    int32_t s = 0, d = 0, s2 = 0, d2 = 0;
    TDateTime date = 0;
    file.GetPreStudyReadings(5, s, d, s2, d2, date);
    EXPECT_EQ((std::vector<int32_t>{s, d, s2, d2}), (std::vector<int32_t>{140, 90, 138, 88}));
    EXPECT_DOUBLE_EQ(date, when);
    // Index 1 was never set and reads as all zeros.
    file.GetPreStudyReadings(1, s, d, s2, d2, date);
    EXPECT_EQ((std::vector<int32_t>{s, d, s2, d2}), (std::vector<int32_t>{0, 0, 0, 0}));

    EXPECT_EQ(file.GetMerlo2Subtype(), 0);
    file.SetMerlo2Subtype(1);
    EXPECT_EQ(file.GetMerlo2Subtype(), 1);
    EXPECT_EQ(file.GetThresholdStandard(), 0);
    file.SetThresholdStandard(3);
    EXPECT_EQ(file.GetThresholdStandard(), 3);
    // After the writes above, the stored CRC equals CalcTextCRC32 of the file.
    EXPECT_EQ(file.ReadStoredCRC(), CalcTextCRC32(path));

    // Before any DIAGNOSTICS 2 key is written, the record equals the default. Once the section
    // exists, a key it lacks, such as TimeoutCount, reads as -1.
    EXPECT_EQ(file.GetDiagnostics(), TMonitorDiagnostics{});
    Ini().WriteInteger("DIAGNOSTICS 2", "SQMean", 17);
    Ini().WriteInteger("DIAGNOSTICS 2", "MinTime", 3);
    const TMonitorDiagnostics diag = file.GetDiagnostics();
    EXPECT_EQ(diag.SQMean, 17);
    EXPECT_EQ(diag.MinTime, 3);
    EXPECT_EQ(diag.TimeoutCount, -1);

    // The sparse record carries the same name and thresholds as the full one.
    const TQuelvinProSparsePatientData sparse = file.GetSparsePatientData();
    EXPECT_EQ(sparse.Name, "Jane Smith");
    EXPECT_EQ(sparse.AwakeSysThresh, 135);
}

TEST_F(StudyFileObject, CalipersRoundTripWithFixedSeparators) {
    OpenNew();
    const TDateTime day = EncodeDate(2005, 6, 15);
    file.SetTestBeginDate(day);
    file.SetTestEndDate(day + 1);
    TCalipersList list;
    TCalipersRec rec;
    rec.Name = "Night";
    rec.StartTime = day + EncodeTime(22, 30, 41, 0);  // seconds are not stored
    rec.StopTime = day + 1 + EncodeTime(6, 0, 0, 0);
    rec.Enabled = true;
    list.Add(rec);
    rec.Name = "Morning";
    rec.StartTime = day + 1 + EncodeTime(6, 0, 0, 0);
    rec.StopTime = day + 1 + EncodeTime(9, 59, 0, 0);
    rec.Enabled = false;
    list.Add(rec);
    // The stored item is the name, start, stop and enabled flag joined by bars, with minutes as
    // the last field of each time and test 1's tag at the end.
    ASSERT_TRUE(file.SaveCalipers(list));
    EXPECT_EQ(Ini().ReadString("TEST 1", "Calipers rec1", ""),
              "Night|06/15/2005 22:30|06/16/2005 06:00|1[0001]");

    TCalipersList back;
    ASSERT_TRUE(file.LoadCalipers(back));
    ASSERT_EQ(back.Count(), 2);
    // After a successful load, ItemIndex is -1 and the study begin and end come from the test's
    // dates.
    EXPECT_EQ(back.ItemIndex, -1);
    EXPECT_EQ(back.StudyBegin, day);
    EXPECT_EQ(back.StudyEnd, day + 1);
    TCalipersRec night, morning;
    back.GetItem(0, night);
    back.GetItem(1, morning);
    EXPECT_EQ(night.Name, "Night");
    EXPECT_EQ(DateTimeToIniText(night.StartTime), "06/15/2005 22:30");
    EXPECT_EQ(DateTimeToIniText(night.StopTime), "06/16/2005 06:00");
    EXPECT_TRUE(night.Enabled);
    EXPECT_EQ(morning.Name, "Morning");
    EXPECT_EQ(DateTimeToIniText(morning.StopTime), "06/16/2005 09:59");
    EXPECT_FALSE(morning.Enabled);

    // Items written under other regional settings read back to the same times.
    Ini().WriteTaggedList("TEST 1", "Calipers rec", {" Night |06.15.2005 22.30|06.16.2005 06.00|1"});
    // Dots as date and time separators, and spaces around the name, are accepted on load.
    ASSERT_TRUE(file.LoadCalipers(back));
    back.GetItem(0, night);
    EXPECT_EQ(night.Name, "Night");
    EXPECT_EQ(DateTimeToIniText(night.StartTime), "06/15/2005 22:30");
    EXPECT_EQ(DateTimeToIniText(night.StopTime), "06/16/2005 06:00");
}

// --- configuration records
// ----------------------------------------------------------------------------------

TEST_F(StudyFileObject, ConfigurationKeysAndPeriodStarts) {
    OpenNew();
    TMerlo2ConfigRec t{};
    t[Merlo2ConfigOfs::AsleepHour] = 22;
    t[Merlo2ConfigOfs::AsleepMinute] = 30;
    t[Merlo2ConfigOfs::AwakeHour] = 7;
    SetRecordChecksum(t);
    Ini().WriteTaggedString("TEST 1", "MerloIIConfig", RecordToHex(t));
    EXPECT_EQ(file.GetMonitorKind(), TMonitorKind::Merlo2);
    EXPECT_EQ(file.GetMerlo2Config(), t);
    EXPECT_EQ(file.GetSleepTime(), EncodeTime(22, 30, 0, 0));
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(7, 0, 0, 0));

    // The setter writes the record back under the key the program writes, with a fresh checksum.
    file.SetWakeTime(EncodeTime(6, 45, 0, 0));
    TMerlo2ConfigRec stored{};
    // The record read under MerloIIConfig is written back under Merlo2Config, and HexToRecord
    // finds its checksum valid.
    EXPECT_TRUE(HexToRecord(Ini().ReadTaggedString("TEST 1", "Merlo2Config", ""), stored).Valid);
    EXPECT_EQ(stored[Merlo2ConfigOfs::AwakeMinute], 45);
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(6, 45, 0, 0));

    // Kinds are tried in order: the first-generation key wins over the second's.
    TMerlo1ConfigRec m{};
    PutRecordWord(m, Merlo1ConfigOfs::AwakeStart, 630);
    PutRecordWord(m, Merlo1ConfigOfs::AsleepStart, 2215);
    // With a first-generation record stored as well, GetMonitorKind answers Merlo1 and the getters
    // use its hhmm words.
    file.SetMerlo1Config(m);
    EXPECT_EQ(file.GetMonitorKind(), TMonitorKind::Merlo1);
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(6, 30, 0, 0));
    file.SetSleepTime(EncodeTime(21, 5, 0, 0));
    EXPECT_EQ(GetRecordWord(file.GetMerlo1Config(), Merlo1ConfigOfs::AsleepStart), 2105);

    TKestrelboxConfigRec k{};
    k[KestrelboxConfigOfs::FromHr] = 23;
    k[KestrelboxConfigOfs::FromMin] = 30;
    k[KestrelboxConfigOfs::ToHr] = 24;  // invalid: default
    // A Kestrelbox record now outranks both Merlo records, so the kinds are tried in the order
    // Kestrelbox, Merlo1, Merlo2.
    file.SetKestrelboxConfig(k);
    EXPECT_EQ(file.GetMonitorKind(), TMonitorKind::Kestrelbox);
    EXPECT_EQ(file.GetSleepTime(), EncodeTime(23, 30, 0, 0));
    // ToHr 24 is out of range, so wake falls back to 06:00 while sleep keeps the stored 23:30.
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(6, 0, 0, 0));
    file.SetWakeTime(EncodeTime(5, 30, 0, 0));
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(5, 30, 0, 0));

    // Without a record the setters change nothing.
    file.SetTestNumber(2);
    const std::string before = readBytes(path);
    // Test 2 has no configuration record, so both setters write nothing and wake still reads the
    // 06:00 fallback.
    file.SetWakeTime(EncodeTime(5, 0, 0, 0));
    file.SetSleepTime(EncodeTime(21, 0, 0, 0));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(6, 0, 0, 0));
}

// The fallback starts are process-wide: a test without a record, and the start a record lacks, take the
// settings' night once it is set, in every study object.
TEST_F(StudyFileObject, FallbackPeriodStartsServeEveryObject) {
    OpenNew();
    const PeriodStarts before = TQuelvinProFile::FallbackPeriodStarts();
    EXPECT_EQ(before.Wake, EncodeTime(6, 0, 0, 0));
    EXPECT_EQ(before.Sleep, EncodeTime(23, 0, 0, 0));
    // This replaces the starts for the whole process, so both the object opened earlier and the
    // one opened now answer the new starts.
    TQuelvinProFile::SetFallbackPeriodStarts({EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0)});
    TQuelvinProFile other;
    other.Open(path);
    for (TQuelvinProFile* f : {&file, &other}) {
        EXPECT_EQ(f->GetWakeTime(), EncodeTime(7, 0, 0, 0));
        EXPECT_EQ(f->GetSleepTime(), EncodeTime(22, 0, 0, 0));
    }
    TKestrelboxConfigRec k{};
    k[KestrelboxConfigOfs::FromHr] = 23;
    k[KestrelboxConfigOfs::FromMin] = 30;
    k[KestrelboxConfigOfs::ToHr] = 24;  // invalid: the fallback
    file.SetKestrelboxConfig(k);
    EXPECT_EQ(file.GetWakeTime(), EncodeTime(7, 0, 0, 0));
    EXPECT_EQ(file.GetSleepTime(), EncodeTime(23, 30, 0, 0));
    // Restored because the fallback outlives this test and would change the period starts that
    // other tests expect.
    TQuelvinProFile::SetFallbackPeriodStarts(before);
}

// Each on test 1 of a new file: the configuration stored, and what GetAMUConfig makes of it.
using ConfigurationDecoding = OnTestOneOfANewFile;

TEST_F(ConfigurationDecoding, OlderModelWith255Periods) {
    TKestrelboxConfigRec k{};
    // 255 periods marks the older model. Six period pairs are decoded, with start hour 2 + 4q,
    // interval 15 + q and retries q.
    k[KestrelboxConfigOfs::NumPeriods] = 255;
    for (std::size_t q = 0; q < 6; ++q) {
        k[KestrelboxConfigOfs::PeriodPairs + 2 * q] = static_cast<uint8_t>(2 + 4 * q);
        k[KestrelboxConfigOfs::PeriodPairs + 2 * q + 1] = static_cast<uint8_t>(15 + q);
        k[KestrelboxConfigOfs::NumRetry + q] = static_cast<uint8_t>(q);
    }
    k[KestrelboxConfigOfs::AmuHwVer] = 0x12;
    k[KestrelboxConfigOfs::AmuSwVer] = 0x3A;
    k[KestrelboxConfigOfs::MaxPrs] = 250;
    k[KestrelboxConfigOfs::MinPrs] = 40;
    k[KestrelboxConfigOfs::AmuType] = 1;
    k[KestrelboxConfigOfs::FromHr] = 22;
    k[KestrelboxConfigOfs::ToHr] = 7;
    k[KestrelboxConfigOfs::Limits + 8] = 99;
    file.SetKestrelboxConfig(k);
    const TAMUConfig c = file.GetAMUConfig();
    EXPECT_EQ(c.PeriodCount, 6);
    EXPECT_EQ(c.StartHour[0], 2);
    // Each period ends where the next starts, so period 0 ends at 6 and the last wraps round to
    // the first start, 2.
    EXPECT_EQ(c.EndHour[0], 6);
    EXPECT_EQ(c.EndHour[5], 2);  // cyclic
    EXPECT_EQ(c.Interval[5], 20);
    EXPECT_EQ(c.Retries[5], 5);
    // Each version byte is split into nibbles: 0x12 gives "01.02" and 0x3A gives "03.10".
    EXPECT_EQ(c.HardwareVersion, "01.02");
    EXPECT_EQ(c.FirmwareVersion, "03.10");
    EXPECT_EQ(c.MaxPressure, 250);
    EXPECT_EQ(c.MinPressure, 40);
    // AmuType 1 sets OlderTypeOne and not OlderOther.
    EXPECT_TRUE(c.OlderTypeOne);
    EXPECT_FALSE(c.OlderOther);
    EXPECT_EQ(c.Limits[8], 99);
    EXPECT_EQ(c.SleepTime, EncodeTime(22, 0, 0, 0));
    EXPECT_EQ(c.WakeTime, EncodeTime(7, 0, 0, 0));
}

TEST_F(ConfigurationDecoding, FirstGeneration) {
    TMerlo1ConfigRec m{};
    // The firmware word 0x0210 shows as "2.16": the high byte is 2 and the low byte 0x10 is 16.
    PutRecordWord(m, Merlo1ConfigOfs::FirmwareVersion, 0x0210);
    PutRecordWord(m, Merlo1ConfigOfs::MaxPressure, 280);
    PutRecordWord(m, Merlo1ConfigOfs::SwitchWord, 1);
    // These are four triples of hour, minute and interval. The expectations find three periods,
    // with 22:30 ending the first, 7 ending the second, and the fourth triple's 13:30 ending the
    // third.
    const uint8_t periods[12] = {7, 0, 20, 22, 30, 60, 12, 0, 15, 13, 30, 0};
    std::copy(std::begin(periods), std::end(periods), m.begin() + Merlo1ConfigOfs::Periods);
    file.SetMerlo1Config(m);
    const TAMUConfig c = file.GetAMUConfig();
    EXPECT_TRUE(c.IsMerlo1);
    EXPECT_EQ(c.FirmwareVersion, "2.16");
    EXPECT_EQ(c.MaxPressure, 280);
    // SwitchWord 1 shows as Display.
    EXPECT_TRUE(c.Display);
    EXPECT_EQ(c.PeriodCount, 3);
    EXPECT_EQ(c.EndHour[0], 22);
    EXPECT_EQ(c.EndMinute[0], 30);
    EXPECT_EQ(c.EndHour[1], 7);
    EXPECT_EQ(c.EndHour[2], 13);
    EXPECT_EQ(c.EndMinute[2], 30);
    EXPECT_EQ(c.Interval[2], 15);
}

TEST_F(ConfigurationDecoding, SecondGenerationWith8Entries) {
    // Each entry is an hour and a minute whose hex digits read as decimal, so 0x22, 0x45 is 22:45,
    // followed by an interval code. An entry's time ends its period, and the previous entry's time
    // starts it.
    file.SetMerlo2Config(Merlo2Schedule({{0x01, 0, 0},
                                         {0x04, 0, 1},
                                         {0x07, 0x30, 2},
                                         {0x10, 0, 3},
                                         {0x13, 0, 4},
                                         {0x16, 0, 5},
                                         {0x19, 0, 6},
                                         {0x22, 0x45, 7}}));
    const TAMUConfig c = file.GetAMUConfig();
    EXPECT_EQ(c.PeriodCount, 8);
    EXPECT_EQ(c.EndHour[7], 22);
    EXPECT_EQ(c.EndMinute[7], 45);
    // Code 7 gives 90, and the first period starts at the last entry's 22.
    EXPECT_EQ(c.Interval[7], 90);
    EXPECT_EQ(c.StartHour[0], 22);  // cyclic
    EXPECT_EQ(c.StartHour[2], 4);
}

TEST_F(ConfigurationDecoding, SecondGenerationWith8EntriesFirstAndLastAlike) {
    file.SetMerlo2Config(Merlo2Schedule({{0x01, 0, 4},
                                         {0x04, 0, 1},
                                         {0x07, 0x30, 2},
                                         {0x10, 0, 3},
                                         {0x13, 0, 8},
                                         {0x16, 0, 5},
                                         {0x19, 0, 6},
                                         {0x22, 0x45, 4}}));
    const TAMUConfig c = file.GetAMUConfig();
    // The first and last entries share code 4 and join into one period, so eight entries give
    // seven periods.
    EXPECT_EQ(c.PeriodCount, 7);
    EXPECT_EQ(c.StartHour[0], 19);  // the last period's start
    EXPECT_EQ(c.EndHour[0], 1);
    EXPECT_EQ(c.Interval[0], 30);
    EXPECT_EQ(c.Interval[4], 120);
    // The eighth slot, unused after the join, is cleared.
    EXPECT_EQ(c.EndHour[7], 0);
}

TEST_F(ConfigurationDecoding, SecondGenerationWith1Entry) {
    file.SetMerlo2Config(Merlo2Schedule({{0x06, 0x30, 2}}));
    const TAMUConfig c = file.GetAMUConfig();
    // A single entry starts and ends at its own time, 06:30, and code 2 gives 15.
    EXPECT_EQ(c.PeriodCount, 1);
    EXPECT_EQ(c.StartHour[0], 6);
    EXPECT_EQ(c.StartMinute[0], 30);
    EXPECT_EQ(c.EndHour[0], 6);
    EXPECT_EQ(c.Interval[0], 15);
}

TEST_F(ConfigurationDecoding, SecondGenerationSkippedFirstEntryCode12) {
    // The first entry's 0xFF code is skipped, and code 12 gives interval 0.
    file.SetMerlo2Config(Merlo2Schedule({{0, 0, 0xFF}, {0x07, 0, 12}, {0x22, 0, 2}}));
    const TAMUConfig c = file.GetAMUConfig();
    EXPECT_EQ(c.PeriodCount, 2);
    EXPECT_EQ(c.EndHour[0], 7);
    EXPECT_EQ(c.Interval[0], 0);
    EXPECT_EQ(c.Interval[1], 15);
}

TEST_F(ConfigurationDecoding, SecondGenerationNoEntry) {
    file.SetMerlo2Config(Merlo2Schedule({}));
    const TAMUConfig c = file.GetAMUConfig();
    EXPECT_EQ(c.PeriodCount, 0);
    // With no entry the count is 0 and the start hours stay all zero.
    EXPECT_EQ(c.StartHour, (std::array<uint8_t, 8>{}));
}

TEST_F(ConfigurationDecoding, NoRecord) {
    const TAMUConfig c = file.GetAMUConfig();
    EXPECT_EQ(c, TAMUConfig{});
}

TEST_F(ConfigurationDecoding, ABrokenChecksumRaisesWithTheStoredAndComputedValues) {
    TMerlo2ConfigRec broken{};
    // The checksum is 0x12 on an otherwise zero record, while the computed value is NOT 0 = 0xff.
    // A configuration record reports record -1.
    broken[Merlo2ConfigOfs::Checksum] = 0x12;
    Ini().WriteTaggedString("TEST 1", "Merlo2Config", RecordToHex(broken));
    try {
        file.GetAMUConfig();
        ADD_FAILURE() << "no exception";
    } catch (const EChecksumError& e) {
        EXPECT_EQ(e.Record, -1);
        EXPECT_STREQ(e.what(), "rec:  -1 expected: 12 actual ff");
    }
}

// --- text rows
// -----------------------------------------------------------------------------------------------

TEST_F(StudyFileObject, TextRowsChooseTheMessageByKindAndCode) {
    OpenNew();
    struct Case {
        TMonitorKind kind;
        uint8_t code;
        uint16_t value;  // HR for first-generation event 1, Dia for event 2
        std::string text;
    };
    // Merlo1 cases are chosen by the value for codes 1 and 2, and an unknown value is appended to
    // the message. Merlo2 cases are chosen by the code alone.
    const std::vector<Case> cases = {
        {TMonitorKind::Merlo1, 1, 1, "T34"},    {TMonitorKind::Merlo1, 1, 2, "T35"},
        {TMonitorKind::Merlo1, 1, 3, "T36"},    {TMonitorKind::Merlo1, 1, 4, "T37"},
        {TMonitorKind::Merlo1, 1, 8, "T38"},    {TMonitorKind::Merlo1, 1, 9, "T39"},
        {TMonitorKind::Merlo1, 1, 49, "T40"},   {TMonitorKind::Merlo1, 1, 50, "T41"},
        {TMonitorKind::Merlo1, 1, 51, "T42"},   {TMonitorKind::Merlo1, 1, 52, "T43"},
        {TMonitorKind::Merlo1, 1, 144, "T46"},  {TMonitorKind::Merlo1, 1, 153, "T46"},
        {TMonitorKind::Merlo1, 1, 7, "T55: 7"}, {TMonitorKind::Merlo1, 2, 255, "T56"},
        {TMonitorKind::Merlo1, 2, 2, "T57"},    {TMonitorKind::Merlo1, 2, 3, "T58"},
        {TMonitorKind::Merlo1, 2, 4, "T59"},    {TMonitorKind::Merlo1, 2, 5, "T60"},
        {TMonitorKind::Merlo1, 2, 7, "T61"},    {TMonitorKind::Merlo1, 2, 9, "T62: 9"},
        {TMonitorKind::Merlo2, 0, 0, ""},       {TMonitorKind::Merlo2, 1, 0, "T51"},
        {TMonitorKind::Merlo2, 2, 0, "T52"},    {TMonitorKind::Merlo2, 3, 0, "T53"},
        {TMonitorKind::Merlo2, 4, 0, "T54"},    {TMonitorKind::Merlo2, 85, 0, "T41"},
        {TMonitorKind::Merlo2, 86, 0, "T35"},   {TMonitorKind::Merlo2, 87, 0, "T42"},
        {TMonitorKind::Merlo2, 88, 0, "T45"},   {TMonitorKind::Merlo2, 89, 0, "T44"},
        {TMonitorKind::Merlo2, 90, 0, "T36"},   {TMonitorKind::Merlo2, 94, 0, "T36"},
        {TMonitorKind::Merlo2, 91, 0, "T50"},   {TMonitorKind::Merlo2, 97, 0, "T49"},
        {TMonitorKind::Merlo2, 98, 0, "T48"},   {TMonitorKind::Merlo2, 99, 0, "T47"},
        {TMonitorKind::Merlo2, 5, 0, "T55: 5"},
    };
    // Test 1 gets a first-generation record and test 2 a second-generation one, while test 3, used
    // further down, has none.
    file.SetMerlo1Config(TMerlo1ConfigRec{});
    file.SetTestNumber(2);
    file.SetMerlo2Config(TMerlo2ConfigRec{});
    for (const Case& c : cases) {
        file.SetTestNumber(c.kind == TMonitorKind::Merlo1 ? 1 : 2);
        // For first-generation code 2 the value travels in Dia, and for code 1 it goes into HR
        // just below.
        TBPRec r = Reading(1, 120, c.code == 2 && c.kind == TMonitorKind::Merlo1 ? c.value : 80);
        r.Code = c.code;
        if (c.code == 1) r.HR = c.value;
        file.WriteReading(1, r);
        EXPECT_EQ(file.GetReadingText(1).Comment, c.text)
            << int(c.kind) << " " << int(c.code) << " " << c.value;
    }

    // First-generation events leave the value, error and code columns empty.
    file.SetTestNumber(1);
    TBPRec event = Reading(1);
    event.Code = 1;
    event.HR = 144;
    event.Flags = 4;
    file.WriteReading(1, event);
    TQuelvinBPStr row = file.GetReadingText(1);
    EXPECT_EQ(row.Comment, "T46");
    EXPECT_EQ(row.Number, "    1+");
    EXPECT_EQ(row.Time, "08:01");
    EXPECT_EQ(row.Date, "06/15/2005");
    EXPECT_EQ(row.Sys + row.Dia + row.HR + row.MAP + row.Error + row.Code, "");
    // A comment of its own wins over the message.
    file.SetReadingComment(1, "patient moved");
    EXPECT_EQ(file.GetReadingText(1).Comment, "patient moved");

    // Second generation: the code in the error column, no code text.
    file.SetTestNumber(2);
    TBPRec coded = Reading(1);
    coded.Code = 88;
    coded.ErrorBits = 3;
    file.WriteReading(1, coded);
    row = file.GetReadingText(1);
    // Code 88 appears in the error column, and the error bits do not.
    EXPECT_EQ(row.Error, "88");
    EXPECT_EQ(row.Code, "");
    EXPECT_EQ(row.Sys, "120");

    // Other kinds: error bits and the code's text.
    file.SetTestNumber(3);
    coded.Code = 2;
    coded.ErrorBits = 6;
    file.WriteReading(1, coded);
    row = file.GetReadingText(1);
    // With no configuration, the error bits and the code's text are shown, and MAP appears as "
    // 93", right-aligned in four characters.
    EXPECT_EQ(row.Error, "2,2");
    EXPECT_EQ(row.Code, "T18");
    EXPECT_EQ(row.Comment, "");
    EXPECT_EQ(row.MAP, "  93");
}

TEST_F(StudyFileObject, TextRowsOfDamagedReadings) {
    OpenNew();
    // A reading that fails its checksum gives a row that is empty except for the message. No
    // handler is set here, yet nothing raises.
    Ini().WriteString("TEST 1", "1", "007850465D0A1E060F050000000053[0001]");
    TQuelvinBPStr expected;
    expected.Comment = "T64";
    EXPECT_EQ(file.GetReadingText(1), expected);

    TBPRec noMonth = Reading(30);
    noMonth.Month = 0;
    file.WriteReading(2, noMonth);
    const TQuelvinBPStr row = file.GetReadingText(2);
    // Month 0 leaves the date empty, while the time, the values and the right-aligned number still
    // show.
    EXPECT_EQ(row.Date, "");
    EXPECT_EQ(row.Time, "08:30");
    EXPECT_EQ(row.Sys, "120");
    EXPECT_EQ(row.Number, "    2");

    file.WriteReading(3, Reading(31));
    Ini().WriteString("TEST 1", "C3", "elsewhere[0007]");
    EXPECT_EQ(file.GetReadingText(3).Comment, "???");
}

TEST_F(StudyFileObject, TwoObjectsOnOneFileShareItsStateButNotTheirTests) {
    OpenNew();
    // After the two saves the object is on test 2 with two readings, and test 1 holds three.
    SaveTest(file, 3, path);
    SaveTest(file, 2, path);
    TQuelvinProFile comparison;
    comparison.Open(path);
    comparison.SetTestNumber(1);
    // Selecting test 1 on the second object leaves the first on test 2, because the test number
    // belongs to each object.
    EXPECT_EQ(file.TestNumber(), 2);
    EXPECT_EQ(comparison.GetReadingCount(), 3);
    EXPECT_EQ(file.GetReadingCount(), 2);
    // This is written through one object and read through the other, since both use one document.
    file.SetReadingComment(1, "seen by both");
    comparison.SetTestNumber(2);
    EXPECT_EQ(comparison.GetReadingComment(1), "seen by both");
    // IniDocument::Open on the path returns the very document that both objects hold.
    EXPECT_EQ(IniDocument::Open(path).get(), &comparison.GetIniFile()->Document());
    EXPECT_EQ(&file.GetIniFile()->Document(), &comparison.GetIniFile()->Document());
}

TEST_F(StudyFileObject, UniqueFileNames) {
    // Only resource text 225 is replaced, and the expected names below show it coming out as
    // "stamp_" after the prefix.
    SetResourceTextSource([](int n) { return n == 225 ? std::string("'stamp'_") : StubText(n); });
    const std::string name = TQuelvinProFile::MakeUniqueFileName(dir.path().string(), "P_");
    EXPECT_EQ(name, dir.path().string() + "/P_stamp_1.qvp");
    // MakeUniqueFileName only chooses a name; it creates no file.
    EXPECT_FALSE(std::filesystem::exists(name));
    std::ofstream(name).put('x');
    // With _1 taken the counter moves to 2, and a trailing slash on the directory does not double
    // the separator.
    EXPECT_EQ(TQuelvinProFile::MakeUniqueFileName(dir.path().string() + "/", "P_"),
              dir.path().string() + "/P_stamp_2.qvp");
}

TEST_F(StudyFileObject, ProgramWideObjectsStartClosedOnTestOne) {
    TQuelvinProFile& study = quelvin::StudyFile();
    TQuelvinProFile& comparison = ComparisonStudyFile();
    EXPECT_NE(&study, &comparison);
    // Each call returns the same object.
    EXPECT_EQ(&study, &quelvin::StudyFile());
    EXPECT_FALSE(study.IsOpen());
    EXPECT_EQ(comparison.TestNumber(), 1);
    OpenNew();
    SaveTest(file, 2, path);
    SaveTest(file, 2, path);
    // Both program-wide objects open the same path and share its document, each on its own test.
    study.Open(path);
    comparison.Open(path);
    comparison.SetTestNumber(2);
    EXPECT_EQ(study.GetReadingCount(), 2);
    EXPECT_EQ(&study.GetIniFile()->Document(), &comparison.GetIniFile()->Document());
    // They live as long as the program: put them back as they started, for the tests that run after this one.
    study.Open("");
    comparison.Open("");
    comparison.SetTestNumber(1);
}

TEST_F(StudyFileObject, ProgramWideObjectsLeftOpenLetGoOfTheirDocumentAtExit) {
    OpenNew();
    SaveTest(file, 2, path);
    // In a child process, so that this program's objects stay closed for the tests after this one.
    EXPECT_EXIT(
        {
            quelvin::StudyFile().Open(path);
            ComparisonStudyFile().Open(path);
            ComparisonStudyFile().SetTestNumber(1);
            std::exit(quelvin::StudyFile().GetReadingCount() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
