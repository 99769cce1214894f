// The thresholds dialog's rules without widgets, on a settings file and a study file made here.
#include "ui/thresholds/ThresholdsModel.h"

#include "core/ini/IniFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace quelvin;
using G = ThresholdGroup;
using P = ThresholdPeriod;

TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

class ThresholdsModelTest : public ::testing::Test {
protected:
    ThresholdsModelTest() {
        // Only resource 380 has text: a printf format of two zero-padded hour:minute pairs, which
        // TimesText fills. Every other number gives an empty string.
        SetResourceTextSource([](int number) {
            return number == 380 ? std::string("%2.2d:%2.2d-%2.2d:%2.2d") : std::string();
        });
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        study.Open(dir.file("study.qvp"));
        // A second-generation test awake from 06:00, asleep from 22:00.
        study.SetMerlo2Config(testsupport::Merlo2Config(6, 22));
        study.WriteFileCRC();
    }

    // The standard defaults to 0. All writes happen while the batch is held, with the CRC
    // rewritten after the record and the standard.
    void SetStudyLimits(int awakeSys, int awakeDia, int asleepSys, int asleepDia, uint8_t standard = 0) {
        const IniBatch batch = study.Batch();
        TQuelvinProPatientData patient = study.GetPatientData();
        patient.AwakeSysThresh = static_cast<int16_t>(awakeSys);
        patient.AwakeDiaThresh = static_cast<int16_t>(awakeDia);
        patient.AsleepSysThresh = static_cast<int16_t>(asleepSys);
        patient.AsleepDiaThresh = static_cast<int16_t>(asleepDia);
        study.SetPatientData(patient);
        study.SetThresholdStandard(standard);
        study.WriteFileCRC();
    }

    // Clears the text source set in the constructor, so it does not reach other tests.
    ~ThresholdsModelTest() override { SetResourceTextSource({}); }

    // Each call builds a new model from the files as they are now.
    ThresholdsModel Loaded() {
        ThresholdsModel model;
        model.LoadValues(study, settings);
        return model;
    }

    // Commit counts read from each file's ini document. The tests reset them just before the
    // action they measure.
    uint64_t StudyCommits() { return study.GetIniFile()->Document().DocumentCounters().Commits; }
    uint64_t SettingsCommits() { return settings.the_file().Document().DocumentCounters().Commits; }

    testsupport::TempDir dir;
    TConfigFile settings;
    TQuelvinProFile study;
};

TEST(ThresholdsModelRules, TimePositionsAndTexts) {
    // A time maps to whole half hours, dropping the rest: 06:29 is 12, 22:30 is 45 and 23:59 is
    // 47. Position 48 shows as 24:00 but converts back to time 0.0.
    EXPECT_EQ(ThresholdsModel::TimeToPosition(At(0, 0)), 0);
    EXPECT_EQ(ThresholdsModel::TimeToPosition(At(6, 29)), 12);
    EXPECT_EQ(ThresholdsModel::TimeToPosition(At(22, 30)), 45);
    EXPECT_EQ(ThresholdsModel::TimeToPosition(At(23, 59)), 47);
    EXPECT_EQ(ThresholdsModel::PositionText(45), "22:30");
    EXPECT_EQ(ThresholdsModel::PositionText(48), "24:00");
    EXPECT_EQ(ThresholdsModel::PositionText(1), "00:30");
    EXPECT_DOUBLE_EQ(ThresholdsModel::PositionToTime(48), 0.0);
    EXPECT_DOUBLE_EQ(ThresholdsModel::PositionToTime(45), At(22, 30));
}

TEST(ThresholdsModelRules, PairRuleClampsAndKeepsDiastolicFiveBelow) {
    struct Case {
        LimitPair in, out;
    };
    // The cases hold the systolic between 50 and 250. They hold the diastolic at no less than 40
    // and no more than the systolic minus 5; so 300/10 becomes 250/40, and 20/20 becomes 50/40.
    const Case cases[] = {
        {{140, 90}, {140, 90}},                            // untouched
        {{140, 136}, {140, 135}},                          // diastolic within 4 pulled back
        {{100, 98}, {100, 95}},   {{300, 10}, {250, 40}},  // both clamped
        {{50, 250}, {50, 45}},                             // systolic at its minimum
        {{20, 20}, {50, 40}},
    };
    for (const Case& c : cases) {
        const LimitPair got = ThresholdsModel::KeepDiaBelowSys(c.in);
        EXPECT_EQ(got, c.out) << c.in.Sys << "/" << c.in.Dia << " -> " << got.Sys << "/" << got.Dia;
    }
}

// The behaviours a user sees, each from a freshly loaded dialog.
TEST_F(ThresholdsModelTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(ThresholdsModel&)> act;  // ends with OK (SaveValues) where the check reads files
        std::function<void(ThresholdsModel&)> check;
    };
    const Case cases[] = {
        {"JNC7 preset then OK with the global limits stores the preset and standard 1", [] {},
         [&](ThresholdsModel& m) {
             // The JNC7AHA preset gives 135/85 and 120/75, with standard 1.
             m.ApplyPreset(ThresholdsModel::Preset::JNC7AHA);
             m.SaveValues(study, settings);
         },
         [&](ThresholdsModel&) {
             EXPECT_EQ(settings.GetAwakeSysThresh(), 135);
             EXPECT_EQ(settings.GetAwakeDiaThresh(), 85);
             EXPECT_EQ(settings.GetAsleepSysThresh(), 120);
             EXPECT_EQ(settings.GetAsleepDiaThresh(), 75);
             EXPECT_EQ(settings.GetThresholdStandard(), 1);
         }},
        {"then any global bar moved stores standard 0", [] {},
         [&](ThresholdsModel& m) {
             // ESHAHA sets the pending standard to 2. Moving any global pair afterwards drops it
             // to 0.
             m.ApplyPreset(ThresholdsModel::Preset::ESHAHA);
             EXPECT_EQ(m.PendingStandard(), 2);
             m.MovePair(G::Global, P::Asleep, {121, 70});
             m.SaveValues(study, settings);
         },
         [&](ThresholdsModel&) {
             EXPECT_EQ(settings.GetThresholdStandard(), 0);
             EXPECT_EQ(settings.GetAsleepSysThresh(), 121);
         }},
        {"a diastolic move to systolic - 4 gives systolic - 5", [] {},
         [](ThresholdsModel& m) {
             m.MovePair(G::Global, P::Awake, {140, 136});
         },
         [](ThresholdsModel& m) {
             EXPECT_EQ(m.Limits(G::Global, P::Awake), (LimitPair{140, 135}));
         }},
        {"lowering systolic below diastolic + 5 pushes diastolic down", [] {},
         [](ThresholdsModel& m) {
             // A systolic of 82 forces the diastolic of 80 down to 82 - 5 = 77.
             m.MovePair(G::Global, P::Asleep, {82, 80});
         },
         [](ThresholdsModel& m) {
             EXPECT_EQ(m.Limits(G::Global, P::Asleep), (LimitPair{82, 77}));
         }},
        {"a stored pair 100/98 opens as 100/95", [&] { SetStudyLimits(100, 98, 90, 60); },
         [](ThresholdsModel&) {},
         [](ThresholdsModel& m) {
             // Stored limits make the custom group the chosen one, and the pair rule is applied as
             // they load.
             EXPECT_FALSE(m.GlobalChosen());
             EXPECT_EQ(m.Limits(G::Custom, P::Awake), (LimitPair{100, 95}));
         }},
        {"a study with its own limits confirmed with the global choice loses them and its standard",
         [&] { SetStudyLimits(150, 95, 130, 85, 3); },
         [&](ThresholdsModel& m) {
             // Choosing global and saving zeroes all four study limits and the study's standard.
             m.ChooseGlobal();
             m.SaveValues(study, settings);
         },
         [&](ThresholdsModel&) {
             const TQuelvinProPatientData p = study.GetPatientData();
             EXPECT_EQ(p.AwakeSysThresh, 0);
             EXPECT_EQ(p.AwakeDiaThresh, 0);
             EXPECT_EQ(p.AsleepSysThresh, 0);
             EXPECT_EQ(p.AsleepDiaThresh, 0);
             EXPECT_EQ(study.GetThresholdStandard(), 0);
         }},
        {"the study's own standard is kept while nothing moves", [&] { SetStudyLimits(150, 95, 130, 85, 3); },
         [&](ThresholdsModel& m) { m.SaveValues(study, settings); },
         [&](ThresholdsModel&) { EXPECT_EQ(study.GetThresholdStandard(), 3); }},
        {"the asleep bar at 48 shows 24:00 and stores 00:00", [] {},
         [&](ThresholdsModel& m) {
             m.SetAsleepPosition(48);
             EXPECT_EQ(m.TimesText(), "06:00-24:00");
             m.SaveValues(study, settings);
         },
         [&](ThresholdsModel&) {
             EXPECT_DOUBLE_EQ(study.GetSleepTime(), 0.0);
             EXPECT_DOUBLE_EQ(study.GetWakeTime(), At(6, 0));
         }},
        {"asleep 22:30 in the study opens at position 45",
         [&] {
             TMerlo2ConfigRec config = testsupport::Merlo2Config(6, 22);
             // Asleep hour 22 with minute 30 gives position 22 * 2 + 1 = 45.
             config[Merlo2ConfigOfs::AsleepMinute] = 30;
             study.SetMerlo2Config(config);
             study.WriteFileCRC();
         },
         [](ThresholdsModel&) {},
         [](ThresholdsModel& m) {
             EXPECT_EQ(m.AsleepPosition(), 45);
             EXPECT_EQ(m.AwakePosition(), 12);
             EXPECT_TRUE(m.TimesEditable());
         }},
        {"global, study, global with no bar moved resets the standard",
         [&] { settings.SetThresholdStandard(2); },
         [](ThresholdsModel& m) {
             // Switching to custom and back with no bar moved leaves the pending standard at 0,
             // not the settings' 2.
             EXPECT_EQ(m.PendingStandard(), 2);
             m.ChooseCustom();
             m.ChooseGlobal();
         },
         [](ThresholdsModel& m) { EXPECT_EQ(m.PendingStandard(), 0); }},
    };
    // Each case starts from zeroed study limits and settings standard 0, then runs its own arrange
    // step on a freshly loaded model, so no case sees another's writes. SCOPED_TRACE tags any
    // failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStudyLimits(0, 0, 0, 0);
        settings.SetThresholdStandard(0);
        c.arrange();
        ThresholdsModel model = Loaded();
        c.act(model);
        c.check(model);
    }
}

TEST_F(ThresholdsModelTest, StudyLimitsGoToThePatientRecordAndTheGlobalBarsToTheSettings) {
    ThresholdsModel model = Loaded();
    ASSERT_TRUE(model.GlobalChosen());
    // The global awake pair is moved while global is chosen, then custom is chosen and both custom
    // pairs are moved. Each group's values must reach its own file.
    model.MovePair(G::Global, P::Awake, {145, 92});
    model.ChooseCustom();
    model.MovePair(G::Custom, P::Awake, {160, 100});
    model.MovePair(G::Custom, P::Asleep, {140, 90});
    model.SetAwakePosition(15);  // 07:30

    // With both counters reset, the single save is counted alone: exactly one commit for each
    // file.
    study.GetIniFile()->Document().ResetDocumentCounters();
    settings.the_file().Document().ResetDocumentCounters();
    model.SaveValues(study, settings);
    EXPECT_EQ(StudyCommits(), 1u);
    EXPECT_EQ(SettingsCommits(), 1u);

    TQuelvinProFile reopened;
    reopened.Open(dir.file("study.qvp"));  // the CRC written last matches
    const TQuelvinProPatientData p = reopened.GetPatientData();
    EXPECT_EQ(p.AwakeSysThresh, 160);
    EXPECT_EQ(p.AwakeDiaThresh, 100);
    EXPECT_EQ(p.AsleepSysThresh, 140);
    EXPECT_EQ(p.AsleepDiaThresh, 90);
    EXPECT_DOUBLE_EQ(reopened.GetWakeTime(), At(7, 30));
    EXPECT_EQ(settings.GetAwakeSysThresh(), 145);
    EXPECT_EQ(settings.GetAwakeDiaThresh(), 92);
}

TEST_F(ThresholdsModelTest, AReadOnlyStudyRaisesAndStaysAsItWas) {
    ThresholdsModel model = Loaded();
    // A preset and a changed asleep position give both files something to write.
    model.ApplyPreset(ThresholdsModel::Preset::JNC7AHA);
    model.SetAsleepPosition(40);
    const std::string path = dir.file("study.qvp");
    const std::string before = testsupport::readBytes(path);
    const std::string settingsBefore = testsupport::readBytes(dir.file("quelcfg32.ini"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // Saving to the read-only study throws, and the study's bytes stay as they were.
    EXPECT_ANY_THROW(model.SaveValues(study, settings));
    EXPECT_EQ(testsupport::readBytes(path), before);
    // The settings are written after the study: a study that cannot be written leaves them too.
    EXPECT_EQ(testsupport::readBytes(dir.file("quelcfg32.ini")), settingsBefore);
}

TEST_F(ThresholdsModelTest, ATestWithoutARecordShowsTheFallbackTimesAndCannotStoreThem) {
    TQuelvinProFile bare;
    bare.Open(dir.file("bare.qvp"));
    // With zero readings the times cannot be edited, and the positions 12 and 46 (06:00 and 23:00)
    // are shown.
    bare.SetReadingCount(0);
    ThresholdsModel model;
    model.LoadValues(bare, settings);
    EXPECT_FALSE(model.TimesEditable());
    EXPECT_EQ(model.AwakePosition(), 12);
    EXPECT_EQ(model.AsleepPosition(), 46);
}

}  // namespace
