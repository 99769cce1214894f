#pragma once
// Clocks and summaries for benchmarks whose goals must not flip with the machine's load: the process's CPU
// time (what the program itself spent, not the disk's or the scheduler's waits), medians of repetitions, and
// the peak resident set that a program-level benchmark prints.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/resource.h>

#ifdef BENCHTIMING_WATCH_PORT
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace benchtiming {

// The CPU time this process has used so far, user and system, in seconds.
inline double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Where a stretch of this process's CPU time went: user and kernel (as getrusage splits it) and the times the
// process went to sleep and was woken (voluntary context switches), which on a virtual machine cost far more
// than the system calls themselves.
struct CpuUse {
    double Seconds = 0;  // CLOCK_PROCESS_CPUTIME_ID
    double User = 0;
    double Kernel = 0;
    long Wakeups = 0;
};

inline CpuUse CpuUseNow() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    CpuUse u;
    u.Seconds = CpuSeconds();
    u.User = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
    u.Kernel = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    u.Wakeups = usage.ru_nvcsw;
    return u;
}

inline CpuUse operator-(const CpuUse& a, const CpuUse& b) {
    return {a.Seconds - b.Seconds, a.User - b.User, a.Kernel - b.Kernel, a.Wakeups - b.Wakeups};
}

// "  host CPU: user .. s, kernel .. s; n wake-ups (.. a byte on the wire), .. us of CPU a wake-up".
inline void PrintCpuUse(const CpuUse& u, double bytes) {
    std::printf(
        "  host CPU split              user %.3f s, kernel %.3f s; %ld wake-ups (%.2f a byte on the wire), "
        "%.0f us of CPU a wake-up\n",
        u.User, u.Kernel, u.Wakeups, bytes > 0 ? static_cast<double>(u.Wakeups) / bytes : 0.0,
        u.Wakeups > 0 ? u.Seconds * 1e6 / static_cast<double>(u.Wakeups) : 0.0);
}

// The monotonic wall clock in seconds (the one the kernel's poll time-outs run on).
inline double WallSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The median of `values` (the mean of the middle two for an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The largest resident set this process has had, in MB (1,048,576 bytes).
inline double PeakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KB on Linux
}

// "peak RSS <n> MB", the line every program-level benchmark prints before its goals.
inline void PrintPeakRss() {
    std::printf("peak RSS %.1f MB\n", PeakRssMb());
    std::fflush(stdout);
}

}  // namespace benchtiming

#ifdef BENCHTIMING_WATCH_PORT
// The host's own reaction per turnaround on a pseudo-terminal port, measured in the benchmark's process
// without LD_PRELOAD: a program that includes this (one source file) defines read, write and ppoll itself,
// and every call in the process, the link libraries' too, binds to these definitions, which time the calls
// on the port and pass each one on to the kernel. A turnaround's reaction runs from the moment the host
// could know of the reply's last byte (the return of the wait that found it readable or, when the bytes were
// already waiting, the read that took them) to the first byte of the next command written. What the
// simulator's scheduling adds before the reply arrives is not in it. A link may sleep while a reply's bytes
// are still on the line, ending a margin before the earliest the last can come (`SetSleepMargin`: one byte's
// time for the first-generation and older links, none for the second generation's); when the read that took
// a reply's last bytes came straight after such a sleep (no wait between), the sleep's lateness beyond that
// margin is added to that turnaround's reaction: the bytes may have been there that much earlier (at most).
// Sleeps that ended late in the middle of a reply delay nothing and are only counted.
namespace benchtiming {

class PortWatch {
public:
    static PortWatch& Instance() {
        static PortWatch watch;
        return watch;
    }
    // Starts a fresh record (one download).
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        reactions_.clear();
        replyPending_ = false;
        wakeAt_ = -1;
        lateSleeps_ = 0;
        sleeps_ = 0;
        sleepLate_ = 0;
        replyLate_ = 0;
        chargedLate_ = 0;
    }
    // How long before the earliest a reply's last byte can come the link's sleeps end.
    void SetSleepMargin(double seconds) { sleepMargin_ = seconds; }
    std::vector<double> Reactions() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reactions_;
    }
    double LateSleeps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lateSleeps_;
    }
    size_t Sleeps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sleeps_;
    }
    double ChargedLate() {
        std::lock_guard<std::mutex> lock(mutex_);
        return chargedLate_;
    }
    void Slept(double asked, double took) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++sleeps_;
        sleepLate_ = std::max(0.0, took - asked - sleepMargin_);
        lateSleeps_ += sleepLate_;
    }

    // Whether `fd` is a pseudo-terminal's subordinate side (the host's port), looked up once per descriptor
    // with one fstat (a program that opens its log for every line brings a new descriptor each time; a
    // readlink of /proc/self/fd cost several times more and was charged to the host's CPU).
    bool IsPort(int fd) {
        if (fd < 0 || fd >= kFds) return false;
        int known = kind_[fd].load(std::memory_order_relaxed);
        if (known == 0) {
            struct stat st {};
            known = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= kPtsMajorFirst &&
                            major(st.st_rdev) <= kPtsMajorLast
                        ? 1
                        : 2;
            kind_[fd].store(known, std::memory_order_relaxed);
        }
        return known == 1;
    }
    void Forget(int fd) {
        if (fd >= 0 && fd < kFds) kind_[fd].store(0, std::memory_order_relaxed);
    }
    void Readable(double at) {
        std::lock_guard<std::mutex> lock(mutex_);
        wakeAt_ = at;
        sleepLate_ = 0;
    }
    void Read(double start, ssize_t n) {
        if (n <= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        knownAt_ = wakeAt_ >= 0 ? wakeAt_ : start;
        replyLate_ = wakeAt_ >= 0 ? 0 : sleepLate_;
        wakeAt_ = -1;
        sleepLate_ = 0;
        replyPending_ = true;
    }
    void Written(double start, ssize_t n) {
        if (n <= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (replyPending_) {
            reactions_.push_back(start - knownAt_ + replyLate_);
            chargedLate_ += replyLate_;
        }
        replyPending_ = false;
        wakeAt_ = -1;
    }

private:
    static constexpr int kFds = 1024;
    // The character-device majors of /dev/pts/* (Linux's devices.txt: 136-143).
    static constexpr unsigned kPtsMajorFirst = 136;
    static constexpr unsigned kPtsMajorLast = 143;
    std::atomic<int> kind_[kFds] = {};  // 0 unknown, 1 port, 2 anything else
    std::mutex mutex_;
    std::vector<double> reactions_;
    bool replyPending_ = false;
    double wakeAt_ = -1;
    double knownAt_ = 0;
    double sleepMargin_ = 10.0 / 9600;
    double lateSleeps_ = 0;
    size_t sleeps_ = 0;
    double sleepLate_ = 0;    // the last sleep's lateness beyond the margin
    double replyLate_ = 0;    // that of the sleep straight before the read of the reply's last bytes
    double chargedLate_ = 0;  // what the reactions hold of it
};

// One download's figures against its line time L (the wire and the protocol's own pauses): the sum of the
// host's reactions R, and (L + R) / L, the download's length had the simulator answered at once.
struct Turnarounds {
    size_t Count = 0;
    double Sum = 0;         // the reactions, with the lateness charged to them
    double LateSleeps = 0;  // every sleep's lateness beyond the margin, for information
    double ChargedLate = 0;
    size_t Sleeps = 0;
    double Median = 0;
    double Largest = 0;
};

inline Turnarounds TakeTurnarounds() {
    const std::vector<double> reactions = PortWatch::Instance().Reactions();
    Turnarounds t;
    t.LateSleeps = PortWatch::Instance().LateSleeps();
    t.ChargedLate = PortWatch::Instance().ChargedLate();
    t.Sleeps = PortWatch::Instance().Sleeps();
    PortWatch::Instance().Reset();
    t.Count = reactions.size();
    for (const double r : reactions) {
        t.Sum += r;
        t.Largest = std::max(t.Largest, r);
    }
    t.Median = benchtiming::Median(reactions);
    return t;
}

inline void PrintTurnarounds(const Turnarounds& t, double lineTime) {
    std::printf("  host reaction per turnaround  median %.3f ms, mean %.3f ms, largest %.3f ms over %zu\n",
                t.Median * 1e3, t.Count > 0 ? t.Sum * 1e3 / static_cast<double>(t.Count) : 0.0,
                t.Largest * 1e3, t.Count);
    std::printf(
        "  sleeps late beyond the margin %.3f ms over %zu sleeps, %.3f ms of it before a reply's end\n",
        t.LateSleeps * 1e3, t.Sleeps, t.ChargedLate * 1e3);
    std::printf("  (L + host reactions) / L      %.4f\n", (lineTime + t.Sum) / lineTime);
}

}  // namespace benchtiming

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    auto& watch = benchtiming::PortWatch::Instance();
    if (!watch.IsPort(fd)) return ::syscall(SYS_read, fd, buffer, count);
    const double start = benchtiming::WallSeconds();
    const auto n = static_cast<ssize_t>(::syscall(SYS_read, fd, buffer, count));
    watch.Read(start, n);
    return n;
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    auto& watch = benchtiming::PortWatch::Instance();
    if (!watch.IsPort(fd)) return ::syscall(SYS_write, fd, buffer, count);
    const double start = benchtiming::WallSeconds();
    const auto n = static_cast<ssize_t>(::syscall(SYS_write, fd, buffer, count));
    watch.Written(start, n);
    return n;
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remain) {
    const double start = benchtiming::WallSeconds();
    // The system call answers an error number itself; clock_nanosleep returns it rather than setting errno.
    const long r = ::syscall(SYS_clock_nanosleep, clock, flags, request, remain);
    const int result = r < 0 ? errno : 0;
    if (flags == 0 && request != nullptr)
        benchtiming::PortWatch::Instance().Slept(
            static_cast<double>(request->tv_sec) + static_cast<double>(request->tv_nsec) / 1e9,
            benchtiming::WallSeconds() - start);
    return result;
}

extern "C" int nanosleep(const timespec* request, timespec* remain) {
    const int result = clock_nanosleep(CLOCK_REALTIME, 0, request, remain);
    if (result == 0) return 0;
    errno = result;
    return -1;
}

extern "C" int close(int fd) {
    benchtiming::PortWatch::Instance().Forget(fd);
    return static_cast<int>(::syscall(SYS_close, fd));
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    // The kernel writes the time left back into the time-out, which the caller passed as constant.
    timespec left{};
    if (timeout != nullptr) left = *timeout;
    const int n = static_cast<int>(
        ::syscall(SYS_ppoll, fds, count, timeout != nullptr ? &left : nullptr, mask, _NSIG / 8));
    if (n > 0) {
        auto& watch = benchtiming::PortWatch::Instance();
        for (nfds_t i = 0; i < count; ++i)
            if ((fds[i].revents & POLLIN) != 0 && watch.IsPort(fds[i].fd))
                watch.Readable(benchtiming::WallSeconds());
    }
    return n;
}
#endif
