// The program's application object leaves LC_NUMERIC at "C" (QApplication takes the desktop's locale), so
// C float conversions write "." also on a comma-decimal desktop. The comma-decimal locale is the system's
// de_DE.UTF-8, or one built with localedef into a temporary LOCPATH when the system has none.
#include "ui/QuelvinApplication.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <locale.h>

namespace {

bool LocaleAvailable(const char* name) {
    locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    ::freelocale(locale);
    return true;
}

std::string Printed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

}  // namespace

TEST(ApplicationLocale, NumericStaysCUnderACommaDecimalLocale) {
    testsupport::TempDir dir;
    std::optional<testsupport::EnvVar> locpath;
    // glibc looks a "UTF-8" locale up under its normalised name "de_DE.utf8".
    if (!LocaleAvailable("de_DE.UTF-8")) {
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.utf8") + "' 2>/dev/null";
        ASSERT_EQ(0, std::system(command.c_str()))
            << "neither de_DE.UTF-8 nor localedef (locales) is installed";
        locpath.emplace("LOCPATH", dir.path().string());
    }
    testsupport::EnvVar all("LC_ALL", std::string("de_DE.UTF-8"));
    // The locale is really comma-decimal here: without the reset, "%.1f" would write "1,5".
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, ""));
    ASSERT_EQ("1,5", Printed(1.5));
    std::setlocale(LC_ALL, "C");

    static int argc = 1;
    static char name[] = "QuelvinPro";
    static char* argv[] = {name, nullptr};
    quelvin::TQuelvinApplication app(argc, argv);

    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
    EXPECT_EQ("1.5", Printed(1.5));
    // The rest of the desktop's locale is kept (dates, messages).
    EXPECT_NE(std::string("C"), std::setlocale(LC_TIME, nullptr));
}
