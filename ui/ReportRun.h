#pragma once
// What a report run asks of the report.

#include "core/settings/ConfigRecords.h"

#include <optional>

namespace quelvin {

// Preview and PDF switches, and the format to use (none: the current format of the settings).
struct ReportRun {
    bool Preview = false;
    bool Pdf = false;
    std::optional<TReportFormat> Format;
};

}  // namespace quelvin
