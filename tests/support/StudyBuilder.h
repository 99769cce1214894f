#pragma once
// Readings, monitor configurations and tests written into study files the way the program writes them, for
// the study-file tests and the benchmarks. Every reading is of June 2005.

#include "core/studyfile/BPRec.h"
#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/QuelvinProFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A reading at hh:mm on June `day`, 2005, with the MAP the program computes from the pressures.
inline quelvin::TBPRec JuneReading(int day, int hour, int minute, uint16_t sys = 120, uint16_t dia = 80,
                                   uint16_t hr = 70, uint8_t status = quelvin::bpsValid) {
    quelvin::TBPRec r;
    r.Sys = sys;
    r.Dia = dia;
    r.HR = hr;
    r.MAP = quelvin::ReadingMAP(sys, dia);
    r.Hour = static_cast<uint8_t>(hour);
    r.Minute = static_cast<uint8_t>(minute);
    r.Month = 6;
    r.Day = static_cast<uint8_t>(day);
    r.Year = 5;
    r.Status = status;
    return r;
}

// A reading `minutes` after 08:00 on June `firstDay`, 2005, on a later day when the minutes reach past
// midnight.
inline quelvin::TBPRec ReadingAfterEight(int firstDay, int minutes, uint16_t sys = 120, uint16_t dia = 80,
                                         uint16_t hr = 70, uint8_t status = quelvin::bpsValid) {
    const int total = 8 * 60 + minutes;
    return JuneReading(firstDay + total / (24 * 60), total / 60 % 24, total % 60, sys, dia, hr, status);
}

// Reading `i` of a series `step` minutes apart from 08:00 on June `firstDay`, its pressures and rate varying
// from one reading to the next (Sys 110..149, Dia 70..94, HR 60..89).
inline quelvin::TBPRec VariedReading(int i, int firstDay, int step) {
    return ReadingAfterEight(firstDay, i * step, static_cast<uint16_t>(110 + i % 40),
                             static_cast<uint16_t>(70 + i % 25), static_cast<uint16_t>(60 + i % 30));
}

// The time of a reading, as the study file stores begin and end dates.
inline quelvin::TDateTime TimeOf(const quelvin::TBPRec& r) {
    return quelvin::TQuelvinProFile::EncodeReadingTime(r.Year, r.Month, r.Day, r.Hour, r.Minute);
}

// A second-generation configuration whose awake period starts at `awakeHour` and asleep at `asleepHour`.
inline quelvin::TMerlo2ConfigRec Merlo2Config(uint8_t awakeHour, uint8_t asleepHour) {
    quelvin::TMerlo2ConfigRec config{};
    config[quelvin::Merlo2ConfigOfs::AwakeHour] = awakeHour;
    config[quelvin::Merlo2ConfigOfs::AsleepHour] = asleepHour;
    return config;
}

// An older-model configuration whose awake period starts at wakeHour:wakeMinute and asleep at
// sleepHour:sleepMinute.
inline quelvin::TKestrelboxConfigRec KestrelboxConfig(int wakeHour, int wakeMinute, int sleepHour,
                                                      int sleepMinute) {
    quelvin::TKestrelboxConfigRec k{};
    k[quelvin::KestrelboxConfigOfs::ToHr] = static_cast<uint8_t>(wakeHour);
    k[quelvin::KestrelboxConfigOfs::ToMin] = static_cast<uint8_t>(wakeMinute);
    k[quelvin::KestrelboxConfigOfs::FromHr] = static_cast<uint8_t>(sleepHour);
    k[quelvin::KestrelboxConfigOfs::FromMin] = static_cast<uint8_t>(sleepMinute);
    return k;
}

// Writes the readings as readings 1..n of the current test and sets its count to n.
inline void WriteReadings(quelvin::TQuelvinProFile& file, const std::vector<quelvin::TBPRec>& readings) {
    for (std::size_t i = 0; i < readings.size(); ++i)
        file.WriteReading(static_cast<int32_t>(i + 1), readings[i]);
    file.SetReadingCount(static_cast<int32_t>(readings.size()));
}

// The second-generation download saver's sequence on an open object, in one batch: open the file, a new
// test with a configuration awake from 07 and asleep from 22, each reading with the comment its code gives,
// the count, the begin and end dates (those given, else the first and last readings' times, read back as the
// saver reads them), the Format 2 signature and the CRC.
struct TestDates {
    quelvin::TDateTime Begin = 0;
    quelvin::TDateTime End = 0;
};
inline void SaveDownload(quelvin::TQuelvinProFile& file, const std::string& path, int count,
                         const std::function<quelvin::TBPRec(int)>& reading,
                         std::optional<TestDates> dates = std::nullopt) {
    auto batch = file.Batch();
    file.Open(path);
    file.SelectNewTest();
    file.SetMerlo2Config(Merlo2Config(7, 22));
    for (int i = 1; i <= count; ++i) {
        file.WriteReading(i, reading(i));
        file.SetReadingComment(i, file.GetReadingText(i).Comment);
    }
    file.SetReadingCount(count);
    if (count > 0) {
        if (!dates) dates = TestDates{TimeOf(file.ReadReading(1)), TimeOf(file.ReadReading(count))};
        file.SetTestBeginDate(dates->Begin);
        file.SetTestEndDate(dates->End);
    }
    file.SetFormat2Signature();
    file.WriteFileCRC(0);
}

// A study file of `tests` tests of three June readings each, for `patient` with `id`, written by an object of
// its own and closed again (no write guard: the file's lease is not the test's subject).
inline void WritePatientStudy(const std::string& path, const std::string& patient, const std::string& id,
                              int tests) {
    quelvin::TQuelvinProFile maker;
    maker.SetWriteGuard({});
    maker.Open(path);
    quelvin::TQuelvinProPatientData data;
    data.Name = patient;
    data.ID = id;
    maker.SetPatientData(data);
    for (int t = 0; t < tests; ++t) SaveDownload(maker, path, 3, [](int i) { return JuneReading(14, 8, i); });
    maker.Open("");
}

}  // namespace testsupport
