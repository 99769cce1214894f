#include "tools/m1sim/M1Faults.h"

namespace m1sim {

using simcore::FailRule;

M1FaultRule ParseM1FaultRule(std::string_view text) {
    const simcore::FaultRuleWords words = simcore::SplitFaultRule(text);
    const auto& trigger = words.Trigger;
    const auto& action = words.Action;
    M1FaultRule rule;
    rule.Occurrence = words.Occurrence;
    const std::string& kind = trigger[0];
    size_t triggerWords = 1;
    if (kind == "wake") {
        rule.Trigger = M1Trigger::Wake;
    } else if (kind == "read" || kind == "write") {
        rule.Trigger = kind == "read" ? M1Trigger::Read : M1Trigger::Write;
        if (trigger.size() < 2) FailRule(text, "\"" + kind + "\" needs a block number");
        rule.Index = simcore::RuleInt(text, trigger[1]);
        if (rule.Index < 0 || rule.Index > 247) FailRule(text, "blocks are 0 to 247");
        triggerWords = 2;
    } else if (kind == "info") {
        rule.Trigger = M1Trigger::InfoRead;
    } else if (kind == "clock") {
        rule.Trigger = M1Trigger::InfoWrite;
    } else {
        FailRule(text, "unknown trigger \"" + trigger[0] + "\"");
    }
    if (trigger.size() > triggerWords) FailRule(text, "unexpected \"" + trigger[triggerWords] + "\"");

    const std::string& verb = action[0];
    size_t used = 1;
    auto argument = [&]() -> const std::string& {
        if (action.size() < 2) FailRule(text, "\"" + verb + "\" needs a value");
        used = 2;
        return action[1];
    };
    if (verb == "silent") {
        rule.Action = M1Action::Silent;
    } else if (verb == "wrong") {
        if (rule.Trigger != M1Trigger::Wake) FailRule(text, "only a wake-up is answered wrongly");
        rule.Action = M1Action::Wrong;
        if (action.size() > 1) {
            rule.Count = simcore::RuleInt(text, argument());
            if (rule.Count < 1) FailRule(text, "\"wrong\" counts from 1");
        }
    } else if (verb == "badsum") {
        if (rule.Trigger != M1Trigger::Read && rule.Trigger != M1Trigger::InfoRead)
            FailRule(text, "only a read reply carries a checksum");
        rule.Action = M1Action::BadSum;
    } else if (verb == "extra" || verb == "stray") {
        rule.Action = verb == "extra" ? M1Action::Extra : M1Action::Stray;
        rule.Bytes = simcore::RuleHex(text, argument());
        if (rule.Bytes.empty()) FailRule(text, "no bytes");
    } else if (verb == "reject") {
        if (rule.Trigger != M1Trigger::Write && rule.Trigger != M1Trigger::InfoWrite)
            FailRule(text, "only a write is rejected");
        rule.Action = M1Action::Reject;
    } else {
        FailRule(text, "unknown action \"" + action[0] + "\"");
    }
    if (action.size() > used) FailRule(text, "unexpected \"" + action[used] + "\"");
    return rule;
}

std::vector<M1FaultRule> ParseM1FaultScript(std::string_view text) {
    std::vector<M1FaultRule> rules;
    for (const std::string& line : simcore::FaultScriptLines(text)) rules.push_back(ParseM1FaultRule(line));
    return rules;
}

std::string M1FaultRule::ToText() const {
    std::string text;
    switch (Trigger) {
        case M1Trigger::Wake:
            text = "wake";
            break;
        case M1Trigger::Read:
            text = "read " + std::to_string(Index);
            break;
        case M1Trigger::Write:
            text = "write " + std::to_string(Index);
            break;
        case M1Trigger::InfoRead:
            text = "info";
            break;
        case M1Trigger::InfoWrite:
            text = "clock";
            break;
    }
    text += simcore::OccurrenceText(Occurrence) + " : ";
    switch (Action) {
        case M1Action::Silent:
            return text + "silent";
        case M1Action::Wrong:
            return text + "wrong" + (Count == 1 ? std::string() : " " + std::to_string(Count));
        case M1Action::BadSum:
            return text + "badsum";
        case M1Action::Extra:
            return text + "extra " + simcore::HexBytes(Bytes);
        case M1Action::Stray:
            return text + "stray " + simcore::HexBytes(Bytes);
        case M1Action::Reject:
            return text + "reject";
    }
    return text;
}

void M1FaultScript::Add(M1FaultRule rule) {
    rules_.push_back(Armed{std::move(rule)});
}

std::vector<const M1FaultRule*> M1FaultScript::OnCommand(M1Trigger trigger, int index) {
    std::vector<const M1FaultRule*> fired;
    for (Armed& armed : rules_) {
        const M1FaultRule& r = armed.Rule;
        if (r.Trigger != trigger ||
            ((trigger == M1Trigger::Read || trigger == M1Trigger::Write) && r.Index != index))
            continue;
        ++armed.Seen;
        if (armed.Left > 0) {
            --armed.Left;
            fired.push_back(&r);
            continue;
        }
        if (r.Occurrence == 0 || armed.Seen == r.Occurrence) {
            if (r.Action == M1Action::Wrong) armed.Left = r.Count - 1;
            fired.push_back(&r);
        }
    }
    return fired;
}

}  // namespace m1sim
