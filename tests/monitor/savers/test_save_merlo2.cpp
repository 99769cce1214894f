// Appending a second-generation download to a study file: dates, statuses, comments and flags of the
// readings, the configuration record byte by byte, the study date with and without the prompt, counts the
// record and the readings disagree on, and the failures that must leave the file as it was.
#include "monitor/savers/SaveMerlo2Download.h"

#include "core/studyfile/RecordHex.h"

#include "monitor/support/SaverBench.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quelvin;
using saverbench::SaverTest;
using testsupport::readBytes;

namespace {

TM2DllBPRec Reading(uint8_t hour, uint8_t minute, uint8_t code = 0, uint8_t valid = 1, uint8_t dia = 80,
                    uint8_t flags = 0) {
    // Every reading has Sys 125 and HR 70, which the first test checks each time; the time, code,
    // validity, diastolic value and flags change from case to case.
    return TM2DllBPRec{125, dia, 95, 70, hour, minute, code, flags, valid};
}

TM2DateTime Stamp(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                  uint8_t valid = 1) {
    // The arguments come in date order, but the braced fields follow the struct's own order; Valid
    // defaults to usable.
    return TM2DateTime{0, hour, minute, 0, month, day, year, valid};
}

// A download whose study started on 10 Feb 2010 at 10:30 (timestamp 4 invalid).
TM2UploadRecord Record(std::size_t count) {
    // Zero-initialised, so Timestamp4, Clock, HostData, Firmware and Schedule are all zero unless
    // a test sets them.
    TM2UploadRecord r{};
    r.Timestamps[0] = Stamp(2010, 2, 10, 10, 30);
    // The count is cut to 16 bits; the tests use small counts only.
    r.ReadingCount = static_cast<uint16_t>(count);
    return r;
}

// A fixed present of 15 Jun 2025 12:34:56. "Yesterday" in the tests is therefore 14 Jun 2025.
const TDateTime kPresent = EncodeDate(2025, 6, 15) + EncodeTime(12, 34, 56, 0);

class SaveMerlo2 : public SaverTest {
protected:
    // Device 3, the fixed clock, and a prompt that logs its caption and proposed date. The prompt
    // answers with `answer` when that is set; otherwise it returns false and leaves the date as
    // proposed.
    Merlo2SaveInputs Inputs() {
        Merlo2SaveInputs in;
        in.Device = 3;
        in.Now = [] { return kPresent; };
        // The logs live in the fixture and grow across saves within a test, so proposed[1] is what
        // the second save proposed.
        in.PromptDate = [this](const std::string& caption, TDateTime& date) {
            captions.push_back(caption);
            proposed.push_back(date);
            if (!answer) return false;
            date = *answer;
            return true;
        };
        return in;
    }

    void Save(const TM2UploadRecord& record, const std::vector<TM2DllBPRec>& readings) {
        Save(record, readings, Inputs());
    }
    void Save(const TM2UploadRecord& record, const std::vector<TM2DllBPRec>& readings,
              const Merlo2SaveInputs& in) {
        // A fresh file object for each save, so no state carries from one save to the next.
        // Reading back always goes through `reopened`.
        TQuelvinProFile study;
        SaveMerlo2Download(study, path, record, readings, in);
    }

    // The saved test, reopened (which checks the CRC).
    TQuelvinProFile& Reopen(int test = 1) {
        reopened.Open(path);
        reopened.SetTestNumber(test);
        return reopened;
    }

    // Tests delete this file between cases so that each save writes test 1 again.
    std::string path = dir.file("study.qvp");
    TQuelvinProFile reopened;
    std::optional<TDateTime> answer;
    std::vector<std::string> captions;
    std::vector<TDateTime> proposed;
};

struct Expected {
    int month, day, year, hour, minute;
    // The year is compared with the two-digit stored year (10 for 2010). Status and flags are the
    // stored values.
    uint8_t status, flags;
    std::string comment;
};

struct ReadingCase {
    const char* name;
    std::vector<TM2DllBPRec> readings;
    std::vector<Expected> expected;
};

}  // namespace

TEST_F(SaveMerlo2, ReadingsGetTheirDatesStatusesFlagsAndComments) {
    // The study starts 10 Feb 2010 10:30. 23:50 then 00:10 rolls onto 11 Feb, and 09:05 comes
    // before 10:30, so it is dated 11 Feb. Code 0x21 gives comment "T55: 33" with status 1, or
    // status 2 when the diastolic value is 0. An invalid reading gets status 2 and "T461", code 1
    // gets "T51", and flags 0x80 store as 4 while 0x70 store as 0.
    const std::vector<ReadingCase> cases = {
        {"midnight between two readings",
         {Reading(23, 50), Reading(0, 10)},
         {{2, 10, 10, 23, 50, 0, 0, ""}, {2, 11, 10, 0, 10, 0, 0, ""}}},
        {"two readings in one minute",
         {Reading(11, 5), Reading(11, 5)},
         {{2, 10, 10, 11, 5, 0, 0, ""}, {2, 10, 10, 11, 5, 0, 0, ""}}},
        {"earlier in the day than the study start: after the next midnight",
         {Reading(9, 5), Reading(10, 30)},
         {{2, 11, 10, 9, 5, 0, 0, ""}, {2, 11, 10, 10, 30, 0, 0, ""}}},
        {"statuses and comments",
         {Reading(11, 0, 0x21), Reading(11, 1, 0x21, 1, 0), Reading(11, 2, 0, 1, 0), Reading(11, 3, 1, 0),
          Reading(11, 4, 1)},
         {{2, 10, 10, 11, 0, 1, 0, "T55: 33"},
          {2, 10, 10, 11, 1, 2, 0, "T55: 33"},
          {2, 10, 10, 11, 2, 2, 0, ""},
          {2, 10, 10, 11, 3, 2, 0, "T461"},
          {2, 10, 10, 11, 4, 1, 0, "T51"}}},
        {"flag bit 7 and no other",
         {Reading(12, 0, 0, 1, 80, 0x80), Reading(12, 1, 0, 1, 80, 0x70)},
         {{2, 10, 10, 12, 0, 0, 4, ""}, {2, 10, 10, 12, 1, 0, 0, ""}}},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each time so that every case is test 1 of a new file.
        std::filesystem::remove(path);
        Save(Record(c.readings.size()), c.readings);
        TQuelvinProFile& study = Reopen();
        ASSERT_EQ(study.GetReadingCount(), static_cast<int32_t>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const auto n = static_cast<int32_t>(i + 1);
            const TBPRec rec = study.ReadReading(n);
            const Expected& e = c.expected[i];
            EXPECT_EQ(rec.Month, e.month);
            EXPECT_EQ(rec.Day, e.day);
            EXPECT_EQ(rec.Year, e.year);
            EXPECT_EQ(rec.Hour, e.hour);
            EXPECT_EQ(rec.Minute, e.minute);
            EXPECT_EQ(rec.Status, e.status);
            EXPECT_EQ(rec.Flags, e.flags);
            EXPECT_EQ(rec.Sys, 125);
            EXPECT_EQ(rec.HR, 70);
            EXPECT_EQ(rec.ErrorBits, 0);
            EXPECT_EQ(rec.Condition, 0);
            EXPECT_EQ(study.GetReadingComment(n), e.comment);
        }
        const Expected& first = c.expected.front();
        const Expected& last = c.expected.back();
        EXPECT_EQ(
            study.GetTestBeginDate(),
            TQuelvinProFile::EncodeReadingTime(first.year, first.month, first.day, first.hour, first.minute));
        EXPECT_EQ(study.GetTestEndDate(), TQuelvinProFile::EncodeReadingTime(last.year, last.month, last.day,
                                                                             last.hour, last.minute));
        // Every saved test carries the "Format 2" signature and the Merlo2 kind, whatever the
        // readings were.
        EXPECT_EQ(study.GetSignature(), "Format 2");
        EXPECT_EQ(study.GetMonitorKind(), TMonitorKind::Merlo2);
    }
}

TEST_F(SaveMerlo2, TheConfigurationRecordCarriesTheDownloadsBytes) {
    TM2UploadRecord r = Record(1);
    // The name fills exactly the 32 bytes from HostData[0], with no terminator. The ID follows in
    // bytes 32 to 43.
    std::memcpy(r.HostData, "Jane Q. Patient-with-a-long-name", 32);
    std::memcpy(&r.HostData[32], "ID-123456789", 12);
    // HostData bytes 48 to 51 come back as configuration bytes 60 to 63.
    r.HostData[48] = 22;
    r.HostData[49] = 30;
    r.HostData[50] = 6;
    r.HostData[51] = 15;
    std::memcpy(r.Firmware, "M2 1.07", 7);
    r.StartKeyEnabled = 5;
    r.DisplayEnabled = 0;
    // Stored little-endian as 0x04, 0x01 at bytes 64 and 65.
    r.MaxPressure = 0x0104;
    // Sets all eight entries to the same filler, then overwrites entries 0 and 1 with real values.
    for (uint8_t i = 0; i < 8; ++i) r.Schedule[i] = TM2ScheduleEntry{i, 24, 0, 128, 0, 1};
    r.Schedule[0] = TM2ScheduleEntry{0, 22, 30, 3, 0, 1};
    r.Schedule[1] = TM2ScheduleEntry{1, 7, 45, 255, 1, 1};
    Save(r, {Reading(10, 30)});

    // Layout as checked: byte 0 is zero, ID 1-12, name 13-44, firmware 45-51, study date 52-59,
    // then 60-67, then eight 5-byte schedule entries from 68. An entry's hour and minute are
    // written one decimal digit per nibble (22 gives 0x22, 45 gives 0x45), then its fourth and
    // fifth fields, then a zero.
    const TMerlo2ConfigRec c = Reopen().GetMerlo2Config();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c[1]), 12), "ID-123456789");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c[13]), 32), "Jane Q. Patient-with-a-long-name");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c[45]), 7), "M2 1.07");
    // 10 Feb 2010 is day 40219: the double 40219.0, little-endian.
    const std::vector<uint8_t> date(c.begin() + 52, c.begin() + 60);
    EXPECT_EQ(date, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x60, 0xA3, 0xE3, 0x40}));
    const std::vector<uint8_t> rest(c.begin() + 60, c.begin() + 83);
    EXPECT_EQ(rest, (std::vector<uint8_t>{22,   30,   6,    15,   0x04, 0x01, 0,    1,                 //
                                          0x22, 0x30, 0x03, 0x00, 0x00, 0x07, 0x45, 0xFF, 0x01, 0x00,  //
                                          0x24, 0x00, 0x80, 0x00, 0x00}));
    // Entries 2 to 7 (bytes 78 to 107) all keep the filler; 78 is checked above, 83 onward here.
    for (std::size_t at = 83; at < 108; at += 5)
        EXPECT_EQ(std::vector<uint8_t>(c.begin() + static_cast<std::ptrdiff_t>(at),
                                       c.begin() + static_cast<std::ptrdiff_t>(at + 5)),
                  (std::vector<uint8_t>{0x24, 0x00, 0x80, 0x00, 0x00}))
            << at;
    EXPECT_EQ(c[0], 0);
}

TEST_F(SaveMerlo2, OnlyDevice4WritesTheSubtype) {
    for (const int device : {3, 4}) {
        SCOPED_TRACE(device);
        std::filesystem::remove(path);
        Merlo2SaveInputs in = Inputs();
        in.Device = device;
        Save(Record(1), {Reading(10, 30)}, in);
        TQuelvinProFile& study = Reopen();
        const auto keys = SectionKeys(study, "TEST 1");
        // A device-4 save adds exactly one Merlo2Subtype key, set to 1; a device-3 save adds none.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "Merlo2Subtype"), device == 4 ? 1 : 0);
        if (device == 4) {
            EXPECT_EQ(study.GetMerlo2Subtype(), 1);
        }
    }
}

TEST_F(SaveMerlo2, ThePromptProposesTheStudyDayAndTakesTheAnswersDay) {
    // The study date is the double stored at configuration byte 52.
    const auto studyDate = [this] {
        const TMerlo2ConfigRec c = Reopen().GetMerlo2Config();
        double value = 0;
        std::memcpy(&value, &c[52], sizeof value);
        return value;
    };
    Merlo2SaveInputs in = Inputs();
    in.PromptForStudyDate = true;

    // Cancelled: the proposal (timestamp 0's day) stands.
    Save(Record(1), {Reading(10, 30)}, in);
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(captions[0], "T7");
    EXPECT_EQ(proposed[0], EncodeDate(2010, 2, 10));
    EXPECT_EQ(studyDate(), EncodeDate(2010, 2, 10));

    // The later timestamp is proposed; the answer's whole day dates the study and its readings.
    std::filesystem::remove(path);
    TM2UploadRecord r = Record(1);
    // Timestamp4 (12 Feb) is later than timestamp 0 (10 Feb) and is proposed. Only the day of the
    // answer, 1 Mar 14:00, is used, so the 10:30 reading is dated 3/1/10 10:30.
    r.Timestamp4 = Stamp(2010, 2, 12, 8, 0);
    answer = EncodeDate(2010, 3, 1) + EncodeTime(14, 0, 0, 0);
    Save(r, {Reading(10, 30)}, in);
    EXPECT_EQ(proposed[1], EncodeDate(2010, 2, 12));
    EXPECT_EQ(studyDate(), EncodeDate(2010, 3, 1));
    const TBPRec rec = Reopen().ReadReading(1);
    EXPECT_EQ((std::vector<int>{rec.Month, rec.Day, rec.Year, rec.Hour, rec.Minute}),
              (std::vector<int>{3, 1, 10, 10, 30}));

    // Neither timestamp usable (one invalid, one no date): yesterday, not day 0.
    std::filesystem::remove(path);
    // Timestamp 0 is invalid and 30 Feb is no real date, so the proposal falls back to the day
    // before kPresent; cancelling keeps it.
    r.Timestamps[0].Valid = 0;
    r.Timestamp4 = Stamp(2010, 2, 30, 8, 0);
    answer.reset();
    Save(r, {Reading(10, 30)}, in);
    EXPECT_EQ(proposed[2], EncodeDate(2025, 6, 14));
    EXPECT_EQ(studyDate(), EncodeDate(2025, 6, 14));
}

TEST_F(SaveMerlo2, WithoutAStudyStartOrPromptTheReadingsKeepTheirTimesOnInferredDays) {
    struct Case {
        const char* name;
        std::optional<TM2DateTime> clock;  // the monitor's clock in the record
        std::vector<std::string> expected;
        std::string countedFrom;
    };
    // The present is 06/15/2025 12:34:56; 07:59 after 08:20 is a day later.
    const std::vector<Case> cases = {
        {"no clock in the record: back from the present",
         std::nullopt,
         {"06/14/2025 08:00", "06/14/2025 08:20", "06/15/2025 07:59"},
         "06/15/2025 12:34 (the present time)"},
        {"the monitor's clock, hours behind the present",
         Stamp(2025, 6, 15, 7, 0),
         {"06/13/2025 08:00", "06/13/2025 08:20", "06/14/2025 07:59"},
         "06/15/2025 07:00 (the monitor's clock)"},
        {"a monitor's clock more than a day off is not taken",
         Stamp(2020, 1, 1, 7, 0),
         {"06/14/2025 08:00", "06/14/2025 08:20", "06/15/2025 07:59"},
         "06/15/2025 12:34 (the present time)"},
    };
    // Dates are worked out backwards from the reference time. With the present, 06/15 12:34, 07:59
    // stays on 06/15; 08:20 is later in the day, so it goes back to 06/14, and 08:00 stays there
    // too. With the monitor's clock at 06/15 07:00, 07:59 would be after the clock, so everything
    // moves back one more day. A clock years off is ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        TM2UploadRecord r = Record(3);
        // No study start and no prompt, so the dates must be inferred.
        r.Timestamps[0].Valid = 0;
        if (c.clock) r.Clock = *c.clock;
        std::vector<std::string> told;
        Merlo2SaveInputs in = Inputs();
        in.DatesInferred = [&told](const std::string& line) { told.push_back(line); };
        Save(r, {Reading(8, 0), Reading(8, 20), Reading(7, 59)}, in);

        TQuelvinProFile& study = Reopen();
        std::vector<std::string> times;
        for (int n = 1; n <= 3; ++n)
            times.push_back(study.GetReadingText(n).Date + " " + study.GetReadingText(n).Time);
        EXPECT_EQ(times, c.expected);
        const TBPRec first = study.ReadReading(1);
        const TBPRec last = study.ReadReading(3);
        EXPECT_EQ(study.GetTestBeginDate(),
                  TQuelvinProFile::EncodeReadingTime(first.Year, first.Month, first.Day, 8, 0));
        EXPECT_EQ(study.GetTestEndDate(),
                  TQuelvinProFile::EncodeReadingTime(last.Year, last.Month, last.Day, 7, 59));
        // The record's study date is the first reading's day.
        double value = 0;
        std::memcpy(&value, &study.GetMerlo2Config()[52], sizeof value);
        EXPECT_EQ(value, EncodeDate(2000 + first.Year, first.Month, first.Day));
        // The prompt is never asked when dates are inferred.
        EXPECT_TRUE(proposed.empty());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "Reading dates inferred: the monitor reported no study start; 3 readings dated " +
                               c.expected.front() + " to " + c.expected.back() +
                               " at their recorded times, the last one not after " + c.countedFrom + ".");
    }
}

TEST_F(SaveMerlo2, OnlyInferredDatesAreTold) {
    int told = 0;
    Merlo2SaveInputs in = Inputs();
    in.DatesInferred = [&told](const std::string&) { ++told; };
    // Three saves into one file, as tests 1, 2 and 3; none of them infers a date, so no notice is
    // sent.
    Save(Record(1), {Reading(10, 30)}, in);  // a study start
    TM2UploadRecord r = Record(0);
    r.Timestamps[0].Valid = 0;
    Save(r, {}, in);  // no readings to date
    in.PromptForStudyDate = true;
    r.ReadingCount = 1;
    Save(r, {Reading(10, 30)}, in);  // the operator's date
    EXPECT_EQ(told, 0);
    // Without readings the study date stays yesterday's.
    double value = 0;
    // Test 2 had no readings, so its study date is still the fallback, yesterday.
    std::memcpy(&value, &Reopen(2).GetMerlo2Config()[52], sizeof value);
    EXPECT_EQ(value, EncodeDate(2025, 6, 14));
}

TEST_F(SaveMerlo2, AFailingNoticeOfInferredDatesLeavesTheSavedTestASuccess) {
    // The notice comes after the commit (a command-file run writes its result file there): its failure is
    // no failed download, and the test stays in the file.
    Merlo2SaveInputs in = Inputs();
    in.DatesInferred = [](const std::string&) { throw std::runtime_error("result file not written"); };
    TM2UploadRecord r = Record(2);
    r.Timestamps[0].Valid = 0;
    // The notice throws, but the save does not; both readings stay, dated back from the present to
    // 06/15.
    EXPECT_NO_THROW(Save(r, {Reading(8, 0), Reading(8, 20)}, in));
    TQuelvinProFile& study = Reopen();
    EXPECT_EQ(study.GetReadingCount(), 2);
    EXPECT_EQ(study.GetReadingText(2).Date + " " + study.GetReadingText(2).Time, "06/15/2025 08:20");
}

TEST_F(SaveMerlo2, TheCountIsTheSmallerOfRecordAndReadings) {
    // The record says 5 readings but only 3 are given; 3 are stored, and the end date is the third
    // reading's 11:40.
    Save(Record(5), {Reading(11, 0), Reading(11, 20), Reading(11, 40)});
    TQuelvinProFile& study = Reopen();
    EXPECT_EQ(study.GetReadingCount(), 3);
    EXPECT_EQ(study.GetTestEndDate(), TQuelvinProFile::EncodeReadingTime(10, 2, 10, 11, 40));

    // A count of 0: no reading is touched, no begin or end date, and the file still verifies.
    Save(Record(0), {Reading(10, 0)});
    TQuelvinProFile& second = Reopen(2);
    EXPECT_EQ(second.GetReadingCount(), 0);
    const auto keys = SectionKeys(second, "TEST 2");
    for (const char* absent : {"1", "C1", "TestBeginDate", "TestEndDate"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), absent), 0) << absent;
    EXPECT_EQ(second.GetMonitorKind(), TMonitorKind::Merlo2);

    // No readings at all, whatever the record says.
    Save(Record(4), {});
    EXPECT_EQ(Reopen(3).GetReadingCount(), 0);
}

TEST_F(SaveMerlo2, AFileThatFailsItsCrcIsNotWrittenTo) {
    Save(Record(1), {Reading(10, 0)});
    // An extra section appended to the file no longer matches the stored CRC, so the next save
    // must throw before writing.
    Tamper(path);
    const std::string before = readBytes(path);
    TQuelvinProFile study;
    EXPECT_THROW(
        SaveMerlo2Download(study, path, Record(1), std::vector<TM2DllBPRec>{Reading(11, 0)}, Inputs()),
        ECRCError);
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(SaveMerlo2, ASaveIsOneCommitOrNone) {
    Save(Record(2), {Reading(9, 0), Reading(9, 20)});
    const std::string before = readBytes(path);

    // Reading 10 is damaged, and the text it gets is one no study file can hold: the save stops there.
    std::vector<TM2DllBPRec> readings(20, Reading(10, 0));
    readings[9].Valid = 0;
    SetResourceTextSource(
        [](int n) { return n == 461 ? std::string("bad\0text", 8) : saverbench::StubText(n); });
    bool beforeReadingsRan = false;
    Merlo2SaveInputs in = Inputs();
    // Runs after test 2 is selected and before the readings are written. Its physician change
    // belongs to the same single commit, so it is lost when the save fails.
    in.BeforeReadings = [&](TQuelvinProFile& study) {
        beforeReadingsRan = true;
        EXPECT_EQ(study.TestNumber(), 2);
        study.SetReferringPhysician("Dr. Who");
    };
    // Resets the counters so Commits() counts only this save.
    IniDocument::ResetProcessCounters();
    EXPECT_THROW(Save(Record(20), readings, in), EIniFileException);
    EXPECT_TRUE(beforeReadingsRan);
    EXPECT_EQ(Commits(), 0u);
    EXPECT_EQ(readBytes(path), before);

    SetResourceTextSource(saverbench::StubText);
    IniDocument::ResetProcessCounters();
    // The retry reuses the same inputs and still gets test 2, so the failed save used up no
    // number; the physician set in the hook is kept.
    Save(Record(3), {Reading(11, 0), Reading(11, 20), Reading(11, 40)}, in);
    EXPECT_EQ(Commits(), 1u);
    TQuelvinProFile& study = Reopen(2);
    EXPECT_EQ(study.GetReadingCount(), 3);
    EXPECT_EQ(study.GetReferringPhysician(), "Dr. Who");
    auto keys = SectionKeys(study, "TEST 2");
    std::sort(keys.begin(), keys.end());
    const std::vector<std::string> readingKeys = {"1", "2", "3", "C1", "C2", "C3"};
    // Every short key ending in a digit must be a reading or comment key from 1 to 3, so nothing
    // from the failed 20-reading attempt is left behind.
    for (const std::string& key : keys) {
        if (key.size() <= 3 && std::isdigit(static_cast<unsigned char>(key.back()))) {
            EXPECT_NE(std::find(readingKeys.begin(), readingKeys.end(), key), readingKeys.end()) << key;
        }
    }
    // Test 1 still has its original two readings.
    EXPECT_EQ(Reopen(1).GetReadingCount(), 2);
}
