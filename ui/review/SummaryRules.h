#pragma once
// The rules of the summary page and the threshold labels that need no widget: what a guideline shows, and
// which standard and limits the threshold labels name. The classifier's answers and the guideline of a
// drop-down index are the core's (ClassifierSetup.h), shared with the report.

#include "core/stats/ClassifierSetup.h"

#include <cstdint>

namespace quelvin {

// The legend layout and the method text of a guideline; none (empty name, text 0) for guideline 0.
struct GuidelineLegend {
    const char* Layout = "";
    int MethodText = 0;
};
GuidelineLegend LegendOfGuideline(int guideline);

// The four limits in the order awake Sys, awake Dia, asleep Sys, asleep Dia.
struct ThresholdLimits {
    int32_t AwakeSys = 0;
    int32_t AwakeDia = 0;
    int32_t AsleepSys = 0;
    int32_t AsleepDia = 0;
    friend bool operator==(const ThresholdLimits&, const ThresholdLimits&) = default;
};

// The standard that applies: the study's own when it has patient thresholds, else the settings'.
int ThresholdStandardOf(bool studyHasPatientThresholds, int studyStandard, int settingsStandard);

// What the labels show for a standard: the text naming it and the limits (the two adult standards name
// their own, any other standard shows the study's).
struct ThresholdLabelPlan {
    int StandardText = 507;
    ThresholdLimits Limits;
};
ThresholdLabelPlan ThresholdLabelsFor(int standard, const ThresholdLimits& study);

}  // namespace quelvin
