#pragma once
// The thresholds dialog without its widgets: the awake and asleep times of the shown test as half-hour
// positions, the global limits (settings of the current profile) and the study's own limits as two groups of
// systolic/diastolic pairs, which group applies, and the pending standard that OK stores with them.

#include "core/text/DateTime.h"

#include <array>
#include <cstdint>
#include <string>

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;

enum class ThresholdGroup { Global, Custom };
enum class ThresholdPeriod { Awake, Asleep };

struct LimitPair {
    int Sys = 0;
    int Dia = 0;
    bool operator==(const LimitPair&) const = default;
};

class ThresholdsModel {
public:
    // Time bars: one position per half hour; 48 is midnight at the end of the day.
    static constexpr int LastTimePosition = 48;
    static constexpr int TimeTickGap = 2;
    static constexpr int SysMin = 50, SysMax = 250;
    static constexpr int DiaMin = 40, DiaMax = 250;
    // Diastolic stays at least this far below systolic.
    static constexpr int MinPairGap = 5;

    enum class Preset { GlobalDefault, JNC7AHA, ESHAHA, CustomDefault };

    // hours * 2 + minutes div 30.
    static int TimeToPosition(TDateTime time);
    // Time of day, 48 giving 00:00.
    static TDateTime PositionToTime(int position);
    // "%2.2d:%2.2d" of position div 2 and its minutes: 48 shows "24:00".
    static std::string PositionText(int position);
    // Both positions clamped to their bars, then diastolic pulled below systolic (at the diastolic minimum,
    // systolic pushed up instead).
    static LimitPair KeepDiaBelowSys(LimitPair pair);
    // "%d/%d" of the pair.
    static std::string PairText(LimitPair pair);

    // Reads the times of the study's current test, both groups of limits and the pending standard of the
    // group that applies, as the dialog opens.
    void LoadValues(TQuelvinProFile& study, TConfigFile& settings);
    // OK: the pending standard and every study write in one commit of the study, then the standard and the
    // four global limits in one commit of the settings. What raises leaves that file as it was.
    void SaveValues(TQuelvinProFile& study, TConfigFile& settings) const;

    int AwakePosition() const { return awake_; }
    int AsleepPosition() const { return asleep_; }
    void SetAwakePosition(int position);
    void SetAsleepPosition(int position);
    // Only a test whose configuration record holds the times can store them.
    bool TimesEditable() const { return timesEditable_; }
    // Numbered text 380 with the awake time and the asleep time.
    std::string TimesText() const;

    LimitPair Limits(ThresholdGroup group, ThresholdPeriod period) const;
    // A bar of the pair moved: the pair rule, then the pending standard becomes 0. The pair as it now stands.
    LimitPair MovePair(ThresholdGroup group, ThresholdPeriod period, LimitPair requested);
    void ApplyPreset(Preset preset);

    bool GlobalChosen() const { return globalChosen_; }
    // Choosing the study's limits resets the pending standard; choosing the global ones keeps it.
    void ChooseGlobal();
    void ChooseCustom();

    int PendingStandard() const { return standard_; }

private:
    LimitPair& Pair(ThresholdGroup group, ThresholdPeriod period);
    void SaveSettings(TConfigFile& settings) const;

    int awake_ = 0;
    int asleep_ = 0;
    bool timesEditable_ = false;
    // [group][period]
    std::array<std::array<LimitPair, 2>, 2> limits_{};
    bool globalChosen_ = true;
    int standard_ = 0;
};

}  // namespace quelvin
