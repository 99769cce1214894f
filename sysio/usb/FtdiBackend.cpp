/*
 * Serves FTDI USB cables through libftdi and libusb. ListDevices enumerates the chips from their
 * descriptors and sysfs attributes. Open finds a chip by its packed location, sets fixed defaults,
 * reads its EEPROM strings and hands the context to an FtdiChannel. The channel's I/O thread is
 * the only caller of libftdi on that context. Other threads queue operations and block on a
 * future; received bytes go into a capped queue and an eventfd that WaitReadable polls.
 * StartWatching runs a separate libusb context and thread that pass hot-plug events to a sink.
 */
#include "sysio/usb/FtdiBackend.h"

#include "sysio/usb/CappedByteQueue.h"

#include <ftdi.h>
#include <libusb.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

namespace {

constexpr const char* kSysfsUsb = "/sys/bus/usb/devices/";
// libusb returns an error for a deeper path than this, and that error becomes an empty port list
// below.
constexpr int kMaxPorts = 7;
constexpr int kReadChunk = 4096;
// A read returns by then when the chip sends nothing at all, so the thread notices a stop request.
constexpr int kReadTimeoutMs = 100;
// Consecutive failed reads, other than a missing device, after which the device counts as gone.
constexpr int kReadFailuresGone = 50;

// Owns one libftdi context; Ctx is null when ftdi_new fails. Release gives up ownership so the
// destructor frees nothing.
struct FtdiContext {
    ftdi_context* Ctx = nullptr;
    explicit FtdiContext() : Ctx(::ftdi_new()) {}
    ~FtdiContext() {
        if (Ctx != nullptr) ::ftdi_free(Ctx);
    }
    // A copy would free the same context twice.
    FtdiContext(const FtdiContext&) = delete;
    FtdiContext& operator=(const FtdiContext&) = delete;
    ftdi_context* Release() {
        ftdi_context* c = Ctx;
        Ctx = nullptr;
        return c;
    }
};

// Frees the found list on every return path of ListDevices and Open.
struct DeviceList {
    ftdi_device_list* List = nullptr;
    ~DeviceList() {
        if (List != nullptr) ::ftdi_list_free(&List);
    }
};

// The same device gives the same value in enumeration and in hot-plug events, which is how Open
// and the event sink identify it.
uint32_t LocationOf(libusb_device* dev) {
    uint8_t ports[kMaxPorts];
    const int depth = ::libusb_get_port_numbers(dev, ports, kMaxPorts);
    return PackUsbLocation(::libusb_get_bus_number(dev),
                           std::span<const uint8_t>(ports, depth > 0 ? static_cast<size_t>(depth) : 0));
}

// Bus 1 with ports {2, 3} gives "/sys/bus/usb/devices/1-2.3".
std::string SysfsFolderOf(libusb_device* dev) {
    uint8_t ports[kMaxPorts];
    const int depth = ::libusb_get_port_numbers(dev, ports, kMaxPorts);
    return kSysfsUsb +
           SysfsUsbName(::libusb_get_bus_number(dev),
                        std::span<const uint8_t>(ports, depth > 0 ? static_cast<size_t>(depth) : 0));
}

// One attribute's text without its line end; false when the file cannot be read.
bool ReadAttribute(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return true;
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t LibusbVersion() {
    const libusb_version* v = ::libusb_get_version();
    // 0 when libusb reports no version.
    return v != nullptr ? PackVersion(v->major, v->minor, v->micro) : 0;
}

// ---- The open cable ----

class FtdiChannel final : public UsbChannel {
public:
    // Takes ownership of ctx. The eventfd is non-blocking so TakeReceived can read it when nothing
    // was signalled. The thread is started in the body, after every member has been initialised.
    FtdiChannel(ftdi_context* ctx, std::optional<EepromStrings> eeprom, UsbBackend::LostSink lost)
        : ctx_(ctx),
          eeprom_(std::move(eeprom)),
          lost_(std::move(lost)),
          signal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }

    // The thread is stopped and joined before the context is closed, since it is the one using it.
    // A pending read returns within kReadTimeoutMs, and notify_all cuts short the condition waits.
    ~FtdiChannel() override {
        thread_.request_stop();
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        // The kernel's serial driver is bound again on close.
        ::ftdi_usb_close(ctx_);
        ::ftdi_free(ctx_);
        if (signal_ >= 0) ::close(signal_);
    }

    bool SetBaudRate(uint32_t baud) override {
        return Call([baud](ftdi_context* c) { return ::ftdi_set_baudrate(c, static_cast<int>(baud)); });
    }
    bool SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity) override {
        // Other sizes fail without touching the device and leave the stored line settings
        // unchanged.
        if (bits != 7 && bits != 8) return false;
        // Kept because SetBreak resends all line properties together with the break flag.
        bits_ = bits == 7 ? BITS_7 : BITS_8;
        stop_ = stopBits == 2 ? STOP_BIT_2 : STOP_BIT_1;
        // Values 0 to 4 are cast straight to libftdi's parity enumeration; anything larger becomes
        // 0.
        parity_ = static_cast<ftdi_parity_type>(parity <= 4 ? parity : 0);
        return Call([this](ftdi_context* c) { return ::ftdi_set_line_property(c, bits_, stop_, parity_); });
    }
    bool SetFlowControl(uint16_t mode) override {
        return Call([mode](ftdi_context* c) { return ::ftdi_setflowctrl(c, mode); });
    }
    bool SetDTR(bool on) override {
        return Call([on](ftdi_context* c) { return ::ftdi_setdtr(c, on ? 1 : 0); });
    }
    bool SetRTS(bool on) override {
        return Call([on](ftdi_context* c) { return ::ftdi_setrts(c, on ? 1 : 0); });
    }
    bool SetBreak(bool on) override {
        return Call([this, on](ftdi_context* c) {
            return ::ftdi_set_line_property2(c, bits_, stop_, parity_, on ? BREAK_ON : BREAK_OFF);
        });
    }

    bool Write(UsbByteView bytes) override {
        // The bytes are copied into the queued operation. A short write returns -1, so Call
        // reports false.
        UsbBytes copy(bytes.begin(), bytes.end());
        return Call([copy = std::move(copy)](ftdi_context* c) {
            const int n = ::ftdi_write_data(c, copy.data(), static_cast<int>(copy.size()));
            return n == static_cast<int>(copy.size()) ? 0 : -1;
        });
    }

    // The queue is drained and the eventfd counter cleared under the same lock that Run holds
    // while appending. A later append therefore signals again.
    UsbBytes TakeReceived() override {
        std::lock_guard<std::mutex> lock(mutex_);
        UsbBytes out = received_.TakeAll();
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(signal_, &count, sizeof count);
        return out;
    }

    size_t TakeDropped() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_.TakeDropped();
    }

    // Returns at once when data or a lost device is already known; otherwise ppoll waits for the
    // eventfd. A negative time-out is treated as 0; 1.5 s becomes {1, 500000000}.
    void WaitReadable(std::chrono::nanoseconds timeout) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!received_.Empty() || gone_) return;
        }
        pollfd p{signal_, POLLIN, 0};
        const auto ns = timeout.count() < 0 ? 0 : timeout.count();
        const timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        ::ppoll(&p, 1, &ts, nullptr);
    }

    // While off, the thread does not read the device; it only runs queued calls and waits 1 ms at
    // a time.
    void SetReceiving(bool on) override { receiving_.store(on); }
    bool IsGone() const override { return gone_.load(); }

    bool ReadEepromStrings(EepromStrings& strings) override {
        // The strings were read once at Open; false when that read failed.
        if (!eeprom_) return false;
        strings = *eeprom_;
        return true;
    }
    uint32_t DriverVersion() override { return LibusbVersion(); }

private:
    using FtdiOp = std::function<int(ftdi_context*)>;
    struct PendingOp {
        FtdiOp Op;
        std::promise<int> Result;
    };

    // libftdi calls on one context never overlap: the I/O thread runs them between its reads.
    bool Call(FtdiOp op) {
        if (gone_.load()) return false;
        // Shared so the queue and this frame both keep the promise alive until the value is set.
        auto pending = std::make_shared<PendingOp>();
        pending->Op = std::move(op);
        std::future<int> result = pending->Result.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ops_.push_back(pending);
        }
        wake_.notify_all();
        return result.get() >= 0;
    }

    std::shared_ptr<PendingOp> NextOp() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ops_.empty()) return nullptr;
        std::shared_ptr<PendingOp> op = std::move(ops_.front());
        ops_.pop_front();
        return op;
    }

    // Runs queued calls in order. An exception becomes -1 so no caller's future is left unset.
    void RunOps() {
        while (std::shared_ptr<PendingOp> op = NextOp()) {
            int result = -1;
            try {
                result = op->Op(ctx_);
            } catch (...) {
                result = -1;
            }
            op->Result.set_value(result);
        }
    }

    // Calls on a device that is gone fail without reaching libftdi.
    void FailOps() {
        while (std::shared_ptr<PendingOp> op = NextOp()) op->Result.set_value(-1);
    }

    // The eventfd write wakes a waiting WaitReadable. lost_ runs on the I/O thread, outside the
    // lock.
    void MarkGone() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gone_.store(true);
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(signal_, &one, sizeof one);
        }
        if (lost_) lost_();
    }

    // Each pass runs queued calls first, then reads one chunk when receiving is on. Reads are the
    // only blocking libftdi call, so a queued call waits at most one read.
    void Run(std::stop_token stop) {
        uint8_t buffer[kReadChunk];
        int failures = 0;
        while (!stop.stop_requested()) {
            if (gone_.load()) {
                // Nothing more reaches the device: calls fail at once until the channel is closed.
                FailOps();
                std::unique_lock<std::mutex> lock(mutex_);
                // Calls queued before gone_ was seen still reach FailOps on the next pass; the
                // wait ends early when one arrives.
                wake_.wait_for(lock, std::chrono::milliseconds(50),
                               [&] { return stop.stop_requested() || !ops_.empty(); });
                continue;
            }
            RunOps();
            if (!receiving_.load()) {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(1),
                               [&] { return stop.stop_requested() || !ops_.empty(); });
                continue;
            }
            // Returns after the chip's latency timer (1 ms) when it has nothing for us.
            const int n = ::ftdi_read_data(ctx_, buffer, kReadChunk);
            // Past the queue's capacity the oldest bytes are dropped and counted; each chunk bumps
            // the eventfd so WaitReadable wakes.
            if (n > 0) {
                failures = 0;
                std::lock_guard<std::mutex> lock(mutex_);
                received_.Append(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
                const uint64_t one = 1;
                [[maybe_unused]] const ssize_t w = ::write(signal_, &one, sizeof one);
            } else if (n == LIBUSB_ERROR_NO_DEVICE || n == -666) {
                MarkGone();
            } else if (n < 0 && n != LIBUSB_ERROR_TIMEOUT && n != LIBUSB_ERROR_INTERRUPTED) {
                if (++failures >= kReadFailuresGone) {
                    MarkGone();
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        }
        // After a stop request, calls still queued get -1, so no caller stays blocked.
        FailOps();
    }

    ftdi_context* ctx_;
    std::optional<EepromStrings> eeprom_;
    UsbBackend::LostSink lost_;
    int signal_;
    ftdi_bits_type bits_ = BITS_8;
    ftdi_stopbits_type stop_ = STOP_BIT_1;
    ftdi_parity_type parity_ = NONE;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<PendingOp>> ops_;
    CappedByteQueue received_;  // bounded: while no export runs nothing takes it
    std::atomic<bool> gone_{false};
    std::atomic<bool> receiving_{false};
    std::jthread thread_;  // last: it starts after every member it uses and stops first
};

// ---- The backend ----

class FtdiBackend final : public UsbBackend {
public:
    // Stops the hot-plug thread before sink_ and the libusb context are destroyed.
    ~FtdiBackend() override { StopWatching(); }

    bool ListDevices(std::vector<UsbDeviceEntry>& entries) override {
        entries.clear();
        FtdiContext ftdi;
        // A failed ftdi_new is reported as no device list at all.
        if (ftdi.Ctx == nullptr) return false;  // no USB on this machine
        DeviceList list;
        if (::ftdi_usb_find_all(ftdi.Ctx, &list.List, 0, 0) < 0) return false;
        for (ftdi_device_list* d = list.List; d != nullptr; d = d->next) {
            libusb_device_descriptor desc{};
            if (::libusb_get_device_descriptor(d->dev, &desc) != 0) continue;
            UsbDeviceEntry e;
            e.Type = FtdiTypeFromRelease(desc.bcdDevice);
            // Vendor in the high half and product in the low half: vendor 0x1234 and product
            // 0x5678 give 0x12345678.
            e.Id = (static_cast<uint32_t>(desc.idVendor) << 16) | desc.idProduct;
            e.Location = LocationOf(d->dev);
            const std::string folder = SysfsFolderOf(d->dev);
            const bool hasSerial = ReadAttribute(folder + "/serial", e.SerialNumber);
            // A missing product file leaves Description empty.
            ReadAttribute(folder + "/product", e.Description);
            // Only a serial number that the device announces and sysfs does not show yet is worth waiting
            // for.
            e.SerialPending = !hasSerial && desc.iSerialNumber != 0 && FolderExists(folder);
            entries.push_back(std::move(e));
        }
        return true;
    }

    // The context stays owned by the local FtdiContext until Release at the end, so every failure
    // return frees it.
    std::unique_ptr<UsbChannel> Open(uint32_t location, LostSink lost, std::string& error) override {
        FtdiContext ftdi;
        if (ftdi.Ctx == nullptr) {
            error = "USB is not available";
            return nullptr;
        }
        ftdi_context* c = ftdi.Ctx;
        // The kernel's serial driver lets go of the device while we hold it and gets it back afterwards.
        c->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
        {
            DeviceList list;
            if (::ftdi_usb_find_all(c, &list.List, 0, 0) < 0) {
                error = ::ftdi_get_error_string(c);
                return nullptr;
            }
            libusb_device* found = nullptr;
            for (ftdi_device_list* d = list.List; d != nullptr; d = d->next) {
                // If two devices report the same location, the last one listed is opened.
                if (LocationOf(d->dev) == location) found = d->dev;
            }
            if (found == nullptr) {
                error = "no FTDI device at that location";
                return nullptr;
            }
            if (::ftdi_usb_open_dev(c, found) < 0) {
                error = ::ftdi_get_error_string(c);
                return nullptr;
            }
        }
        // Bounds each read in the I/O thread so it rechecks its stop request.
        c->usb_read_timeout = kReadTimeoutMs;
        auto step = [&](int result, const char* what) {
            if (result >= 0) return true;
            error = std::string(what) + ": " + ::ftdi_get_error_string(c);
            return false;
        };
        // The chain stops at the first failure, and error names that step, e.g. "DTR: " followed
        // by libftdi's text. The defaults are 9600 baud, 8N1, no flow control, DTR low and RTS
        // high.
        const bool ready = step(::ftdi_set_baudrate(c, 9600), "baud rate") &&
                           step(::ftdi_set_line_property(c, BITS_8, STOP_BIT_1, NONE), "line properties") &&
                           step(::ftdi_setflowctrl(c, SIO_DISABLE_FLOW_CTRL), "flow control") &&
                           step(::ftdi_setdtr(c, 0), "DTR") && step(::ftdi_setrts(c, 1), "RTS") &&
                           // The default 16 ms would be added to every answer.
                           step(::ftdi_set_latency_timer(c, 1), "latency timer") &&
                           step(::ftdi_tcioflush(c), "flush");
        // The device is closed here; the FtdiContext destructor then frees the context.
        if (!ready) {
            ::ftdi_usb_close(c);
            return nullptr;
        }
        // The memory is read now, before the I/O thread owns the context; libftdi knows no manufacturer ID.
        std::optional<EepromStrings> eeprom;
        char manufacturer[128] = {};
        char product[128] = {};
        char serial[128] = {};
        // All three calls must succeed, or eeprom stays empty and ReadEepromStrings returns false.
        // The zeroed arrays keep each string terminated.
        if (::ftdi_read_eeprom(c) >= 0 && ::ftdi_eeprom_decode(c, 0) >= 0 &&
            ::ftdi_eeprom_get_strings(c, manufacturer, sizeof manufacturer, product, sizeof product, serial,
                                      sizeof serial) >= 0) {
            eeprom.emplace();
            (*eeprom)[kEepromManufacturer] = manufacturer;
            (*eeprom)[kEepromDescription] = product;
            (*eeprom)[kEepromSerial] = serial;
        }
        // The channel takes over the context and frees it in its destructor.
        return std::make_unique<FtdiChannel>(ftdi.Release(), std::move(eeprom), std::move(lost));
    }

    uint32_t LibraryVersion() override {
        const ftdi_version_info v = ::ftdi_get_library_version();
        return PackVersion(v.major, v.minor, v.micro);
    }

    // Any earlier watch is stopped first. Each failure exits the new context and nulls
    // hotplugCtx_, so StopWatching then does nothing.
    bool StartWatching(EventSink sink, std::string& error) override {
        StopWatching();
        if (::libusb_init(&hotplugCtx_) != 0) {
            hotplugCtx_ = nullptr;
            error = "USB is not available";
            return false;
        }
        if (::libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) == 0) {
            error = "this libusb has no hot-plug support";
            ::libusb_exit(hotplugCtx_);
            hotplugCtx_ = nullptr;
            return false;
        }
        // Set before registering, so the callback never sees an empty sink once events flow.
        sink_ = std::move(sink);
        const int rc = ::libusb_hotplug_register_callback(
            hotplugCtx_, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
            LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &FtdiBackend::HotplugCallback, this, &callback_);
        if (rc != LIBUSB_SUCCESS) {
            error = ::libusb_error_name(rc);
            ::libusb_exit(hotplugCtx_);
            hotplugCtx_ = nullptr;
            return false;
        }
        stopWatch_.store(0);
        // Events are handled in 200 ms slices, so a stop request is seen within about that time.
        watcher_ = std::thread([this] {
            while (stopWatch_.load() == 0) {
                timeval tv{0, 200'000};
                ::libusb_handle_events_timeout_completed(hotplugCtx_, &tv, nullptr);
            }
        });
        return true;
    }

    void StopWatching() override {
        // Nothing to stop when watching never started or failed.
        if (hotplugCtx_ == nullptr) return;
        stopWatch_.store(1);
        // Deregistering wakes the event handling, which then sees the stop.
        ::libusb_hotplug_deregister_callback(hotplugCtx_, callback_);
        // The context is exited only after the thread that handles its events has ended.
        if (watcher_.joinable()) watcher_.join();
        ::libusb_exit(hotplugCtx_);
        hotplugCtx_ = nullptr;
    }

private:
    // libusb forbids most calls here: only what the device object already holds is read, and the event
    // queued.
    static int LIBUSB_CALL HotplugCallback(libusb_context*, libusb_device* dev, libusb_hotplug_event event,
                                           void* self) {
        // Runs on the watcher thread, and the sink is called there. Id stays at its default when
        // the descriptor cannot be read. Returning 0 keeps the callback registered.
        auto* backend = static_cast<FtdiBackend*>(self);
        UsbHotplugEvent e;
        e.Kind = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? UsbHotplugEventKind::Arrived
                                                              : UsbHotplugEventKind::Left;
        e.Location = LocationOf(dev);
        libusb_device_descriptor desc{};
        if (::libusb_get_device_descriptor(dev, &desc) == 0)
            e.Id = (static_cast<uint32_t>(desc.idVendor) << 16) | desc.idProduct;
        if (backend->sink_) backend->sink_(e);
        return 0;
    }

    libusb_context* hotplugCtx_ = nullptr;
    libusb_hotplug_callback_handle callback_ = 0;
    EventSink sink_;
    std::atomic<int> stopWatch_{0};
    std::thread watcher_;
};

}  // namespace

uint32_t PackVersion(int major, int minor, int micro) {
    // Each part is clamped to one byte: 1.0.26 packs to 0x01001A, and 300 becomes 255.
    auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return (clamp(major) << 16) | (clamp(minor) << 8) | clamp(micro);
}

uint32_t PackUsbLocation(uint8_t bus, std::span<const uint8_t> ports) {
    // The bus goes in the top byte, and up to six ports of 1 to 15 go in 4-bit steps from bit 20
    // down. Bus 1 with ports {2, 3} gives 0x01230000; no ports gives bus << 24.
    uint32_t path = 0;
    bool fits = ports.size() <= 6;
    for (size_t i = 0; fits && i < ports.size(); ++i) {
        if (ports[i] == 0 || ports[i] > 15)
            fits = false;
        else
            path |= static_cast<uint32_t>(ports[i]) << (20 - 4 * i);
    }
    // A packed path with ports always has a non-zero nibble at bits 20-23, so a hashed path cannot
    // equal one of them. Partial bits set before the failing port are overwritten.
    if (!fits) {
        // FNV-1a over the path, folded to 20 bits; bits 20-23 stay 0.
        uint32_t hash = 2166136261u;
        for (uint8_t p : ports) {
            hash ^= p;
            hash *= 16777619u;
        }
        path = (hash ^ (hash >> 20)) & 0xFFFFFu;
    }
    return (static_cast<uint32_t>(bus) << 24) | path;
}

std::string SysfsUsbName(uint8_t bus, std::span<const uint8_t> ports) {
    // Bus 1 with ports {2, 3} gives "1-2.3"; with no ports it gives "1-".
    std::string name = std::to_string(bus) + "-";
    for (size_t i = 0; i < ports.size(); ++i) {
        if (i > 0) name += '.';
        name += std::to_string(ports[i]);
    }
    return name;
}

// Maps the chip's device release number to a type code; several releases share a code.
uint32_t FtdiTypeFromRelease(uint16_t bcdDevice) {
    switch (bcdDevice) {
        case 0x0200:
            return 0;  // FT232B/FT245B (the AM answers as a B here)
        case 0x0400:
            return 0;
        case 0x0500:
            return 4;  // FT2232C
        case 0x0600:
            return kFtdiTypeFT232R;
        case 0x0700:
            return 6;  // FT2232H
        case 0x0800:
            return 7;  // FT4232H
        case 0x0900:
            return 8;  // FT232H
        case 0x1000:
            return 9;  // FT-X series
        default:
            return 3;  // unknown
    }
}

// Each call makes a new backend with nothing watched yet.
std::shared_ptr<UsbBackend> MakeFtdiBackend() {
    return std::make_shared<FtdiBackend>();
}

}  // namespace quelvin
