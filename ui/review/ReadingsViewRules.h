#pragma once
// The rules of the readings grid and graph that need no widget: the status marks, which reading may be
// excluded, the graph-type toggle, the comment choices and how far the graph scrolls to show a time.

#include "core/text/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvin {

// The mark of column 0: "*" excluded, "!" no blood pressure or event marker, nothing for a valid reading.
const char* ReadingStatusMark(uint8_t status);

// Only valid (0) and excluded (1) readings switch between the two.
bool CanToggleReadingStatus(uint8_t status);

// "Graph Type" 1 (lines) becomes 2 (bars); anything else becomes 1.
int NextGraphType(int graphType);

// The profile's own comments, or the language library's when the profile has none.
std::vector<std::string> CommentChoicesOf(const std::vector<std::string>& profileComments,
                                          const std::vector<std::string>& libraryComments);

// The scroll position that shows time `t`: whole pages of boxWidth * 99 / 100 back while `t` is not later
// than the time at the left edge, then forward while the time at the right edge is not later than `t`.
// `timeAt` gives the time of a graph column and may raise (the position found so far stays). A page of 0
// pixels, or a position that no longer changes at the ends of 0..maximum, stops the search.
int ScrolledGraphPosition(int position, int maximum, int boxWidth, TDateTime t,
                          const std::function<TDateTime(int column)>& timeAt);

}  // namespace quelvin
