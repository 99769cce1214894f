#pragma once
// Tab stops from a number table of the language library: the column layout of every table page.

#include <string_view>
#include <vector>

namespace quelvin {

struct TabStop;

// `count` stops at origin + value x width / 100 for the values of the table `name` (percentages), all centred
// except the stop numbered `leftStop` (from 1; 0 for none), which is left-aligned. A value the table lacks
// (a missing or shorter table) is 0, so its stop lies at the origin.
std::vector<TabStop> NumberTableStops(std::string_view name, int count, double origin, double width,
                                      int leftStop);

}  // namespace quelvin
