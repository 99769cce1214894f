#pragma once
// `TBPClassifier`: the interpretive summary of a test. It classifies the 24-hour, awake and asleep means
// under the chosen guideline, checks for enough readings, a white-coat effect and the night dip, and writes
// the text from a twelve-line template of format patterns. Its numbers come through three events.

#include "core/text/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class TBPClassifier {
public:
    // Mean index: 0 24-hour Sys, 1 24-hour Dia, 2 awake Sys, 3 awake Dia, 4 asleep Sys, 5 asleep Dia.
    using GetMeanEvent = std::function<double(TBPClassifier& sender, int meanIndex)>;
    // Valid awake (true) or asleep (false) readings.
    using GetCountEvent = std::function<int32_t(TBPClassifier& sender, bool awake)>;
    // Highest systolic (true) or diastolic (false) value of the first hour.
    using GetFirstHourMaxEvent = std::function<int32_t(TBPClassifier& sender, bool systolic)>;

    enum BPClass : int { clNone = 0, clOptimal = 1, clNormal = 2, clHypertension = 3 };

    static constexpr int TemplateLineCount = 12;
    // The built-in template, lines separated by CR LF (line 0 is empty).
    static const std::string& BuiltInTemplate();

    TBPClassifier();

    // Splits at CR LF or LF (a final line break adds no line). Missing lines fall back to the built-in line
    // of the same number, with one log line saying so.
    void SetTemplate(const std::string& text);
    const std::vector<std::string>& Template() const { return template_; }

    // 0 none, 1 JNC 7 and AHA, 2 ESH and AHA.
    int Guideline = 0;
    std::string OptimalWord = "optimal";
    std::string NormalWord = "normal";
    std::string HypertensionWord = "hypertension";
    std::string DipperWord = "Dipper (normal)";
    std::string NonDipperWord = "Non-Dipper (abnormal)";
    bool WhiteCoatEnabled = true;
    std::string Word24Hour = "24 hour";
    std::string AwakeWord = "awake";
    std::string AsleepWord = "asleep";
    // Starts of the awake and asleep periods, kept for the owner; no classification reads them.
    TDateTime AwakeStart = 0;
    TDateTime AsleepStart = 0;

    GetMeanEvent OnGetMean;
    GetCountEvent OnGetCount;
    GetFirstHourMaxEvent OnGetFirstHourMax;

    // The event values; 0 when the event is not assigned or raises.
    double GetMean(int meanIndex);
    int32_t GetAwakeCount();
    int32_t GetAsleepCount();
    int32_t GetFirstHourMaxSys();
    int32_t GetFirstHourMaxDia();

    // (awake mean - asleep mean) * 100 / awake mean, 0 when the awake mean is not above 0.
    double GetSysDip();
    double GetDiaDip();

    // The class of Round(mean) under the guideline; clNone for a guideline other than 1 and 2.
    int Classify(int meanIndex);
    bool IsValidStudy();
    bool IsDipper();
    bool IsWhiteCoat();
    // One line with its CR LF for mean index 0, 2 or 4.
    void DescribePeriod(int meanIndex, std::string& text);
    void GetInterpretation(std::string& text);

private:
    const std::string& Line(int number) const;
    const std::string& ClassWord(int cls) const;
    const std::string& PeriodWord(int meanIndex) const;
    double Dip(int awakeIndex);

    std::vector<std::string> template_;
};

// Makes the first letter a-z of the text upper case. The scan stops at the first digit or letter (A-Z, a-z,
// or any byte of 0x80 and above), so a text starting with a digit, a capital or a non-ASCII letter stays.
void CapitalizeFirstLetter(std::string& text);

// The program's classifier, made before main runs.
extern TBPClassifier BPClassifier;

}  // namespace quelvin
