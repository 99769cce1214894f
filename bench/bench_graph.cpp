// Painting the readings graph: two graphs with a reading every 15 minutes, N = 300 and N = 1560, about one
// in ten excluded and the systolic curve crossing its limit every few readings (many area pieces), each
// painted in line mode and in bar mode, both followed by the dot grid, into a white 1600 x 400 picture (the
// white fill is not timed); the median of 9 repetitions, each after one unmeasured paint. Prints N, the
// medians, the time per reading and, per mode, the ratio (time per reading at 1560) / (time per reading at
// 300): painting should grow like the readings (about 1; quadratic work would give about 5). Exits non-zero
// only when painting fails.
// `--tiny` paints N = 20 and 104 twice each, as a smoke run. Ends with:
//   GOAL line_per_reading_ratio_1560_vs_300: <value> (goal <= 1.5) met|missed
//   GOAL bar_per_reading_ratio_1560_vs_300: <value> (goal <= 1.5) met|missed
#include "core/text/DateTime.h"
#include "graphs/TimeGraphPainters.h"
#include "graphs/model/TimeGraph.h"
#include "platform/canvas/Canvas.h"

#include "BenchSupport.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 400;
constexpr int kRepetitions = 9;
constexpr double kRatioGoal = 1.5;
constexpr std::array<int, 2> kFullCounts = {300, 1560};
constexpr std::array<int, 2> kTinyCounts = {20, 104};
constexpr std::array<const char*, 2> kModes = {"line", "bar"};

bool gFailed = false;

// Readings every 15 minutes from 08:00; the systolic value swings round the awake limit 140 and the asleep
// limit 120 every four readings, the diastolic one round 90 and 80; every tenth reading is excluded.
std::unique_ptr<TTimeGraph> MakeGraph(int n) {
    auto graph = std::make_unique<TTimeGraph>();
    graph->Width = kWidth;
    graph->Height = kHeight;
    graph->StartTime = EncodeDate(2000, 4, 3) + EncodeTime(8, 0, 0, 0);
    graph->EndTime = graph->StartTime + n / 96.0;
    graph->MinPrs = 40;
    graph->MaxPrs = 220;
    graph->SetThresholds(140, 90, 120, 80, EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0));
    graph->SetReadingCount(n);
    for (int i = 0; i < n; ++i) {
        const bool high = i % 4 < 2;
        graph->set_prs_time(i, graph->StartTime + (i + 0.5) / 96.0);
        graph->set_sys(i, high ? 150 + (i * 7) % 15 : 110 + (i * 3) % 15);
        graph->set_dia(i, high ? 92 + (i * 5) % 10 : 72 + (i * 3) % 10);
        graph->set_hrt(i, 60 + (i * 11) % 30);
        graph->set_tag(i, i % 10 == 3 ? 1 : 0);
    }
    graph->WhiteCoat = true;
    return graph;
}

TTimeGraph& GraphOf(int n) {
    static std::map<int, std::unique_ptr<TTimeGraph>> graphs;
    auto& graph = graphs[n];
    if (!graph) graph = MakeGraph(n);
    return *graph;
}

// One paint of the mode and the grid on a fresh white picture; false when it failed or drew nothing.
bool PaintOnce(QImage& image, TTimeGraph& graph, bool bar) {
    image.fill(Qt::white);
    try {
        Canvas canvas(image);
        if (bar)
            PaintBarGraph(graph, canvas);
        else
            PaintLineGraph(graph, canvas);
        PaintGrid(graph, canvas);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "painting failed: %s\n", e.what());
        return false;
    }
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constBits());
    return std::any_of(pixels, pixels + static_cast<std::ptrdiff_t>(kWidth) * kHeight,
                       [](QRgb p) { return p != qRgb(255, 255, 255); });
}

void Paint(benchmark::State& state, int n, bool bar) {
    TTimeGraph& graph = GraphOf(n);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    if (!PaintOnce(image, graph, bar)) {  // the warm-up, and a check that painting works
        gFailed = true;
        state.SkipWithError("painting failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        image.fill(Qt::white);
        state.ResumeTiming();
        Canvas canvas(image);
        if (bar)
            PaintBarGraph(graph, canvas);
        else
            PaintLineGraph(graph, canvas);
        PaintGrid(graph, canvas);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void PaintLine(benchmark::State& state, int n) {
    Paint(state, n, false);
}

void PaintBar(benchmark::State& state, int n) {
    Paint(state, n, true);
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    // Painting into images needs no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto& counts = tiny ? kTinyCounts : kFullCounts;
    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {{kModes[0], PaintLine},
                                                                              {kModes[1], PaintBar}};
    const auto medians = benchsupport::RunCounted(argc, argv, benches, counts, "N", kRepetitions,
                                                  benchmark::kMillisecond, tiny);
    if (gFailed) return 1;

    const int small = counts.front();
    const int large = counts.back();
    std::printf("%6s %6s %12s %18s\n", "mode", "N", "median ms", "us per reading");
    std::vector<benchsupport::Goal> goals;
    for (const char* mode : kModes) {
        double perReading[2] = {0, 0};
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const auto it = medians.find(benchsupport::CountedName(mode, "N", counts[k]));
            if (it == medians.end()) return 1;
            perReading[k] = it->second / counts[k];
            std::printf("%6s %6d %12.3f %18.3f\n", mode, counts[k], it->second * 1e3, perReading[k] * 1e6);
        }
        const double ratio = perReading[1] / perReading[0];
        std::printf("%s: time per reading at %d / at %d = %.2f\n", mode, large, small, ratio);
        goals.push_back({std::string(mode) + "_per_reading_ratio_" + std::to_string(large) + "_vs_" +
                             std::to_string(small),
                         ratio, kRatioGoal});
    }
    benchsupport::PrintGoals(goals);
    return 0;
}
