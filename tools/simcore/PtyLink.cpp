/*
 * Serves a simulated monitor, or a raw byte pipe, behind a pseudo-terminal on a thread of its own.
 * Start opens the pty, a datagram observer socket in a fresh temporary folder and an eventfd, adds
 * the port-map entry and starts Serve; Stop ends the thread, hands the host's last bytes to the
 * device and undoes the rest. Each Serve pass runs under mutex_ in a fixed order (line reports,
 * host bytes, the device's due output, writing to the master) and then waits in ppoll without the
 * lock. The calls other threads make while it serves take the same mutex, and those that need the
 * thread to act write the eventfd to cut its wait short.
 */
#include "tools/simcore/PtyLink.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace simcore {

using namespace std::chrono_literals;

namespace {

// The longest the serving thread sleeps with nothing due.
constexpr Nanos kIdleWait = 50ms;

// Reads errno, so it has to be called straight after the failing system call, before anything else
// can change it.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A negative wait becomes zero, so an output item that is already overdue makes ppoll return at
// once; 1.5 s gives {1, 500000000}.
timespec ToTimespec(Nanos d) {
    if (d < Nanos::zero()) d = Nanos::zero();
    return timespec{static_cast<time_t>(d.count() / 1'000'000'000),
                    static_cast<long>(d.count() % 1'000'000'000)};
}

// "BRK 1 <CLOCK_MONOTONIC nanoseconds>"
bool ParseReport(std::string_view text, ControlLine& line, bool& on, int64_t& ns) {
    // The layout is fixed: a three-letter name at 0-2, a space, '0' or '1' at 4, a space, then the
    // number from offset 6; "BRK 1 5" is the shortest that can pass.
    if (text.size() < 7 || text[3] != ' ' || text[5] != ' ') return false;
    const std::string_view name = text.substr(0, 3);
    if (name == "BRK")
        line = ControlLine::Break;
    else if (name == "DTR")
        line = ControlLine::DTR;
    else if (name == "RTS")
        line = ControlLine::RTS;
    else
        return false;
    if (text[4] != '0' && text[4] != '1') return false;
    on = text[4] == '1';
    const std::string_view number = text.substr(6);
    // The number has to fill the rest of the datagram, so a report with a trailing newline or any
    // other extra character is refused.
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), ns);
    return ec == std::errc() && ptr == number.data() + number.size();
}

}  // namespace

// A null device is allowed; Start then switches the link to raw.
PtyLink::PtyLink(std::unique_ptr<SimDevice> device) : device_(std::move(device)) {}

PtyLink::~PtyLink() {
    Stop();
}

void PtyLink::SetPaced(bool paced, uint32_t baud) {
    paced_ = paced;
    baud_ = baud;
}

void PtyLink::SetRaw(bool raw) {
    raw_ = raw;
}

Nanos PtyLink::DeviceTime() const {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now() - base_);
}

// Only one serving thread at a time: a second Start before Stop throws. An unpaced link hands the
// device baud 0, which the device takes as no pacing.
void PtyLink::Start(int port, const std::string& mapFile) {
    if (thread_.joinable()) throw std::runtime_error("the pseudo-terminal already serves");
    if (!device_) raw_ = true;
    if (device_) device_->SetBaud(paced_ ? baud_ : 0);

    termios raw{};
    ::cfmakeraw(&raw);
    // CLOCAL makes the port ignore modem-control lines, and CREAD lets it receive.
    raw.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&raw, B9600);
    ::cfsetospeed(&raw, B9600);
    char name[256] = {};
    // The slave is raw before the host opens it: its echo would send the device's output back to it.
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) Fail("openpty");
    slavePath_ = name;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    std::string dir = "/tmp/m2sim-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, which gives each link its own folder and socket path.
    if (::mkdtemp(dir.data()) == nullptr) Fail("mkdtemp");
    observerDir_ = dir;
    observerPath_ = dir + "/observer";
    observer_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (observer_ < 0) Fail("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The length copied includes the terminating zero.
    std::memcpy(address.sun_path, observerPath_.c_str(), observerPath_.size() + 1);
    if (::bind(observer_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Fail("bind");
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) Fail("eventfd");

    port_ = port;
    mapFile_ = mapFile;
    // Port 0 adds no entry; Stop checks the same condition before it removes one.
    if (port_ != 0) quelvin::PortMap(mapFile_).Set(Entry());

    // base_ is set before the thread starts, so DeviceTime and report times both count from here.
    base_ = std::chrono::steady_clock::now();
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
}

// The flag is set under the mutex, and Wake ends a ppoll that would otherwise sleep up to
// kIdleWait, so join returns quickly. Once the thread is joined, this thread drains the last
// reports and bytes itself while holding the lock.
void PtyLink::Stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        Wake();
        thread_.join();
        // What the host wrote just before the stop still reaches the device, so its statistics count it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (master_ >= 0) {
            TakeObserverReports();
            ReadMaster(DeviceTime());
        }
    }
    if (port_ != 0 && !mapFile_.empty()) {
        try {
            quelvin::PortMap map(mapFile_);
            // The entry is removed only while it still names this slave, so an entry another link
            // has since written for the same port stays.
            if (const auto entry = map.Find(port_); entry && entry->Device == slavePath_) map.Remove(port_);
        } catch (...) {
            // The map may be gone with its folder.
        }
        port_ = 0;
    }
    CloseMasterLocked();
    // Each descriptor is reset to -1 after closing, so the destructor's Stop after an explicit one
    // closes nothing a second time.
    for (int* fd : {&slave_, &observer_, &wake_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    // The socket file has to go first, because rmdir only removes an empty folder.
    if (!observerPath_.empty()) ::unlink(observerPath_.c_str());
    if (!observerDir_.empty()) ::rmdir(observerDir_.c_str());
    observerPath_.clear();
    observerDir_.clear();
}

void PtyLink::Wake() {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    // The result is ignored: if the counter is already non-zero, the thread wakes anyway.
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

// The caller holds mutex_, or the serving thread has already ended.
void PtyLink::CloseMasterLocked() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

// With master_ at -1, the read and write loops do nothing and Serve polls only the eventfd and the
// observer socket.
void PtyLink::CloseMaster() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        CloseMasterLocked();
    }
    Wake();
}

void PtyLink::SendRaw(ByteView bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        toHost_.insert(toHost_.end(), bytes.begin(), bytes.end());
    }
    Wake();
}

Bytes PtyLink::TakeRawReceived() {
    std::lock_guard<std::mutex> lock(mutex_);
    Bytes out;
    out.swap(rawFromHost_);
    return out;
}

std::vector<LineEvent> PtyLink::LineEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lineEvents_;
}

std::vector<Nanos> PtyLink::BreakPulseWidths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pulseWidths_;
}

// Datagrams are read until recv fails, which is EAGAIN on this non-blocking socket, and unparsable
// ones are skipped. The time conversion assumes steady_clock counts from the same origin as
// CLOCK_MONOTONIC: with base_ at 1000 s and a report at 1000.25 s, the event lands at 250 ms of
// device time.
void PtyLink::TakeObserverReports() {
    char buffer[128];
    for (;;) {
        const ssize_t n = ::recv(observer_, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        ControlLine line{};
        bool on = false;
        int64_t ns = 0;
        if (!ParseReport(std::string_view(buffer, static_cast<size_t>(n)), line, on, ns)) continue;
        const Nanos time = Nanos(ns) - std::chrono::duration_cast<Nanos>(base_.time_since_epoch());
        lineEvents_.push_back({line, on, time});
        // An on edge records when it came, and an off edge after an on records the width: on at
        // 100 ms and off at 350 ms give 250 ms. A repeated on or off edge only updates breakOn_.
        if (line == ControlLine::Break) {
            if (on && !breakOn_) breakOnAt_ = time;
            if (!on && breakOn_) pulseWidths_.push_back(time - breakOnAt_);
            breakOn_ = on;
        }
        if (!raw_) device_->LineChange(line, on, time);
    }
}

// Every chunk read in this pass gets the same `now` as its write time.
void PtyLink::ReadMaster(Nanos now) {
    uint8_t buffer[4096];
    while (master_ >= 0) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;  // EAGAIN: nothing more; EIO cannot come while we hold the slave open
        if (raw_)
            rawFromHost_.insert(rawFromHost_.end(), buffer, buffer + n);
        else
            device_->HostBytes(ByteView(buffer, static_cast<size_t>(n)), now);
    }
}

void PtyLink::WriteMaster() {
    while (master_ >= 0 && !toHost_.empty()) {
        const ssize_t n = ::write(master_, toHost_.data(), toHost_.size());
        // On a partial write only the written prefix is erased; after EAGAIN the rest waits, and
        // Serve then also asks ppoll for POLLOUT.
        if (n <= 0) return;
        toHost_.erase(toHost_.begin(), toHost_.begin() + n);
    }
}

void PtyLink::Serve() {
    for (;;) {
        Nanos wait = kIdleWait;
        bool wantWrite = false;
        int master = -1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            // A single `now` for the whole pass, so reports, host bytes and taken output share one
            // instant.
            const Nanos now = DeviceTime();
            // Line reports first: the host sent them before the bytes that follow them.
            TakeObserverReports();
            ReadMaster(now);
            if (!raw_) {
                for (const OutputItem& item : device_->TakeOutput(now)) {
                    // A hangup closes the master, and any items taken after it in this batch are
                    // dropped.
                    if (item.Hangup) {
                        CloseMasterLocked();
                        break;
                    }
                    toHost_.push_back(item.Byte);
                }
                // The wait is cut to the next due item; a due time already past turns negative
                // here, and ToTimespec makes it zero.
                if (const auto due = device_->NextDue()) wait = std::min(wait, *due - now);
            }
            WriteMaster();
            wantWrite = !toHost_.empty();
            // master_ is copied while locked, because CloseMaster may change it while this thread
            // waits in ppoll.
            master = master_;
        }
        pollfd fds[3] = {{wake_, POLLIN, 0}, {observer_, POLLIN, 0}, {master, POLLIN, 0}};
        if (wantWrite) fds[2].events |= POLLOUT;
        const timespec ts = ToTimespec(wait);
        ::ppoll(fds, master >= 0 ? 3 : 2, &ts, nullptr);
        if ((fds[0].revents & POLLIN) != 0) {
            uint64_t count = 0;
            // Reading the eventfd resets its counter, so the next ppoll can block again.
            [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
        }
    }
}

}  // namespace simcore
