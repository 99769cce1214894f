/*
 * Turns a percentage table, read through the resource object, into tab stops spread across `width`
 * from `origin`.
 */
#include "report/pages/ColumnStops.h"

#include "core/runtime/ResourceDLL.h"
#include "report/document/ReportWriter.h"

#include <algorithm>
#include <cstdint>

namespace quelvin {

std::vector<TabStop> NumberTableStops(std::string_view name, int count, double origin, double width,
                                      int leftStop) {
    // A negative count gives an empty vector and no stops.
    std::vector<int16_t> values(static_cast<std::size_t>(std::max(count, 0)));
    if (ResourceObject != nullptr && !values.empty())
        ResourceObject->ReadInt16Table(name, values, count, count);
    std::vector<TabStop> stops;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // leftStop counts from 1, so 0 matches no stop.
        const bool left = static_cast<int>(i) + 1 == leftStop;
        stops.push_back(
            TabStop{origin + values[i] * width / 100, left ? TextAlign::Left : TextAlign::Center});
    }
    return stops;
}

}  // namespace quelvin
