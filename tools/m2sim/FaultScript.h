#pragma once
// Scripted faults of the simulated monitor: rules of a trigger and an action. Each rule has a one-line
// text form (README.md, in the shared syntax of tools/simcore/FaultRuleText.h) that ParseFaultRule reads and
// ToText writes; the builder functions give the same rule in C++.

#include "tools/simcore/FaultRules.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace m2sim {

using simcore::Bytes;
using simcore::Nanos;

enum class FaultTrigger {
    Command,      // the k-th host command whose payload starts with a prefix
    Frame,        // the k-th monitor frame (from 1)
    Record,       // record j (from 0) of a reading dump
    ParamRecord,  // record j (from 0) of a parameter dump
    Wake,         // wake attempt k (from 1, counted since the monitor fell asleep)
};

enum class FaultAction {
    Drop,         // the frame is not sent
    BadChecksum,  // the frame's checksum is wrong
    BadCrc,       // the record's CRC-8 is wrong
    Busy,         // "B" to this and the next count-1 matching commands, which are not carried out
    Status,       // another status instead of the command's; only "K" carries the command out
    Silent,       // no answer and nothing done; for a wake attempt: the attempt does not wake
    Late,         // the answer comes `delay` later
    Split,        // the answer reaches the host in chunks split at `offsets`
    Garbage,      // `bytes` are sent before the answer
    ShortReply,   // a fetched reply `count` bytes shorter than asked
    LongReply,    // a fetched reply `count` bytes longer than asked
    OmitO,        // a dump without its "O"
    RecordCount,  // a reading dump with `count` records more (or fewer, when negative) than counted
    IgnoreClock,  // the next clock write is acknowledged but not done
    RollMinute,   // the clock shows second 59 at this read and rolls into the next minute at the next one
    Corrupt,      // one bit of the reply (byte 1) flipped: page, schedule entry or pressures read back wrong
    KeepAlive,    // "O" every `period` for `delay`, then the answer
    Hangup,       // the line hangs up after the answer (the host's transport is gone)
};

struct FaultRule {
    FaultTrigger Trigger = FaultTrigger::Command;
    Bytes Prefix;        // Command
    int Index = 0;       // Frame, Record, ParamRecord, Wake
    int Occurrence = 1;  // which match fires the rule; 0: every match
    FaultAction Action = FaultAction::Drop;
    int Count = 0;
    uint8_t StatusByte = 0;
    Nanos Delay{};
    Nanos Period{};
    std::vector<size_t> Offsets;
    Bytes Garbage;

    // Triggers
    static FaultRule OnCommand(Bytes prefix, int occurrence = 1);
    static FaultRule OnFrame(int k);
    static FaultRule OnRecord(int j, int occurrence = 1);
    static FaultRule OnParamRecord(int j, int occurrence = 1);
    static FaultRule OnWake(int attempt, int occurrence = 1);
    FaultRule& Every();

    // Actions
    FaultRule& DropFrame();
    FaultRule& CorruptChecksum();
    FaultRule& CorruptCrc();
    FaultRule& AnswerBusy(int times);
    FaultRule& AnswerStatus(uint8_t status);
    FaultRule& StaySilent();
    FaultRule& AnswerLate(Nanos delay);
    FaultRule& SplitAt(std::vector<size_t> offsets);
    FaultRule& InsertGarbage(Bytes bytes);
    FaultRule& ReplyShorter(int bytes);
    FaultRule& ReplyLonger(int bytes);
    FaultRule& OmitO();
    FaultRule& ChangeRecordCount(int delta);
    FaultRule& IgnoreClockWrite();
    FaultRule& RollMinute();
    FaultRule& CorruptReadBack();
    FaultRule& KeepAlive(Nanos duration, Nanos period);
    FaultRule& HangUp();

    // The one-line text form.
    std::string ToText() const;
};

// Reads one rule; raises simcore::EFaultRuleError with the reason.
FaultRule ParseFaultRule(std::string_view text);
// Reads a script: one rule a line; blank lines and lines starting with "#" are skipped.
std::vector<FaultRule> ParseFaultScript(std::string_view text);

// The device's rules with their run-time counts.
class FaultScript : public simcore::ArmedRules<FaultRule> {
public:
    // The rules that fire for this event, each counted once; the caller reports them. A "busy n" answers
    // this and the next n-1 matching commands.
    std::vector<const FaultRule*> OnCommand(simcore::ByteView payload);
    std::vector<const FaultRule*> OnFrame(int frameNumber);
    std::vector<const FaultRule*> OnRecord(bool paramDump, int index);
    std::vector<const FaultRule*> OnWake(int attempt);
};

}  // namespace m2sim
