#pragma once
// The link object: frames commands for the second-generation monitor, sends them on the open port, parses
// the monitor's frames, waits for status answers and fetches replies, and reports progress to the host.
//
// Everything runs on the thread that called into the library: received bytes are taken from the
// transports and parsed inside the engine's one wait loop, so every notification, also those from the
// receive path, is a synchronous call on the host's thread and no field is shared between threads.

#include "monitor_link/LinkEventQueue.h"
#include "monitor_link/LinkHost.h"
#include "monitor_link/LinkTypes.h"
#include "monitor_link/MonitorValues.h"
#include "monitor_link/RecordDecoders.h"
#include "monitor_link/TFTDIDevice.h"
#include "monitor_link/include/m2dllprj.h"
#include "sysio/ports/LinkClock.h"
#include "sysio/ports/Transport.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace m2link {

class TMerlo2 {
public:
    using PacketHandlerFn = std::function<void(const Bytes& payload)>;

    explicit TMerlo2(quelvin::LinkClock& clock);
    ~TMerlo2();
    TMerlo2(const TMerlo2&) = delete;
    TMerlo2& operator=(const TMerlo2&) = delete;

    // ---- State that the exports and tests reach ----
    // Where notifications go; window 0: none go out.
    void SetHostWindow(uintptr_t window, uint16_t message) {
        HostWindow = window;
        HostMessage = message;
    }
    // The number SetComPort was last given; GetComPort shows it while that port is open.
    uint8_t GetSerialPortNumber() const { return SerialPortNumber; }
    void SetSerialPortNumber(uint8_t port) { SerialPortNumber = port; }
    const Bytes& GetReplyData() const { return ReplyData; }
    char GetLastStatus() const { return LastStatus; }
    bool GetReportTimeouts() const { return ReportTimeouts; }
    void SetReportTimeouts(bool on) { ReportTimeouts = on; }
    bool GetNotifyDebug() const { return NotifyDebug; }
    void SetNotifyDebug(bool on) { NotifyDebug = on; }
    // An empty handler puts PacketReceived back.
    void SetPacketHandler(PacketHandlerFn handler);
    size_t StoredReadingCount() const { return ReadingStore.size(); }
    uint16_t GetToshVersion() const { return ToshVersion; }
    void SetToshVersion(uint16_t version) { ToshVersion = version; }
    const TM2DateTime& GetStudyStart() const { return StudyStart; }
    void SetStudyStart(const TM2DateTime& start) { StudyStart = start; }
    uint16_t GetStepCounter() const { return StepCounter; }
    void SetStepCounter(uint16_t steps) { StepCounter = steps; }
    void SetDateCorrection(DateCorrectionFn correction) { DateCorrection = std::move(correction); }
    // The cable masks; a cable object made later starts from them, one already made sees them at once.
    void SetUsbDeviceMask(std::string mask) { UsbMasks.Device = std::move(mask); }
    void SetUsbDescriptionMask(std::string mask) { UsbMasks.Description = std::move(mask); }
    void SetUsbManufacturerMask(std::string mask) { UsbMasks.Manufacturer = std::move(mask); }

    // ---- Host, ports and abort state ----
    void SetHost(LinkHost* host) { host_ = host; }
    // Events from other threads, run in every wait; none by default.
    void SetEventQueue(LinkEventQueue* events) { events_ = events; }
    quelvin::LinkClock& Clock() { return clock_; }

    void AttachSerialPort(std::unique_ptr<quelvin::Transport> port);
    void CloseSerialPort();
    quelvin::Transport* SerialPort() const { return serial_.get(); }
    void AttachUsbCable(std::unique_ptr<quelvin::Transport> cable);
    // Detaches the cable transport and closes the cable.
    void CloseUsbCable();
    quelvin::Transport* UsbCable() const { return usb_.get(); }

    // ---- USB cable (Merlo2Usb.cpp) ----
    using UsbBackendFactory = std::function<std::shared_ptr<UsbBackend>()>;
    // The backend that the cable object is made with; without one no USB device is ever listed.
    void SetUsbBackendFactory(UsbBackendFactory factory) { usbFactory_ = std::move(factory); }
    // The cable object, made with its backend and hot-plug watch at the first USB use.
    TFTDIDevice& UsbDevice();
    TFTDIDevice* UsbDeviceIfMade() const { return usbDevice_.get(); }
    // SetUSBPort: closes the cable; -1 ends there; else opens the n-th matching cable at 9600 8N1.
    bool OpenUsbPort(int32_t index);
    // A USB arrival, removal or lost channel, run on the host's thread from the event queue. While an export
    // runs only our cable's events are acted on and reported; while none runs (ProcessingIdleEvents) every
    // arrival and removal is reported, but only ours changes the cable and USBPresent.
    void UsbEvent(const UsbHotplugEvent& event);
    void USBRemoved();
    void USBArrived();
    // Set while ProcessEvents runs the queue outside any other export.
    void SetProcessingIdleEvents(bool on) { ProcessingIdleEvents = on; }

    // Set by the abort answer; from then on every exchange fails at once without sending, until the export
    // layer clears it on entry to the next operation.
    bool AbortRequested() const { return abortRequested_; }
    void ClearAbort() { abortRequested_ = false; }

    // ---- Engine ----
    // Sends the notification when it may go out and returns the host's answer; the abort answer sends
    // mnAborted with StepCounter, sets the abort state and raises EAbort.
    int32_t Notify(uint32_t code, int32_t value);
    // While DebugFlags bit 4 is set: mnStreamLength, then the bytes 4 at a time with `code`.
    void StreamBytesToHost(uint32_t code, ByteView bytes);
    // Frames and sends a command; false when no port is ready. Input still queued is parsed first and any
    // status or reply in it discarded, so a late answer is never taken for this command's.
    bool SendFrame(ByteView payload);
    void SetBreakSignal(bool on);
    bool SerialOpen() const;
    bool USBReady();
    // One received chunk: logged, parsed byte by byte, frames handed to PacketHandler, streamed.
    void SerialDataReceived(ByteView chunk);
    // The last reply for GetReply. The input already queued on the open ports is parsed first (no wait, no
    // pump), so a reply to a raw command is there without another export's wait; but not for a copy right
    // after a sizing call (`sizing`: no buffer), so that the copy fits the length the caller was told.
    const Bytes& TakeReply(bool sizing);
    void PacketReceived(const Bytes& payload);

    // One send and the wait for its status; "O" restarts the wait. May raise EAbort or ETimeout.
    bool CommandOnce(ByteView payload, int waitSeconds);
    // Up to `sends` sends while the monitor answers busy; exceptions become failure.
    bool Command(ByteView payload, int waitSeconds, int sends);
    // "y" 0x02 n and up to 5 s for a reply of at least n bytes; mnTimeout 0 when none comes.
    bool FetchReply(uint8_t n, Bytes& reply);
    // Command (5 sends) then FetchReply; an empty reply when either fails.
    Bytes Query(ByteView payload, uint8_t n, int waitSeconds);
    // Waits through the engine's wait loop (received bytes parsed, host pumped); false after an abort.
    bool Pause(Nanos duration);

    // ---- Monitor commands ----
    bool ReadFirmwareText(std::string& text);
    uint16_t FirmwareVersion();  // 0 when unreadable
    bool ReadSerialNumber(std::string& serial);
    bool ReadBatteryVoltage(uint16_t& hundredths);
    bool ReadSwitches(uint8_t& display, uint8_t& startKey, uint8_t& scheduler);
    bool ReadConfigBytes(ConfigBytes& bytes);
    bool ReadConfigByte(uint8_t& value);
    bool ReadTimeDither(uint8_t& on);
    bool ReadDiagnostics(TM2Diagnostics& diagnostics);
    bool ReadScratchpadPage(uint8_t page, std::array<uint8_t, 8>& data);
    bool WriteScratchpadPage(uint8_t page, ByteView data);
    // Bytes 4-7 of the 8-byte answer (byte 4 lowest), 0 when none came; good when reply byte 7 is 1.
    bool ToshibaRequest(uint8_t reg, uint8_t value1, uint8_t value2, int waitSeconds, uint32_t& result);
    uint16_t ToshibaVersion();  // 0 when the request was not good
    bool ReadTimestamp(uint8_t n, bool applyCorrection, TM2DateTime& stamp);
    bool LatchTimestamp(uint8_t n);
    bool MarkStudyStart();
    bool WriteScheduleEntry(const TM2ScheduleEntry& entry);
    bool ReadScheduleEntry(uint8_t index, TM2ScheduleEntry& entry);
    int32_t ReadReadingCount();  // -1 when no reply came
    bool EraseMemory();
    bool SetDisplay(uint8_t on);
    bool SetStartKey(uint8_t on);
    bool SetScheduler(uint8_t on);
    bool SetAutoSleep(uint8_t value);
    bool SendGoToSleep();
    bool SendProgramStepD05();  // 0x10 "D" 0x05, the second step of programming
    bool SendProgramStepC00();  // 0x10 "C" 0x00, after the scheduler switch
    bool ReadPressures(uint16_t& maxPressure, uint16_t& targetPressure);
    bool WriteMaxPressure(uint16_t pressure);
    bool WriteTargetPressure(uint16_t pressure);
    bool WriteConfigByte(uint8_t value);
    bool WriteTimeDither(uint8_t value);

    // ---- Sequences (Merlo2Sequences.cpp) ----
    // Up to 5 attempts of break pulses and queries; true only with a real reading count.
    bool WakeUp(int16_t& count);
    // Programs a study; sorts the record's schedule entries in place and writes their index bytes.
    bool Upload(TM2UploadRecord& record);

    // ---- Read-out (Merlo2Dumps.cpp) ----
    // DumpParams, then DumpBP; bytes 209-210 end up holding the number of readings in the store.
    bool Download(TM2UploadRecord& record);
    bool DumpParams(TM2UploadRecord& record);
    bool DumpBP();
    // Empties the store, then fills it; true only when every counted reading arrived.
    bool DumpReadings();
    // The 20 records of schedule, host pages and timestamps 0-3 into the record.
    bool DumpParameters(TM2UploadRecord& record);
    void ReadingPacketReceived(const Bytes& payload);
    void ParameterPacketReceived(const Bytes& payload);
    // Reading n of the store; a zeroed record (valid 0) at or beyond its size.
    TM2DllBPRec StoredReading(size_t n) const;

    // ---- Clock, timestamps, schedule entries, time dither (Merlo2Clock.cpp) ----
    bool WriteClock(const TM2DateTime& time);
    // At most 3 restarts when a minute passes during the read.
    bool ReadClock(bool applyCorrection, TM2DateTime& time);
    // Writes and verifies (read-back within 5 s either way), up to 3 tries; 0 for an impossible time.
    bool SetClock(const TM2DateTime& time);
    bool GetClock(TM2DateTime& time);
    // Sets the clock to `time`, latches timestamp n, then puts the clock back where it would be now.
    bool SetTimestamp(uint8_t n, const TM2DateTime& time);
    bool GetTimestamp(uint8_t n, TM2DateTime& time);
    bool SetStudyStartTime();
    bool SetSchedule(const TM2ScheduleEntry& entry);
    bool GetSchedule(TM2ScheduleEntry& entry);
    bool SetTimeDither(uint8_t on);
    bool GetTimeDither(uint8_t& on);
    bool GetMaxPressure(uint16_t& pressure);
    bool GetTargetPressure(uint16_t& pressure);

    // ---- Date correction ----
    uint16_t FixDate(uint16_t& year, uint16_t& month, uint16_t& day) const;
    // True when the correction is now switched off.
    bool OverrideFixDate(uint16_t value);

private:
    enum class WaitEnd { Done, Deadline, Aborted, Gone };

    // The one wait loop: takes and parses queued bytes, checks abort, the watched transport and `done`,
    // pumps the host, and waits on the transport at most 10 ms or the time left. `done` may move the
    // deadline.
    WaitEnd WaitLoop(Nanos& deadline, const std::function<bool()>& done, quelvin::Transport* watched);
    // Takes and parses what the transports hold; true when any byte came.
    bool ReceivePending(bool deliver);
    void ReceiveChunk(ByteView chunk, bool deliver);
    quelvin::Transport* ActiveTransport();
    void PumpHost();
    int32_t SendNotification(uint32_t code, int32_t value);
    bool SimpleCommand(ByteView payload, int waitSeconds);
    bool UploadSteps(TM2UploadRecord& record, uint16_t firmware);
    void UploadStepDone();
    void ParamStepDone();
    void RereadStudyStart();
    // A dump's status (false) or one of its records (true, once the dump's "O" came).
    bool DumpStatusOrRecord(const Bytes& payload);

    // The link's state, named as the monitor's protocol names it; reached from outside only through the
    // accessors above.
    uintptr_t HostWindow = 0;  // 0: no notifications
    uint16_t HostMessage = 0;
    uint8_t SerialPortNumber = 1;
    Bytes ReplyData;                // payload of the last multi-byte monitor frame
    bool ReportTimeouts = false;    // a command time-out sends mnTimeout and fails the whole exchange
    char LastStatus = ' ';          // last one-byte status; a space: none since the last command was sent
    bool NotifyDebug = false;       // copy of DebugFlags bit 3: codes 100 and above go out
    PacketHandlerFn PacketHandler;  // receives every good frame's payload; PacketReceived by default
    std::vector<TM2DllBPRec> ReadingStore;  // its size is the store's count
    TM2UploadRecord ParamBuffer{};
    bool USBPresent = false;
    uint16_t ToshVersion = 0;
    TM2DateTime StudyStart{};  // index 255: unusable for the date correction
    bool FixDateOverridden = false;
    uint16_t StepCounter = 0;
    Bytes FrameBuffer;  // received bytes not yet consumed by a complete frame (at most 255)
    // How many more bytes the line must carry before a frame that can end the wait is complete: what the
    // frame begun in FrameBuffer lacks, or a shortest frame's length when none has begun but bytes just came
    // (`tookBytes`: a reply's next frame may follow); in an opened dump, also its records still owed and the
    // closing status. 0 otherwise.
    size_t BytesBeforeAFrame(bool tookBytes) const;
    // Applied to timestamps above 0 and the clock where asked for; FixDate with this object's state.
    DateCorrectionFn DateCorrection;
    UsbEventMasks UsbMasks;
    bool ProcessingIdleEvents = false;
    bool ReplySized = false;  // the last GetReply only told the length: the next one copies that reply

    quelvin::LinkClock& clock_;
    LinkHost* host_ = nullptr;
    std::unique_ptr<quelvin::Transport> serial_;
    std::unique_ptr<quelvin::Transport> usb_;
    UsbBackendFactory usbFactory_;
    std::unique_ptr<TFTDIDevice> usbDevice_;
    bool abortRequested_ = false;
    bool inBadRun_ = false;  // bad data since the last good frame: mnBadChecksum went out once
    LinkEventQueue* events_ = nullptr;
    size_t readingsExpected_ = 0;  // the count of the reading dump under way
    bool dumpOpened_ = false;      // the dump under way has sent its "O"
    size_t dumpRecords_ = 0;       // the records the dump under way brings; 0 while none runs
};

}  // namespace m2link
