#pragma once
// A simulated monitor behind a pseudo-terminal, in real time. The host opens the pty's slave as a serial
// port, found through the port-map entry the harness adds; a thread moves bytes between the master and the
// device, paced at 9600 8N1 both ways (a host frame counts as arrived when its last byte would have); the
// host's port reports break, DTR and RTS changes to the harness's observer socket, since a pty carries
// none of them. The slave is in raw mode before anyone opens it (its echo would feed the device's output
// back to it), and one slave descriptor stays open in the harness (the master reads EIO while none is).

#include "sysio/ports/PortMap.h"
#include "tools/simcore/SimDevice.h"
#include "tools/simcore/SimTypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simcore {

struct LineEvent {
    ControlLine Line = ControlLine::Break;
    bool On = false;
    Nanos Time{};  // device time: since Start
};

class PtyLink {
public:
    // `device` may be null for a raw link (SetRaw).
    explicit PtyLink(std::unique_ptr<SimDevice> device);
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    // Before Start: paced at `baud` 8N1 (9600 by default) or as fast as the bytes come.
    void SetPaced(bool paced, uint32_t baud = 9600);
    // Before Start: no device; the host's bytes are kept for TakeRawReceived and SendRaw's go to the host.
    void SetRaw(bool raw);

    // Opens the pty and the observer socket, adds "<port>=<slave> observer=<socket>" to `mapFile` (port 0:
    // no entry) and serves. Raises std::runtime_error when it cannot.
    void Start(int port = 0, const std::string& mapFile = {});
    // Stops serving, removes the map entry while it still names this pty, and closes everything.
    void Stop();

    const std::string& SlavePath() const { return slavePath_; }
    const std::string& ObserverPath() const { return observerPath_; }
    // The entry the host's port is opened with.
    quelvin::PortMapEntry Entry() const { return {port_, slavePath_, observerPath_}; }

    // The device's time now: since Start, on the steady clock (what the device's clock runs in).
    Nanos DeviceTime() const;

    // The device, as the monitor type `D` it was made as, held against the serving thread while `f` runs.
    template <class D, class F>
    auto WithDevice(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(dynamic_cast<D&>(*device_));
    }

    // The line hangs up: the master is closed and serving ends.
    void CloseMaster();
    void SendRaw(ByteView bytes);
    Bytes TakeRawReceived();

    // The observer's reports in the order they came.
    std::vector<LineEvent> LineEvents() const;
    // The width of every break pulse, in order.
    std::vector<Nanos> BreakPulseWidths() const;

private:
    void Serve();
    void TakeObserverReports();
    void ReadMaster(Nanos now);
    void WriteMaster();
    void CloseMasterLocked();
    void Wake();

    std::unique_ptr<SimDevice> device_;
    bool paced_ = true;
    uint32_t baud_ = 9600;
    bool raw_ = false;
    int port_ = 0;
    std::string mapFile_;
    std::string slavePath_;
    std::string observerDir_;
    std::string observerPath_;
    int master_ = -1;
    int slave_ = -1;
    int observer_ = -1;
    int wake_ = -1;
    std::chrono::steady_clock::time_point base_{};
    mutable std::mutex mutex_;
    Bytes toHost_;  // due bytes not yet written to the master
    Bytes rawFromHost_;
    std::vector<LineEvent> lineEvents_;
    std::vector<Nanos> pulseWidths_;
    Nanos breakOnAt_{};
    bool breakOn_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace simcore
