/*
 * Builds the demo study files. Each writer fills a TQuelvinProFile with a patient record, then one
 * or more tests of readings with a monitor configuration record; DemoStudies pairs each writer
 * with a file name and a description. Readings come from a TestPlan: PlanReadings steps from the
 * first minute to the last using the current awake or asleep period's interval and mean pressures,
 * cuts a step short at each period start, and draws values from an mt19937 seeded by the plan, so
 * each run yields the same values. ReadingIndexAt finds readings by clock time, which lets a
 * writer overwrite readings, insert markers and attach diary comments before WriteTestReadings
 * numbers everything from 1. Each writer calls WritePatient first and SelectNewTest before each
 * test's data.
 */
#include "tools/demo_data/DemoStudies.h"

#include "core/studyfile/BPRec.h"
#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/StudyRecords.h"
#include "core/text/Bcd.h"
#include "core/text/DateTime.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <span>
#include <tuple>

namespace demodata {

using namespace quelvin;

namespace {

// Minute values of this size or more fall on later days of the test.
constexpr int kMinutesPerDay = 24 * 60;

// Mean pressures and rate of one period, and how far a reading strays from them.
struct Pressures {
    // Spread is the half-width for Sys; Dia and HR vary by two thirds of it.
    int Sys = 0, Dia = 0, HR = 0;
    int Spread = 0;
};

// One test's readings on a monitor's awake/asleep schedule. Minutes count from midnight of the first day.
struct TestPlan {
    int Year = 0, Month = 0, Day = 0;  // first day
    int FirstMinute = 0;               // the first reading
    // Inclusive: a reading that falls exactly on this minute is still taken.
    int LastMinute = 0;                // no reading after this
    // Minutes from midnight. Wake may also be later than sleep, in which case the awake span wraps
    // past midnight.
    int WakeMinute = 0, SleepMinute = 0;
    // Both must be above zero, since a zero step would leave PlanReadings on the same minute.
    int AwakeEvery = 0, AsleepEvery = 0;
    Pressures Awake, Asleep;
    // The same seed always yields the same values.
    uint32_t Seed = 0;
};

bool IsAwake(const TestPlan& plan, int minuteOfDay) {
    // With wake 420 (07:00) and sleep 1320 (22:00), minute 1330 is asleep. With wake 1320 and
    // sleep 420, both 1330 and 100 are awake.
    return plan.WakeMinute < plan.SleepMinute
               ? minuteOfDay >= plan.WakeMinute && minuteOfDay < plan.SleepMinute
               : minuteOfDay >= plan.WakeMinute || minuteOfDay < plan.SleepMinute;
}

// The next period start after `minute`, on whichever day it falls.
int NextPeriodStart(const TestPlan& plan, int minute) {
    // Midnight of the day holding `minute`. Today's and tomorrow's wake and sleep times are
    // checked, and only times strictly later count. With wake 420, sleep 1320 and minute 560, the
    // candidates are 1320, 1860 and 2760, so the result is 1320.
    const int day = minute / kMinutesPerDay * kMinutesPerDay;
    int next = minute + 2 * kMinutesPerDay;
    for (int offset : {0, kMinutesPerDay})
        for (int start : {plan.WakeMinute, plan.SleepMinute})
            if (day + offset + start > minute) next = std::min(next, day + offset + start);
    return next;
}

TBPRec ReadingAt(const TestPlan& plan, int minute) {
    uint16_t year = 0, month = 0, day = 0;
    // Adds the whole days elapsed to the first day's date serial, so month and year ends fall out
    // of the date arithmetic.
    DecodeDate(EncodeDate(plan.Year, plan.Month, plan.Day) + minute / kMinutesPerDay, year, month, day);
    TBPRec r;
    r.Hour = static_cast<uint8_t>(minute % kMinutesPerDay / 60);
    r.Minute = static_cast<uint8_t>(minute % 60);
    r.Month = static_cast<uint8_t>(month);
    r.Day = static_cast<uint8_t>(day);
    // Only two digits of the year are stored, so readings compare correctly only within one
    // century.
    r.Year = static_cast<uint8_t>(year % 100);
    // Pressures, code and status are left for the caller to set.
    return r;
}

void SetPressures(TBPRec& r, int sys, int dia, int hr) {
    r.Sys = static_cast<uint16_t>(sys);
    r.Dia = static_cast<uint16_t>(dia);
    r.HR = static_cast<uint16_t>(hr);
    // MAP is derived from the stored 16-bit values after the casts.
    r.MAP = ReadingMAP(r.Sys, r.Dia);
}

// The readings the monitor takes: every interval of the period it is in, a new period starting on its own
// start time. The values vary around the period's means by the plan's own generator (mt19937 is the same
// sequence everywhere; the standard distributions are not, so none is used).
std::vector<TBPRec> PlanReadings(const TestPlan& plan) {
    std::mt19937 generator(plan.Seed);
    auto vary = [&generator](int mean, int spread) {
        // The modulo yields 2 * spread + 1 values centred on the mean: spread 12 gives mean - 12
        // to mean + 12, and spread 0 gives the mean itself.
        return mean - spread + static_cast<int>(generator() % static_cast<uint32_t>(2 * spread + 1));
    };
    std::vector<TBPRec> readings;
    for (int minute = plan.FirstMinute; minute <= plan.LastMinute;) {
        const bool awake = IsAwake(plan, minute % kMinutesPerDay);
        const Pressures& p = awake ? plan.Awake : plan.Asleep;
        TBPRec r = ReadingAt(plan, minute);
        // Integer division: spread 12 becomes 8, and spread 8 becomes 5.
        SetPressures(r, vary(p.Sys, p.Spread), vary(p.Dia, p.Spread * 2 / 3), vary(p.HR, p.Spread * 2 / 3));
        readings.push_back(r);
        // Takes whichever comes first, one interval on or the next period start, so each period's
        // first reading lands on its start time. For example, awake every 20 from 21:50 (1310)
        // gives 1330, but the sleep start 1320 wins.
        minute =
            std::min(minute + (awake ? plan.AwakeEvery : plan.AsleepEvery), NextPeriodStart(plan, minute));
    }
    return readings;
}

// The first reading at or after hh:mm on the test's `day`-th day (0 = first).
std::size_t ReadingIndexAt(const std::vector<TBPRec>& readings, const TestPlan& plan, int day, int hour,
                           int minute) {
    // The target minute becomes date and time fields the same way the readings were built, and
    // tuples compare field by field from year to minute.
    const TBPRec at = ReadingAt(plan, day * kMinutesPerDay + hour * 60 + minute);
    auto key = [](const TBPRec& r) { return std::tuple(r.Year, r.Month, r.Day, r.Hour, r.Minute); };
    for (std::size_t i = 0; i < readings.size(); ++i)
        if (key(readings[i]) >= key(at)) return i;
    // If every reading is earlier than the target, the last reading's index is returned.
    return readings.size() - 1;
}

TDateTime TimeOf(const TBPRec& r) {
    return TQuelvinProFile::EncodeReadingTime(r.Year, r.Month, r.Day, r.Hour, r.Minute);
}

// Readings 1..n with the diary comments (by index into `readings`), the count and the test's dates.
void WriteTestReadings(TQuelvinProFile& file, const std::vector<TBPRec>& readings,
                       const std::map<std::size_t, std::string>& comments = {}) {
    for (std::size_t i = 0; i < readings.size(); ++i)
        file.WriteReading(static_cast<int32_t>(i + 1), readings[i]);
    for (const auto& [index, text] : comments) file.SetReadingComment(static_cast<int32_t>(index + 1), text);
    file.SetReadingCount(static_cast<int32_t>(readings.size()));
    // The test's dates come from the first and last readings, so the vector must be non-empty and
    // in time order.
    file.SetTestBeginDate(TimeOf(readings.front()));
    file.SetTestEndDate(TimeOf(readings.back()));
}

void PutText(std::span<uint8_t> record, std::size_t at, std::size_t length, const std::string& text) {
    // Copies at most `length` characters and writes no terminator. Shorter text leaves the
    // remaining bytes as they were (zero in the value-initialised records), and longer text is
    // cut.
    std::copy_n(text.begin(), std::min(length, text.size()),
                record.begin() + static_cast<std::ptrdiff_t>(at));
}

// The monitor's interval codes (5, 10, 15, 20, 30, 45, 60, 90, 120 minutes).
uint8_t Merlo2IntervalCode(int minutes) {
    static constexpr int kMinutes[] = {5, 10, 15, 20, 30, 45, 60, 90, 120};
    // The code is the minute count's position in the list: 20 gives 3, 30 gives 4, 60 gives 6. A
    // count not in the list gives 9, one past the end.
    return static_cast<uint8_t>(std::find(std::begin(kMinutes), std::end(kMinutes), minutes) - kMinutes);
}

// A second-generation record as the monitor hands it over after the study: entry 0 is midnight without an
// interval, then each entry a period's end with that period's interval code and kind (0 awake, 1 asleep),
// the free entries hour 24 with code 128.
TMerlo2ConfigRec Merlo2Record(const TestPlan& plan, const TQuelvinProPatientData& patient) {
    using M = Merlo2ConfigOfs;
    // Value-initialised, so every field not set below stays zero.
    TMerlo2ConfigRec t{};
    PutText(t, M::PatientId, M::PatientIdLength, patient.ID);
    PutText(t, M::PatientName, M::PatientNameLength, patient.Name);
    PutText(t, M::FirmwareVersion, M::FirmwareVersionLength, "2.04");
    // These four fields hold plain binary hours and minutes, unlike the BCD schedule entries
    // below: 22:00 is stored here as 22, not 0x22.
    t[M::AwakeHour] = static_cast<uint8_t>(plan.WakeMinute / 60);
    t[M::AwakeMinute] = static_cast<uint8_t>(plan.WakeMinute % 60);
    t[M::AsleepHour] = static_cast<uint8_t>(plan.SleepMinute / 60);
    t[M::AsleepMinute] = static_cast<uint8_t>(plan.SleepMinute % 60);
    PutRecordWord(t, M::MaxPressure, 260);
    t[M::Display] = 1;
    t[M::StartKey] = 1;
    // Each schedule entry holds hour, minute, interval code and kind, starting at Schedule +
    // ScheduleEntrySize * i.
    auto entry = [&t](std::size_t i, uint8_t hour, uint8_t minute, uint8_t code, uint8_t kind) {
        const std::size_t at = M::Schedule + M::ScheduleEntrySize * i;
        t[at] = hour;
        t[at + 1] = minute;
        t[at + 2] = code;
        t[at + 3] = kind;
    };
    // Entry 0 has kind 1, the same kind as the asleep period that runs until the wake entry.
    entry(0, 0, 0, 0xFF, 1);
    // Each entry ends a period, so the wake entry carries the asleep interval and the sleep entry
    // the awake one. In the full study, wake 420 gives (0x07, 0x00, code 4 for 30 minutes, kind
    // 1), and sleep 1320 gives (0x22, 0x00, code 3 for 20 minutes, kind 0).
    entry(1, IntToBCD(plan.WakeMinute / 60), IntToBCD(plan.WakeMinute % 60),
          Merlo2IntervalCode(plan.AsleepEvery), 1);
    entry(2, IntToBCD(plan.SleepMinute / 60), IntToBCD(plan.SleepMinute % 60),
          Merlo2IntervalCode(plan.AwakeEvery), 0);
    // Entries 3 up to ScheduleCount are filled as free entries.
    for (std::size_t i = 3; i < M::ScheduleCount; ++i) entry(i, 0x24, 0, 128, 0);
    return t;
}

TMerlo1ConfigRec Merlo1Record(const TestPlan& plan, const TQuelvinProPatientData& patient,
                              std::size_t count) {
    using M = Merlo1ConfigOfs;
    TMerlo1ConfigRec m{};
    PutText(m, M::PatientId, M::PatientIdLength, patient.ID);
    PutText(m, M::PatientName, M::PatientNameLength, patient.Name);
    // The caller passes the final size, which includes inserted event markers.
    PutRecordWord(m, M::ReadingCount, static_cast<uint16_t>(count));
    PutRecordWord(m, M::FirmwareVersion, 0x0103);  // 1.3
    PutRecordWord(m, M::SwitchWord, 1);
    PutRecordWord(m, M::MaxPressure, 240);
    // Minutes become an hhmm number: 1380 gives 2300 and 390 gives 630.
    auto clock = [](int minute) { return static_cast<uint16_t>(minute / 60 * 100 + minute % 60); };
    PutRecordWord(m, M::AwakeStart, clock(plan.WakeMinute));
    PutRecordWord(m, M::AsleepStart, clock(plan.SleepMinute));
    const int periods[2][3] = {{plan.WakeMinute / 60, plan.WakeMinute % 60, plan.AwakeEvery},
                               {plan.SleepMinute / 60, plan.SleepMinute % 60, plan.AsleepEvery}};
    // Rows of start hour, start minute and interval, one per period at Periods + PeriodSize * q.
    // The first-generation study writes {7, 0, 15} and {23, 0, 30}.
    for (std::size_t q = 0; q < 2; ++q)
        for (std::size_t k = 0; k < M::PeriodSize; ++k)
            m[M::Periods + M::PeriodSize * q + k] = static_cast<uint8_t>(periods[q][k]);
    return m;
}

TKestrelboxConfigRec KestrelboxRecord(const TestPlan& plan, const TQuelvinProPatientData& patient) {
    using K = KestrelboxConfigOfs;
    TKestrelboxConfigRec k{};
    k[K::AmuSwVer] = 0x21;  // 02.01
    k[K::AmuHwVer] = 0x10;  // 01.00
    k[K::SiteId] = 3;
    PutText(k, K::PatientId, 12, patient.ID);
    k[K::ReportOn] = 1;
    k[K::QltOn] = 1;
    // Copied as LimitCount consecutive bytes starting at Limits.
    const uint8_t limits[K::LimitCount] = {250, 70, 80, 150, 40, 60, 120, 20, 80};
    std::copy(std::begin(limits), std::end(limits), k.begin() + K::Limits);
    k[K::GtHr] = 200;
    k[K::LtHr] = 40;
    k[K::DelHr] = 60;
    k[K::MaxPrs] = 220;
    k[K::DeflRt] = 3;
    k[K::DisplayOn] = 1;
    k[K::StrStp] = 1;
    k[K::NumPeriods] = 2;
    // Each period keeps only its start hour and interval, so the minutes are dropped. The
    // older-model plan gives (6, 30) and (22, 60), with its 06:30 wake stored as hour 6.
    k[K::PeriodPairs] = static_cast<uint8_t>(plan.WakeMinute / 60);
    k[K::PeriodPairs + 1] = static_cast<uint8_t>(plan.AwakeEvery);
    k[K::PeriodPairs + 2] = static_cast<uint8_t>(plan.SleepMinute / 60);
    k[K::PeriodPairs + 3] = static_cast<uint8_t>(plan.AsleepEvery);
    k[K::NumRetry] = k[K::NumRetry + 1] = 1;
    k[K::StYear] = static_cast<uint8_t>(plan.Year % 100);
    // This span runs from the sleep time to the wake time and, unlike the period pairs, keeps the
    // minutes.
    k[K::FromHr] = static_cast<uint8_t>(plan.SleepMinute / 60);
    k[K::FromMin] = static_cast<uint8_t>(plan.SleepMinute % 60);
    k[K::ToHr] = static_cast<uint8_t>(plan.WakeMinute / 60);
    k[K::ToMin] = static_cast<uint8_t>(plan.WakeMinute % 60);
    k[K::AmuType] = 1;
    return k;
}

// A study file signed as the program signs it (its personal texts are always written encrypted), then the
// patient record.
void WritePatient(TQuelvinProFile& file, const TQuelvinProPatientData& patient) {
    file.SetFormat2Signature();
    file.SetPatientData(patient);
}

// --- the files ---------------------------------------------------------------------------------------------

TQuelvinProPatientData FullPatient() {
    TQuelvinProPatientData p;
    p.Name = "Anna Whitfield";
    p.ID = "QD-100245";
    // Ten address lines, with the unused ones left empty.
    p.Address = {"14 Larch Avenue", "Apartment 3", "Millbrook", "MB4 7QT", "", "", "", "", "", ""};
    p.Phone = "555-0142";
    p.Race = "White";
    p.Gender = "Female";
    p.Birthday = "04/17/1962";
    p.Height = "168 cm";
    p.Weight = "71 kg";
    p.AwakeSysThresh = 135;
    p.AwakeDiaThresh = 85;
    p.AsleepSysThresh = 120;
    p.AsleepDiaThresh = 70;
    return p;
}

// A second-generation 24-hour test with everything a test can hold.
void WriteFullStudy(TQuelvinProFile& file) {
    const TQuelvinProPatientData patient = FullPatient();
    WritePatient(file, patient);
    // Opens a fresh test, so the readings and configuration below go into it.
    file.SelectNewTest();

    TestPlan plan;
    plan.Year = 2025, plan.Month = 3, plan.Day = 10;
    // Readings run from 09:20 on the first day to 09:00 on the next, every 20 minutes from 07:00
    // to 22:00 and every 30 minutes otherwise.
    plan.FirstMinute = 9 * 60 + 20;
    plan.LastMinute = kMinutesPerDay + 9 * 60;
    plan.WakeMinute = 7 * 60, plan.SleepMinute = 22 * 60;
    plan.AwakeEvery = 20, plan.AsleepEvery = 30;
    plan.Awake = {142, 89, 78, 12};
    plan.Asleep = {121, 72, 62, 8};
    plan.Seed = 20250310;
    std::vector<TBPRec> readings = PlanReadings(plan);

    // Two readings the clinician excluded (a cough and a bumped cuff), one the monitor took without a
    // pressure (motion), and the patient's symptom marker between two readings.
    for (const auto& [hour, minute, sys, dia] : {std::tuple(11, 40, 214, 131), std::tuple(17, 0, 96, 38)}) {
        // Picks the first reading at or after each time on day 0 and overwrites its pressures
        // while keeping its rate.
        TBPRec& r = readings[ReadingIndexAt(readings, plan, 0, hour, minute)];
        SetPressures(r, sys, dia, r.HR);
        r.Status = bpsExcluded;
    }
    TBPRec& motion = readings[ReadingIndexAt(readings, plan, 0, 13, 20)];
    // All three values are zeroed, so the recomputed MAP comes from 0 and 0.
    SetPressures(motion, 0, 0, 0);
    motion.Code = 2;  // too much motion
    motion.Status = bpsNoBloodPressure;
    TBPRec marker = ReadingAt(plan, 15 * 60 + 47);
    marker.Code = 89;  // symptom marked
    marker.Status = bpsEventMarker;
    // The marker goes in before the first reading at or after 15:47, which keeps time order and
    // moves every later reading up by one index.
    readings.insert(readings.begin() + static_cast<std::ptrdiff_t>(ReadingIndexAt(readings, plan, 0, 15, 47)),
                    marker);

    // Indices are looked up after the insertion, so they point into the final vector. The 15:47
    // lookup finds the marker itself, because its key equals the target.
    const std::map<std::size_t, std::string> diary = {
        {ReadingIndexAt(readings, plan, 0, 9, 20), "Monitor fitted at the clinic"},
        {ReadingIndexAt(readings, plan, 0, 12, 40), "Lunch"},
        {ReadingIndexAt(readings, plan, 0, 15, 47), "Headache, felt dizzy"},
        {ReadingIndexAt(readings, plan, 0, 18, 20), "Walked home"},
        {ReadingIndexAt(readings, plan, 0, 22, 0), "Went to bed"},
        {ReadingIndexAt(readings, plan, 1, 6, 30), "Woke up"},
        {ReadingIndexAt(readings, plan, 1, 7, 40), "Took morning tablets"}};
    WriteTestReadings(file, readings, diary);
    // Called after the readings, with a record built from the same plan.
    file.SetMerlo2Config(Merlo2Record(plan, patient));

    file.SetReferringPhysician("Dr. Martin Ogden");
    file.SetInterpretingPhysician("Dr. Helen Price");
    file.SetMedications({"Ramipril 5 mg once daily", "Atorvastatin 20 mg at night"});
    file.SetComments({"Diary kept well; slept from 22:00 to 06:30.", "Headache in the afternoon of day 1."});
    file.SetClinicalInterp({"Daytime mean above threshold; nocturnal dip present.",
                            "Office readings higher than ambulatory: white-coat effect likely."});
    file.SetStudyReason(0, "Office readings high, home readings normal");
    const TDateTime office = EncodeDate(2025, 3, 3);
    file.SetPreStudyReadings(1, 162, 98, 158, 96, office);
    file.SetPreStudyReadings(2, 156, 95, 154, 94, office + 2);
    file.SetPreStudyReadings(3, 160, 97, 151, 92, office + 4);
}

TQuelvinProPatientData SecondPatient() {
    TQuelvinProPatientData p;
    p.Name = "Robert Kimura";
    p.ID = "QD-100311";
    p.Address = {"2 Harbour Road", "Eastwick", "EW1 2AB", "", "", "", "", "", "", ""};
    p.Phone = "555-0178";
    p.Gender = "Male";
    p.Birthday = "11/02/1955";
    p.Height = "181 cm";
    p.Weight = "92 kg";
    return p;
}

// One patient, two second-generation tests: before treatment and six weeks into it.
void WriteTwoTests(TQuelvinProFile& file) {
    const TQuelvinProPatientData patient = SecondPatient();
    WritePatient(file, patient);

    struct Visit {
        int Month, Day;
        Pressures Awake, Asleep;
        int Reason;
        const char* Note;
    };
    // The two visits differ in date, mean pressures and study reason; everything else in their
    // plans is the same.
    const Visit visits[] = {
        {1, 20, {151, 94, 82, 12}, {138, 84, 68, 9}, 1, "Borderline readings at the clinic"},
        {3, 3, {134, 84, 74, 10}, {117, 70, 60, 8}, 2, "Six weeks of amlodipine 5 mg"}};
    // One seed per visit, incremented, so the tests differ from each other yet stay the same from
    // run to run.
    uint32_t seed = 20250120;
    for (const Visit& visit : visits) {
        file.SelectNewTest();
        TestPlan plan;
        plan.Year = 2025, plan.Month = visit.Month, plan.Day = visit.Day;
        plan.FirstMinute = 10 * 60;
        // Readings run from 10:00 to 09:30 on the next day; 30-minute steps from 10:00 meet the
        // 23:00 sleep start exactly.
        plan.LastMinute = kMinutesPerDay + 9 * 60 + 30;
        plan.WakeMinute = 6 * 60 + 30, plan.SleepMinute = 23 * 60;
        plan.AwakeEvery = 30, plan.AsleepEvery = 60;
        plan.Awake = visit.Awake;
        plan.Asleep = visit.Asleep;
        plan.Seed = seed++;
        // These tests carry no diary comments.
        WriteTestReadings(file, PlanReadings(plan));
        file.SetMerlo2Config(Merlo2Record(plan, patient));
        file.SetReferringPhysician("Dr. Sara Lindqvist");
        file.SetInterpretingPhysician("Dr. Helen Price");
        file.SetStudyReason(visit.Reason, visit.Note);
    }
    file.SetMedications({"Amlodipine 5 mg once daily"});
}

// A test of the older model, as an import from its own files leaves it.
void WriteOlderModel(TQuelvinProFile& file) {
    // Only name, ID and phone are set; every other patient field keeps its default.
    TQuelvinProPatientData patient;
    patient.Name = "Margaret Lowe";
    patient.ID = "OLD-0042";
    patient.Phone = "555-0119";
    WritePatient(file, patient);
    file.SelectNewTest();
    TestPlan plan;
    plan.Year = 2003, plan.Month = 9, plan.Day = 15;
    plan.FirstMinute = 8 * 60 + 30;
    plan.LastMinute = kMinutesPerDay + 8 * 60;
    plan.WakeMinute = 6 * 60 + 30, plan.SleepMinute = 22 * 60;
    plan.AwakeEvery = 30, plan.AsleepEvery = 60;
    plan.Awake = {148, 86, 72, 12};
    plan.Asleep = {129, 74, 64, 8};
    plan.Seed = 20030915;
    WriteTestReadings(file, PlanReadings(plan));
    // This test gets a Kestrelbox record instead of a Merlo one.
    file.SetKestrelboxConfig(KestrelboxRecord(plan, patient));
}

// A first-generation test with the monitor's own sleep and wake events.
void WriteFirstGeneration(TQuelvinProFile& file) {
    TQuelvinProPatientData patient;
    patient.Name = "Thomas Reyes";
    patient.ID = "QD-090017";
    patient.Gender = "Male";
    patient.Birthday = "06/30/1971";
    WritePatient(file, patient);
    file.SelectNewTest();
    TestPlan plan;
    plan.Year = 2009, plan.Month = 5, plan.Day = 4;
    plan.FirstMinute = 9 * 60;
    plan.LastMinute = kMinutesPerDay + 8 * 60 + 45;
    plan.WakeMinute = 7 * 60, plan.SleepMinute = 23 * 60;
    plan.AwakeEvery = 15, plan.AsleepEvery = 30;
    plan.Awake = {128, 82, 70, 10};
    plan.Asleep = {112, 66, 58, 7};
    plan.Seed = 20090504;
    std::vector<TBPRec> readings = PlanReadings(plan);
    // Event class 1, its sub-code in HR: 50 went to sleep, 51 woke up.
    for (const auto& [day, hour, minute, event] : {std::tuple(0, 22, 52, 50), std::tuple(1, 6, 41, 51)}) {
        TBPRec e = ReadingAt(plan, day * kMinutesPerDay + hour * 60 + minute);
        e.Code = 1;
        e.HR = static_cast<uint16_t>(event);
        e.Status = bpsEventMarker;
        readings.insert(
            readings.begin() + static_cast<std::ptrdiff_t>(ReadingIndexAt(readings, plan, day, hour, minute)),
            e);
    }
    WriteTestReadings(file, readings);
    // The reading count in the record includes the two inserted events.
    file.SetMerlo1Config(Merlo1Record(plan, patient, readings.size()));
}

}  // namespace

const std::vector<DemoStudy>& DemoStudies() {
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<DemoStudy> studies = {
        {"Whitfield Anna - 24-hour test.qvp", "second-generation 24-hour test with notes", WriteFullStudy},
        {"Kimura Robert - two tests.qvp", "second generation, two tests of one patient", WriteTwoTests},
        {"Lowe Margaret - older model.qvp", "older-model test", WriteOlderModel},
        {"Reyes Thomas - first generation.qvp", "first-generation test", WriteFirstGeneration},
    };
    return studies;
}

}  // namespace demodata
