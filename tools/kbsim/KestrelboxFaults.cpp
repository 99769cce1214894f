/*
 * Turns the older monitor's fault-rule text into KbFaultRule values, writes a rule back as text,
 * and picks the rules that fire for an item. ParseKbFaultRule splits a line with the shared
 * simcore helpers into trigger, occurrence and action. It reads the trigger word and its index,
 * then the action, and checks that the action suits the trigger; any mismatch goes to FailRule.
 * ToText rebuilds the rule in the same syntax. OnItem passes a matching predicate to the inherited
 * Fire, which holds the run-time counts.
 */
#include "tools/kbsim/KestrelboxFaults.h"

#include <chrono>

namespace kbsim {

using simcore::FailRule;
using namespace std::chrono_literals;

namespace {

// Used when "resend" names no time: the block goes again after one second without its 0x06.
constexpr simcore::Nanos kDefaultResendWait = 1s;

// Only step and block rules carry an index; an end or data rule matches its item whatever index
// OnItem is given.
bool Indexed(KbTrigger trigger) {
    return trigger == KbTrigger::Step || trigger == KbTrigger::Block;
}

}  // namespace

KbFaultRule ParseKbFaultRule(std::string_view text) {
    const simcore::FaultRuleWords words = simcore::SplitFaultRule(text);
    simcore::RuleWords trigger(text, words.Trigger);
    simcore::RuleWords action(text, words.Action);
    KbFaultRule rule;
    rule.Occurrence = words.Occurrence;
    const std::string& kind = trigger.Head();
    // Steps run 1 to 3, one for each handshake byte; blocks run 1 to 255, where block 1 is the
    // header.
    if (kind == "step" || kind == "block") {
        rule.Trigger = kind == "step" ? KbTrigger::Step : KbTrigger::Block;
        rule.Index = simcore::RuleInt(text, trigger.Next("a number"));
        if (kind == "step" && (rule.Index < 1 || rule.Index > 3)) FailRule(text, "steps are 1 to 3");
        if (kind == "block" && (rule.Index < 1 || rule.Index > 255)) FailRule(text, "blocks are 1 to 255");
    } else if (kind == "end") {
        rule.Trigger = KbTrigger::End;
    } else if (kind == "data") {
        rule.Trigger = KbTrigger::Data;
    } else {
        FailRule(text, "unknown trigger \"" + kind + "\"");
    }
    trigger.Done();

    const std::string& verb = action.Head();
    const bool block = rule.Trigger == KbTrigger::Block;
    // A data rule accepts only "blocks <n>". The limit of 254 together with the header keeps a
    // session within the 255 blocks that a "block" rule can name.
    if (rule.Trigger == KbTrigger::Data) {
        if (verb != "blocks") FailRule(text, "\"data\" takes only \"blocks <n>\"");
        rule.Action = KbAction::Blocks;
        rule.Value = simcore::RuleInt(text, action.Next());
        if (rule.Value < 0 || rule.Value > 254) FailRule(text, "\"blocks\" takes 0 to 254");
    } else if (verb == "silent") {
        rule.Action = KbAction::Silent;
    } else if (verb == "garbage" || verb == "byte") {
        rule.Action = verb == "garbage" ? KbAction::Garbage : KbAction::Byte;
        rule.Bytes = simcore::RuleHex(text, action.Next());
        if (rule.Bytes.empty()) FailRule(text, "no bytes");
        if (rule.Action == KbAction::Byte && rule.Bytes.size() != 1)
            FailRule(text, "\"byte\" takes one byte");
    } else if (verb == "badsum") {
        // Like cut and resend, badsum applies only to block triggers. With no number Value stays
        // +1, and "badsum -1" sets Value to -1.
        if (!block) FailRule(text, "only a block carries a checksum");
        rule.Action = KbAction::BadSum;
        rule.Value = 1;
        if (action.More()) {
            rule.Value = simcore::RuleInt(text, action.Next());
            if (rule.Value != 1 && rule.Value != -1) FailRule(text, "\"badsum\" takes +1 or -1");
        }
    } else if (verb == "cut") {
        if (!block) FailRule(text, "only a block is cut short");
        rule.Action = KbAction::Cut;
        rule.Value = simcore::RuleInt(text, action.Next());
        // The body is 133 bytes, so "cut 132" sends everything except the checksum and "cut 0"
        // sends only the leading 0x01.
        if (rule.Value < 0 || rule.Value > 132) FailRule(text, "\"cut\" keeps 0 to 132 bytes");
    } else if (verb == "resend") {
        if (!block) FailRule(text, "only a block is sent again");
        rule.Action = KbAction::Resend;
        // The wait is optional; without it the one-second default applies.
        rule.Wait = action.More() ? simcore::RuleDuration(text, action.Next()) : kDefaultResendWait;
    } else {
        FailRule(text, "unknown action \"" + verb + "\"");
    }
    action.Done();
    return rule;
}

std::vector<KbFaultRule> ParseKbFaultScript(std::string_view text) {
    return simcore::ParseRuleLines(text, ParseKbFaultRule);
}

// The trigger part comes first, then the occurrence text, then " : " and the action, the order in
// which ParseKbFaultRule reads them.
std::string KbFaultRule::ToText() const {
    std::string text;
    switch (Trigger) {
        case KbTrigger::Step:
            text = "step " + std::to_string(Index);
            break;
        case KbTrigger::Block:
            text = "block " + std::to_string(Index);
            break;
        case KbTrigger::End:
            text = "end";
            break;
        case KbTrigger::Data:
            text = "data";
            break;
    }
    text += simcore::OccurrenceText(Occurrence) + " : ";
    switch (Action) {
        case KbAction::Silent:
            return text + "silent";
        case KbAction::Garbage:
            return text + "garbage " + simcore::HexBytes(Bytes);
        case KbAction::Byte:
            return text + "byte " + simcore::HexBytes(Bytes);
        case KbAction::BadSum:
            // Any negative Value prints as -1 and anything else as +1; a parsed rule only ever
            // holds one of these two.
            return text + (Value < 0 ? "badsum -1" : "badsum +1");
        case KbAction::Cut:
            return text + "cut " + std::to_string(Value);
        case KbAction::Resend:
            return text + "resend " + simcore::DurationText(Wait);
        case KbAction::Blocks:
            return text + "blocks " + std::to_string(Value);
    }
    // Reached only for an Action value outside the enum's named cases.
    return text;
}

// Example: a "block 2" rule matches only when index 2 is passed, while an "end" rule matches any
// index; Fire then decides by the rule's occurrence whether this match fires it.
std::vector<const KbFaultRule*> KbFaultScript::OnItem(KbTrigger trigger, int index) {
    return Fire([&](const KbFaultRule& r) {
        return r.Trigger == trigger && (!Indexed(trigger) || r.Index == index);
    });
}

}  // namespace kbsim
