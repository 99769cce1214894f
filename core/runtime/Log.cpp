/*
 * Appends timestamped diagnostic lines to one file, reopening it for each line through
 * AppendLineToFile. The clock can be injected for tests. Traffic bytes are collected in one static
 * collector shared by every log, and a frame is written once all of its announced bytes have
 * arrived. InstallProgramLog sets the global LogFile and points the formatter's mismatch reports
 * at it.
 */
#include "core/runtime/Log.h"

#include "core/fs/WholeFile.h"
#include "core/text/Format.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace quelvin {

TLog* LogFile = nullptr;

namespace {

LogTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The traffic collector is one for the whole program: announcements and bytes may reach different logs.
struct TrafficCollector {
    int32_t Expected = 0;
    std::vector<uint8_t> Buffer;
};

TrafficCollector& Traffic() {
    static TrafficCollector collector;
    return collector;
}

// Frames longer than this do not exist; a larger or a negative announcement is a fault of the sender.
constexpr int32_t kMaxTraffic = 65536;

std::string AbsoluteName(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE while the buffer is too small, so the buffer is doubled up to about
    // 1 MiB. Past that size, or on any other error, the name stays relative.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return name;
        buffer.resize(buffer.size() * 2);
    }
    std::string dir(buffer.data());
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir + name;
}

}  // namespace

TLog::TLog(const std::string& fileName, Clock clock)
    : fileName_(AbsoluteName(fileName.empty() ? std::string("quellog.txt") : fileName)),
      clock_(clock ? std::move(clock) : Clock(LocalNow)) {}

std::string TLog::Stamp() const {
    const LogTime t = clock_();
    char buf[16];
    // Each field is taken modulo 100, so the stamp is always nine characters and fits the buffer.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d ", t.Hour % 100, t.Minute % 100, t.Second % 100);
    return buf;
}

void TLog::Append(const std::string& line) {
    const int error = AppendLineToFile(fileName_, line);
    // Only the first failure is printed, so a log that cannot be written does not flood standard
    // error.
    if (error != 0 && !reported_) {
        reported_ = true;
        std::fprintf(stderr, "Logfile - IOResult = %d\n", error);
    }
}

void TLog::WriteLine(std::string_view message, std::string_view tag) {
    std::string line = Stamp();
    line.append(tag).append(" ").append(message).append("\r\n");
    Append(line);
}

void TLog::WriteHex(const uint8_t* bytes, size_t count, std::string_view name) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line = Stamp();
    line.append(name).append(" ");
    for (size_t i = 0; i < count; ++i) {
        line.push_back(kDigits[bytes[i] >> 4]);
        line.push_back(kDigits[bytes[i] & 0x0F]);
    }
    line.append("\r\n");
    Append(line);
}

void TLog::LogTraffic(int32_t value, std::string_view name) {
    TrafficCollector& t = Traffic();
    if (name.empty()) {
        t.Buffer.clear();
        // A new announcement always discards any partly collected frame, and an out-of-range size
        // sets nothing up.
        t.Expected = (value < 1 || value > kMaxTraffic) ? 0 : value;
        return;
    }
    if (t.Expected == 0) return;
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4 && t.Expected > 0; ++k) {
        t.Buffer.push_back(static_cast<uint8_t>((bits >> (8 * k)) & 0xFF));
        // Example: announce 6, then 0x04030201 adds 01 02 03 04 and leaves 2 expected. The next
        // call adds its two low bytes and writes the 6-byte line. Later calls are ignored until
        // the next announcement.
        if (--t.Expected == 0) WriteHex(t.Buffer.data(), t.Buffer.size(), name);
    }
}

void InstallProgramLog(TLog* log) {
    LogFile = log;
    if (log == nullptr) {
        SetFormatMismatchHandler({});
        return;
    }
    // The lambda reads LogFile on each report, so it follows later installs and stops writing once
    // the log is cleared.
    SetFormatMismatchHandler([](std::string_view report) {
        if (LogFile != nullptr) LogFile->WriteLine(report, "FMT  ");
    });
}

void LogInfo(std::string_view message) {
    if (LogFile != nullptr) LogFile->WriteLine(message, "INFO ");
}

}  // namespace quelvin
