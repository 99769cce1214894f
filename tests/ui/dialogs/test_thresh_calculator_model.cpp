// The children's threshold calculator's rules without widgets: the limits by band and sex, and the three
// height entries kept consistent with their clamps and half-to-even rounding.
#include "ui/dialogs/ThreshCalculatorModel.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using quelvin::ThreshCalculatorModel;
using quelvin::ThreshLimits;

TEST(ThreshCalculatorModel, LimitsFollowTheBandAndTheSex) {
    struct Case {
        int cm;
        bool male;
        ThreshLimits limits;
    };
    const Case cases[] = {
        {129, true, {123, 85, 104, 63}},   // last height of band 0
        {130, true, {125, 85, 107, 65}},   // first of band 1
        {180, true, {137, 85, 122, 67}},   // band 6
        {149, false, {127, 84, 111, 66}},  // band 2, female rows
        {150, false, {129, 84, 112, 66}},  // band 3 begins at 150 as band 1 begins at 130
        {179, false, {131, 84, 113, 66}},  // band 5
        {180, false, {131, 84, 114, 66}},
        {0, false, {120, 84, 107, 66}},  // an entry not applied yet still finds band 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreshCalculatorModel::Limits(c.cm, c.male), c.limits)
            << c.cm << (c.male ? " male" : " female");
}

TEST(ThreshCalculatorModel, InchLimitsComeFromTheCentimetreRange) {
    const ThreshCalculatorModel model;
    EXPECT_EQ(model.MinInches(), 47);
    EXPECT_EQ(model.MaxInches(), 71);
    EXPECT_EQ(model.MaxFeet(), 6);
}

TEST(ThreshCalculatorModel, EachSetterSetsAllFourEntries) {
    struct Case {
        const char* entry;
        void (*apply)(ThreshCalculatorModel&);
        int cm, inches, feet, fInches;
    };
    const Case cases[] = {
        {"185 cm", [](ThreshCalculatorModel& m) { m.set_cm(185); }, 180, 71, 5, 11},
        {"100 cm", [](ThreshCalculatorModel& m) { m.set_cm(100); }, 120, 47, 3, 11},
        {"140 cm", [](ThreshCalculatorModel& m) { m.set_cm(140); }, 140, 55, 4, 7},
        {"60 in", [](ThreshCalculatorModel& m) { m.set_inches(60); }, 152, 60, 5, 0},  // 152.4
        {"80 in", [](ThreshCalculatorModel& m) { m.set_inches(80); }, 180, 71, 5, 11},
        {"4 ft -1 in", [](ThreshCalculatorModel& m) { m.set_feet_inches(4, -1); }, 120, 47, 3, 11},
        {"4 ft 12 in", [](ThreshCalculatorModel& m) { m.set_feet_inches(4, 12); }, 152, 60, 5, 0},
        {"3 ft 0 in", [](ThreshCalculatorModel& m) { m.set_feet_inches(3, 0); }, 120, 47, 3, 11},
        {"6 ft 0 in", [](ThreshCalculatorModel& m) { m.set_feet_inches(6, 0); }, 180, 71, 5, 11},
    };
    for (const Case& c : cases) {
        ThreshCalculatorModel model;
        c.apply(model);
        EXPECT_EQ(model.Cm(), c.cm) << c.entry;
        EXPECT_EQ(model.Inches(), c.inches) << c.entry;
        EXPECT_EQ(model.Feet(), c.feet) << c.entry;
        EXPECT_EQ(model.FInches(), c.fInches) << c.entry;
    }
}

// Conversions round to the nearest whole number; no height of the range lies on a half, so these are the
// closest to one on either side (truncating or rounding up would both be caught).
TEST(ThreshCalculatorModel, ConversionsRoundToTheNearest) {
    const std::pair<int, int> cmToInches[] = {{141, 56}, {146, 57}, {174, 69}, {179, 70}};
    for (const auto& [cm, inches] : cmToInches) {
        ThreshCalculatorModel model;
        model.set_cm(cm);
        EXPECT_EQ(model.Inches(), inches) << cm << " cm";
    }
    const std::pair<int, int> inchesToCm[] = {{49, 124}, {51, 130}, {62, 157}, {64, 163}};
    for (const auto& [inches, cm] : inchesToCm) {
        ThreshCalculatorModel model;
        model.set_inches(inches);
        EXPECT_EQ(model.Cm(), cm) << inches << " in";
    }
}

}  // namespace
