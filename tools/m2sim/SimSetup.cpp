/*
 * Turns setup data into a simulated monitor's starting state. Readings are either generated or
 * read from a whitespace-separated text file. Firmware, serial number and controller version,
 * wakefulness, the patient in the host pages and fault rules from a script are also applied.
 * ParseReadings checks each field's range and rejects a line as a whole.
 */
#include "tools/m2sim/SimSetup.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace m2sim {

namespace {

// Accepts a word only if std::from_chars consumes all of it and the result lies in [lowest,
// highest]. An empty word, "12a", or "-1" with lowest 0 fails and leaves value unchanged.
template <class T>
bool Number(std::string_view word, T& value, T lowest, T highest) {
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || ptr != word.data() + word.size() || v < lowest || v > highest) return false;
    value = static_cast<T>(v);
    return true;
}

}  // namespace

std::vector<SimReading> ParseReadings(std::string_view text) {
    std::vector<SimReading> readings;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before any skipping, so the error message gives the line's place in the file,
        // with blank and comment lines included.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty() || w[0].front() == '#') continue;
        SimReading r;
        int hour = 0;
        int minute = 0;
        const auto colon = w.size() >= 5 ? w[4].find(':') : std::string::npos;
        // For "130 85 100 70 08:30 128" the minute becomes 8 * 60 + 30 = 510. "8:" fails because
        // its empty minute part has no digits.
        bool ok = w.size() >= 5 && w.size() <= 7 && colon != std::string::npos &&
                  Number<uint16_t>(w[0], r.Systolic, 0, 511) && Number<uint8_t>(w[1], r.Diastolic, 0, 255) &&
                  Number<uint8_t>(w[2], r.MAP, 0, 255) && Number<uint8_t>(w[3], r.HeartRate, 0, 255) &&
                  Number<int>(std::string_view(w[4]).substr(0, colon), hour, 0, 23) &&
                  Number<int>(std::string_view(w[4]).substr(colon + 1), minute, 0, 59);
        if (ok && w.size() >= 6) ok = Number<uint8_t>(w[5], r.Flags, 0, 255);
        if (ok && w.size() >= 7) ok = Number<uint8_t>(w[6], r.Code, 0, 255);
        if (!ok)
            throw std::runtime_error("readings line " + std::to_string(number) +
                                     " is not a reading: " + line);
        r.MinuteOfDay = static_cast<uint16_t>(hour * 60 + minute);
        readings.push_back(r);
    }
    return readings;
}

void ApplySetup(const SimSetupData& setup, M2Device& device) {
    DeviceState& state = device.State();
    // A named readings file replaces the generated readings, whatever ReadingCount says.
    state.Readings = setup.ReadingsFile.empty() ? GenerateReadings(setup.ReadingCount, setup.Seed)
                                                : ParseReadings(simcore::ReadSetupFile(setup.ReadingsFile));
    state.Firmware = setup.Firmware;
    state.SerialNumber = setup.SerialNumber;
    state.ToshVersion = setup.ToshVersion;
    state.Asleep = !setup.Awake;
    // Host pages 0-7 as one 64-byte area, as the programming writes them.
    auto put = [&state](size_t at, const std::string& text, size_t limit) {
        // Text past the limit is dropped, and bytes after a shorter text keep what they held. ID
        // byte 0 lands at offset 32, which is page 4, byte 0.
        for (size_t i = 0; i < std::min(text.size(), limit); ++i)
            state.Pages[(at + i) / 8][(at + i) % 8] = static_cast<uint8_t>(text[i]);
    };
    put(0, setup.PatientName, 32);
    put(32, setup.PatientID, 12);
    if (!setup.FaultFile.empty()) {
        // These rules are added after any the device already holds.
        for (FaultRule& rule : ParseFaultScript(simcore::ReadSetupFile(setup.FaultFile)))
            device.Faults().Add(std::move(rule));
    }
}

}  // namespace m2sim
