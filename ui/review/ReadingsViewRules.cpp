/*
 * Small rules for the readings view that need no widget. They give each reading's status mark, the
 * statuses that can be toggled, the graph-type switch, the comment-list fallback, and a
 * page-by-page search for the scroll position that brings a time into view.
 */
#include "ui/review/ReadingsViewRules.h"

#include "core/studyfile/BPRec.h"

#include <algorithm>

namespace quelvin {

const char* ReadingStatusMark(uint8_t status) {
    switch (status) {
        case bpsExcluded:
            return "*";
        case bpsNoBloodPressure:
        case bpsEventMarker:
            return "!";
        default:
            return "";
    }
}

bool CanToggleReadingStatus(uint8_t status) {
    return status == bpsValid || status == bpsExcluded;
}

int NextGraphType(int graphType) {
    return graphType == 1 ? 2 : 1;
}

std::vector<std::string> CommentChoicesOf(const std::vector<std::string>& profileComments,
                                          const std::vector<std::string>& libraryComments) {
    // This returns a copy of whichever list is chosen.
    return profileComments.empty() ? libraryComments : profileComments;
}

int ScrolledGraphPosition(int position, int maximum, int boxWidth, TDateTime t,
                          const std::function<TDateTime(int column)>& timeAt) {
    // A 500-pixel box pages by 495 pixels. A box under 2 pixels gives a page of 0, so the clamped
    // position is returned unchanged.
    const int page = std::max(boxWidth, 0) * 99 / 100;
    maximum = std::max(maximum, 0);
    position = std::clamp(position, 0, maximum);
    if (page <= 0) return position;
    try {
        // The backward loop stops at 0 even if `t` is earlier still.
        while (position > 0 && t <= timeAt(position)) {
            const int next = std::clamp(position - page, 0, maximum);
            if (next == position) break;
            position = next;
        }
        // timeAt is asked for one page beyond the position, which may lie past maximum. Only the
        // next position is clamped.
        while (timeAt(position + page) <= t) {
            const int next = std::clamp(position + page, 0, maximum);
            if (next == position) break;
            position = next;
        }
    } catch (...) {
        // A time that cannot be worked out ends the search where it stands.
    }
    return position;
}

}  // namespace quelvin
