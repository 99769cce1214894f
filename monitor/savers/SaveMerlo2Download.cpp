#include "monitor/savers/SaveMerlo2Download.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/Bcd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quelvin {

namespace {

constexpr int kStudyDateCaption = 7;
constexpr int kBadReadingComment = 461;
constexpr int kDeviceWithSubtype = 4;

TDateTime WholeDay(TDateTime value) {
    return std::trunc(value);
}

// Minutes past midnight as a day fraction; hours past 23 stay what they say instead of failing an encode.
TDateTime TimeOfDay(const TM2DllBPRec& r) {
    return (r.Hour * 60 + r.Minute) / 1440.0;
}

struct StudyDay {
    TDateTime date = 0;   // the study date of the record (a whole day)
    TDateTime start = 0;  // the readings' first day; with `shift` the first reading's date and time
    bool shift = false;   // the readings are placed from `start` in the spacing the monitor recorded
};

StudyDay ChooseStudyDay(const TM2UploadRecord& record, const Merlo2SaveInputs& inputs) {
    const TDateTime t0 = merlo2save::TimestampValue(record.Timestamps[0]);
    const TDateTime t4 = merlo2save::TimestampValue(record.Timestamp4);
    const TDateTime later = WholeDay(t0 > t4 ? t0 : t4);
    // With no usable timestamp the study is taken to have started yesterday; never day 0 (1899).
    const auto yesterday = [&] { return (inputs.Now ? inputs.Now() : Now()) - 1.0; };
    StudyDay day;
    if (inputs.PromptForStudyDate) {
        TDateTime proposal = later != 0 ? later : WholeDay(yesterday());
        if (inputs.PromptDate) inputs.PromptDate(GetResourceString(kStudyDateCaption), proposal);
        day.date = day.start = WholeDay(proposal);
    } else if (t0 == 0) {
        day.start = yesterday();
        day.date = WholeDay(day.start);
        day.shift = true;
    } else {
        day.date = day.start = later;
    }
    return day;
}

// Month, day and two-digit year of `value`; returns all its fields (the shifted readings take the time too).
DateTimeParts PutDateFields(TBPRec& rec, TDateTime value) {
    DateTimeParts parts;
    DecodeDateTime(value, parts);
    rec.Month = static_cast<uint8_t>(parts.Month);
    rec.Day = static_cast<uint8_t>(parts.Day);
    rec.Year = static_cast<uint8_t>(parts.Year % 100);
    return parts;
}

TBPRec ToBPRec(const TM2DllBPRec& r) {
    TBPRec rec;
    rec.Sys = r.Systolic;
    rec.Dia = r.Diastolic;
    rec.HR = r.HeartRate;
    rec.MAP = r.MAP;
    rec.Hour = r.Hour;
    rec.Minute = r.Minute;
    rec.Flags = (r.Flags & 0x80) != 0 ? 4 : 0;
    rec.Code = r.Code;
    rec.Status = DownloadStatus(r.Valid == 0 || r.Diastolic == 0, r.Code);
    return rec;
}

void WriteReadings(TQuelvinProFile& study, std::span<const TM2DllBPRec> readings, const StudyDay& studyDay) {
    TDateTime day = studyDay.start;
    const TDateTime first = readings.empty() ? 0 : TimeOfDay(readings[0]);
    int previous = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const TM2DllBPRec& r = readings[i];
        TBPRec rec = ToBPRec(r);
        const int minuteOfDay = r.Hour * 60 + r.Minute;
        if (minuteOfDay < previous) day += 1.0;
        previous = minuteOfDay;
        if (studyDay.shift) {
            const DateTimeParts parts = PutDateFields(rec, TimeOfDay(r) + day - first);
            rec.Hour = static_cast<uint8_t>(parts.Hour);
            rec.Minute = static_cast<uint8_t>(parts.Minute);
        } else {
            PutDateFields(rec, day);
        }
        const auto n = static_cast<int32_t>(i + 1);
        study.WriteReading(n, rec);
        if (r.Valid == 1)
            CommentFromReadingText(study, n);
        else
            study.SetReadingComment(n, GetResourceString(kBadReadingComment));
    }
}

}  // namespace

namespace merlo2save {

TDateTime TimestampValue(const TM2DateTime& stamp) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (stamp.Valid != 1 || !TryEncodeDate(stamp.Year, stamp.Month, stamp.Day, date) ||
        !TryEncodeTime(stamp.Hour, stamp.Minute, stamp.Second, 0, time))
        return 0;
    return date + time;
}

TMerlo2ConfigRec BuildConfig(const TM2UploadRecord& record, TDateTime studyDate) {
    using Ofs = Merlo2ConfigOfs;
    TMerlo2ConfigRec config{};
    std::memcpy(&config[Ofs::PatientId], &record.HostData[32], Ofs::PatientIdLength);
    std::memcpy(&config[Ofs::PatientName], &record.HostData[0], Ofs::PatientNameLength);
    std::memcpy(&config[Ofs::FirmwareVersion], record.Firmware, Ofs::FirmwareVersionLength);
    const auto date = std::bit_cast<std::array<uint8_t, sizeof(double)>>(studyDate);
    static_assert(std::endian::native == std::endian::little, "the record stores a little-endian double");
    std::copy(date.begin(), date.end(), config.begin() + Ofs::StudyDate);
    config[Ofs::AsleepHour] = record.HostData[48];
    config[Ofs::AsleepMinute] = record.HostData[49];
    config[Ofs::AwakeHour] = record.HostData[50];
    config[Ofs::AwakeMinute] = record.HostData[51];
    PutRecordWord(config, Ofs::MaxPressure, record.MaxPressure);
    config[Ofs::Display] = record.DisplayEnabled != 0 ? 1 : 0;
    config[Ofs::StartKey] = record.StartKeyEnabled != 0 ? 1 : 0;
    for (std::size_t i = 0; i < Ofs::ScheduleCount; ++i) {
        const TM2ScheduleEntry& entry = record.Schedule[i];
        const std::size_t at = Ofs::Schedule + Ofs::ScheduleEntrySize * i;
        config[at] = IntToBCD(entry.Hour);
        config[at + 1] = IntToBCD(entry.Minute);
        config[at + 2] = entry.Interval;  // interval code and kind stay raw
        config[at + 3] = entry.Kind;
    }
    return config;
}

}  // namespace merlo2save

void SaveMerlo2Download(TQuelvinProFile& study, const std::string& fileName, const TM2UploadRecord& record,
                        std::span<const TM2DllBPRec> readings, const Merlo2SaveInputs& inputs) {
    study.Open(fileName);
    // The prompt comes before the batch: nothing uncommitted waits behind a modal dialog.
    const StudyDay day = ChooseStudyDay(record, inputs);
    const std::span<const TM2DllBPRec> saved =
        readings.first(std::min<std::size_t>(record.ReadingCount, readings.size()));
    AppendTest(study, inputs.BeforeReadings, [&] {
        // The record goes first: the comments take the monitor kind from it.
        study.SetMerlo2Config(merlo2save::BuildConfig(record, day.date));
        if (inputs.Device == kDeviceWithSubtype) study.SetMerlo2Subtype(1);
        WriteReadings(study, saved, day);
        const auto count = static_cast<int32_t>(saved.size());
        study.SetReadingCount(count);
        WriteTestTimes(study, count);
        study.SetFormat2Signature();
    });
}

}  // namespace quelvin
