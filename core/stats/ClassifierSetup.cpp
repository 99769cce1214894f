/*
 * Wires a TBPClassifier to its texts and its data. LoadClassifierTexts copies the template and
 * eight words from a resource library, and AnswerFromStatistics installs three events that read
 * means, row counts and first-hour maxima from a TStatistics. The template goes through
 * SetTemplate, so a short template is padded with built-in lines.
 */
#include "core/stats/ClassifierSetup.h"

#include "core/runtime/ResourceDLL.h"
#include "core/stats/BPClassifier.h"
#include "core/stats/Statistics.h"

namespace quelvin {

namespace {

constexpr int kTextTemplate = 452;

}  // namespace

bool ClassifierMeanCell(int meanIndex, int& variable, int& category) {
    // Even indexes are systolic and odd ones diastolic, and each pair shares a category: 3 maps to
    // svDia in scAwake.
    static constexpr int kCategories[] = {scAll, scAll, scAwake, scAwake, scAsleep, scAsleep};
    if (meanIndex < 0 || meanIndex > 5) return false;
    variable = meanIndex % 2 == 0 ? svSys : svDia;
    category = kCategories[meanIndex];
    return true;
}

void LoadClassifierTexts(TBPClassifier& classifier, const TResourceDLL& library) {
    classifier.SetTemplate(library.GetString(kTextTemplate));
    classifier.OptimalWord = library.GetString(453);
    classifier.NormalWord = library.GetString(454);
    classifier.HypertensionWord = library.GetString(455);
    classifier.DipperWord = library.GetString(459);
    classifier.NonDipperWord = library.GetString(460);
    classifier.Word24Hour = library.GetString(458);
    classifier.AwakeWord = library.GetString(456);
    classifier.AsleepWord = library.GetString(457);
}

double ClassifierMean(TStatistics& statistics, int meanIndex) {
    int variable = 0;
    int category = 0;
    // An index outside 0 to 5 gives 0.0 without asking the statistics.
    if (!ClassifierMeanCell(meanIndex, variable, category)) return 0.0;
    TStatValues values;
    statistics.GetSummary(variable, category, values);
    return values.Mean;
}

int32_t ClassifierCount(const TStatistics& statistics, bool awake) {
    return awake ? statistics.CountAwakeRows(0) : statistics.CountAsleepRows(0);
}

int32_t ClassifierFirstHourMax(TStatistics& statistics, bool systolic) {
    TStatValues values;
    statistics.GetSummary(systolic ? svSys : svDia, scFirstHour, values);
    return values.Max;
}

int GuidelineOfIndex(int index, int previous) {
    // Index 0 selects guideline 0, under which GetInterpretation adds nothing after the validity
    // check.
    return index >= 0 && index <= 2 ? index : previous;
}

void AnswerFromStatistics(TBPClassifier& classifier, TStatistics& statistics) {
    // The sender argument is ignored; every answer comes from the captured statistics.
    classifier.OnGetMean = [&statistics](TBPClassifier&, int meanIndex) {
        return ClassifierMean(statistics, meanIndex);
    };
    classifier.OnGetCount = [&statistics](TBPClassifier&, bool awake) {
        return ClassifierCount(statistics, awake);
    };
    classifier.OnGetFirstHourMax = [&statistics](TBPClassifier&, bool systolic) {
        return ClassifierFirstHourMax(statistics, systolic);
    };
}

}  // namespace quelvin
