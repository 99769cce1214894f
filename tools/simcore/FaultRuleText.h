#pragma once
// The text form every simulator's fault rules share: "<trigger> [@k|*] : <action>", one rule a line in a
// script (blank lines and lines starting with "#" skipped). "@k" makes the rule fire at the k-th match, "*"
// at every match, and without either it fires at the first. Each simulator gives the trigger and action
// words their meaning; the helpers read the values that follow them.

#include "tools/simcore/SimTypes.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace simcore {

class EFaultRuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FaultRuleWords {
    std::string Text;                  // the whole rule, for messages
    std::vector<std::string> Trigger;  // the trigger's words, the first lower-cased, without the occurrence
    bool OccurrenceGiven = false;
    int Occurrence = 1;               // which match fires the rule; 0: every match
    std::vector<std::string> Action;  // the action's words, the first lower-cased
};

// Splits one rule; raises EFaultRuleError when there is no ":", no trigger, no action or a bad occurrence.
FaultRuleWords SplitFaultRule(std::string_view text);
// The rule lines of a script, without blank and comment lines and without a trailing CR.
std::vector<std::string> FaultScriptLines(std::string_view text);

// Raises EFaultRuleError naming the rule.
[[noreturn]] void FailRule(std::string_view rule, const std::string& why);
int RuleInt(std::string_view rule, const std::string& word);         // a decimal number, "+" allowed
Bytes RuleHex(std::string_view rule, const std::string& word);       // hex bytes, two digits each
Nanos RuleDuration(std::string_view rule, const std::string& word);  // "4s", "250ms", "1.5s", "20us", "7ns"
std::string Lower(std::string_view text);

// The text forms back: " @k", " *" or nothing; a duration in its largest whole unit.
std::string OccurrenceText(int occurrence);
std::string DurationText(Nanos duration);

}  // namespace simcore
