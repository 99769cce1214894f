#pragma once
// Scripted faults of the simulated older-model monitor, in the shared rule syntax
// "<trigger> [@k|*] : <action>" (tools/simcore/FaultRuleText.h). Triggers: "step k" (handshake byte k,
// 1-3), "block k" (the k-th block, 1 the header), "end" (the end byte) and "data" (the session's data
// blocks); actions: "silent", "garbage <hex>", "byte <hex>", "badsum [+1|-1]", "cut <n>", "resend [time]"
// and "blocks <n>". The README lists what each one does. A match is counted once a session.

#include "tools/simcore/FaultRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace kbsim {

enum class KbTrigger {
    Step,   // handshake byte Index (1-3)
    Block,  // block Index (1: the header)
    End,    // the end byte
    Data,   // the data blocks of a session, once at its start
};

enum class KbAction {
    Silent,   // this item and everything after it are not sent
    Garbage,  // Bytes go out before the item, in a chunk of their own
    Byte,     // the item's first byte (0x05, 0x04, the block's 0x01, the end's 0x04) becomes Bytes[0]
    BadSum,   // the block's checksum moved by Value (+1 or -1)
    Cut,      // only the first Value of the 133 bytes after the block's 0x01 are sent
    Resend,   // without 0x06 within Wait the block goes again, once
    Blocks,   // Value data blocks are sent, whatever the header's count says
};

struct KbFaultRule {
    KbTrigger Trigger = KbTrigger::Step;
    int Index = 0;       // Step, Block
    int Occurrence = 1;  // which match fires the rule; 0: every match
    KbAction Action = KbAction::Silent;
    int Value = 0;  // BadSum, Cut, Blocks
    simcore::Nanos Wait{};
    simcore::Bytes Bytes;

    std::string ToText() const;
};

// Reads one rule; raises simcore::EFaultRuleError with the reason.
KbFaultRule ParseKbFaultRule(std::string_view text);
// One rule a line; blank lines and lines starting with "#" are skipped.
std::vector<KbFaultRule> ParseKbFaultScript(std::string_view text);

// The device's rules with their run-time counts.
class KbFaultScript : public simcore::ArmedRules<KbFaultRule> {
public:
    using ArmedRules::Add;
    void Add(std::string_view text) { Add(ParseKbFaultRule(text)); }

    // The rules that fire for this item (index: the step or block), each match counted once.
    std::vector<const KbFaultRule*> OnItem(KbTrigger trigger, int index);
};

}  // namespace kbsim
