/*
 * Tests the blood-pressure classifier, which gets six mean pressures, two reading counts and
 * first-hour maxima through callbacks. From these it produces classes per guideline, period lines,
 * dip percentages and a whole interpretation built from a 12-line text template. Study holds the
 * numbers, and Connect binds its callbacks to that Study object, so a test can change study fields
 * after connecting and the next classifier call sees them. Template loading is checked against the
 * built-in text, fallback filling and the program log. The global BPClassifier instance's starting
 * state and CapitalizeFirstLetter are tested as well.
 */
#include "core/stats/BPClassifier.h"

#include "core/runtime/Log.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// The numbers the owner would hand out, by mean index.
struct Study {
    // Even indices hold systolic and odd indices diastolic values, in pairs for 24 hour (0,1),
    // awake (2,3) and asleep (4,5).
    std::array<double, 6> means{};
    // 20 awake and 10 asleep give a valid study. The summary tests show that 13 awake fails, and
    // that 6 asleep fails even with 14 awake.
    int32_t awake = 20, asleep = 10;
    int32_t firstSys = 0, firstDia = 0;

    // The lambdas capture this, so the Study must outlive every call and must not be copied or
    // moved after Connect.
    void Connect(TBPClassifier& c) {
        c.OnGetMean = [this](TBPClassifier&, int i) { return means[static_cast<std::size_t>(i)]; };
        c.OnGetCount = [this](TBPClassifier&, bool isAwake) { return isAwake ? awake : asleep; };
        c.OnGetFirstHourMax = [this](TBPClassifier&, bool sys) { return sys ? firstSys : firstDia; };
    }
};

// Returns one line for the period, ending in CRLF.
std::string Describe(TBPClassifier& c, int index) {
    std::string text;
    c.DescribePeriod(index, text);
    return text;
}

std::string Summary(TBPClassifier& c) {
    // The "stale" seed proves that GetInterpretation overwrites the text, for example with the
    // empty result under guideline 0.
    std::string text = "stale";
    c.GetInterpretation(text);
    return text;
}

// Expected guideline-1 summary for ExampleStudy. The dips are (125-110)/125 = 12.0% SYS and
// (78-65)/78 = 16.67, printed as 16.7% DIA.
const char* kExample =
    "Based upon JNC 7 and AHA recommendations, the ABPM data suggests\r\n"
    "Normal 24 hour SYS and DIA pressure (118/72 mmHg)\r\n"
    "Normal awake SYS and DIA pressure (125/78 mmHg)\r\n"
    "Normal asleep SYS and DIA pressure (110/65 mmHg)\r\n"
    "Asleep dip is 12.0% SYS and 16.7% DIA, Dipper (normal)";

Study ExampleStudy() {
    Study s;
    s.means = {118, 72, 125, 78, 110, 65};
    return s;
}

// Class 1 is optimal, 2 normal, 3 hypertension, and 0 is returned for an unknown guideline. Means
// are rounded half to even before the limit is compared.
TEST(BPClassifier, ClassesAtBelowAndAboveEachLimit) {
    struct Case {
        int guideline;
        int index;
        double mean;
        int cls;
    } cases[] = {
        // Guideline 1: normal below the limit.
        {1, 0, 129, 2},
        {1, 0, 130, 3},
        {1, 1, 79, 2},
        {1, 1, 80, 3},
        {1, 2, 135, 2},
        {1, 2, 136, 3},
        {1, 3, 85, 2},
        {1, 3, 86, 3},
        {1, 4, 120, 2},
        {1, 4, 121, 3},
        {1, 5, 75, 2},
        {1, 5, 76, 3},
        {1, 0, 129.5, 3},
        {1, 0, 128.5, 2},
        // Guideline 2: optimal below the first limit, normal up to the second, then hypertension.
        {2, 0, 124, 1},
        {2, 0, 125, 2},
        {2, 0, 129, 2},
        {2, 0, 130, 3},
        {2, 1, 74, 1},
        {2, 1, 75, 2},
        {2, 1, 79, 2},
        {2, 1, 80, 3},
        {2, 2, 129, 1},
        {2, 2, 130, 2},
        {2, 2, 134, 2},
        {2, 2, 135, 3},
        {2, 3, 79, 1},
        {2, 3, 80, 2},
        {2, 3, 84, 2},
        {2, 3, 85, 3},
        {2, 4, 114, 1},
        {2, 4, 115, 2},
        {2, 4, 119, 2},
        {2, 4, 120, 3},
        {2, 5, 64, 1},
        {2, 5, 65, 2},
        {2, 5, 69, 2},
        {2, 5, 70, 3},
        {2, 2, 129.5, 2},
        {2, 2, 128.5, 1},  // half to even: 130 and 128
        {0, 0, 200, 0},
        {3, 0, 200, 0},
    };
    // Each case uses a fresh classifier and Study, so every mean except the tested one is zero.
    for (const Case& c : cases) {
        TBPClassifier classifier;
        Study study;
        study.means[static_cast<std::size_t>(c.index)] = c.mean;
        study.Connect(classifier);
        classifier.Guideline = c.guideline;
        EXPECT_EQ(classifier.Classify(c.index), c.cls) << c.guideline << " " << c.index << " " << c.mean;
    }
}

// When both values are normal they share one phrase. When one is high the line names it first, and
// guideline 2 says "Optimal" for class 1.
TEST(BPClassifier, PeriodLines) {
    TBPClassifier c;
    Study study;
    study.Connect(c);
    c.Guideline = 1;
    study.means = {118, 72, 142, 84, 130, 80};
    EXPECT_EQ(Describe(c, 0), "Normal 24 hour SYS and DIA pressure (118/72 mmHg)\r\n");
    EXPECT_EQ(Describe(c, 2), "Awake SYS hypertension (142 mmHg) with normal DIA pressure (84 mmHg)\r\n");
    EXPECT_EQ(Describe(c, 4), "Asleep SYS and DIA hypertension (130/80 mmHg)\r\n");
    study.means[0] = 130;
    study.means[1] = 79;
    EXPECT_EQ(Describe(c, 0), "24 hour SYS hypertension (130 mmHg) with normal DIA pressure (79 mmHg)\r\n");
    study.means[0] = 120;
    study.means[1] = 85;
    EXPECT_EQ(Describe(c, 0),
              "Normal 24 hour SYS pressure (120 mmHg) with 24 hour DIA hypertension (85 mmHg)\r\n");
    c.Guideline = 2;
    study.means[0] = 120;
    study.means[1] = 77;
    EXPECT_EQ(Describe(c, 0),
              "Optimal 24 hour SYS pressure (120 mmHg) with normal DIA pressure (77 mmHg)\r\n");
}

TEST(BPClassifier, WholeSummaryAndItsShortForms) {
    TBPClassifier c;
    Study study = ExampleStudy();
    study.Connect(c);
    c.Guideline = 1;
    EXPECT_EQ(Summary(c), kExample);

    c.Guideline = 2;
    EXPECT_EQ(Summary(c).substr(0, 64), "Based upon ESH and AHA recommendations, the ABPM data suggests\r\n");

    // Guideline 0 yields an empty summary.
    c.Guideline = 0;
    EXPECT_EQ(Summary(c), "");

    study.awake = 13;
    for (int guideline : {0, 1, 2}) {
        c.Guideline = guideline;
        EXPECT_EQ(Summary(c), c.Template()[1]);
    }
    study.awake = 14;
    study.asleep = 6;
    EXPECT_EQ(Summary(c), c.Template()[1]);
}

TEST(BPClassifier, WhiteCoatLine) {
    const std::string line =
        "1st hour max (140/70 mmHg) and available literature suggest white coat syndrome.\r\n";
    // The line appears only if white coat is enabled, the rounded awake means stay normal and a
    // first-hour maximum is high. Here 134.5 rounds to 134 and 135.5 to 136, and 139/89 hides the
    // line while 139/90 shows it.
    struct Case {
        double awakeSys;
        double awakeDia;
        int32_t firstSys, firstDia;
        bool enabled;
        bool shown;
    } cases[] = {
        {134.4, 84.4, 140, 70, true, true},  {134.5, 84.4, 140, 70, true, true},
        {135.5, 84.4, 140, 70, true, false}, {134.4, 84.5, 140, 70, true, true},  // 84.5 rounds to 84
        {134.4, 85.5, 140, 70, true, false}, {134.4, 84.4, 139, 89, true, false},
        {134.4, 84.4, 139, 90, true, true},  {134.4, 84.4, 140, 70, false, false},
    };
    for (const Case& k : cases) {
        TBPClassifier c;
        Study study = ExampleStudy();
        study.means[2] = k.awakeSys;
        study.means[3] = k.awakeDia;
        study.firstSys = k.firstSys;
        study.firstDia = k.firstDia;
        study.Connect(c);
        c.Guideline = 1;
        c.WhiteCoatEnabled = k.enabled;
        const std::string text = Summary(c);
        EXPECT_EQ(text.find("white coat") != std::string::npos, k.shown) << k.awakeSys << " " << k.awakeDia;
        // Only the 140/70 cases have the exact wording checked.
        if (k.shown && k.firstSys == 140) {
            EXPECT_NE(text.find(line), std::string::npos);
        }
    }
}

// The dip is (awake - asleep) / awake * 100. For example, (200-180)/200 gives 10.0, which still
// counts as a dipper, while 180.2 gives 9.9, which does not.
TEST(BPClassifier, DipsAndTheirText) {
    TBPClassifier c;
    Study study = ExampleStudy();
    study.Connect(c);
    c.Guideline = 1;
    study.means[2] = 200;
    study.means[4] = 180;  // exactly 10.0
    study.means[3] = 80;
    study.means[5] = 79;
    EXPECT_DOUBLE_EQ(c.GetSysDip(), 10.0);
    EXPECT_TRUE(c.IsDipper());
    study.means[4] = 180.2;
    EXPECT_FALSE(c.IsDipper());
    // Printed dips round half away from zero, unlike the half-to-even rounding used for classes.
    // DIA gives (80-79)/80 = 1.25, printed as 1.3.
    study.means[4] = 179.5;  // 10.25 exactly, written half away from zero
    const std::string text = Summary(c);
    EXPECT_NE(text.find("Asleep dip is 10.3% SYS and 1.3% DIA, Dipper (normal)"), std::string::npos) << text;
    // An awake mean of zero or below returns 0 instead of dividing.
    study.means[2] = 0;
    EXPECT_EQ(c.GetSysDip(), 0.0);
    study.means[2] = -5;
    EXPECT_EQ(c.GetSysDip(), 0.0);
}

TEST(BPClassifier, EventsThatRaiseOrAreMissingGiveZero) {
    TBPClassifier c;
    // Without callbacks, every getter returns zero.
    EXPECT_EQ(c.GetMean(2), 0.0);
    EXPECT_EQ(c.GetAwakeCount(), 0);
    EXPECT_EQ(c.GetFirstHourMaxSys(), 0);
    c.OnGetMean = [](TBPClassifier&, int) -> double { throw std::runtime_error("no study"); };
    // Any thrown type, a std::exception or a plain int, is swallowed and gives zero, which makes
    // the study invalid.
    c.OnGetCount = [](TBPClassifier&, bool) -> int32_t { throw 5; };
    EXPECT_EQ(c.GetMean(0), 0.0);
    EXPECT_EQ(c.GetAsleepCount(), 0);
    EXPECT_FALSE(c.IsValidStudy());
}

TEST(BPClassifier, ShortTemplatesFallBackAndWordsKeepTheirPercent) {
    TempDir dir;
    TLog log(dir.file("log.txt"));
    InstallProgramLog(&log);

    TBPClassifier c;
    Study study = ExampleStudy();
    study.Connect(c);
    c.Guideline = 1;
    // The first five lines only, with LF line ends.
    const std::string& builtIn = TBPClassifier::BuiltInTemplate();
    std::string five;
    std::size_t pos = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t end = builtIn.find("\r\n", pos);
        five += builtIn.substr(pos, end - pos) + "\n";
        pos = end + 2;
    }
    c.SetTemplate(five);
    // The short template is filled up to 12 lines from the built-in text, with one log line noting
    // it.
    EXPECT_EQ(c.Template().size(), 12u);
    EXPECT_EQ(Summary(c), kExample);
    const std::string logged = readBytes(dir.file("log.txt"));
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;

    c.SetTemplate(builtIn);  // whole: no further log line
    EXPECT_EQ(readBytes(dir.file("log.txt")), logged);
    // An empty template falls back to the whole built-in text.
    c.SetTemplate("");
    EXPECT_EQ(Summary(c), kExample);
    // Removes the log before the TempDir and TLog go out of scope.
    InstallProgramLog(nullptr);

    // Words containing '%' are inserted literally and are not read as directives when the numbers
    // are added later.
    c.NormalWord = "50% normal";
    c.Word24Hour = "24h %s %d";
    EXPECT_EQ(Describe(c, 0), "50% normal 24h %s %d SYS and DIA pressure (118/72 mmHg)\r\n");
    c.SetTemplate(
        "\r\n\r\n\r\n\r\n%s %s SYS and DIA (%%d/%%d/%%d) %%s\r\n");  // directives past the arguments
    EXPECT_EQ(Describe(c, 0).substr(0, 38), "50% normal 24h %s %d SYS and DIA (118/");
}

// Skips characters that are neither letters nor digits, then upper-cases the first one only if it
// is an ASCII lowercase letter. A leading digit or a non-ASCII byte leaves the text unchanged.
TEST(BPClassifier, CapitalizeFirstLetter) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"normal x", "Normal x"},
        {"24 hour", "24 hour"},
        {"  awake", "  Awake"},
        {"(normal)", "(Normal)"},
        {"Awake", "Awake"},
        {"\xE4ndern", "\xE4ndern"},
        {"", ""},
        {"- - z", "- - Z"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        CapitalizeFirstLetter(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(BPClassifier, ProgramInstanceStartsWithTheBuiltInState) {
    EXPECT_EQ(BPClassifier.Guideline, 0);
    EXPECT_TRUE(BPClassifier.WhiteCoatEnabled);
    EXPECT_EQ(BPClassifier.Template().size(), 12u);
    EXPECT_EQ(BPClassifier.Template()[0], "");
    EXPECT_EQ(BPClassifier.Template()[4], "%s %s SYS and DIA pressure (%%d/%%d mmHg)");
}

// Lines end at LF, with a CR just before it dropped. A CR elsewhere stays, and one CR that ends
// the text is dropped, so "b\r\r" gives "b\r". Setting any text always yields 12 lines.
TEST(BPClassifier, TemplateLinesEndAtLfAndAtAFinalCr) {
    TBPClassifier c;
    struct Case {
        const char* text;
        std::vector<std::string> first;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rx\nb\r", {"a\rx", "b"}},  // a CR inside a line stays; one that ends the text ends the line
        {"a\n\nb\r\r", {"a", "", "b\r"}},
    };
    for (const auto& t : cases) {
        c.SetTemplate(t.text);
        ASSERT_EQ(c.Template().size(), static_cast<std::size_t>(TBPClassifier::TemplateLineCount)) << t.text;
        EXPECT_EQ(
            std::vector<std::string>(c.Template().begin(),
                                     c.Template().begin() + static_cast<std::ptrdiff_t>(t.first.size())),
            t.first)
            << t.text;
    }
}

}  // namespace
