#include "monitor_link/TMerlo2.h"

#include "monitor_link/FrameParser.h"
#include "monitor_link/LinkErrors.h"
#include "monitor_link/LinkLog.h"
#include "monitor_link/WireFrame.h"

#include <algorithm>

namespace m2link {

using namespace std::chrono_literals;

namespace {

// The longest single wait on a transport: the host is pumped at least this often.
constexpr Nanos kWaitSlice = 10ms;
// One byte on the serial line at 9600 baud, 10 bits.
constexpr Nanos kSerialByteTime = Nanos(10 * 1'000'000'000LL / 9600);
// The shortest frame a monitor sends: ">", LEN, one byte, the checksum.
constexpr size_t kShortestFrame = 4;
// A dump's record frame: ">", LEN, the stored record's 8 bytes, the checksum.
constexpr size_t kRecordFrame = 11;
// Chunks taken from one transport per pass, so a port that never falls silent cannot hold the loop.
constexpr int kMaxChunksPerPass = 64;

}  // namespace

TMerlo2::TMerlo2(quelvin::LinkClock& clock) : clock_(clock) {
    SetPacketHandler({});
    StudyStart.Index = 255;
    DateCorrection = [this](uint16_t& year, uint16_t& month, uint16_t& day) { FixDate(year, month, day); };
}

TMerlo2::~TMerlo2() {
    CloseUsbCable();
    // Stops the hot-plug watch and the cable's thread before anything else of the link goes.
    usbDevice_.reset();
    CloseSerialPort();
}

void TMerlo2::SetPacketHandler(PacketHandlerFn handler) {
    if (handler)
        PacketHandler = std::move(handler);
    else
        PacketHandler = [this](const Bytes& payload) { PacketReceived(payload); };
}

void TMerlo2::AttachSerialPort(std::unique_ptr<quelvin::Transport> port) {
    serial_ = std::move(port);
}

void TMerlo2::CloseSerialPort() {
    serial_.reset();
}

void TMerlo2::AttachUsbCable(std::unique_ptr<quelvin::Transport> cable) {
    usb_ = std::move(cable);
    USBPresent = usb_ != nullptr;
}

void TMerlo2::CloseUsbCable() {
    usb_.reset();
    if (usbDevice_) usbDevice_->Close();
}

// ---- Notifications ----

int32_t TMerlo2::SendNotification(uint32_t code, int32_t value) {
    if (HostWindow == 0 || host_ == nullptr) return 0;
    if (code >= 100 && !NotifyDebug) return 0;
    int32_t answer = 0;
    try {
        answer = host_->Notify(HostWindow, HostMessage, code, value);
    } catch (...) {
        answer = 0;
    }
    LogInfo(FormatText("WHND: %llu  Msg: %u  wParam: %u lParam: %d  Result: %d",
                       static_cast<unsigned long long>(HostWindow), static_cast<unsigned>(HostMessage), code,
                       value, answer));
    return answer;
}

int32_t TMerlo2::Notify(uint32_t code, int32_t value) {
    const int32_t answer = SendNotification(code, value);
    if (answer == M2_ABORT_ANSWER) {
        abortRequested_ = true;
        SendNotification(mnAborted, StepCounter);
        throw EAbort();
    }
    return answer;
}

void TMerlo2::StreamBytesToHost(uint32_t code, ByteView bytes) {
    if ((DebugFlags.load() & kDebugStream) == 0) return;
    Notify(mnStreamLength, static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t group = 0;
        for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k)
            group |= static_cast<uint32_t>(bytes[i + k]) << (8 * k);
        Notify(code, static_cast<int32_t>(group));
    }
}

void TMerlo2::PumpHost() {
    if (host_ == nullptr) return;
    try {
        host_->Pump();
    } catch (...) {
        // The host's pump must not end a wait.
    }
}

// ---- Ports ----

bool TMerlo2::SerialOpen() const {
    return serial_ != nullptr && serial_->IsOpen();
}

bool TMerlo2::USBReady() {
    if (usb_ == nullptr || !usb_->IsOpen()) return false;
    if (!USBPresent) USBPresent = usbDevice_ ? usbDevice_->IsOpenDevicePresent() : !usb_->IsGone();
    return USBPresent;
}

// The only place that chooses between the ports: everything below sends, breaks and waits on what this
// returns and never asks which transport it is.
quelvin::Transport* TMerlo2::ActiveTransport() {
    if (SerialOpen()) return serial_.get();
    if (USBReady()) return usb_.get();
    return nullptr;
}

void TMerlo2::SetBreakSignal(bool on) {
    if (quelvin::Transport* transport = ActiveTransport()) transport->SetBreak(on);
}

bool TMerlo2::SendFrame(ByteView payload) {
    ReceivePending(false);
    // An abort answered while that stale input was parsed stops this command before it reaches the monitor.
    if (abortRequested_) return false;
    quelvin::Transport* transport = ActiveTransport();
    if (transport == nullptr) return false;
    const Bytes frame = EncodeHostFrame(payload);
    if (OutLinesOn()) LogHexDump(frame, "OUT");
    const bool sent = transport->Write(frame);
    StreamBytesToHost(mnBytesSent, frame);
    return sent;
}

// ---- Receiving ----

bool TMerlo2::ReceivePending(bool deliver) {
    bool took = false;
    for (quelvin::Transport* t : {serial_.get(), usb_.get()}) {
        if (t == nullptr || !t->IsOpen()) continue;
        for (int i = 0; i < kMaxChunksPerPass; ++i) {
            const Bytes chunk = t->TakeReceived();
            if (chunk.empty()) break;
            took = true;
            ReceiveChunk(chunk, deliver);
        }
    }
    return took;
}

const Bytes& TMerlo2::TakeReply(bool sizing) {
    if (sizing || !ReplySized) ReceivePending(true);
    ReplySized = sizing;
    return ReplyData;
}

void TMerlo2::SerialDataReceived(ByteView chunk) {
    ReceiveChunk(chunk, true);
}

void TMerlo2::ReceiveChunk(ByteView chunk, bool deliver) {
    if (chunk.size() > 255) LogInfo(FormatText("Data size > 255: %zu", chunk.size()));
    if (RawLinesOn()) LogHexDump(chunk, "RAW");
    Bytes payload;
    for (uint8_t byte : chunk) {
        FrameBuffer.push_back(byte);
        for (;;) {
            const FrameResult result = ParseFrame(FrameBuffer, payload);
            if (result == FrameResult::Incomplete) break;
            if (result == FrameResult::BadChecksum) {
                // Scan on inside the failed frame: good frames behind it are not lost.
                if (!inBadRun_) {
                    inBadRun_ = true;
                    try {
                        Notify(mnBadChecksum, 0);
                    } catch (...) {
                    }
                }
                continue;
            }
            inBadRun_ = false;
            if (PacketLinesOn()) LogHexDump(payload, "PKT");
            // Input that arrived before a command was sent is parsed but never taken as its answer.
            if (!deliver || !PacketHandler) continue;
            try {
                PacketHandler(payload);
            } catch (...) {
                // An abort answered here is kept as engine state; the waiting exchange ends on it.
            }
        }
    }
    try {
        StreamBytesToHost(mnBytesReceived, chunk);
    } catch (...) {
    }
}

void TMerlo2::PacketReceived(const Bytes& payload) {
    if (payload.size() == 1) {
        Notify(mnStatusChar, payload[0]);
        LastStatus = static_cast<char>(payload[0]);
        return;
    }
    ReplyData = payload;
    if (payload.size() == 2)
        Notify(mnShortReply, payload[0] | (payload[1] << 8));
    else
        Notify(mnLongReply, static_cast<int32_t>(payload.size()));
}

// ---- Waiting ----

size_t TMerlo2::BytesBeforeAFrame(bool tookBytes) const {
    // A frame is ">" LEN ... and never shorter than 4 bytes: LEN counts the whole frame, a LEN below 4 is
    // read as a frame of 4. FrameBuffer holds nothing before a ">".
    size_t ahead = 0;
    if (FrameBuffer.empty()) {
        ahead = tookBytes ? kShortestFrame : 0;
    } else if (FrameBuffer[0] == '>') {
        const size_t length =
            FrameBuffer.size() < 2 ? kShortestFrame : std::max<size_t>(FrameBuffer[1], kShortestFrame);
        ahead = length > FrameBuffer.size() ? length - FrameBuffer.size() : 0;
    }
    // An opened dump sends its records back to back and then the status that closes it; only a status ends
    // the wait. Should the monitor close early, the closing status is met one wait slice late at most.
    if (dumpOpened_ && dumpRecords_ > StepCounter) {
        const size_t owed = (dumpRecords_ - StepCounter) * kRecordFrame + kShortestFrame;
        if (owed > FrameBuffer.size()) ahead = std::max(ahead, owed - FrameBuffer.size());
    }
    return ahead;
}

TMerlo2::WaitEnd TMerlo2::WaitLoop(Nanos& deadline, const std::function<bool()>& done,
                                   quelvin::Transport* watched) {
    bool slept = false;
    for (;;) {
        const bool took = ReceivePending(true);
        // A sleep that brought no byte is not followed by another: an adapter that hands bytes over in
        // packets may hold back some that crossed the line, so the next packet is waited for at the port.
        const bool sleptInVain = slept && !took;
        slept = false;
        if (events_ != nullptr && !events_->Empty()) events_->RunPending(*this);
        if (abortRequested_) return WaitEnd::Aborted;
        // An answer that came in full counts, even when the line went away right after it.
        if (done && done()) return WaitEnd::Done;
        if (watched != nullptr) {
            // A transport closed meanwhile is as good as gone.
            if ((watched != serial_.get() && watched != usb_.get()) || watched->IsGone())
                return WaitEnd::Gone;
        }
        Nanos now = clock_.Now();
        if (now >= deadline) return WaitEnd::Deadline;
        PumpHost();
        now = clock_.Now();
        if (now >= deadline) continue;
        const Nanos slice = std::min(kWaitSlice, deadline - now);
        quelvin::Transport* t = ActiveTransport();
        // On the serial line no frame can be complete before the line has carried the bytes it still lacks
        // (a frame begun, or the next one of a reply still coming), the first of which may be arriving now:
        // sleep until then rather than waking for every byte. The sleep ends no later than the earliest the
        // frame can be complete, so its last byte is met as soon as before.
        const size_t ahead = t != nullptr && t == serial_.get() ? BytesBeforeAFrame(took) : 0;
        if (t != nullptr && !t->IsGone() && ahead > 1 && !sleptInVain) {
            clock_.Sleep(std::min(slice, static_cast<int64_t>(ahead - 1) * kSerialByteTime));
            slept = true;
        } else if (t != nullptr && !t->IsGone()) {
            t->WaitReadable(slice);
        } else {
            clock_.Sleep(slice);
        }
    }
}

bool TMerlo2::Pause(Nanos duration) {
    if (abortRequested_) return false;
    Nanos deadline = clock_.Now() + duration;
    return WaitLoop(deadline, {}, nullptr) == WaitEnd::Deadline;
}

// ---- Exchanges ----

bool TMerlo2::CommandOnce(ByteView payload, int waitSeconds) {
    if (abortRequested_) throw EAbort();
    LastStatus = ' ';
    SendFrame(payload);  // with no port the wait simply runs out
    quelvin::Transport* watched = ActiveTransport();
    const Nanos wait = std::chrono::seconds(waitSeconds);
    Nanos deadline = clock_.Now() + wait;
    const WaitEnd end = WaitLoop(
        deadline,
        [&] {
            if (LastStatus == 'O') {  // the monitor is still at it: the full wait again
                LastStatus = ' ';
                deadline = clock_.Now() + wait;
            }
            return LastStatus != ' ';
        },
        watched);
    switch (end) {
        case WaitEnd::Aborted:
            throw EAbort();
        case WaitEnd::Gone:
            return false;
        case WaitEnd::Deadline:
            if (ReportTimeouts) {
                Notify(mnTimeout, StepCounter);
                throw ETimeout();
            }
            return false;
        case WaitEnd::Done:
            break;
    }
    switch (LastStatus) {
        case 'K':
            return true;
        case '?':
            Notify(mnWakeupDetected, 0);
            return false;
        case 'B':
            Notify(mnBusy, 0);
            return false;
        case 'E':
            Notify(mnStatusE, 0);
            return false;
        case 'N':
            Notify(mnStatusN, 0);
            return false;
        case 'T':
            Notify(mnStatusT, 0);
            return false;
        case 'S':
            return false;
        default:
            Notify(mnUnexpectedStatus, static_cast<uint8_t>(LastStatus));
            return false;
    }
}

bool TMerlo2::Command(ByteView payload, int waitSeconds, int sends) {
    try {
        for (int i = 0; i < sends; ++i) {
            if (CommandOnce(payload, waitSeconds)) return true;
            if (LastStatus != 'B') return false;
        }
    } catch (const EAbort&) {
    } catch (const ETimeout&) {
    }
    return false;
}

bool TMerlo2::FetchReply(uint8_t n, Bytes& reply) {
    reply.clear();
    if (abortRequested_) return false;
    ReplyData.clear();
    const uint8_t fetch[] = {'y', 0x02, n};
    try {
        SendFrame(fetch);
        quelvin::Transport* watched = ActiveTransport();
        Nanos deadline = clock_.Now() + 5s;
        const WaitEnd end = WaitLoop(
            deadline, [&] { return ReplyData.size() >= n; }, watched);
        if (end == WaitEnd::Done) {
            reply = ReplyData;
            return true;
        }
        if (end == WaitEnd::Deadline) Notify(mnTimeout, 0);
    } catch (const EAbort&) {
    }
    return false;
}

Bytes TMerlo2::Query(ByteView payload, uint8_t n, int waitSeconds) {
    Bytes reply;
    if (!Command(payload, waitSeconds, 5)) return reply;
    if (!FetchReply(n, reply)) reply.clear();
    return reply;
}

}  // namespace m2link
