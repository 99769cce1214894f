/*
 * Parses and prints the text form shared by all fault rules. SplitFaultRule cuts a rule at its
 * first colon into whitespace-separated trigger and action words, then takes an occurrence marker
 * off the trigger's end. FaultScriptLines picks out a script's rule lines. The Rule helpers turn
 * single words into numbers, hex bytes and durations, raising EFaultRuleError through FailRule on
 * anything they cannot read. OccurrenceText and DurationText write the occurrence and duration
 * forms back.
 */
#include "tools/simcore/FaultRuleText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace simcore {

namespace {

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void FailRule(std::string_view rule, const std::string& why) {
    throw EFaultRuleError("fault rule \"" + std::string(rule) + "\": " + why);
}

int RuleInt(std::string_view rule, const std::string& word) {
    int value = 0;
    const char* first = word.data();
    // from_chars does not accept '+', so one leading '+' is skipped. The whole word must be used
    // and the value must fit an int, or the rule fails.
    if (!word.empty() && word[0] == '+') ++first;
    const auto [end, ec] = std::from_chars(first, word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        FailRule(rule, "\"" + word + "\" is no number");
    return value;
}

Bytes RuleHex(std::string_view rule, const std::string& word) {
    // An odd length cannot form two-digit bytes; an empty word yields no bytes.
    if (word.size() % 2 != 0) FailRule(rule, "\"" + word + "\" is no hex byte string");
    Bytes bytes;
    for (size_t i = 0; i < word.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(word.data() + i, word.data() + i + 2, value, 16);
        if (ec != std::errc() || end != word.data() + i + 2)
            FailRule(rule, "\"" + word + "\" is no hex byte string");
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

Nanos RuleDuration(std::string_view rule, const std::string& word) {
    // The number runs up to the first character that is neither a digit nor '.'. A word that
    // starts with its unit, or has no unit, fails.
    size_t unitAt = word.find_first_not_of("0123456789.");
    if (unitAt == 0 || unitAt == std::string::npos)
        FailRule(rule, "\"" + word + "\" is no duration (e.g. 250ms, 4s)");
    double value = 0;
    const auto [end, ec] =
        std::from_chars(word.data(), word.data() + unitAt, value, std::chars_format::fixed);
    // Text such as "1.2.3s" stops parsing at the second dot and fails here.
    if (ec != std::errc() || end != word.data() + unitAt) FailRule(rule, "\"" + word + "\" is no duration");
    // Units are case-insensitive, so "250MS" is read as milliseconds.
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
        FailRule(rule, "unknown time unit \"" + unit + "\"");
    // Example: "1.5s" gives 1.5 * 1e9, rounded to 1500000000 ns.
    return Nanos(static_cast<int64_t>(std::llround(value * scale)));
}

FaultRuleWords SplitFaultRule(std::string_view text) {
    // Only the first colon splits the rule, so the action may itself contain colons.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) FailRule(text, "expected \"<trigger> : <action>\"");
    FaultRuleWords rule;
    rule.Text = text;
    rule.Trigger = Words(text.substr(0, colon));
    rule.Action = Words(text.substr(colon + 1));
    if (rule.Trigger.empty()) FailRule(text, "no trigger");
    if (rule.Action.empty()) FailRule(text, "no action");
    rule.Trigger[0] = Lower(rule.Trigger[0]);
    rule.Action[0] = Lower(rule.Action[0]);
    // An occurrence is looked for only after at least one trigger word. "busy @3 : x" gives
    // trigger {busy} and occurrence 3, while a lone "@3" stays the trigger. A bare "@" is kept as
    // an ordinary word.
    if (rule.Trigger.size() > 1) {
        const std::string& last = rule.Trigger.back();
        if (last == "*") {
            rule.Occurrence = 0;
            rule.OccurrenceGiven = true;
        } else if (last.size() > 1 && last[0] == '@') {
            rule.Occurrence = RuleInt(text, last.substr(1));
            // "@0" and negative counts are refused; a rule for every match is written "*".
            if (rule.Occurrence < 1) FailRule(text, "occurrences count from 1");
            rule.OccurrenceGiven = true;
        }
        if (rule.OccurrenceGiven) rule.Trigger.pop_back();
    }
    return rule;
}

std::vector<std::string> FaultScriptLines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // Kept lines are not trimmed. A line is a comment only when "#" is its first non-blank
        // character.
        if (first == std::string::npos || line[first] == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

std::string OccurrenceText(int occurrence) {
    if (occurrence == 0) return " *";
    if (occurrence == 1) return "";
    return " @" + std::to_string(occurrence);
}

std::string DurationText(Nanos duration) {
    const int64_t ns = duration.count();
    // Example: 1500 ms is 1500000000 ns, which is a multiple of 1e6 but not of 1e9, so the text is
    // "1500ms". Zero gives "0s".
    if (ns % 1'000'000'000 == 0) return std::to_string(ns / 1'000'000'000) + "s";
    if (ns % 1'000'000 == 0) return std::to_string(ns / 1'000'000) + "ms";
    if (ns % 1'000 == 0) return std::to_string(ns / 1'000) + "us";
    return std::to_string(ns) + "ns";
}

}  // namespace simcore
