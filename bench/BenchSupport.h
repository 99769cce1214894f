#pragma once
// Pieces every benchmark here shares: the console reporter that also keeps each benchmark's median, and the
// scratch folder the benchmark's files go into.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Keeps the console output and remembers each benchmark's median, in seconds per iteration.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    std::map<std::string, double> medians;
};

// A new folder under the system's temporary folder; empty when it cannot be made.
inline std::string MakeScratchFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "quelvin-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) return {};
    return templ;
}

}  // namespace benchsupport
