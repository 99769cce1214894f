/*
 * Builds, prints, parses and matches the scripted faults of the simulated monitor. A static
 * trigger builder starts a FaultRule, and the chained action setters fill in one action and its
 * arguments. A later setter replaces the action an earlier one set. ToText writes a rule as
 * "trigger : action", and ParseFaultRule reads that line back through the same builders and
 * setters. At run time the FaultScript methods test each rule's trigger against a device event and
 * return the rules that fire, which the device then applies and reports.
 */
#include "tools/m2sim/FaultScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace m2sim {

using simcore::DurationText;
using simcore::OccurrenceText;

// ---- Builders ----

FaultRule FaultRule::OnCommand(Bytes prefix, int occurrence) {
    FaultRule r;
    r.Trigger = FaultTrigger::Command;
    r.Prefix = std::move(prefix);
    r.Occurrence = occurrence;
    return r;
}

// Occurrence keeps its default of 1. Frame triggers carry no occurrence: the parser rejects one,
// and ToText writes none for them.
FaultRule FaultRule::OnFrame(int k) {
    FaultRule r;
    r.Trigger = FaultTrigger::Frame;
    r.Index = k;
    return r;
}

FaultRule FaultRule::OnRecord(int j, int occurrence) {
    FaultRule r;
    r.Trigger = FaultTrigger::Record;
    r.Index = j;
    r.Occurrence = occurrence;
    return r;
}

// Built through OnRecord with only the trigger swapped, so parameter-dump rules use Index and
// Occurrence exactly as reading-dump rules do.
FaultRule FaultRule::OnParamRecord(int j, int occurrence) {
    FaultRule r = OnRecord(j, occurrence);
    r.Trigger = FaultTrigger::ParamRecord;
    return r;
}

FaultRule FaultRule::OnWake(int attempt, int occurrence) {
    FaultRule r;
    r.Trigger = FaultTrigger::Wake;
    r.Index = attempt;
    r.Occurrence = occurrence;
    return r;
}

// An occurrence of 0 makes the rule fire on every match rather than on one. Both ToText (through
// OccurrenceText) and the parser (through words.Occurrence) carry this value.
FaultRule& FaultRule::Every() {
    Occurrence = 0;
    return *this;
}

FaultRule& FaultRule::DropFrame() {
    Action = FaultAction::Drop;
    return *this;
}
FaultRule& FaultRule::CorruptChecksum() {
    Action = FaultAction::BadChecksum;
    return *this;
}
FaultRule& FaultRule::CorruptCrc() {
    Action = FaultAction::BadCrc;
    return *this;
}
// Count is the number of matching commands the busy answer covers. FaultScript::OnCommand hands
// Count to Fire for Busy rules and 1 for every other action.
FaultRule& FaultRule::AnswerBusy(int times) {
    Action = FaultAction::Busy;
    Count = times;
    return *this;
}
FaultRule& FaultRule::AnswerStatus(uint8_t status) {
    Action = FaultAction::Status;
    StatusByte = status;
    return *this;
}
FaultRule& FaultRule::StaySilent() {
    Action = FaultAction::Silent;
    return *this;
}
FaultRule& FaultRule::AnswerLate(Nanos delay) {
    Action = FaultAction::Late;
    Delay = delay;
    return *this;
}
// The offsets are sorted, so ToText always prints them in ascending order: {7, 3} prints as "split
// 3,7". Duplicate offsets are kept.
FaultRule& FaultRule::SplitAt(std::vector<size_t> offsets) {
    Action = FaultAction::Split;
    Offsets = std::move(offsets);
    std::sort(Offsets.begin(), Offsets.end());
    return *this;
}
FaultRule& FaultRule::InsertGarbage(Bytes bytes) {
    Action = FaultAction::Garbage;
    Garbage = std::move(bytes);
    return *this;
}
// ProcessCommand subtracts Count from the length of the next fetched reply; ReplyLonger below adds
// it instead.
FaultRule& FaultRule::ReplyShorter(int bytes) {
    Action = FaultAction::ShortReply;
    Count = bytes;
    return *this;
}
FaultRule& FaultRule::ReplyLonger(int bytes) {
    Action = FaultAction::LongReply;
    Count = bytes;
    return *this;
}
FaultRule& FaultRule::OmitO() {
    Action = FaultAction::OmitO;
    return *this;
}
// Count is signed here. A negative delta removes records from the end of a dump, and a positive
// one appends records.
FaultRule& FaultRule::ChangeRecordCount(int delta) {
    Action = FaultAction::RecordCount;
    Count = delta;
    return *this;
}
FaultRule& FaultRule::IgnoreClockWrite() {
    Action = FaultAction::IgnoreClock;
    return *this;
}
FaultRule& FaultRule::RollMinute() {
    Action = FaultAction::RollMinute;
    return *this;
}
FaultRule& FaultRule::CorruptReadBack() {
    Action = FaultAction::Corrupt;
    return *this;
}
// Delay is reused as the total keep-alive time. ProcessCommand sends "O" at each multiple of
// Period below it.
FaultRule& FaultRule::KeepAlive(Nanos duration, Nanos period) {
    Action = FaultAction::KeepAlive;
    Delay = duration;
    Period = period;
    return *this;
}
FaultRule& FaultRule::HangUp() {
    Action = FaultAction::Hangup;
    return *this;
}

// ---- Text form ----

namespace {

// A single character stands for its own byte. A four-character word beginning "0x" or "0X" stands
// for the byte of its two hex digits. Any other word fails the rule.
uint8_t ParseStatus(std::string_view rule, const std::string& word) {
    if (word.size() == 1) return static_cast<uint8_t>(word[0]);
    if (word.size() == 4 && (word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0))
        return simcore::RuleHex(rule, word.substr(2))[0];
    simcore::FailRule(rule, "status \"" + word + "\" is neither one character nor 0xHH");
}

}  // namespace

// The output is the trigger words, then " : ", then the action words, each spelled as
// ParseFaultRule expects them.
std::string FaultRule::ToText() const {
    std::string text;
    switch (Trigger) {
        case FaultTrigger::Command:
            text = "cmd " + simcore::HexBytes(Prefix) + OccurrenceText(Occurrence);
            break;
        case FaultTrigger::Frame:
            text = "frame " + std::to_string(Index);
            break;
        case FaultTrigger::Record:
            text = "record " + std::to_string(Index) + OccurrenceText(Occurrence);
            break;
        case FaultTrigger::ParamRecord:
            text = "param " + std::to_string(Index) + OccurrenceText(Occurrence);
            break;
        case FaultTrigger::Wake:
            text = "wake " + std::to_string(Index) + OccurrenceText(Occurrence);
            break;
    }
    text += " : ";
    switch (Action) {
        case FaultAction::Drop:
            text += "drop";
            break;
        case FaultAction::BadChecksum:
            text += "badsum";
            break;
        case FaultAction::BadCrc:
            text += "badcrc";
            break;
        case FaultAction::Busy:
            text += "busy " + std::to_string(Count);
            break;
        case FaultAction::Status:
            // Printable bytes other than space, '#' and ':' are written as the character itself.
            // All other bytes are written as "0x" plus hex digits, a form ParseStatus also reads.
            if (StatusByte > 0x20 && StatusByte < 0x7F && StatusByte != '#' && StatusByte != ':')
                text += "status " + std::string(1, static_cast<char>(StatusByte));
            else
                text += "status 0x" + simcore::HexBytes(simcore::ByteView(&StatusByte, 1));
            break;
        case FaultAction::Silent:
            text += "silent";
            break;
        case FaultAction::Late:
            text += "late " + DurationText(Delay);
            break;
        case FaultAction::Split: {
            text += "split ";
            // The offsets are joined with commas and no spaces, the form the split parser reads
            // back with getline on ','.
            for (size_t i = 0; i < Offsets.size(); ++i) text += (i ? "," : "") + std::to_string(Offsets[i]);
            break;
        }
        case FaultAction::Garbage:
            text += "garbage " + simcore::HexBytes(Garbage);
            break;
        case FaultAction::ShortReply:
            text += "short " + std::to_string(Count);
            break;
        case FaultAction::LongReply:
            text += "long " + std::to_string(Count);
            break;
        case FaultAction::OmitO:
            text += "noO";
            break;
        case FaultAction::RecordCount:
            // Zero and positive counts get an explicit "+": 2 prints "records +2", and -1 prints
            // "records -1".
            text += std::string("records ") + (Count >= 0 ? "+" : "") + std::to_string(Count);
            break;
        case FaultAction::IgnoreClock:
            text += "ignoreclock";
            break;
        case FaultAction::RollMinute:
            text += "rollminute";
            break;
        case FaultAction::Corrupt:
            text += "corrupt";
            break;
        case FaultAction::KeepAlive:
            text += "keepalive " + DurationText(Delay) + " every " + DurationText(Period);
            break;
        case FaultAction::Hangup:
            text += "hangup";
            break;
    }
    return text;
}

// The line is split into trigger words, action words and an optional occurrence. The trigger must
// be a kind plus a value, and the action is chosen by its first word. Every error goes through
// FailRule with the whole rule text, which raises rather than returns.
FaultRule ParseFaultRule(std::string_view text) {
    const simcore::FaultRuleWords words = simcore::SplitFaultRule(text);
    simcore::RuleWords trigger(text, words.Trigger);
    simcore::RuleWords action(text, words.Action);
    // This rejects a trigger with no words at all before Head and Next read it.
    if (!trigger.More()) simcore::FailRule(text, "a trigger needs a kind and a value");
    const std::string& kind = trigger.Head();
    const std::string& value = trigger.Next();
    trigger.Done();

    FaultRule rule;
    if (kind == "cmd") {
        rule = FaultRule::OnCommand(simcore::RuleHex(text, value), words.Occurrence);
        // An empty prefix is refused because the prefix test in FaultScript::OnCommand would then
        // match every command.
        if (rule.Prefix.empty()) simcore::FailRule(text, "an empty command prefix");
    } else if (kind == "frame") {
        if (words.OccurrenceGiven) simcore::FailRule(text, "a frame number takes no occurrence");
        rule = FaultRule::OnFrame(simcore::RuleInt(text, value));
        if (rule.Index < 1) simcore::FailRule(text, "frames count from 1");
    } else if (kind == "record" || kind == "param" || kind == "wake") {
        const int index = simcore::RuleInt(text, value);
        const int occurrence = words.Occurrence;
        if (kind == "record")
            rule = FaultRule::OnRecord(index, occurrence);
        else if (kind == "param")
            rule = FaultRule::OnParamRecord(index, occurrence);
        else
            rule = FaultRule::OnWake(index, occurrence);
        // Indexes are checked after the rule is built. Wake attempts count from 1, while record
        // and parameter indexes count from 0.
        if (index < (kind == "wake" ? 1 : 0)) simcore::FailRule(text, "index out of range");
    } else {
        simcore::FailRule(text, "unknown trigger \"" + kind + "\"");
    }

    const std::string& verb = action.Head();
    if (verb == "drop")
        rule.DropFrame();
    else if (verb == "badsum")
        rule.CorruptChecksum();
    else if (verb == "badcrc")
        rule.CorruptCrc();
    else if (verb == "busy")
        rule.AnswerBusy(simcore::RuleInt(text, action.Next()));
    else if (verb == "status")
        rule.AnswerStatus(ParseStatus(text, action.Next()));
    else if (verb == "silent")
        rule.StaySilent();
    else if (verb == "late")
        rule.AnswerLate(simcore::RuleDuration(text, action.Next()));
    else if (verb == "split") {
        // The split argument is one comma list, e.g. "3,7" gives {3, 7}. Each offset must be at
        // least 1, and SplitAt then sorts the list.
        std::vector<size_t> offsets;
        std::istringstream list(action.Next());
        for (std::string part; std::getline(list, part, ',');) {
            const int offset = simcore::RuleInt(text, part);
            if (offset < 1) simcore::FailRule(text, "split offsets count from 1");
            offsets.push_back(static_cast<size_t>(offset));
        }
        rule.SplitAt(std::move(offsets));
    } else if (verb == "garbage")
        rule.InsertGarbage(simcore::RuleHex(text, action.Next()));
    else if (verb == "short")
        rule.ReplyShorter(simcore::RuleInt(text, action.Next()));
    else if (verb == "long")
        rule.ReplyLonger(simcore::RuleInt(text, action.Next()));
    else if (verb == "noo")
        rule.OmitO();
    else if (verb == "records")
        rule.ChangeRecordCount(simcore::RuleInt(text, action.Next()));
    else if (verb == "ignoreclock")
        rule.IgnoreClockWrite();
    else if (verb == "rollminute")
        rule.RollMinute();
    else if (verb == "corrupt")
        rule.CorruptReadBack();
    else if (verb == "keepalive") {
        // The action must be exactly "keepalive <time> every <time>": at least four words, with
        // "every" as the third.
        if (words.Action.size() < 4 || simcore::Lower(words.Action[2]) != "every")
            simcore::FailRule(text, "expected \"keepalive <time> every <time>\"");
        const Nanos duration = simcore::RuleDuration(text, action.Next());
        action.Next();  // "every"
        rule.KeepAlive(duration, simcore::RuleDuration(text, action.Next()));
        // The period must be above zero, since ProcessCommand only builds keep-alive frames for a
        // positive period.
        if (rule.Period <= Nanos::zero()) simcore::FailRule(text, "a keep-alive period must be above 0");
    } else if (verb == "hangup")
        rule.HangUp();
    else
        simcore::FailRule(text, "unknown action \"" + verb + "\"");
    action.Done();
    return rule;
}

// Each script line is parsed with ParseFaultRule through the shared line reader.
std::vector<FaultRule> ParseFaultScript(std::string_view text) {
    return simcore::ParseRuleLines(text, ParseFaultRule);
}

// ---- Run-time matching ----

std::vector<const FaultRule*> FaultScript::OnCommand(simcore::ByteView payload) {
    // A Command rule matches when its prefix is the leading part of the payload: prefix 34 05
    // matches payload 34 05 00 but not payload 34. The payload excludes the frame start and
    // checksum bytes.
    return Fire(
        [&](const FaultRule& r) {
            return r.Trigger == FaultTrigger::Command && payload.size() >= r.Prefix.size() &&
                   std::equal(r.Prefix.begin(), r.Prefix.end(), payload.begin());
        },
        [](const FaultRule& r) { return r.Action == FaultAction::Busy ? r.Count : 1; });
}

// Frame rules match the frame number exactly. Emit numbers the frames from 1, dropped frames
// included. Matching gets no per-rule count, unlike the Fire calls here.
std::vector<const FaultRule*> FaultScript::OnFrame(int frameNumber) {
    return Matching(
        [&](const FaultRule& r) { return r.Trigger == FaultTrigger::Frame && r.Index == frameNumber; });
}

// The dump kind picks which record trigger is tested, so a "record 2" rule never fires on
// parameter record 2.
std::vector<const FaultRule*> FaultScript::OnRecord(bool paramDump, int index) {
    const FaultTrigger kind = paramDump ? FaultTrigger::ParamRecord : FaultTrigger::Record;
    return Fire([&](const FaultRule& r) { return r.Trigger == kind && r.Index == index; });
}

// The attempt number comes from LineChange, which restarts it after the monitor is put to sleep.
std::vector<const FaultRule*> FaultScript::OnWake(int attempt) {
    return Fire([&](const FaultRule& r) { return r.Trigger == FaultTrigger::Wake && r.Index == attempt; });
}

}  // namespace m2sim
