/*
 * Edits a copy of one caliper of a list, with its start and stop held as whole-minute positions
 * from the study's begin. TimeAt turns a position into a time and MinutesFrom turns a time back
 * into a position. MoveStart and MoveStop clamp one bar against the other and write the copy's
 * time. The jog functions only compute a position, which the caller then passes to a Move
 * function. Save checks the name with CheckName and writes the copy back at the index that was
 * current when the model was built.
 */
#include "ui/review/CaliperEditorModel.h"

#include "core/text/CharSet.h"
#include "core/text/SameText.h"
#include "core/text/SysUtils.h"

#include <algorithm>
#include <limits>

namespace quelvin {

namespace {

constexpr int64_t kMSecsPerMinute = 60000;
constexpr int kMinutesPerDay = 1440;

}  // namespace

int CaliperEditorModel::MinutesFrom(TDateTime begin, TDateTime time) {
    // This is a negated test, so any pair that does not compare as time >= begin gives 0, not only
    // a time before the begin.
    if (!(time >= begin)) return 0;
    // The value is rounded to whole milliseconds before the division, so a time stored a hair
    // below a minute boundary does not lose that minute. For example, half a day gives 43,200,000
    // ms, which is 720 minutes.
    const int64_t msecs = RoundHalfEven((time - begin) * static_cast<double>(MSecsPerDay));
    const int64_t minutes = msecs / kMSecsPerMinute;
    // Very long spans are capped at the largest int instead of overflowing.
    return static_cast<int>(std::min<int64_t>(minutes, std::numeric_limits<int>::max()));
}

TDateTime CaliperEditorModel::TimeAt(TDateTime begin, int minutes, bool stop) {
    const int days = minutes / kMinutesPerDay;
    const int64_t rest = minutes % kMinutesPerDay;
    // For example, 1,500 minutes is 1 day plus 60 minutes. A start lands at exactly that point
    // after begin, and a stop lands 999 ms later.
    const int64_t msecs = rest * kMSecsPerMinute + (stop ? 999 : 0);
    return begin + days + static_cast<double>(msecs) / static_cast<double>(MSecsPerDay);
}

CaliperEditorModel::CaliperEditorModel(const TCalipersList& list, WindowSummaryProvider provider)
    : list_(list),
      editedIndex_(list.ItemIndex),
      provider_(std::move(provider)),
      begin_(list.StudyBegin),
      end_(list.StudyEnd),
      maximum_(MinutesFrom(list.StudyBegin, list.StudyEnd)) {
    // The copy is read with index -1. Save writes it back with SetItem(-1) after setting ItemIndex
    // again.
    list.GetItem(-1, working_);
    startPosition_ = std::min(MinutesFrom(begin_, working_.StartTime), maximum_);
    stopPosition_ = std::min(MinutesFrom(begin_, working_.StopTime), maximum_);
    // The bars show whole minutes in order; the copy takes their times at once.
    startPosition_ = MoveStart(startPosition_, stopPosition_);
    // The start is pulled to the stop first, and then the stop is checked against the new start. A
    // stored start of 90 and stop of 60 therefore both become 60. Both times are rewritten to
    // whole minutes.
    stopPosition_ = MoveStop(stopPosition_, startPosition_);
}

int CaliperEditorModel::MoveStart(int position, int stopPosition) {
    if (stopPosition < position) position = stopPosition;
    working_.StartTime = TimeAt(begin_, position, false);
    return position;
}

int CaliperEditorModel::MoveStop(int position, int startPosition) {
    if (position < startPosition) position = startPosition;
    working_.StopTime = TimeAt(begin_, position, true);
    return position;
}

int CaliperEditorModel::Jog(TDateTime time, int minutes) const {
    TDateTime moved =
        time + static_cast<double>(minutes) * kMSecsPerMinute / static_cast<double>(MSecsPerDay);
    // A jog is clamped to the end when moving forward and to the begin otherwise. For example, a
    // stop at minute 10 jogged by +1 lands 11 minutes and 999 ms after begin, which maps to 11.
    moved = minutes > 0 ? std::min(moved, end_) : std::max(moved, begin_);
    return std::min(MinutesFrom(begin_, moved), maximum_);
}

int CaliperEditorModel::JogStart(int minutes) const {
    return Jog(working_.StartTime, minutes);
}

int CaliperEditorModel::JogStop(int minutes) const {
    return Jog(working_.StopTime, minutes);
}

CaliperValueTexts CaliperEditorModel::Values() const {
    std::array<TStatValues, StatVariableCount> summary{};
    // Without a provider, the summary keeps its value-initialised state.
    if (provider_) provider_({working_.StartTime, working_.StopTime}, summary);
    return CaliperValues(summary);
}

CaliperEditorModel::NameCheck CaliperEditorModel::CheckName(const std::string& name) const {
    const std::string trimmed = TrimBlanksAndControls(name);
    if (trimmed.empty()) return NameCheck::Blank;
    TCalipersRec other;
    for (int i = 0; i < list_.Count(); ++i) {
        // The edited caliper's own index is skipped, so keeping its current name passes. Items
        // that GetItem cannot read are skipped too.
        if (i == editedIndex_ || !list_.GetItem(i, other)) continue;
        if (SameTextNoCase(TrimBlanksAndControls(other.Name), trimmed)) return NameCheck::NotUnique;
    }
    return NameCheck::Ok;
}

const char* CaliperEditorModel::NameCheckText(NameCheck check) {
    switch (check) {
        case NameCheck::Blank:
            return "Name cannot be blank.";
        case NameCheck::NotUnique:
            return "Name must be unique.";
        case NameCheck::Ok:
            break;
    }
    // Ok gets the empty string.
    return "";
}

bool CaliperEditorModel::Save(TCalipersList& list, const std::string& name) {
    // Save checks the name again, so a caller that skipped CheckName still cannot store a blank or
    // duplicate name.
    if (CheckName(name) != NameCheck::Ok) return false;
    working_.Name = TrimBlanksAndControls(name);
    // The index saved at construction is set back as current, so SetItem(-1) replaces the caliper
    // that was copied.
    list.ItemIndex = editedIndex_;
    return list.SetItem(-1, working_);
}

}  // namespace quelvin
