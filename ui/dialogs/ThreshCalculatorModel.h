#pragma once
// The children's threshold calculator without widgets: the four limits by height band and sex, and a height
// kept consistent in centimetres, inches and feet plus inches, each entry clamped to the tables' range.

#include <array>
#include <cstdint>

namespace quelvin {

// Awake systolic, awake diastolic, asleep systolic, asleep diastolic (mmHg).
struct ThreshLimits {
    int32_t AwakeSys = 0;
    int32_t AwakeDia = 0;
    int32_t AsleepSys = 0;
    int32_t AsleepDia = 0;
    bool operator==(const ThreshLimits&) const = default;
};

class ThreshCalculatorModel {
public:
    static constexpr int MinCm = 120;
    static constexpr int MaxCm = 180;
    static constexpr double InchesPerCm = 0.3937007874;
    static constexpr int BandCount = 7;

    ThreshCalculatorModel();

    // The inch range of the centimetre range (47 and 71) and the most feet an entry takes (6).
    int MinInches() const { return minInches_; }
    int MaxInches() const { return maxInches_; }
    int MaxFeet() const { return maxFeet_; }

    // Band 0 below 130 cm, one band per 10 cm, band 6 from 180 cm.
    static int Band(int cm);
    // The male rows for `male`, the female rows otherwise.
    static ThreshLimits Limits(int cm, bool male);

    // Each setter sets all four entries.
    void set_cm(int cm);
    void set_inches(int inches);
    void set_feet_inches(int feet, int inches);

    int Cm() const { return cm_; }
    int Inches() const { return inches_; }
    int Feet() const { return feet_; }
    int FInches() const { return fInches_; }

private:
    void FromTotalInches(int inches);

    int minInches_;
    int maxInches_;
    int maxFeet_;
    int cm_ = MinCm;
    int inches_;
    int feet_;
    int fInches_;
};

}  // namespace quelvin
