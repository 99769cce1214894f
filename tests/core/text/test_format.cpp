/*
 * Tests Format, a printf-like formatter over a braced list of mixed arguments, and FormatDateTime.
 * A directive takes an optional "index:", "-", width, ".precision" and a type letter. A directive
 * that is malformed or does not fit its argument is copied to the output as written. Each such
 * directive is reported once through the handler set with SetFormatMismatchHandler. MismatchLog
 * installs a handler that collects these reports for its own lifetime.
 */
#include "core/text/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// Collects what Format reports while a test runs.
class MismatchLog {
public:
    MismatchLog() {
        // The handler captures this, so the destructor must install an empty handler before the
        // lines die.
        SetFormatMismatchHandler([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~MismatchLog() { SetFormatMismatchHandler({}); }
    std::vector<std::string> lines;
};

TEST(Format, RendersTheDirectivesTheMessagesUse) {
    MismatchLog log;
    EXPECT_EQ(Format("%s[%4.4d]", {"42", 3}), "42[0003]");
    EXPECT_EQ(Format("%2.2d:%2.2d", {7, 5}), "07:05");
    EXPECT_EQ(Format("%8.8x", {0x0b0c8683}), "0b0c8683");
    EXPECT_EQ(Format("CRC Error: %8x %8x", {0xb0c8683, 1}), "CRC Error:  b0c8683        1");
    EXPECT_EQ(Format("rec: %3d expected: %2x actual %2x", {-1, 0x52, 5}), "rec:  -1 expected: 52 actual  5");
    // "%1:s" picks argument 1 by index, so arguments can be used out of order.
    EXPECT_EQ(Format("%1:s (%0:d)", {2, "a.qvp"}), "a.qvp (2)");
    EXPECT_EQ(Format("%s %d", {std::string("x"), std::string_view("y").size()}), "x 1");
    EXPECT_TRUE(log.lines.empty());
}

TEST(Format, FollowsTheRuntimeLibraryRules) {
    MismatchLog log;
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {Format("100%%", {}), "100%"},
        {Format("[%-5d|%5s|%-3s]", {42, "ab", "abcdef"}), "[42   |   ab|abcdef]"},
        {Format("%.3s", {"abcdef"}), "abc"},
        {Format("%.3d %5.3d", {-7, 7}), "-007   007"},
        {Format("%u %x %X", {-1, -1, 255}), "4294967295 ffffffff FF"},
        {Format("%x", {int64_t{-1}}), "ffffffffffffffff"},
        {Format("%x", {int16_t{-1}}), "ffffffff"},
        {Format("%d %d", {uint64_t{18446744073709551615u}, int64_t{INT64_MIN}}),
         "18446744073709551615 -9223372036854775808"},
        {Format("%d %u", {uint8_t{200}, true}), "200 1"},
        {Format("%s%s", {'a', "b"}), "ab"},
        {Format("%2:s %s %0:s", {"a", "b", "c", "d"}), "c d a"},
        {Format("%f %.1f %.0f %.0f", {1.0, 2.25, 2.5, 72.5}), "1.00 2.3 3 73"},
        {Format("%.2f %.2f %.3f", {0.125, -0.001, 1e20}), "0.13 0.00 100000000000000000000.000"},
        {Format("%.2f %8.1f|%-8.1f|", {-1.005, -3.14159, 9.96}), "-1.00     -3.1|10.0    |"},
        {Format("%f %f %f", {std::nan(""), std::numeric_limits<double>::infinity(), -HUGE_VAL}),
         "NAN INF -INF"},
        {Format("%s", {static_cast<const char*>(nullptr)}), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // None of the cases above may produce a mismatch report.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(Format, UsesTheDecimalSeparatorOfTheSettings) {
    FormatSettings settings;
    settings.DecimalSeparator = ",";
    // 2.75 rounds to 2.8, and the settings' "," replaces the point.
    EXPECT_EQ(Format("%.1f", {2.75}, settings), "2,8");
}

TEST(Format, WritesMismatchedDirectivesOutAndReportsThem) {
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {Format("%d", {"abc"}), "%d"},
        {Format("%s %s", {"a"}), "a %s"},
        {Format("tail %", {}), "tail %"},
        {Format("%5.2", {1}), "%5.2"},
        {Format("%s", {3.5}), "%s"},
        {Format("%f", {3}), "%f"},
        {Format("%9:d", {1}), "%9:d"},
        {Format("%q", {1}), "%q"},
        {Format("%99999999999999999999d", {1}), "%99999999999999999999d"},
        {Format("%d %d", {}), "%d %d"},
    };
    for (const auto& c : cases) {
        MismatchLog log;
        EXPECT_EQ(c.got, c.want);
    }
    // The reports name the pattern and the directive.
    MismatchLog log;
    // "%d" with a string and "%s" with no argument left make two reports, in the order the pattern
    // gives them.
    EXPECT_EQ(Format("%d %s", {"abc"}), "%d %s");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("\"%d %s\""), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("no argument"), std::string::npos) << log.lines[1];
}

TEST(Format, SurvivesArbitraryPatterns) {
    // Random patterns over the directive alphabet: run under the sanitizers, this shows that no pattern reads
    // past the arguments or the pattern, whatever it asks for.
    const std::string alphabet = "%%%0123456789:-.dsxufXaz ";
    // A fixed-seed linear congruential generator, read from the upper 16 bits of its state, gives
    // the same 20000 patterns on every run.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    MismatchLog log;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        const auto length = next() % 12;
        for (uint32_t k = 0; k < length; ++k) pattern += alphabet[next() % alphabet.size()];
        const std::string out = Format(pattern, {7, "ab", 1.5});
        // The bound allows 4096 characters for each of the three arguments plus 64, on top of the
        // pattern's own length.
        EXPECT_LE(out.size(), pattern.size() + 3 * 4096 + 64) << pattern;
    }
}

TEST(Format, CountsOneReportPerMismatch) {
    MismatchLog log;
    Format("%d", {"abc"});
    Format("%s %s", {"a"});
    Format("tail %", {});
    // Three calls with one mismatch each must make exactly three reports.
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(FormatDateTime, RendersEveryDirective) {
    // Saturday, 2005-12-31 23:59:00.
    const TDateTime v = EncodeDate(2005, 12, 31) + EncodeTime(23, 59, 0, 0);
    struct Case {
        const char* pattern;
        const char* want;
    } cases[] = {
        {"mm/dd/yyyy", "12/31/2005"},
        {"yyyymmdd_hhnn", "20051231_2359"},
        {"hh:mm", "23:59"},
        {"dddd d mmmm yy", "Saturday 31 December 05"},
        {"h:nn am/pm", "11:59 pm"},
        {"'at' hh", "at 23"},
        {"\"m\" m/d/y", "m 12/31/05"},
        {"ddd mmm", "Sat Dec"},
        {"H:NN A/P", "11:59 P"},
        {"hh:nn ampm", "11:59 PM"},
        {"hh:nn:ss.zzz z", "23:59:00.000 0"},
        {"HH:MM:SS", "23:59:00"},
        {"hh:mm:mm", "23:59:12"},  // only the first "mm" after an hour means minutes
        {"<today> 'unterminated", "<to31a05> unterminated"},
    };
    // In "<today>", the letters d and y are directives (31 and 05), while t, o and a pass through.
    // An unclosed quote runs to the end of the pattern.
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, v), c.want) << c.pattern;

    const TDateTime morning = EncodeDate(2006, 1, 2) + EncodeTime(0, 5, 7, 30);
    // Single letters do not pad. Hour 0 shown with am/pm is 12.
    EXPECT_EQ(FormatDateTime("d/m/yy h:n:s.z am/pm", morning), "2/1/06 12:5:7.30 am");
    EXPECT_EQ(FormatDateTime("hh 'a' hh a/p", morning), "00 a 12 a");
}

TEST(FormatDateTime, UsesTheSeparatorsAndNamesOfTheSettings) {
    const TDateTime v = EncodeDate(2005, 12, 31) + EncodeTime(23, 59, 0, 0);
    FormatSettings settings;
    settings.DateSeparator = ".";
    settings.TimeSeparator = "h";
    // Day names are indexed from 0 for Sunday, so Saturday, DayOfWeek 7, is index 6.
    settings.LongDayNames[6] = "Samstag";
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy", v, settings), "12.31.2005");
    EXPECT_EQ(FormatDateTime("hh:nn dddd", v, settings), "23h59 Samstag");
    // A NaN value formats to an empty text.
    EXPECT_EQ(FormatDateTime("yyyy", std::nan("")), "");
}

}  // namespace
