#pragma once
// What every simulator's fault rules share beyond the text syntax: reading a rule's words one by one, a
// script of rules read from text or a file, and the run-time counting by which a rule fires at its
// occurrence. A rule type `R` has an `int Occurrence` (which match fires it; 0: every match).

#include "tools/simcore/FaultRuleText.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simcore {

// The words of a rule's trigger or action, the first (the kind or verb) taken: `Next` hands out the
// values after it, `Done` refuses words left over.
class RuleWords {
public:
    RuleWords(std::string_view rule, const std::vector<std::string>& words) : rule_(rule), words_(words) {}

    const std::string& Head() const { return words_[0]; }
    bool More() const { return used_ < words_.size(); }
    // The next word; without one the rule fails: "\"<head>\" needs <what>".
    const std::string& Next(std::string_view what = "a value");
    // Fails on the first word not taken.
    void Done() const;

private:
    std::string_view rule_;
    const std::vector<std::string>& words_;
    size_t used_ = 1;
};

// The rules of a script, `parse` reading each rule line.
template <class Parse>
auto ParseRuleLines(std::string_view text, Parse parse) {
    std::vector<decltype(parse(std::string_view()))> rules;
    for (const std::string& line : FaultScriptLines(text)) rules.push_back(parse(line));
    return rules;
}

// A device's rules with their run-time counts.
template <class R>
class ArmedRules {
public:
    void Add(R rule) { rules_.push_back(Armed{std::move(rule)}); }
    void Clear() { rules_.clear(); }
    bool Empty() const { return rules_.empty(); }

    // The rules that fire for one event. A rule for which `matches` holds counts the event and fires at its
    // occurrence; a firing covers `runOf(rule)` matches in a row (a "busy 3" answers three commands).
    template <class Matches, class RunOf>
    std::vector<const R*> Fire(Matches matches, RunOf runOf) {
        std::vector<const R*> fired;
        for (Armed& armed : rules_) {
            const R& rule = armed.Rule;
            if (!matches(rule)) continue;
            ++armed.Seen;
            if (armed.Left > 0) {
                --armed.Left;
                fired.push_back(&rule);
            } else if (rule.Occurrence == 0 || armed.Seen == rule.Occurrence) {
                armed.Left = runOf(rule) - 1;
                fired.push_back(&rule);
            }
        }
        return fired;
    }
    template <class Matches>
    std::vector<const R*> Fire(Matches matches) {
        return Fire(matches, [](const R&) { return 1; });
    }
    // Every rule for which `matches` holds, uncounted: for a trigger that names one event of its own.
    template <class Matches>
    std::vector<const R*> Matching(Matches matches) const {
        std::vector<const R*> found;
        for (const Armed& armed : rules_)
            if (matches(armed.Rule)) found.push_back(&armed.Rule);
        return found;
    }

private:
    struct Armed {
        R Rule;
        int Seen = 0;
        int Left = 0;  // matches the present firing still covers
    };
    std::vector<Armed> rules_;
};

}  // namespace simcore
