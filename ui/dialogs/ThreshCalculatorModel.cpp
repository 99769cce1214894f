/*
 * Keeps one height in centimetres, whole inches and feet plus inches. Each setter clamps its input
 * to 120–180 cm (47–71 inches) and derives the other units by rounding. A height and sex map to
 * four limits through a per-sex table indexed by band.
 */
#include "ui/dialogs/ThreshCalculatorModel.h"

#include "core/text/SysUtils.h"

#include <algorithm>

namespace quelvin {

namespace {

int Round(double value) {
    return static_cast<int>(RoundHalfEven(value));
}

// By band 0 to 6.
using BandRow = std::array<int32_t, ThreshCalculatorModel::BandCount>;
struct SexTable {
    BandRow AwakeSys, AwakeDia, AsleepSys, AsleepDia;
};

constexpr SexTable kMale{{123, 125, 127, 129, 132, 135, 137},
                         {85, 85, 85, 85, 85, 85, 85},
                         {104, 107, 110, 113, 116, 119, 122},
                         {63, 65, 67, 67, 67, 67, 67}};
constexpr SexTable kFemale{{120, 124, 127, 129, 131, 131, 131},
                           {84, 84, 84, 84, 84, 84, 84},
                           {107, 109, 111, 112, 113, 113, 114},
                           {66, 66, 66, 66, 66, 66, 66}};

}  // namespace

ThreshCalculatorModel::ThreshCalculatorModel()
    : minInches_(Round(MinCm * InchesPerCm)),
      maxInches_(Round(MaxCm * InchesPerCm)),
      maxFeet_(Round(maxInches_ / 12.0)),
      inches_(minInches_),
      feet_(minInches_ / 12),
      fInches_(minInches_ % 12) {}

// For example, 145 cm gives (145 - 120) / 10 = band 2, and 129 cm gives band 0.
int ThreshCalculatorModel::Band(int cm) {
    if (cm < 130) return 0;
    if (cm >= 180) return 6;
    return (cm - 120) / 10;
}

ThreshLimits ThreshCalculatorModel::Limits(int cm, bool male) {
    const SexTable& table = male ? kMale : kFemale;
    const auto band = static_cast<std::size_t>(Band(cm));
    return {table.AwakeSys[band], table.AwakeDia[band], table.AsleepSys[band], table.AsleepDia[band]};
}

void ThreshCalculatorModel::set_cm(int cm) {
    cm_ = std::clamp(cm, MinCm, MaxCm);
    FromTotalInches(std::clamp(Round(cm_ * InchesPerCm), minInches_, maxInches_));
}

void ThreshCalculatorModel::set_inches(int inches) {
    FromTotalInches(std::clamp(inches, minInches_, maxInches_));
    // Centimetres are derived from the clamped inches; for example, 60 inches gives Round(152.4) =
    // 152 cm.
    cm_ = std::clamp(Round(inches_ / InchesPerCm), MinCm, MaxCm);
}

void ThreshCalculatorModel::set_feet_inches(int feet, int inches) {
    // One step below 0 borrows a foot, one step past 11 carries one, as the spin buttons step.
    if (inches < 0) {
        // For example, 4 ft and -1 in becomes 3 ft 11 in, which is 47 inches.
        --feet;
        inches = 11;
    } else if (inches > 11) {
        ++feet;
        inches = 0;
    }
    set_inches(feet * 12 + inches);
}

void ThreshCalculatorModel::FromTotalInches(int inches) {
    inches_ = inches;
    feet_ = inches / 12;
    fInches_ = inches % 12;
}

}  // namespace quelvin
