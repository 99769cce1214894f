/*
 * Maps a guideline number to its legend layout and method text. It also picks the threshold
 * standard that applies, and gives the labels' text and limits for a standard. Standards 1 and 2
 * carry fixed limits, and all others fall back to the study's own limits.
 */
#include "ui/review/SummaryRules.h"

namespace quelvin {

GuidelineLegend LegendOfGuideline(int guideline) {
    switch (guideline) {
        case 1:
            return {"TxtJNC7", 475};
        case 2:
            return {"TxtESH", 476};
        default:
            return {};
    }
}

int ThresholdStandardOf(bool studyHasPatientThresholds, int studyStandard, int settingsStandard) {
    return studyHasPatientThresholds ? studyStandard : settingsStandard;
}

ThresholdLabelPlan ThresholdLabelsFor(int standard, const ThresholdLimits& study) {
    switch (standard) {
        case 1:
            return {504, {135, 85, 120, 75}};
        case 2:
            return {505, {135, 85, 120, 70}};
        case 3:
            return {506, study};
        default:
            return {507, study};
    }
}

}  // namespace quelvin
