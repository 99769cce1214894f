/*
 * Turns the first-generation monitor's fault-rule text into M1FaultRule values, writes a rule back
 * as text, and picks the rules that fire for a command. The trigger words map as follows: "wake"
 * to the wake-up, "read k" and "write k" to a block, "info" to an information-block read and
 * "clock" to an information-block write. Each action is checked against the trigger it may apply
 * to, and FailRule reports a mismatch. OnCommand gives the inherited Fire a predicate and a
 * per-rule count.
 */
#include "tools/m1sim/M1Faults.h"

namespace m1sim {

using simcore::FailRule;

M1FaultRule ParseM1FaultRule(std::string_view text) {
    const simcore::FaultRuleWords words = simcore::SplitFaultRule(text);
    simcore::RuleWords trigger(text, words.Trigger);
    simcore::RuleWords action(text, words.Action);
    M1FaultRule rule;
    rule.Occurrence = words.Occurrence;
    const std::string& kind = trigger.Head();
    if (kind == "wake") {
        rule.Trigger = M1Trigger::Wake;
    } else if (kind == "read" || kind == "write") {
        rule.Trigger = kind == "read" ? M1Trigger::Read : M1Trigger::Write;
        rule.Index = simcore::RuleInt(text, trigger.Next("a block number"));
        // 0 to 247 are the 248 memory blocks.
        if (rule.Index < 0 || rule.Index > 247) FailRule(text, "blocks are 0 to 247");
    } else if (kind == "info") {
        rule.Trigger = M1Trigger::InfoRead;
    } else if (kind == "clock") {
        rule.Trigger = M1Trigger::InfoWrite;
    } else {
        FailRule(text, "unknown trigger \"" + kind + "\"");
    }
    trigger.Done();

    const std::string& verb = action.Head();
    if (verb == "silent") {
        rule.Action = M1Action::Silent;
    } else if (verb == "wrong") {
        // Only the wake-up has a reply that can be answered wrongly. The count is optional, and
        // ToText leaves out a count of 1.
        if (rule.Trigger != M1Trigger::Wake) FailRule(text, "only a wake-up is answered wrongly");
        rule.Action = M1Action::Wrong;
        if (action.More()) {
            rule.Count = simcore::RuleInt(text, action.Next());
            if (rule.Count < 1) FailRule(text, "\"wrong\" counts from 1");
        }
    } else if (verb == "badsum") {
        // Write replies are two bytes with no checksum, so badsum applies only to read replies.
        if (rule.Trigger != M1Trigger::Read && rule.Trigger != M1Trigger::InfoRead)
            FailRule(text, "only a read reply carries a checksum");
        rule.Action = M1Action::BadSum;
    } else if (verb == "extra" || verb == "stray") {
        rule.Action = verb == "extra" ? M1Action::Extra : M1Action::Stray;
        rule.Bytes = simcore::RuleHex(text, action.Next());
        if (rule.Bytes.empty()) FailRule(text, "no bytes");
    } else if (verb == "reject") {
        // Only writes carry an accept or reject byte.
        if (rule.Trigger != M1Trigger::Write && rule.Trigger != M1Trigger::InfoWrite)
            FailRule(text, "only a write is rejected");
        rule.Action = M1Action::Reject;
    } else {
        FailRule(text, "unknown action \"" + verb + "\"");
    }
    action.Done();
    return rule;
}

std::vector<M1FaultRule> ParseM1FaultScript(std::string_view text) {
    return simcore::ParseRuleLines(text, ParseM1FaultRule);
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
            // A count of 1 is left out, so the text reads "wrong".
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

// Only block reads and writes are matched by index; wake, info and clock rules match any command
// of their kind. The second function gives Fire each rule's count: Count for "wrong", and 1 for
// every other action.
std::vector<const M1FaultRule*> M1FaultScript::OnCommand(M1Trigger trigger, int index) {
    const bool indexed = trigger == M1Trigger::Read || trigger == M1Trigger::Write;
    return Fire([&](const M1FaultRule& r) { return r.Trigger == trigger && (!indexed || r.Index == index); },
                [](const M1FaultRule& r) { return r.Action == M1Action::Wrong ? r.Count : 1; });
}

}  // namespace m1sim
