#pragma once
// The caliper editor without its window: one caliper of a list worked on as a copy whose start and stop are
// whole minutes from the study's begin (the bars' positions), the bars kept in order and within the study,
// the texts of the window's values and duration, and the name checks of Save.

#include "core/stats/Statistics.h"
#include "core/studyfile/Calipers.h"
#include "ui/review/CaliperTexts.h"

#include <array>
#include <functional>
#include <string>

namespace quelvin {

// The statistics of the valid readings inside a window (normally the main window's TStatistics).
using WindowSummaryProvider =
    std::function<void(const TTimeWindow& window, std::array<TStatValues, StatVariableCount>& values)>;

class CaliperEditorModel {
public:
    static constexpr int PageStep = 15;
    static constexpr int JogStep = 1;

    // Minutes from `begin` to `time`, seconds dropped; 0 before the begin.
    static int MinutesFrom(TDateTime begin, TDateTime time);
    // The time `minutes` after `begin`: at 0 ms for a start, at 999 ms for a stop.
    static TDateTime TimeAt(TDateTime begin, int minutes, bool stop);

    // Works on a copy of the list's current item.
    CaliperEditorModel(const TCalipersList& list, WindowSummaryProvider provider);

    // The bars' range and tick gap.
    int Maximum() const { return maximum_; }
    int TickGap() const { return maximum_ / 25; }
    // The bars' positions for the caliper as it came (the copy's times are already those of the positions).
    int StartPosition() const { return startPosition_; }
    int StopPosition() const { return stopPosition_; }

    // A bar moved to `position` while the other stands at `other`: the position the bar must take (the start
    // never passes the stop); the copy's start or stop becomes its time.
    int MoveStart(int position, int stopPosition);
    int MoveStop(int position, int startPosition);
    // A jog of the copy's start or stop by `minutes` (positive up), kept within the study: the bar's new
    // position. The bar's move then sets the time.
    int JogStart(int minutes) const;
    int JogStop(int minutes) const;

    const TCalipersRec& Working() const { return working_; }
    std::string StartText() const { return CaliperTimeText(working_.StartTime); }
    std::string StopText() const { return CaliperTimeText(working_.StopTime); }
    std::string DurationText() const { return CaliperDurationText(working_.StartTime, working_.StopTime); }
    CaliperValueTexts Values() const;

    enum class NameCheck { Ok, Blank, NotUnique };
    // The name as Save checks it: trimmed not empty, and no other caliper of the list has it (trimmed, any
    // letter case). The list's current item does not change.
    NameCheck CheckName(const std::string& name) const;
    static const char* NameCheckText(NameCheck check);
    // A checked name: the copy, named with the trimmed name, replaces the list's current item. False (nothing
    // changed) when the name does not pass.
    bool Save(TCalipersList& list, const std::string& name);

private:
    int Jog(TDateTime time, int minutes) const;

    const TCalipersList& list_;
    int editedIndex_;
    WindowSummaryProvider provider_;
    TDateTime begin_;
    TDateTime end_;
    int maximum_;
    int startPosition_;
    int stopPosition_;
    TCalipersRec working_;
};

}  // namespace quelvin
