#include "ui/thresholds/ThresholdsModel.h"

#include "core/ini/IniFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/StudyThresholds.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"

#include <algorithm>

namespace quelvin {

namespace {

constexpr int kTimesText = 380;

struct PresetValues {
    ThresholdGroup Group;
    LimitPair Awake;
    LimitPair Asleep;
    int Standard;
};

PresetValues ValuesOf(ThresholdsModel::Preset preset) {
    using P = ThresholdsModel::Preset;
    switch (preset) {
        case P::JNC7AHA:
            return {ThresholdGroup::Global, {135, 85}, {120, 75}, 1};
        case P::ESHAHA:
            return {ThresholdGroup::Global, {135, 85}, {120, 70}, 2};
        case P::CustomDefault:
            return {ThresholdGroup::Custom, {140, 90}, {120, 80}, 0};
        case P::GlobalDefault:
        default:
            return {ThresholdGroup::Global, {140, 90}, {120, 80}, 0};
    }
}

std::size_t Index(ThresholdGroup group) {
    return group == ThresholdGroup::Global ? 0 : 1;
}

std::size_t Index(ThresholdPeriod period) {
    return period == ThresholdPeriod::Awake ? 0 : 1;
}

void HourMinute(int position, int& hour, int& minute) {
    hour = position / 2;
    minute = position % 2 * 30;
}

int16_t Stored(int value) {
    return static_cast<int16_t>(value);
}

}  // namespace

int ThresholdsModel::TimeToPosition(TDateTime time) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(time, hour, minute, second, msec);
    return std::clamp(hour * 2 + minute / 30, 0, LastTimePosition);
}

TDateTime ThresholdsModel::PositionToTime(int position) {
    int hour = 0, minute = 0;
    HourMinute(std::clamp(position, 0, LastTimePosition), hour, minute);
    return EncodeTime(hour % 24, minute, 0, 0);
}

std::string ThresholdsModel::PositionText(int position) {
    int hour = 0, minute = 0;
    HourMinute(position, hour, minute);
    return Format("%2.2d:%2.2d", {hour, minute});
}

LimitPair ThresholdsModel::KeepDiaBelowSys(LimitPair pair) {
    int s = std::clamp(pair.Sys, SysMin, SysMax);
    int d = std::clamp(pair.Dia, DiaMin, DiaMax);
    if (s - d < MinPairGap) {
        d = s - MinPairGap;
        if (d < DiaMin) {
            d = DiaMin;
            s = DiaMin + MinPairGap;
        }
    }
    return {s, d};
}

std::string ThresholdsModel::PairText(LimitPair pair) {
    return Format("%d/%d", {pair.Sys, pair.Dia});
}

void ThresholdsModel::SetAwakePosition(int position) {
    awake_ = std::clamp(position, 0, LastTimePosition);
}

void ThresholdsModel::SetAsleepPosition(int position) {
    asleep_ = std::clamp(position, 0, LastTimePosition);
}

std::string ThresholdsModel::TimesText() const {
    int awakeHour = 0, awakeMinute = 0, asleepHour = 0, asleepMinute = 0;
    HourMinute(awake_, awakeHour, awakeMinute);
    HourMinute(asleep_, asleepHour, asleepMinute);
    return Format(GetResourceString(kTimesText), {awakeHour, awakeMinute, asleepHour, asleepMinute});
}

LimitPair& ThresholdsModel::Pair(ThresholdGroup group, ThresholdPeriod period) {
    return limits_[Index(group)][Index(period)];
}

LimitPair ThresholdsModel::Limits(ThresholdGroup group, ThresholdPeriod period) const {
    return limits_[Index(group)][Index(period)];
}

LimitPair ThresholdsModel::MovePair(ThresholdGroup group, ThresholdPeriod period, LimitPair requested) {
    LimitPair& pair = Pair(group, period);
    pair = KeepDiaBelowSys(requested);
    standard_ = 0;
    return pair;
}

void ThresholdsModel::ApplyPreset(Preset preset) {
    const PresetValues values = ValuesOf(preset);
    MovePair(values.Group, ThresholdPeriod::Awake, values.Awake);
    MovePair(values.Group, ThresholdPeriod::Asleep, values.Asleep);
    standard_ = values.Standard;
}

void ThresholdsModel::ChooseGlobal() {
    globalChosen_ = true;
}

void ThresholdsModel::ChooseCustom() {
    globalChosen_ = false;
    standard_ = 0;
}

void ThresholdsModel::LoadValues(TQuelvinProFile& study, TConfigFile& settings) {
    SetAwakePosition(TimeToPosition(study.GetWakeTime()));
    SetAsleepPosition(TimeToPosition(study.GetSleepTime()));
    const TMonitorKind kind = study.GetMonitorKind();
    timesEditable_ =
        kind == TMonitorKind::Kestrelbox || kind == TMonitorKind::Merlo1 || kind == TMonitorKind::Merlo2;

    int32_t awakeSys = 0, awakeDia = 0, asleepSys = 0, asleepDia = 0;
    globalChosen_ = GetStudyThresholds(study, settings, awakeSys, awakeDia, asleepSys, asleepDia);
    const LimitPair studyAwake{awakeSys, awakeDia};
    const LimitPair studyAsleep{asleepSys, asleepDia};
    const LimitPair globalAwake =
        globalChosen_ ? studyAwake : LimitPair{settings.GetAwakeSysThresh(), settings.GetAwakeDiaThresh()};
    const LimitPair globalAsleep =
        globalChosen_ ? studyAsleep : LimitPair{settings.GetAsleepSysThresh(), settings.GetAsleepDiaThresh()};
    Pair(ThresholdGroup::Global, ThresholdPeriod::Awake) = KeepDiaBelowSys(globalAwake);
    Pair(ThresholdGroup::Global, ThresholdPeriod::Asleep) = KeepDiaBelowSys(globalAsleep);
    Pair(ThresholdGroup::Custom, ThresholdPeriod::Awake) = KeepDiaBelowSys(studyAwake);
    Pair(ThresholdGroup::Custom, ThresholdPeriod::Asleep) = KeepDiaBelowSys(studyAsleep);
    // After the bars, since moving a bar resets it.
    standard_ = globalChosen_ ? settings.GetThresholdStandard() : study.GetThresholdStandard();
}

void ThresholdsModel::SaveSettings(TConfigFile& settings) const {
    if (globalChosen_) settings.SetThresholdStandard(standard_);
    const LimitPair awake = Limits(ThresholdGroup::Global, ThresholdPeriod::Awake);
    const LimitPair asleep = Limits(ThresholdGroup::Global, ThresholdPeriod::Asleep);
    settings.SetAwakeSysThresh(awake.Sys);
    settings.SetAwakeDiaThresh(awake.Dia);
    settings.SetAsleepSysThresh(asleep.Sys);
    settings.SetAsleepDiaThresh(asleep.Dia);
}

void ThresholdsModel::SaveValues(TQuelvinProFile& study, TConfigFile& settings) const {
    {
        const IniBatch batch = study.Batch();
        if (!globalChosen_) study.SetThresholdStandard(static_cast<uint8_t>(standard_));
        TQuelvinProPatientData patient = study.GetPatientData();
        if (globalChosen_) {
            patient.AwakeSysThresh = patient.AwakeDiaThresh = 0;
            patient.AsleepSysThresh = patient.AsleepDiaThresh = 0;
            study.SetThresholdStandard(0);
        } else {
            const LimitPair awake = Limits(ThresholdGroup::Custom, ThresholdPeriod::Awake);
            const LimitPair asleep = Limits(ThresholdGroup::Custom, ThresholdPeriod::Asleep);
            patient.AwakeSysThresh = Stored(awake.Sys);
            patient.AwakeDiaThresh = Stored(awake.Dia);
            patient.AsleepSysThresh = Stored(asleep.Sys);
            patient.AsleepDiaThresh = Stored(asleep.Dia);
        }
        study.SetSleepTime(PositionToTime(asleep_));
        study.SetWakeTime(PositionToTime(awake_));
        study.SetPatientData(patient);
        study.WriteFileCRC();
    }

    // Without a settings file the setters write nothing and there is no file to batch.
    if (!settings.IsOpen()) {
        SaveSettings(settings);
        return;
    }
    const IniBatch batch(settings.the_file());
    SaveSettings(settings);
}

}  // namespace quelvin
