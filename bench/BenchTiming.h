#pragma once
// Clocks and summaries for benchmarks whose goals must not flip with the machine's load: the process's CPU
// time (what the program itself spent, not the disk's or the scheduler's waits), medians of repetitions, and
// the peak resident set that a program-level benchmark prints.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/resource.h>

namespace benchtiming {

// The CPU time this process has used so far, user and system, in seconds.
inline double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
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
