#pragma once
// The Qt page size of a report's paper, for the PDF and the printer.

#include "report/document/PageSetup.h"

#include <QPageSize>

namespace quelvin {

// A size within a point of a standard paper takes that paper's exact size (A4 is 595 x 842 points).
QPageSize ReportPageSize(const PageSetup& setup);

}  // namespace quelvin
