// The command line: switch values and automation words.
#include "ui/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quelvin::FindAutomationWords;
using quelvin::ParamValue;

// ParamValue matches the switch with its case, so "/P:" passes over "/p:lower" and takes "  Ward 3
// " trimmed to "Ward 3". A later "/P:Other" is never reached, because the first match wins. An
// empty value, an absent switch and an empty list all give "".
TEST(CommandLine, ParamValueTakesTheFirstMatchWithCaseTrimmed) {
    const std::vector<std::string> params{"-automation", "/p:lower", "/P:  Ward 3 ", "/P:Other", "/R:"};
    EXPECT_EQ("Ward 3", ParamValue(params, "/P:"));
    EXPECT_EQ("lower", ParamValue(params, "/p:"));
    EXPECT_EQ("", ParamValue(params, "/R:"));
    EXPECT_EQ("", ParamValue(params, "/F:"));
    EXPECT_EQ("", ParamValue({}, "/P:"));
}

// A word counts only when it directly follows one leading "-" or "/" and matches in full, in any
// case. So "automation" without a sign and "/automation2" with a suffix set neither flag, and
// "-EMBEDDING" is still found when it is not the first parameter.
TEST(CommandLine, AutomationWordsAfterDashOrSlashInAnyCase) {
    struct Case {
        std::vector<std::string> Params;
        bool Automation;
        bool Register;
    };
    const Case cases[] = {
        {{"-automation"}, true, false},        {{"/Embedding"}, true, false},
        {{"/REGSERVER"}, false, true},         {{"-UnRegServer"}, false, true},
        {{"automation"}, false, false},        {{"/automation2"}, false, false},
        {{"/P:x", "-EMBEDDING"}, true, false},
    };
    for (const Case& c : cases) {
        const quelvin::AutomationWords words = FindAutomationWords(c.Params);
        // The last parameter is streamed with each failure, so a failing case can be told apart
        // from the others.
        EXPECT_EQ(c.Automation, words.Automation) << c.Params.back();
        EXPECT_EQ(c.Register, words.Register) << c.Params.back();
    }
}

}  // namespace
