// The paper a report is laid out on when there is no print queue (CUPS_SERVER names a missing socket): Letter
// where the locale's territory uses it, else A4, the locale taken in the order LC_ALL, LC_PAPER, LANG.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/render/PrinterSetup.h"
#include "support/QtApp.h"
#include "support/Scoped.h"

using namespace quelvin;
using testsupport::EnvVar;

namespace {

TEST(ReportPageSetup, WithoutAPrinterThePaperFollowsTheLocale) {
    // No print queue, whatever the machine has: set before the first call to CUPS, which keeps the server.
    EnvVar noServer("CUPS_SERVER", "/nonexistent/quelvin-test/cups.sock");
    testsupport::EnsureQtApp();
    ASSERT_FALSE(CurrentPrinter().has_value());
    using Env = std::optional<std::string>;
    const struct {
        Env lcAll, lcPaper, lang;
        bool letter;
    } cases[] = {
        {{}, {}, "en_US.UTF-8", true},
        {{}, {}, "fr_CA.UTF-8", true},
        {{}, {}, "es_MX.UTF-8", true},
        {{}, {}, "de_DE.UTF-8", false},
        {{}, {}, "en_GB.UTF-8", false},
        {{}, {}, "pt_BR.UTF-8", false},
        {{}, {}, "C", false},
        {{}, {}, "POSIX", false},
        {{}, {}, {}, false},
        {{}, "en_US.UTF-8", "de_DE.UTF-8", true},
        {"de_DE.UTF-8", "en_US.UTF-8", {}, false},
        {"", "en_US.UTF-8", "de_DE.UTF-8", true},  // an empty variable counts as unset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcAll.value_or("-") + " " + c.lcPaper.value_or("-") + " " + c.lang.value_or("-"));
        EnvVar lcAll("LC_ALL", c.lcAll);
        EnvVar lcPaper("LC_PAPER", c.lcPaper);
        EnvVar lang("LANG", c.lang);
        EXPECT_EQ(DefaultPageSetup(), c.letter ? LetterPageSetup() : A4PageSetup());
    }
}

}  // namespace
