#pragma once
// `TMerlo1Object`: the program's link to the first-generation monitor, a memory device woken over a serial
// port at 9600 baud and then read or written in 248 blocks of 16 bytes plus an information block that carries
// its clock. It holds the memory image between transfers, merges the image's two record streams into
// readings and builds the information summary. The dialogs drive it; `Merlo1Object()` is the program's one.

#include "core/studyfile/M1DecodedRecord.h"
#include "core/text/DateTime.h"
#include "core/text/Exceptions.h"
#include "monitor/SerialLink.h"
#include "monitor/merlo1/M1Codec.h"
#include "monitor/merlo1/M1Memory.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace quelvin {

// Ends a block loop without further report: the progress event cleared "continue", or the checksum event
// refused to go on ("checksum").
class EUserAbort : public Exception {
public:
    using Exception::Exception;
};

// A block the monitor refused twice: "Block %d rejected.", the block in Block().
class EBlockRejected : public Exception {
public:
    explicit EBlockRejected(int block);
    int Block() const { return block_; }

private:
    int block_;
};

// (block, continue): clearing `proceed` stops the block loop after the block.
using TM1ProgressEvent = std::function<void(uint8_t block, bool& proceed)>;
using TM1TimeoutEvent = std::function<void()>;
// (received, continue, calculated): clearing `proceed` raises EUserAbort("checksum"); otherwise the reply is
// taken as it is.
using TM1BadChecksumEvent = std::function<void(uint8_t received, bool& proceed, uint8_t calculated)>;
// Runs a transfer dialog; its modal result.
using TM1DialogLauncher = std::function<int()>;

class TMerlo1Object {
public:
    static constexpr uint32_t kBaud = 9600;
    static constexpr int kWakeAttempts = 6;
    static constexpr std::chrono::seconds kReplyTimeout{2};

    TMerlo1Object();
    TMerlo1Object(const TMerlo1Object&) = delete;
    TMerlo1Object& operator=(const TMerlo1Object&) = delete;

    // The serial link: its opener, clock and pump are the seams tests and the program set.
    TSerialLink& Link() { return link_; }
    // The present date-time, for the year of date markers; the wall clock unless set.
    void SetPresentTime(std::function<TDateTime()> present);

    // Events; all unset by default. Failures inside the raw-traffic events are swallowed.
    TM1ProgressEvent OnReadProgress;
    TM1ProgressEvent OnWriteProgress;
    TM1TimeoutEvent OnTimeout;
    TM1BadChecksumEvent OnBadChecksum;
    TRawTrafficEvent OnRawOutput;
    TRawTrafficEvent OnRawInput;

    // Dialog launchers, set by the dialog layer; without one the dialog operations give 0.
    void SetDownloadLauncher(TM1DialogLauncher launcher) { download_ = std::move(launcher); }
    void SetUploadLauncher(TM1DialogLauncher launcher) { upload_ = std::move(launcher); }
    int ShowDownloadDialog();
    int ShowUploadDialog();

    // Port: closes it; 0 leaves it closed; else opens port n at 9600 baud and raises "Could not open port."
    // when it does not open (the port closed).
    void SetPort(int n);
    int CurrentPort() const { return link_.CurrentPort(); }
    // Whether a monitor answers on port n; the port open before is opened again afterwards (0: closed).
    bool TestPort(int n);
    // DTR and RTS both on or both off.
    void EnableMonitor(bool on);
    bool MonitorEnabled() const { return monitorEnabled_; }
    // A pause through the link's wait (pumped; virtual in tests).
    void Pause(std::chrono::nanoseconds duration) { link_.Pause(duration); }

    // Remembers the bytes as the last command, sends them, and raises the progress event of the running
    // block loop (writing before reading) with the current block.
    void Send(std::span<const uint8_t> bytes);
    // Waits up to 2 s for exactly n reply bytes into `out`. With `verify` the last byte must be the reply
    // checksum: "Bad checksum. Expected: %.2x Calculated: %.2x" unless OnBadChecksum is set. A time-out
    // always raises "Communications timeout."; OnTimeout, when set, is told first.
    void AwaitReply(size_t n, bool verify, std::vector<uint8_t>& out);
    // Takes what the queue holds into the reply buffer, up to the length awaited; the surplus is dropped.
    void CollectReply();

    // Up to 6 attempts of the wake-up string and its 7-byte answer "OKBP400"; any failure ends them (false).
    bool WakeUp();
    // Each command first drops what the port and the queue still hold from an earlier exchange.
    void ReadBlock(uint8_t n, TM1Block& block);
    bool WriteBlock(uint8_t n, const TM1Block& block);  // accepted
    void ReadInfoBlock(TM1Block& block);
    bool WriteInfoBlock(const TM1Block& block);  // accepted

    // The image's blocks first to last, raising the progress event once per block as its command is sent;
    // a cleared continue (or EUserAbort) ends the loop quietly after the block. A rejected write is sent once
    // more; rejected again it raises EBlockRejected and no later block is written.
    void ReadBlocks(int first, int last);
    void WriteBlocks(int first, int last);
    // Reads the information block, puts the clock (year mod 4, month, day, hour, minute, second as BCD) into
    // bytes 10-15 and writes it back; bytes 0-9 stay as the monitor holds them. Whether it was accepted.
    bool SetClock(TDateTime time);
    // The information block, then block 0 from the monitor; the summary is also kept.
    void ReadInfo(TM1InfoSummary& summary);
    const TM1InfoSummary& InfoSummary() const { return info_; }

    // The memory image: header, patient texts and records (TM1Memory).
    TM1Memory& Image() { return image_; }
    const TM1Memory& Image() const { return image_; }
    void DecodeRecordAt(uint16_t streamStart, int n, TM1DecodedRecord& decoded) const;
    void EncodeRecordAt(int block, int slot, const TM1DecodedRecord& decoded) {
        image_.EncodeRecordAt(block, slot, decoded);
    }
    static TDateTime RecordTime(const TM1DecodedRecord& decoded) { return quelvin::RecordTime(decoded); }

    // The two streams merged by time (the second stream first on equal times); kind 0 is the end. Each
    // stream's year and month come from its last date marker and carry over between downloads.
    void FirstReading(TM1DecodedRecord& decoded);
    void NextReading(TM1DecodedRecord& decoded);
    // Readings and events (kinds 3-5) of the merged streams.
    int ReadingCount();

    int CurrentBlock() const { return currentBlock_; }

private:
    struct StreamDate {
        uint16_t Year = 0;
        uint16_t Month = 0;
    };
    int PresentYear() const;
    void DecodeStreamRecord(uint16_t start, int& cursor, StreamDate& date, TM1DecodedRecord& decoded);
    void BeginCommand();
    // A read command and its 17-byte reply into `block`; a write command and whether it was accepted.
    void ReadCommand(std::span<const uint8_t> command, TM1Block& block);
    bool WriteCommand(std::span<const uint8_t> command);

    TSerialLink link_{kBaud};
    std::function<TDateTime()> present_;
    bool monitorEnabled_ = false;
    int firstCursor_ = 0;
    int secondCursor_ = 0;
    StreamDate firstDate_;
    StreamDate secondDate_;
    bool writing_ = false;
    bool reading_ = false;
    bool continue_ = true;
    int currentBlock_ = 0;
    std::vector<uint8_t> lastCommand_;
    std::vector<uint8_t> reply_;
    size_t replyWanted_ = 0;
    TM1Memory image_;
    TM1InfoSummary info_{};
    TM1DialogLauncher download_;
    TM1DialogLauncher upload_;
};

// The program's one object, made on first use.
TMerlo1Object& Merlo1Object();

}  // namespace quelvin
