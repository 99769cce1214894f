// Painting the readings graph: graphs with a reading every 15 minutes, N = 1560 (the most a clinical test
// holds), 3120, 6240 and 12480, about one in ten excluded and the systolic curve crossing its limit every
// few readings (many area pieces), each painted in line mode and in bar mode, both followed by the dot grid,
// into a 1600 x 400 picture filled white first (a fixed cost, which the marginal cost leaves out); the sizes
// take turns in each of 9 repetitions, each (mode, N) after one unmeasured paint. Prints N, the medians, the
// time per reading and, per mode, the marginal cost per reading between successive sizes: painting should
// grow like the readings, the last marginal cost at most 1.3 times the first. Exits non-zero only when
// painting fails. `--tiny` paints N = 20, 52 and 104 once each, as a smoke run. Ends with:
//   GOAL line_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
//   GOAL bar_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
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
#include <cstdlib>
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
const std::vector<int> kFullCounts = {1560, 3120, 6240, 12480};
const std::vector<int> kTinyCounts = {20, 52, 104};
constexpr std::array<const char*, 2> kModes = {"line", "bar"};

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

void Paint(int n, bool bar) {
    static QImage image(kWidth, kHeight, QImage::Format_RGB32);
    if (!PaintOnce(image, GraphOf(n), bar)) {
        std::fprintf(stderr, "painting drew nothing\n");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    // Painting into images needs no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto& counts = tiny ? kTinyCounts : kFullCounts;
    const benchsupport::SizedCase cases[] = {{kModes[0], [](int n) { Paint(n, false); }},
                                             {kModes[1], [](int n) { Paint(n, true); }}};
    const auto medians = benchsupport::RunInterleaved(cases, counts, tiny ? 1 : kRepetitions);

    std::printf("%6s %6s %12s %18s\n", "mode", "N", "median ms", "us per reading");
    std::vector<benchsupport::Goal> goals;
    for (const char* mode : kModes) {
        for (const int n : counts)
            std::printf("%6s %6d %12.3f %18.3f\n", mode, n, medians.at(mode).at(n) * 1e3,
                        medians.at(mode).at(n) / n * 1e6);
        goals.push_back(benchsupport::MarginalGrowth(mode, "reading", counts, medians.at(mode)));
    }
    benchsupport::PrintGoals(goals);
    return 0;
}
