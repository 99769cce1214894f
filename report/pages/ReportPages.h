#pragma once
// The printers of the report's sections, one per item of the page list.

#include "report/ReportSections.h"

namespace quelvin {

// Every section's printer; the program's run and headless runs use the same table.
ReportSections ReportPages();

}  // namespace quelvin
