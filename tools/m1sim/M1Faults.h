#pragma once
// Scripted faults of the simulated first-generation monitor, in the shared rule syntax
// "<trigger> [@k|*] : <action>" (tools/simcore/FaultRuleText.h). Triggers: "wake", "read k", "write k",
// "info" (the information block read) and "clock" (the information block written); actions: "silent",
// "wrong [n]", "badsum", "extra <hex>", "stray <hex>", "reject". The README lists what each one does.

#include "tools/simcore/FaultRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace m1sim {

enum class M1Trigger {
    Wake,       // the wake-up string
    Read,       // "RD" of block Index
    Write,      // "WR" of block Index
    InfoRead,   // "RY"
    InfoWrite,  // "WY": the clock
};

enum class M1Action {
    Silent,  // no answer at all
    Wrong,   // a wake-up answered with another 7 bytes, this and the next Count-1 times
    BadSum,  // the reply's checksum one higher
    Extra,   // Bytes follow the reply at once, in its chunk
    Stray,   // Bytes follow the reply in a chunk of their own: they wait in the host's port for its next
             // command
    Reject,  // the write is refused ("A" not in the answer's second byte) and not stored
};

struct M1FaultRule {
    M1Trigger Trigger = M1Trigger::Wake;
    int Index = 0;       // Read, Write: the block
    int Occurrence = 1;  // which match fires the rule; 0: every match
    M1Action Action = M1Action::Silent;
    int Count = 1;  // Wrong
    simcore::Bytes Bytes;

    std::string ToText() const;
};

// Reads one rule; raises simcore::EFaultRuleError with the reason.
M1FaultRule ParseM1FaultRule(std::string_view text);
// One rule a line; blank lines and lines starting with "#" are skipped.
std::vector<M1FaultRule> ParseM1FaultScript(std::string_view text);

// The device's rules with their run-time counts.
class M1FaultScript : public simcore::ArmedRules<M1FaultRule> {
public:
    using ArmedRules::Add;
    void Add(std::string_view text) { Add(ParseM1FaultRule(text)); }

    // The rules that fire for this command (index: the block of a read or write), each counted once; a
    // "wrong n" answers this and the next n-1 matches.
    std::vector<const M1FaultRule*> OnCommand(M1Trigger trigger, int index);
};

}  // namespace m1sim
