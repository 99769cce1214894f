#pragma once
// The two logos of the page header: the language library's picture "bmpReportLogo" and the picture
// "report_logo.bmp" a clinic puts beside the program.

#include "report/document/ReportDocument.h"

#include <memory>
#include <string>

namespace quelvin {

// None when the library has no such picture, or it does not decode (then with one log line).
std::shared_ptr<const ReportImage> LoadLibraryLogo();

// `programFolder` + "report_logo.bmp" in any format the image reader knows; none when the file is absent,
// or it does not decode (then with one log line).
std::shared_ptr<const ReportImage> LoadCustomLogo(const std::string& programFolder);

}  // namespace quelvin
