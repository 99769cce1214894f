#include "tools/m2sim/FaultScript.h"

#include "monitor_link/LinkLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace m2sim {

// ---- Builders ----

FaultRule FaultRule::OnCommand(Bytes prefix, int occurrence) {
    FaultRule r;
    r.Trigger = FaultTrigger::Command;
    r.Prefix = std::move(prefix);
    r.Occurrence = occurrence;
    return r;
}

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

std::string DurationText(Nanos d) {
    const int64_t ns = d.count();
    if (ns % 1'000'000'000 == 0) return std::to_string(ns / 1'000'000'000) + "s";
    if (ns % 1'000'000 == 0) return std::to_string(ns / 1'000'000) + "ms";
    if (ns % 1'000 == 0) return std::to_string(ns / 1'000) + "us";
    return std::to_string(ns) + "ns";
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

[[noreturn]] void Fail(std::string_view rule, const std::string& why) {
    throw EFaultRuleError("fault rule \"" + std::string(rule) + "\": " + why);
}

int ParseInt(std::string_view rule, const std::string& word) {
    int value = 0;
    const char* first = word.data();
    if (!word.empty() && word[0] == '+') ++first;
    const auto [end, ec] = std::from_chars(first, word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) Fail(rule, "\"" + word + "\" is no number");
    return value;
}

Bytes ParseHex(std::string_view rule, const std::string& word) {
    if (word.size() % 2 != 0) Fail(rule, "\"" + word + "\" is no hex byte string");
    Bytes bytes;
    for (size_t i = 0; i < word.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(word.data() + i, word.data() + i + 2, value, 16);
        if (ec != std::errc() || end != word.data() + i + 2)
            Fail(rule, "\"" + word + "\" is no hex byte string");
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

Nanos ParseDuration(std::string_view rule, const std::string& word) {
    size_t unitAt = word.find_first_not_of("0123456789.");
    if (unitAt == 0 || unitAt == std::string::npos)
        Fail(rule, "\"" + word + "\" is no duration (e.g. 250ms, 4s)");
    double value = 0;
    const auto [end, ec] =
        std::from_chars(word.data(), word.data() + unitAt, value, std::chars_format::fixed);
    if (ec != std::errc() || end != word.data() + unitAt) Fail(rule, "\"" + word + "\" is no duration");
    const std::string unit = Lower(word.substr(unitAt));
    double scale = 0;
    if (unit == "s")
        scale = 1e9;
    else if (unit == "ms")
        scale = 1e6;
    else if (unit == "us")
        scale = 1e3;
    else if (unit == "ns")
        scale = 1;
    else
        Fail(rule, "unknown time unit \"" + unit + "\"");
    return Nanos(static_cast<int64_t>(std::llround(value * scale)));
}

uint8_t ParseStatus(std::string_view rule, const std::string& word) {
    if (word.size() == 1) return static_cast<uint8_t>(word[0]);
    if (word.size() == 4 && (word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0))
        return ParseHex(rule, word.substr(2))[0];
    Fail(rule, "status \"" + word + "\" is neither one character nor 0xHH");
}

// "@k" or "*" after a trigger; absent: the first match.
int ParseOccurrence(std::string_view rule, const std::vector<std::string>& words, size_t at) {
    if (at >= words.size()) return 1;
    if (at + 1 < words.size()) Fail(rule, "unexpected \"" + words[at + 1] + "\"");
    if (words[at] == "*") return 0;
    if (words[at].size() > 1 && words[at][0] == '@') {
        const int k = ParseInt(rule, words[at].substr(1));
        if (k < 1) Fail(rule, "occurrences count from 1");
        return k;
    }
    Fail(rule, "expected @k or * instead of \"" + words[at] + "\"");
}

std::string OccurrenceText(int occurrence) {
    if (occurrence == 0) return " *";
    if (occurrence == 1) return "";
    return " @" + std::to_string(occurrence);
}

}  // namespace

std::string FaultRule::ToText() const {
    std::string text;
    switch (Trigger) {
        case FaultTrigger::Command:
            text = "cmd " + m2link::HexText(Prefix) + OccurrenceText(Occurrence);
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
            if (StatusByte > 0x20 && StatusByte < 0x7F && StatusByte != '#' && StatusByte != ':')
                text += "status " + std::string(1, static_cast<char>(StatusByte));
            else
                text += "status 0x" + m2link::HexText(m2link::ByteView(&StatusByte, 1));
            break;
        case FaultAction::Silent:
            text += "silent";
            break;
        case FaultAction::Late:
            text += "late " + DurationText(Delay);
            break;
        case FaultAction::Split: {
            text += "split ";
            for (size_t i = 0; i < Offsets.size(); ++i) text += (i ? "," : "") + std::to_string(Offsets[i]);
            break;
        }
        case FaultAction::Garbage:
            text += "garbage " + m2link::HexText(Garbage);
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

FaultRule ParseFaultRule(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) Fail(text, "expected \"<trigger> : <action>\"");
    const auto trigger = Words(text.substr(0, colon));
    const auto action = Words(text.substr(colon + 1));
    if (trigger.size() < 2) Fail(text, "a trigger needs a kind and a value");
    if (action.empty()) Fail(text, "no action");

    FaultRule rule;
    const std::string kind = Lower(trigger[0]);
    if (kind == "cmd") {
        rule = FaultRule::OnCommand(ParseHex(text, trigger[1]), ParseOccurrence(text, trigger, 2));
        if (rule.Prefix.empty()) Fail(text, "an empty command prefix");
    } else if (kind == "frame") {
        if (trigger.size() > 2) Fail(text, "a frame number takes no occurrence");
        rule = FaultRule::OnFrame(ParseInt(text, trigger[1]));
        if (rule.Index < 1) Fail(text, "frames count from 1");
    } else if (kind == "record" || kind == "param" || kind == "wake") {
        const int index = ParseInt(text, trigger[1]);
        const int occurrence = ParseOccurrence(text, trigger, 2);
        if (kind == "record")
            rule = FaultRule::OnRecord(index, occurrence);
        else if (kind == "param")
            rule = FaultRule::OnParamRecord(index, occurrence);
        else
            rule = FaultRule::OnWake(index, occurrence);
        if (index < (kind == "wake" ? 1 : 0)) Fail(text, "index out of range");
    } else {
        Fail(text, "unknown trigger \"" + trigger[0] + "\"");
    }

    const std::string verb = Lower(action[0]);
    auto argument = [&](size_t i) -> const std::string& {
        if (i >= action.size()) Fail(text, "\"" + action[0] + "\" needs a value");
        return action[i];
    };
    size_t used = 1;
    if (verb == "drop")
        rule.DropFrame();
    else if (verb == "badsum")
        rule.CorruptChecksum();
    else if (verb == "badcrc")
        rule.CorruptCrc();
    else if (verb == "busy") {
        rule.AnswerBusy(ParseInt(text, argument(1)));
        used = 2;
    } else if (verb == "status") {
        rule.AnswerStatus(ParseStatus(text, argument(1)));
        used = 2;
    } else if (verb == "silent")
        rule.StaySilent();
    else if (verb == "late") {
        rule.AnswerLate(ParseDuration(text, argument(1)));
        used = 2;
    } else if (verb == "split") {
        std::vector<size_t> offsets;
        std::istringstream list(argument(1));
        for (std::string part; std::getline(list, part, ',');) {
            const int offset = ParseInt(text, part);
            if (offset < 1) Fail(text, "split offsets count from 1");
            offsets.push_back(static_cast<size_t>(offset));
        }
        rule.SplitAt(std::move(offsets));
        used = 2;
    } else if (verb == "garbage") {
        rule.InsertGarbage(ParseHex(text, argument(1)));
        used = 2;
    } else if (verb == "short") {
        rule.ReplyShorter(ParseInt(text, argument(1)));
        used = 2;
    } else if (verb == "long") {
        rule.ReplyLonger(ParseInt(text, argument(1)));
        used = 2;
    } else if (verb == "noo")
        rule.OmitO();
    else if (verb == "records") {
        rule.ChangeRecordCount(ParseInt(text, argument(1)));
        used = 2;
    } else if (verb == "ignoreclock")
        rule.IgnoreClockWrite();
    else if (verb == "rollminute")
        rule.RollMinute();
    else if (verb == "corrupt")
        rule.CorruptReadBack();
    else if (verb == "keepalive") {
        if (action.size() < 4 || Lower(action[2]) != "every")
            Fail(text, "expected \"keepalive <time> every <time>\"");
        rule.KeepAlive(ParseDuration(text, action[1]), ParseDuration(text, action[3]));
        if (rule.Period <= Nanos::zero()) Fail(text, "a keep-alive period must be above 0");
        used = 4;
    } else if (verb == "hangup")
        rule.HangUp();
    else
        Fail(text, "unknown action \"" + action[0] + "\"");
    if (action.size() > used) Fail(text, "unexpected \"" + action[used] + "\"");
    return rule;
}

std::vector<FaultRule> ParseFaultScript(std::string_view text) {
    std::vector<FaultRule> rules;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        rules.push_back(ParseFaultRule(line));
    }
    return rules;
}

// ---- Run-time matching ----

void FaultScript::Add(FaultRule rule) {
    rules_.push_back(Armed{std::move(rule)});
}

void FaultScript::Clear() {
    rules_.clear();
}

bool FaultScript::Fires(Armed& armed) {
    ++armed.Seen;
    return armed.Rule.Occurrence == 0 || armed.Seen == armed.Rule.Occurrence;
}

std::vector<const FaultRule*> FaultScript::OnCommand(m2link::ByteView payload) {
    std::vector<const FaultRule*> fired;
    for (auto& armed : rules_) {
        const FaultRule& r = armed.Rule;
        if (r.Trigger != FaultTrigger::Command || payload.size() < r.Prefix.size() ||
            !std::equal(r.Prefix.begin(), r.Prefix.end(), payload.begin())) {
            continue;
        }
        if (r.Action == FaultAction::Busy && armed.BusyLeft > 0) {
            ++armed.Seen;
            --armed.BusyLeft;
            fired.push_back(&r);
            continue;
        }
        if (Fires(armed)) {
            if (r.Action == FaultAction::Busy) armed.BusyLeft = r.Count - 1;
            fired.push_back(&r);
        }
    }
    return fired;
}

std::vector<const FaultRule*> FaultScript::OnFrame(int frameNumber) {
    std::vector<const FaultRule*> fired;
    for (auto& armed : rules_) {
        if (armed.Rule.Trigger == FaultTrigger::Frame && armed.Rule.Index == frameNumber)
            fired.push_back(&armed.Rule);
    }
    return fired;
}

std::vector<const FaultRule*> FaultScript::OnRecord(bool paramDump, int index) {
    const FaultTrigger kind = paramDump ? FaultTrigger::ParamRecord : FaultTrigger::Record;
    std::vector<const FaultRule*> fired;
    for (auto& armed : rules_) {
        if (armed.Rule.Trigger == kind && armed.Rule.Index == index && Fires(armed))
            fired.push_back(&armed.Rule);
    }
    return fired;
}

std::vector<const FaultRule*> FaultScript::OnWake(int attempt) {
    std::vector<const FaultRule*> fired;
    for (auto& armed : rules_) {
        if (armed.Rule.Trigger == FaultTrigger::Wake && armed.Rule.Index == attempt && Fires(armed)) {
            fired.push_back(&armed.Rule);
        }
    }
    return fired;
}

}  // namespace m2sim
