#pragma once
// What every owner of an interpretive classifier sets up the same way: its texts from the language library,
// and its three events answered from a test's statistics. The main window's classifier and the report's own
// both go through here, so a printed summary says what the summary page says.

#include <cstdint>

namespace quelvin {

class TBPClassifier;
class TResourceDLL;
class TStatistics;

// The statistics cell of a classifier mean index: 0 systolic and 1 diastolic of the 24 hours, 2 and 3 of
// the awake, 4 and 5 of the asleep period. False for any other index.
bool ClassifierMeanCell(int meanIndex, int& variable, int& category);

// The three answers a classifier asks of a test's statistics: the summary mean of ClassifierMeanCell (0 for
// other indexes), the awake or asleep row count, the first hour's highest systolic or diastolic value.
double ClassifierMean(TStatistics& statistics, int meanIndex);
int32_t ClassifierCount(const TStatistics& statistics, bool awake);
int32_t ClassifierFirstHourMax(TStatistics& statistics, bool systolic);

// The guideline a choice index names (0, 1 or 2); any other index keeps `previous`.
int GuidelineOfIndex(int index, int previous);

// The template (text 452) and the eight words of the classifier from `library`.
void LoadClassifierTexts(TBPClassifier& classifier, const TResourceDLL& library);

// The three events answered from `statistics` as above; it must outlive the classifier's use of them.
void AnswerFromStatistics(TBPClassifier& classifier, TStatistics& statistics);

}  // namespace quelvin
