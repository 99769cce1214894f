#include "sysio/ports/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace quelvin {

namespace {

using std::chrono::nanoseconds;

speed_t SpeedFor(uint32_t baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return 0;
    }
}

timespec ToTimespec(nanoseconds d) {
    if (d < nanoseconds::zero()) d = nanoseconds::zero();
    const auto count = d.count();
    return timespec{static_cast<time_t>(count / 1'000'000'000), static_cast<long>(count % 1'000'000'000)};
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const PortMapEntry& entry, uint32_t baud, std::string& error,
                                             PortInfoSink info) {
    error.clear();
    const speed_t speed = SpeedFor(baud);
    if (speed == 0) {
        error = "Baud rate " + std::to_string(baud) + " is not supported";
        return nullptr;
    }
    const int fd = ::open(entry.Device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot open " + entry.Device + ": " + ErrorText(errno);
        return nullptr;
    }
    auto fail = [&](const std::string& why) -> std::unique_ptr<SerialPort> {
        error = why;
        ::close(fd);
        return nullptr;
    };
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return fail(entry.Device + " is not a serial port: " + ErrorText(errno));
    // The lock first: a port someone else holds must not have its settings touched by us.
    // TIOCEXCL alone does not stop root; the lock does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(entry.Device + " is in use: " + ErrorText(errno));
    ::ioctl(fd, TIOCEXCL);

    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        const int err = errno;
        ::ioctl(fd, TIOCNXCL);
        return fail("Cannot set up " + entry.Device + ": " + ErrorText(err));
    }
    ::tcflush(fd, TCIOFLUSH);

    std::unique_ptr<SerialPort> port(new SerialPort(fd, entry.Device, baud, std::move(info)));
    if (!entry.Observer.empty()) {
        if (entry.Observer.size() >= sizeof(port->observer_.sun_path)) {
            if (port->info_) port->info_("Observer path too long, not used: " + entry.Observer);
        } else {
            port->observerFd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            port->observer_.sun_family = AF_UNIX;
            std::memcpy(port->observer_.sun_path, entry.Observer.c_str(), entry.Observer.size() + 1);
            port->observerLength_ = static_cast<socklen_t>(sizeof(sa_family_t) + entry.Observer.size() + 1);
        }
    }
    return port;
}

SerialPort::SerialPort(int fd, std::string device, uint32_t baud, PortInfoSink info)
    : fd_(fd), device_(std::move(device)), baud_(baud), info_(std::move(info)) {}

SerialPort::~SerialPort() {
    if (fd_ >= 0) {
        // The exclusive mark outlives our descriptor while another one stays open (a harness's): clear it,
        // or nobody but root could open the port again.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    if (observerFd_ >= 0) ::close(observerFd_);
}

void SerialPort::CheckHangup() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone_ = true;
}

std::vector<uint8_t> SerialPort::ReadAvailable(size_t max) {
    std::vector<uint8_t> bytes;
    if (gone_ || max == 0) return bytes;
    if (drained_) {
        drained_ = false;
        // Only straight after: a caller that comes back later (its own poll of `Fd`, a timer) must find
        // what came meanwhile. One byte's time is the least a new byte takes on the line.
        if (std::chrono::steady_clock::now() - drainedAt_ <
            std::chrono::nanoseconds(10'000'000'000LL / baud_))
            return bytes;
    }
    bytes.resize(max);
    for (;;) {
        const ssize_t n = ::read(fd_, bytes.data(), max);
        if (n > 0) {
            drained_ = static_cast<size_t>(n) < max;
            if (drained_) drainedAt_ = std::chrono::steady_clock::now();
            bytes.resize(static_cast<size_t>(n));
            return bytes;
        }
        bytes.clear();
        if (n < 0 && errno == EINTR) {
            bytes.resize(max);
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            gone_ = true;  // EIO and friends: the device is no more
        } else {
            // Nothing waits; a hung-up terminal also reads nothing, so ask whether it hung up.
            CheckHangup();
        }
        return bytes;
    }
}

void SerialPort::WaitReadable(nanoseconds timeout) {
    if (gone_) return;
    drained_ = false;
    pollfd p{fd_, POLLIN, 0};
    const timespec ts = ToTimespec(timeout);
    // A hang-up ends the wait at once; seen here, it needs no check after the next empty read.
    if (::ppoll(&p, 1, &ts, nullptr) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
        (p.revents & POLLIN) == 0)
        gone_ = true;
}

bool SerialPort::Write(std::span<const uint8_t> bytes) {
    if (gone_) return false;
    drained_ = false;  // what the command brings back is not to be answered away
    using namespace std::chrono;
    // As long as the bytes take on the line at 10 bits each, and two seconds more.
    const auto lineTime = nanoseconds(static_cast<int64_t>(bytes.size()) * 10 * 1'000'000'000 / baud_);
    const auto deadline = steady_clock::now() + lineTime + seconds(2);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            gone_ = true;
            return false;
        }
        const auto left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero()) return false;
        pollfd p{fd_, POLLOUT, 0};
        const timespec ts = ToTimespec(duration_cast<nanoseconds>(left));
        if (::ppoll(&p, 1, &ts, nullptr) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            gone_ = true;
            return false;
        }
    }
    return true;
}

void SerialPort::LineFailed(const char* what, int error) {
    if (lineFailureLogged_ || gone_) return;
    lineFailureLogged_ = true;
    if (info_) info_("Serial port " + device_ + ": " + what + " not available (" + ErrorText(error) + ")");
}

void SerialPort::Tell(const char* name, bool on) {
    if (observerFd_ < 0) return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    const std::string message = std::string(name) + (on ? " 1 " : " 0 ") + std::to_string(ns);
    ::sendto(observerFd_, message.data(), message.size(), MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&observer_), observerLength_);
}

bool SerialPort::ModemLine(int bit, bool on, const char* name) {
    const bool ok = ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
    if (!ok) LineFailed("modem lines", errno);
    Tell(name, on);
    return ok;
}

bool SerialPort::SetDTR(bool on) {
    return ModemLine(TIOCM_DTR, on, "DTR");
}

bool SerialPort::SetRTS(bool on) {
    return ModemLine(TIOCM_RTS, on, "RTS");
}

bool SerialPort::SetBreak(bool on) {
    // Not tcsendbreak: its length is fixed, and the monitor wants pulses of our own length.
    const bool ok = ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0;
    if (!ok) LineFailed("break", errno);
    Tell("BRK", on);
    return ok;
}

}  // namespace quelvin
