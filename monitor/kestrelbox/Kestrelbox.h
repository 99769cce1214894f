#pragma once
// `TKestrelbox`: the program's link to the older monitor model, which is only read out. Over a serial port at
// 4800 baud 8N1 the monitor starts a three-step handshake when RTS rises, then sends numbered blocks of 133
// bytes after a 0x01 start byte (the header block, then data blocks of 11 readings), each acknowledged with
// 0x06 when its checksum is right, until an end byte. The store keeps the last download for the saver; a new
// download clears it first. The dialogs drive it; `KestrelboxObject()` is the program's one.

#include "monitor/SerialLink.h"
#include "monitor/kestrelbox/KestrelboxCodec.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace quelvin {

using TKbHandshakeProgressEvent = std::function<void(int step)>;
using TKbBlockEvent = std::function<void(int block, int total)>;
using TKbMismatchEvent = std::function<void(int expected, int received)>;
using TKbBadChecksumEvent = std::function<void(int received, int calculated)>;
using TKbNotifyEvent = std::function<void()>;
// Runs the download dialog; its modal result (1 done, 2 failed, 3 aborted).
using TKbDialogLauncher = std::function<int()>;

class TKestrelbox {
public:
    static constexpr uint32_t kBaud = 4800;

    // ReadBlock's results.
    static constexpr int kBlockFailed = 0;
    static constexpr int kBlockGood = 1;
    static constexpr int kBlockBadChecksum = 2;
    static constexpr int kBlockEnd = 3;
    // Download's results.
    static constexpr int kStopped = 0;
    static constexpr int kBadChecksum = 2;
    static constexpr int kComplete = 3;
    static constexpr int kHandshakeFailed = 4;

    static constexpr std::chrono::milliseconds kFirstWait{10000};
    static constexpr std::chrono::milliseconds kHandshakeWait{3000};
    static constexpr std::chrono::milliseconds kBlockStartWait{2000};
    static constexpr std::chrono::milliseconds kBlockWait{3000};

    TKestrelbox();
    TKestrelbox(const TKestrelbox&) = delete;
    TKestrelbox& operator=(const TKestrelbox&) = delete;

    // The serial link: its opener, clock and pump are the seams tests and the program set.
    TSerialLink& Link() { return link_; }

    // Events; all unset by default. Failures inside OnHandshakeProgress, the handshake's OnMismatch and the
    // raw-traffic events are swallowed; the block events' (OnMismatch of a wrong start byte included) reach
    // the caller.
    TKbHandshakeProgressEvent OnHandshakeProgress;
    TKbBlockEvent OnBlock;
    TKbMismatchEvent OnMismatch;
    TKbBadChecksumEvent OnBadChecksum;
    TKbNotifyEvent OnEnd;
    TKbNotifyEvent OnAbort;
    TRawTrafficEvent OnRawOutput;
    TRawTrafficEvent OnRawInput;

    // The download dialog, set by the dialog layer; without one ShowDownloadDialog gives 0.
    void SetDownloadLauncher(TKbDialogLauncher launcher) { download_ = std::move(launcher); }
    int ShowDownloadDialog();

    // Closes the port; 0 leaves it closed (true). Otherwise opens port n at 4800 baud: false (the port
    // closed, the reason in `error` when given) when it does not open.
    bool SetPort(int n, std::string* error = nullptr);
    bool TestPort(int n) { return SetPort(n); }
    int CurrentPort() const { return link_.CurrentPort(); }

    // Writes the bytes as one write and raises OnRawOutput.
    void Send(std::span<const uint8_t> bytes);
    // Takes up to n bytes from the receive queue while the stop flag is clear; how many.
    size_t ReadBytes(uint8_t* buffer, size_t n);
    // One byte within `timeoutMs` (0 or less: no limit); false on the time-out or once the stop flag is set.
    bool ReadByte(uint8_t& byte, int timeoutMs);

    // The three handshake steps. True when they passed, or when the stop flag is set (the block loop then
    // ends at once). A wrong byte raises "Byte: %d  expecting 0x%2.2x - got: 0x%2.2x" unless OnMismatch is
    // set; with it the event is told and the result is false.
    bool Handshake();
    // One block into `block` (positions 1-133; position 0 holds nothing). 1 good (acknowledged), 2 bad
    // checksum (not acknowledged), 3 the end byte (acknowledged), 0 anything else: no start byte within 2 s,
    // a block not complete within 3 s (never acknowledged), a 0x01 that would start a block past the store,
    // a wrong start byte.
    int ReadBlock(int n, TKbBlock& block);
    // The whole transfer into a cleared store: 3 complete (the end byte after data blocks covering the
    // header's count), 2 stopped by a bad checksum, 0 stopped otherwise, 4 handshake failed.
    int Download();
    // Sets the stop flag (every wait ends at once) and raises OnAbort.
    void Abort();
    bool Stopped() const { return stop_; }

    // The block store: blocks 1-30, position 0 of each unused.
    const TKbBlock& Block(int n) const;
    // The 128 data bytes of the header block.
    TKbHeader GetHeader() const;
    // Header bytes 26-37 up to the first NUL (at most 12 bytes, as the monitor holds them).
    std::string GetPatientID() const;
    // Header byte 57.
    int GetReadingCount() const;
    // The 11 bytes of reading i (from 1); zeros outside 1-319.
    TKbReading GetReading(int i) const;
    // Reading count div 11 + 2.
    static int BlockCount(const TKbHeader& header);
    // BlockCount of the last header received; 0 after the end byte and at the start of a download.
    int ProgressTotal() const { return progressTotal_; }

private:
    TSerialLink link_{kBaud};
    bool stop_ = false;
    std::array<TKbBlock, kKbBlocks + 1> store_{};  // [0] unused: blocks are numbered from 1
    int progressTotal_ = 0;
    TKbDialogLauncher download_;
};

// The program's one object, made on first use.
TKestrelbox& KestrelboxObject();

}  // namespace quelvin
