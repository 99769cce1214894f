// The caliper pages' rules without windows: the editor's minutes, order, jogs, value texts and name checks,
// and the drop-down entries, table places and table titles, with the shipped language library's texts.
#include "core/runtime/ResourceDLL.h"
#include "core/text/DateTime.h"
#include "core/text/Format.h"
#include "platform/ResourceLoader.h"
#include "ui/review/CaliperEditorModel.h"
#include "ui/review/CaliperTexts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace quelvin;

TDateTime At(int hour, int minute, int second, int msec = 0) {
    return EncodeDate(2005, 6, 1) + EncodeTime(hour, minute, second, msec);
}

std::string Clock(TDateTime t) {
    return FormatDateTime("hh:nn:ss.zzz", t);
}

TCalipersRec Caliper(const std::string& name, TDateTime start, TDateTime stop) {
    TCalipersRec rec;
    rec.Name = name;
    rec.StartTime = start;
    rec.StopTime = stop;
    rec.Enabled = true;
    return rec;
}

class CaliperLogicTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
    }
    static void TearDownTestSuite() { library_.reset(); }

    // A study from 08:00:00 to 10:00:40 holding "Caliper 1" 08:17:40-09:02:10 (current) and "Other".
    void MakeList(TDateTime begin = At(8, 0, 0)) {
        list.Clear();
        list.StudyBegin = begin;
        list.StudyEnd = At(10, 0, 40);
        list.Add(Caliper("Other", At(9, 30, 0), At(9, 45, 0)));
        list.Add(Caliper("Caliper 1", At(8, 17, 40), At(9, 2, 10)));
    }

    TCalipersList list;
    std::array<TStatValues, StatVariableCount> summary{};
    WindowSummaryProvider provider = [this](const TTimeWindow&,
                                            std::array<TStatValues, StatVariableCount>& v) { v = summary; };

private:
    static std::unique_ptr<TResourceDLL> library_;
};

std::unique_ptr<TResourceDLL> CaliperLogicTest::library_;

TEST_F(CaliperLogicTest, OpensOnWholeMinutesFromTheStudyBegin) {
    MakeList();
    CaliperEditorModel model(list, provider);
    EXPECT_EQ(model.StartPosition(), 17);
    EXPECT_EQ(model.StopPosition(), 62);
    EXPECT_EQ(model.Maximum(), 120);
    EXPECT_EQ(model.TickGap(), 4);
    EXPECT_EQ(Clock(model.Working().StartTime), "08:17:00.000");
    EXPECT_EQ(Clock(model.Working().StopTime), "09:02:00.999");
    EXPECT_EQ(model.DurationText(), Format(GetResourceString(513), {0, 45}));
    EXPECT_EQ(model.StartText(), "08:17 06/01/2005");

    // Positions count whole minutes from the begin, so a begin at 08:00:30 moves the caliper onto its
    // seconds.
    MakeList(At(8, 0, 30));
    CaliperEditorModel shifted(list, provider);
    EXPECT_EQ(shifted.StartPosition(), 17);
    EXPECT_EQ(Clock(shifted.Working().StartTime), "08:17:30.000");
    EXPECT_EQ(Clock(shifted.Working().StopTime), "09:01:30.999");
}

TEST_F(CaliperLogicTest, MinutesAndBack) {
    const TDateTime begin = At(8, 0, 0);
    EXPECT_EQ(CaliperEditorModel::MinutesFrom(begin, At(7, 59, 0)), 0);
    EXPECT_EQ(CaliperEditorModel::MinutesFrom(begin, At(8, 0, 59, 999)), 0);
    EXPECT_EQ(CaliperEditorModel::MinutesFrom(begin, begin + 1 + EncodeTime(1, 2, 0, 0)), 1440 + 62);
    EXPECT_EQ(Clock(CaliperEditorModel::TimeAt(begin, 1440 + 62, true)), "09:02:00.999");
    EXPECT_EQ(FormatDateTime("dd hh:nn:ss.zzz", CaliperEditorModel::TimeAt(begin, 1440 + 62, false)),
              "02 09:02:00.000");
}

TEST_F(CaliperLogicTest, BarsKeepTheirOrderAndJogsStayInTheStudy) {
    MakeList();
    CaliperEditorModel model(list, provider);
    EXPECT_EQ(model.MoveStart(70, 62), 62);  // the start bar stops at the stop
    EXPECT_EQ(Clock(model.Working().StartTime), "09:02:00.000");
    EXPECT_EQ(model.MoveStop(10, 17), 17);  // the stop bar cannot go below the start
    EXPECT_EQ(Clock(model.Working().StopTime), "08:17:00.999");
    EXPECT_EQ(model.MoveStart(17, 62), 17);
    EXPECT_EQ(model.MoveStop(62, 17), 62);

    EXPECT_EQ(model.JogStart(1), 18);
    EXPECT_EQ(model.JogStart(-1), 16);
    EXPECT_EQ(model.JogStop(1), 63);
    // At the study's end (10:00:40) the stop's jog up leaves it where it is; at the begin the start's down
    // too.
    model.MoveStop(120, 17);
    EXPECT_EQ(model.JogStop(1), 120);
    model.MoveStart(0, 120);
    EXPECT_EQ(model.JogStart(-1), 0);
}

TEST_F(CaliperLogicTest, ValueTexts) {
    MakeList();
    CaliperEditorModel model(list, provider);
    // No valid reading: twelve "-" and 0 samples.
    CaliperValueTexts empty = model.Values();
    for (const auto& row : empty.Values)
        for (const std::string& text : row) EXPECT_EQ(text, "-");
    EXPECT_EQ(empty.SampleCount, "0");

    summary[svSys] = {120.5, 131, 98, 0, 0, 0, 4};
    summary[svDia] = {81.5, 90, 7, 0, 0, 0, 4};
    summary[svMAP] = {95.49, 100, 90, 0, 0, 0, 4};
    summary[svHR] = {1000.5, 1100, 999, 0, 0, 0, 4};
    const CaliperValueTexts texts = model.Values();
    EXPECT_EQ(texts.Values[svSys], (std::array<std::string, 3>{"120", "131", " 98"}));  // half to even
    EXPECT_EQ(texts.Values[svDia], (std::array<std::string, 3>{" 82", " 90", "  7"}));
    EXPECT_EQ(texts.Values[svMAP], (std::array<std::string, 3>{" 95", "100", " 90"}));
    EXPECT_EQ(texts.Values[svHR], (std::array<std::string, 3>{"1000", "1100", "999"}));
    EXPECT_EQ(texts.SampleCount, "4");
}

TEST_F(CaliperLogicTest, NameChecks) {
    MakeList();
    CaliperEditorModel model(list, provider);
    using Check = CaliperEditorModel::NameCheck;
    struct Case {
        std::string Name;
        Check Expected;
    };
    for (const Case& c :
         {Case{"", Check::Blank}, Case{" \t ", Check::Blank}, Case{"oTHER", Check::NotUnique},
          Case{"  other ", Check::NotUnique}, Case{"caliper 1", Check::Ok}, Case{"New name", Check::Ok}})
        EXPECT_EQ(model.CheckName(c.Name), c.Expected) << c.Name;
    EXPECT_STREQ(CaliperEditorModel::NameCheckText(Check::Blank), "Name cannot be blank.");
    EXPECT_STREQ(CaliperEditorModel::NameCheckText(Check::NotUnique), "Name must be unique.");

    // A refused name changes neither caliper nor the current item.
    EXPECT_FALSE(model.Save(list, "OTHER"));
    TCalipersRec first, second;
    list.GetItem(0, first);
    list.GetItem(1, second);
    EXPECT_EQ(first.Name, "Other");
    EXPECT_EQ(second.Name, "Caliper 1");
    EXPECT_EQ(list.ItemIndex, 1);

    // Its own name saves, trimmed, with the whole-minute times.
    ASSERT_TRUE(model.Save(list, " Caliper 1 "));
    list.GetItem(1, second);
    EXPECT_EQ(second.Name, "Caliper 1");
    EXPECT_EQ(Clock(second.StopTime), "09:02:00.999");
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(CaliperLogicTest, EntriesCarryTheNameFromTheSixteenthCharacter) {
    const std::string entry = CaliperEntryText(Caliper("Caliper 1", At(8, 17, 40), At(9, 2, 10)));
    EXPECT_EQ(entry, "08:17 - 09:02, Caliper 1");
    EXPECT_EQ(CaliperNameOfEntry(entry), "Caliper 1");
    EXPECT_EQ(CaliperNameOfEntry("08:17 - 09:02,"), "");
}

TEST_F(CaliperLogicTest, TitlePatterns) {
    struct Case {
        std::string Text, Name, Expected;
    };
    const std::vector<Case> cases{
        {"\\B24 Hours\\b %s - %s", "Caliper 1", "\\BCaliper 1\\b  %s - %s"},
        // Only the first "\b " counts; the name's first 20 characters, trimmed.
        {"x\\by \\B24\\b %s \\b %d", " A name longer than twenty", "\\BA name longer than\\b  %s \\b %d"},
        // No lead-in: nothing is removed.
        {"T444 %s - %s", "Caliper 1", "\\BCaliper 1\\b T444 %s - %s"},
        // The name is shown as it stands, not read as a pattern.
        {"\\BX\\b %s", "50% load", "\\B50%% load\\b  %s"},
    };
    for (const Case& c : cases) EXPECT_EQ(CaliperTitlePattern(c.Text, c.Name), c.Expected) << c.Text;
    EXPECT_EQ(Format(CaliperTitlePattern("\\BX\\b %s", "50% load"), {"a"}), "\\B50% load\\b  a");
}

TEST_F(CaliperLogicTest, TablesTwoToARow) {
    EXPECT_EQ(CaliperTablePosition(0, 400, 200), (CaliperTablePlace{16, 0}));
    EXPECT_EQ(CaliperTablePosition(1, 400, 200), (CaliperTablePlace{432, 0}));
    EXPECT_EQ(CaliperTablePosition(2, 400, 200), (CaliperTablePlace{16, 216}));
    EXPECT_EQ(CaliperTablePosition(5, 400, 200), (CaliperTablePlace{432, 432}));
}

}  // namespace
