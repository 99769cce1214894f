// The summary page's legends in the shipped language library, read against the classifier: every limit a
// legend names classifies as its column says, at the edge its heading words ("up to": the last value of the
// class, "below": the first value past it). The first guideline's legend names the limits of the threshold
// labels of its standard.
#include "ui/review/SummaryRules.h"

#include "core/runtime/ResourceDLL.h"
#include "core/runtime/TextRec.h"
#include "core/stats/BPClassifier.h"
#include "platform/ResourceLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quelvin;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "135/85" as two numbers; false for any other text.
bool Pair(const std::string& text, int& sys, int& dia) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
    const auto digits = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(c) != 0; });
    };
    const std::string left = text.substr(0, slash);
    const std::string right = text.substr(slash + 1);
    if (!digits(left) || !digits(right)) return false;
    sys = std::stoi(left);
    dia = std::stoi(right);
    return true;
}

// One limit of a legend: its row's first mean index (0 24 hours, 2 awake, 4 asleep), its column's class and
// heading, and the pair it names.
struct Limit {
    int MeanIndex = 0;
    int Class = TBPClassifier::clNone;
    std::string Heading;
    int Sys = 0;
    int Dia = 0;
};

// The limits of a legend layout: pairs under column headings (the texts above the first pair in the same
// column, the layout's title row 0 left out), in rows named by their first item.
std::vector<Limit> LimitsOf(TResourceDLL& library, const char* layout) {
    std::array<TTextRec, 50> items{};
    const int count = library.ReadTextLayout(layout, items);
    std::vector<TTextRec> all(items.begin(), items.begin() + std::max(count, 0));
    int firstPairRow = 1 << 30;
    int sys = 0, dia = 0;
    for (const TTextRec& item : all)
        if (Pair(item.Text, sys, dia)) firstPairRow = std::min(firstPairRow, item.Y);
    std::map<int, std::string> headings;  // by column
    std::map<int, std::string> rowNames;  // by row
    for (const TTextRec& item : all) {
        if (item.Y > 0 && item.Y < firstPairRow) headings[item.X] += " " + Lower(item.Text);
        if (item.X == 0 && item.Y >= firstPairRow) rowNames[item.Y] = Lower(item.Text);
    }
    const std::map<std::string, int> rowIndex = {{"24 hours", 0}, {"awake", 2}, {"asleep", 4}};
    std::vector<Limit> limits;
    for (const TTextRec& item : all) {
        Limit limit;
        if (!Pair(item.Text, limit.Sys, limit.Dia)) continue;
        const auto row = rowIndex.find(rowNames[item.Y]);
        EXPECT_NE(row, rowIndex.end()) << layout << ": a pair in row " << item.Y;
        if (row == rowIndex.end()) continue;
        limit.MeanIndex = row->second;
        limit.Heading = headings[item.X];
        if (limit.Heading.find("optimal") != std::string::npos)
            limit.Class = TBPClassifier::clOptimal;
        else if (limit.Heading.find("normal") != std::string::npos)
            limit.Class = TBPClassifier::clNormal;
        limits.push_back(limit);
    }
    return limits;
}

// The class of `mean` for mean index `index` under `guideline`.
int ClassOf(int guideline, int index, double mean) {
    TBPClassifier classifier;
    classifier.Guideline = guideline;
    classifier.OnGetMean = [&](TBPClassifier&, int asked) { return asked == index ? mean : 0.0; };
    return classifier.Classify(index);
}

class SummaryLegend : public ::testing::Test {
protected:
    void SetUp() override {
        library = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        ASSERT_NE(library, nullptr);
    }
    std::unique_ptr<TResourceDLL> library;
};

TEST_F(SummaryLegend, EveryLimitSitsWhereTheClassifierDrawsItsLine) {
    for (const int guideline : {1, 2}) {
        const char* layout = LegendOfGuideline(guideline).Layout;
        const std::vector<Limit> limits = LimitsOf(*library, layout);
        // Three rows for each class the guideline names.
        EXPECT_EQ(limits.size(), guideline == 1 ? 3u : 6u) << layout;
        for (const Limit& limit : limits) {
            SCOPED_TRACE(std::string(layout) + " " + limit.Heading + " " + std::to_string(limit.Sys) + "/" +
                         std::to_string(limit.Dia) + " row " + std::to_string(limit.MeanIndex));
            ASSERT_NE(limit.Class, TBPClassifier::clNone);
            const bool upTo = limit.Heading.find("up to") != std::string::npos;
            const bool below = limit.Heading.find("below") != std::string::npos;
            ASSERT_NE(upTo, below) << "a heading says either \"up to\" or \"below\"";
            // The last value inside the class and the first one past it.
            const int inside = upTo ? 0 : -1;
            for (const auto& [index, value] :
                 {std::pair{limit.MeanIndex, limit.Sys}, std::pair{limit.MeanIndex + 1, limit.Dia}}) {
                EXPECT_LE(ClassOf(guideline, index, value + inside), limit.Class) << index;
                EXPECT_GT(ClassOf(guideline, index, value + inside + 1), limit.Class) << index;
            }
        }
    }
}

// The first guideline's limits are those its standard's threshold labels name beside the graph: a legend
// "normal up to" the same pairs, never the first values past them.
TEST_F(SummaryLegend, TheFirstGuidelineNamesTheLimitsOfItsThresholdLabels) {
    const ThresholdLimits labels = ThresholdLabelsFor(1, {}).Limits;
    std::map<int, std::pair<int, int>> byRow;
    for (const Limit& limit : LimitsOf(*library, LegendOfGuideline(1).Layout)) {
        EXPECT_NE(limit.Heading.find("up to"), std::string::npos) << limit.Heading;
        byRow[limit.MeanIndex] = {limit.Sys, limit.Dia};
    }
    EXPECT_EQ(byRow[2], std::make_pair(labels.AwakeSys, labels.AwakeDia));
    EXPECT_EQ(byRow[4], std::make_pair(labels.AsleepSys, labels.AsleepDia));
}

}  // namespace
