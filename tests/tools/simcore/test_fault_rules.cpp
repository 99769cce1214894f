// What the simulators' fault rules share: the counting by which a rule fires at its occurrence (and over a
// run of matches), the reading of a rule's words with its errors, as each generation's parser reports them,
// and the readers of set-up words and files.

#include "tools/kbsim/KestrelboxFaults.h"
#include "tools/m1sim/M1Faults.h"
#include "tools/m2sim/FaultScript.h"
#include "tools/simcore/FaultRules.h"
#include "tools/simcore/SimTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Named, not unnamed: the file shares a unity batch with others.
namespace faultrulestest {

// The rule type the counting is tried on: Key decides which events match, Run is handed to Fire by
// the run lambda, and Occurrence is read by ArmedRules itself, since no lambda here passes it.
struct CountedRule {
    int Key = 0;
    int Occurrence = 1;
    int Run = 1;
};

// The events (from 1) of key 1 at which the rule fires, over `events` events alternating keys 1 and 2.
std::vector<int> FiringsOf(CountedRule rule, int events) {
    simcore::ArmedRules<CountedRule> rules;
    rules.Add(rule);
    std::vector<int> fired;
    // n numbers all events and seen only key-1 events; key-2 events never match the rule, so the
    // firings list how many key-1 matches had occurred, and key-2 events between them do not end a
    // run.
    for (int n = 1, seen = 0; n <= 2 * events; ++n) {
        const int key = n % 2 == 1 ? 1 : 2;
        if (key == 1) ++seen;
        // Fire takes a matcher and the rule's run length; a non-empty result means the rule fired
        // at this event.
        const auto got = rules.Fire([&](const CountedRule& r) { return r.Key == key; },
                                    [](const CountedRule& r) { return r.Run; });
        if (!got.empty()) fired.push_back(seen);
    }
    return fired;
}

TEST(FaultRules, ARuleFiresAtItsOccurrenceOverItsRunOfMatches) {
    struct Case {
        int Occurrence;
        int Run;
        std::vector<int> Fired;
    };
    // Read a case as occurrence, run, and the key-1 events fired at. {2, 3} fires at the second
    // match and the two after it, 2, 3, 4; occurrence 0 fires at every match whatever the run.
    for (const Case& c : std::vector<Case>{
             {1, 1, {1}},
             {3, 1, {3}},
             {0, 1, {1, 2, 3, 4, 5, 6}},
             {2, 3, {2, 3, 4}},
             {5, 4, {5, 6}},  // the run ends with the events
             {1, 0, {1}},     // a run below 1 covers the firing alone
             {0, 2, {1, 2, 3, 4, 5, 6}},
         }) {
        EXPECT_EQ(FiringsOf({1, c.Occurrence, c.Run}, 6), c.Fired) << "@" << c.Occurrence << " run " << c.Run;
    }
}

// Matching only finds rules: three calls leave the count untouched, so the rule at occurrence 2
// stays silent on the first Fire and fires on the second.
TEST(FaultRules, MatchingFindsRulesWithoutCountingThem) {
    simcore::ArmedRules<CountedRule> rules;
    rules.Add({1, 2});
    rules.Add({2, 1});
    const auto isOne = [](const CountedRule& r) { return r.Key == 1; };
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rules.Matching(isOne).size(), 1u);
    EXPECT_TRUE(rules.Fire(isOne).empty()) << "the first counted match";
    EXPECT_EQ(rules.Fire(isOne).size(), 1u) << "the second";
    rules.Clear();
    EXPECT_TRUE(rules.Empty());
}

TEST(FaultRules, EachGenerationReportsAMissingOrExtraWordByName) {
    struct Case {
        std::function<void(std::string_view)> Parse;
        std::string Rule;
        std::string Why;
    };
    // Each generation's parser is wrapped to one signature; a parse that returns is a failure, and
    // a throw must be EFaultRuleError with the text fault rule "<rule>": <reason>.
    const auto kb = [](std::string_view t) { kbsim::ParseKbFaultRule(t); };
    const auto m1 = [](std::string_view t) { m1sim::ParseM1FaultRule(t); };
    const auto m2 = [](std::string_view t) { m2sim::ParseFaultRule(t); };
    for (const Case& c : std::vector<Case>{
             {kb, "block : silent", "\"block\" needs a number"},
             {kb, "block 2 3 : silent", "unexpected \"3\""},
             {kb, "block 2 : cut", "\"cut\" needs a value"},
             {kb, "block 2 : cut 4 5", "unexpected \"5\""},
             {kb, "end : badsum", "only a block carries a checksum"},
             {m1, "read : silent", "\"read\" needs a block number"},
             {m1, "wake now : silent", "unexpected \"now\""},
             {m1, "wake : extra", "\"extra\" needs a value"},
             {m1, "wake : wrong 2 3", "unexpected \"3\""},
             {m2, "frame : drop", "a trigger needs a kind and a value"},
             {m2, "cmd 37 01 : drop", "unexpected \"01\""},
             {m2, "cmd 37 : late", "\"late\" needs a value"},
             {m2, "cmd 37 : busy 2 3", "unexpected \"3\""},
             {m2, "cmd 37 : keepalive 5s each 1s", "expected \"keepalive <time> every <time>\""},
             {m2, "cmd 37 : keepalive 5s every 1s 2s", "unexpected \"2s\""},
         }) {
        try {
            c.Parse(c.Rule);
            ADD_FAILURE() << c.Rule << " was taken";
        } catch (const simcore::EFaultRuleError& e) {
            EXPECT_EQ(std::string(e.what()), "fault rule \"" + c.Rule + "\": " + c.Why);
        }
    }
    // A rule that parses writes back as the same words, occurrence mark included.
    EXPECT_EQ(m2sim::ParseFaultRule("cmd 37 @2 : keepalive 5s every 1s").ToText(),
              "cmd 37 @2 : keepalive 5s every 1s");
}

// A number is decimal or 0x/0X hex over the whole text: an empty text, a bare prefix, a sign, a
// trailing letter or a leading space is refused, and the value is checked only when taken.
TEST(SetupWords, AWholeNumberIsDecimalOrHexAndNothingElse) {
    struct Case {
        std::string Text;
        bool Taken;
        unsigned long Value;
    };
    for (const Case& c : std::vector<Case>{{"17", true, 17},
                                           {"0x1F", true, 31},
                                           {"0X1f", true, 31},
                                           {"", false, 0},
                                           {"0x", false, 0},
                                           {"-1", false, 0},
                                           {"12a", false, 0},
                                           {" 3", false, 0}}) {
        unsigned long value = 0;
        EXPECT_EQ(simcore::ParseWhole(c.Text, value), c.Taken) << c.Text;
        if (c.Taken) {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
}

TEST(SetupWords, AnUnreadableSetUpFileIsNamedWithTheReason) {
    // The error names the path and the system's reason, here the text for a missing file.
    try {
        simcore::ReadSetupFile("/nonexistent/faults.txt");
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot read /nonexistent/faults.txt: No such file or directory");
    }
}

}  // namespace faultrulestest
