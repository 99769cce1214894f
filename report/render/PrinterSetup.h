#pragma once
// The printer and the paper a report is laid out for. Only printing needs a printer: without one the layout
// takes the paper the user's territory uses.

#include "report/document/PageSetup.h"

#include <QPrinterInfo>
#include <optional>
#include <string>

namespace quelvin {

// The print queue reports go to: the default queue, else the first listed, else none.
std::optional<QPrinterInfo> CurrentPrinter();

// The printer's default paper and its unprintable border per side.
PageSetup PageSetupOf(const QPrinterInfo& printer);

// The current printer's page setup when there is a printer; otherwise Letter without border when the user's
// territory uses Letter, else A4.
PageSetup DefaultPageSetup();

// The locale name that decides the paper: LC_ALL, else LC_PAPER, else LANG (the first one set and not empty).
std::string PaperLocaleName();

// Whether the territory of locale `name` ("en_US.UTF-8") uses Letter paper; "C", "POSIX" and an empty name
// have no territory and use A4.
bool LocaleUsesLetter(const std::string& name);

}  // namespace quelvin
