#pragma once
// The diagnostic log "quellog.txt": one line per call, appended and closed at once so that nothing is
// buffered and the file may be read or deleted between calls. A log that cannot be written never disturbs
// the caller: the failure is swallowed and the first one reported on standard error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quelvin {

struct LogTime {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

class TLog {
public:
    using Clock = std::function<LogTime()>;

    // An empty name means "quellog.txt"; a relative name is fixed to the current folder now, so a later
    // change of folder does not move the log.
    explicit TLog(const std::string& fileName = std::string(), Clock clock = Clock());

    // "hh:mm:ss " + tag + " " + message, CR LF.
    void WriteLine(std::string_view message, std::string_view tag);
    // "hh:mm:ss " + name + " " + the bytes as upper-case hexadecimal pairs, CR LF.
    void WriteHex(const uint8_t* bytes, size_t count, std::string_view name);
    // The link library's traffic: an empty name announces a frame of `value` bytes, which then arrive four
    // per call, lowest byte first; the complete frame is written as one hex line.
    void LogTraffic(int32_t value, std::string_view name);

    const std::string& FileName() const { return fileName_; }

private:
    void Append(const std::string& line);
    std::string Stamp() const;

    std::string fileName_;
    Clock clock_;
    bool reported_ = false;
};

// The program's log, made at start-up; none before.
extern TLog* LogFile;

// Makes `log` the program's log (none for nullptr) and routes the formatter's mismatch reports into it.
void InstallProgramLog(TLog* log);

// Writes an "INFO " line to LogFile when there is one.
void LogInfo(std::string_view message);

}  // namespace quelvin
