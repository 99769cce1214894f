/*
 * Saves a second-generation download as one new test. Readings are first capped at the record's
 * reading count, then given their days in one of three ways. With a study-date prompt, days count
 * forward from the date the prompt leaves. Without a study start, they count back from the
 * download moment. Otherwise they count forward from the later of the two record timestamps. The
 * configuration, readings, count, test times and format signature are then committed in one
 * AppendTest. A notice of inferred dates follows only after that commit.
 */
#include "monitor/savers/SaveMerlo2Download.h"

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/text/Bcd.h"
#include "core/text/Format.h"
#include "monitor/MonitorFamily.h"
#include "monitor/savers/ReadingDays.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

namespace quelvin {

namespace {

constexpr int kStudyDateCaption = 7;
constexpr int kBadReadingComment = 461;

// Drops the time of day: 45000.75 becomes 45000.
TDateTime WholeDay(TDateTime value) {
    return std::trunc(value);
}

// 14:30 gives 870.
int MinuteOfDay(TDateTime value) {
    DateTimeParts parts;
    DecodeDateTime(value, parts);
    return parts.Hour * 60 + parts.Minute;
}

// How the readings are dated: the record's study date and each reading's day.
struct DatedReadings {
    TDateTime studyDate = 0;      // a whole day
    std::vector<TDateTime> days;  // one whole day per reading
    bool inferred = false;        // no study start: the days were counted back from `latest`
    TDateTime latest = 0;
    bool byMonitorClock = false;
};

DatedReadings DateReadings(const TM2UploadRecord& record, std::span<const TM2DllBPRec> readings,
                           const Merlo2SaveInputs& inputs) {
    std::vector<int> minutes;
    minutes.reserve(readings.size());
    for (const TM2DllBPRec& r : readings) minutes.push_back(r.Hour * 60 + r.Minute);
    // An invalid or impossible timestamp reads as 0, so `later` is 0 only when neither timestamp
    // is usable.
    const TDateTime t0 = merlo2save::TimestampValue(record.Timestamps[0]);
    const TDateTime t4 = merlo2save::TimestampValue(record.Timestamp4);
    const TDateTime later = WholeDay(t0 > t4 ? t0 : t4);
    const TDateTime present = inputs.Now ? inputs.Now() : Now();
    // With no usable timestamp the proposal is yesterday; never day 0 (1899).
    const TDateTime yesterday = WholeDay(present - 1.0);
    DatedReadings dated;
    // The prompt takes precedence over both timestamp cases.
    if (inputs.PromptForStudyDate) {
        TDateTime proposal = later != 0 ? later : yesterday;
        if (inputs.PromptDate) inputs.PromptDate(GetResourceString(kStudyDateCaption), proposal);
        // Whatever `proposal` holds after the prompt is truncated to a whole day.
        dated.studyDate = WholeDay(proposal);
        dated.days = DaysForward(minutes, dated.studyDate);
    } else if (t0 == 0) {
        dated.inferred = true;
        dated.latest = merlo2save::DownloadMoment(record, present, dated.byMonitorClock);
        dated.days = DaysBackFrom(minutes, dated.latest);
        // With no readings there is no first day, so the study date falls back to yesterday.
        dated.studyDate = dated.days.empty() ? yesterday : dated.days.front();
    } else {
        // The start minute applies only when t0 is the later stamp, so readings are dated from the
        // later of the two stamps. With t0 at 22:00 (1320), a first reading at 01:00 (60) lands on
        // the day after.
        dated.studyDate = later;
        // The readings came after the study start: one earlier in the day is on a later day.
        dated.days = DaysForward(minutes, later, t0 >= t4 ? MinuteOfDay(t0) : 0);
    }
    return dated;
}

// The log line of inferred dates: the readings' first and last date and time, and what they count back from.
std::string InferredLine(std::span<const TM2DllBPRec> readings, const DatedReadings& dated) {
    // Adds the reading's minutes as a day fraction: 870 minutes is 0.604 days.
    const auto at = [&](std::size_t i) {
        return DateTimeToIniText(dated.days[i] + (readings[i].Hour * 60 + readings[i].Minute) / 1440.0);
    };
    // Called only with at least one reading, so the last index is never below 0.
    return Format(
        "Reading dates inferred: the monitor reported no study start; %d readings dated %s to %s at "
        "their recorded times, the last one not after %s (%s).",
        {static_cast<int>(readings.size()), at(0), at(readings.size() - 1), DateTimeToIniText(dated.latest),
         std::string(dated.byMonitorClock ? "the monitor's clock" : "the present time")});
}

// Month, day and two-digit year of `day`.
void PutDateFields(TBPRec& rec, TDateTime day) {
    DateTimeParts parts;
    DecodeDateTime(day, parts);
    rec.Month = static_cast<uint8_t>(parts.Month);
    rec.Day = static_cast<uint8_t>(parts.Day);
    // The year keeps two digits: 2024 is stored as 24.
    rec.Year = static_cast<uint8_t>(parts.Year % 100);
}

TBPRec ToBPRec(const TM2DllBPRec& r) {
    TBPRec rec;
    rec.Sys = r.Systolic;
    rec.Dia = r.Diastolic;
    rec.HR = r.HeartRate;
    rec.MAP = r.MAP;
    rec.Hour = r.Hour;
    rec.Minute = r.Minute;
    // Only bit 0x80 survives, as flag 4; all other flag bits are dropped.
    rec.Flags = (r.Flags & 0x80) != 0 ? 4 : 0;
    rec.Code = r.Code;
    // A reading counts as failed when Valid is 0 or the diastolic is 0.
    rec.Status = DownloadStatus(r.Valid == 0 || r.Diastolic == 0, r.Code);
    return rec;
}

void WriteReadings(TQuelvinProFile& study, std::span<const TM2DllBPRec> readings,
                   const std::vector<TDateTime>& days) {
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const TM2DllBPRec& r = readings[i];
        TBPRec rec = ToBPRec(r);
        // `days` is computed from the same capped span, so it holds exactly one day per reading.
        PutDateFields(rec, days[i]);
        const auto n = static_cast<int32_t>(i + 1);
        study.WriteReading(n, rec);
        // Only Valid exactly 1 takes its comment from the reading text; every other value gets the
        // bad-reading text.
        if (r.Valid == 1)
            CommentFromReadingText(study, n);
        else
            study.SetReadingComment(n, GetResourceString(kBadReadingComment));
    }
}

}  // namespace

namespace merlo2save {

// Valid must be 1 and both the date and the time must encode; otherwise 0, which callers treat as
// no timestamp (month 13 gives 0).
TDateTime TimestampValue(const TM2DateTime& stamp) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (stamp.Valid != 1 || !TryEncodeDate(stamp.Year, stamp.Month, stamp.Day, date) ||
        !TryEncodeTime(stamp.Hour, stamp.Minute, stamp.Second, 0, time))
        return 0;
    return date + time;
}

TDateTime DownloadMoment(const TM2UploadRecord& record, TDateTime present, bool& byMonitorClock) {
    const TDateTime clock = TimestampValue(record.Clock);
    // The monitor's clock is used only when it is valid and within one day of the present; a clock
    // three days off gives the present time.
    byMonitorClock = clock != 0 && std::abs(clock - present) <= 1.0;
    return byMonitorClock ? clock : present;
}

TMerlo2ConfigRec BuildConfig(const TM2UploadRecord& record, TDateTime studyDate) {
    using Ofs = Merlo2ConfigOfs;
    TMerlo2ConfigRec config{};
    // Fixed-length copies: the ID from host byte 32, the name from host byte 0.
    std::memcpy(&config[Ofs::PatientId], &record.HostData[32], Ofs::PatientIdLength);
    std::memcpy(&config[Ofs::PatientName], &record.HostData[0], Ofs::PatientNameLength);
    std::memcpy(&config[Ofs::FirmwareVersion], record.Firmware, Ofs::FirmwareVersionLength);
    // The study date's double is stored byte for byte; the assertion keeps that byte order
    // little-endian.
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
        // Hour and minute go in as BCD, so 23 becomes 0x23.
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
    // The record's count caps the readings: with a count of 40 and 45 readings, 40 are saved.
    // Fewer readings than the count are all kept.
    const std::span<const TM2DllBPRec> saved =
        readings.first(std::min<std::size_t>(record.ReadingCount, readings.size()));
    // The prompt comes before the batch: nothing uncommitted waits behind a modal dialog.
    const DatedReadings dated = DateReadings(record, saved, inputs);
    AppendTest(study, inputs.BeforeReadings, [&] {
        // The record goes first: the comments take the monitor kind from it.
        study.SetMerlo2Config(merlo2save::BuildConfig(record, dated.studyDate));
        // Only devices marked with a subtype get one written.
        if (DeviceOf(inputs.Device).Merlo2Subtype) study.SetMerlo2Subtype(1);
        WriteReadings(study, saved, dated.days);
        const auto count = static_cast<int32_t>(saved.size());
        study.SetReadingCount(count);
        WriteTestTimes(study, count);
        study.SetFormat2Signature();
    });
    // Only inferred dates with at least one reading produce the notice, and only after the commit.
    if (dated.inferred && !saved.empty() && inputs.DatesInferred) {
        // The test is committed: a notice that fails (a result file that cannot be written) must not turn
        // a saved download into a failed one.
        try {
            inputs.DatesInferred(InferredLine(saved, dated));
        } catch (const std::exception& error) {
            LogInfo(std::string("Inferred reading dates not reported: ") + error.what());
        }
    }
}

}  // namespace quelvin
