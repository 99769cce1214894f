// The patient information page: two columns of labels and values in one box, the address wrapped before the
// right column, then the page's text blocks.

#include "../PagesFixture.h"

namespace pagestest {
namespace {

constexpr double kLeftText = 0.6;
constexpr double kCentre = 4.25;

class PatientPageTest : public PagesTest {
protected:
    int AddPatient(const std::vector<std::string>& address) {
        const int test = AddSeries(6);
        TQuelvinProFile file;
        file.Open(studyPath);
        TQuelvinProPatientData patient = file.GetPatientData();
        patient.Birthday = "1950-02-03";
        patient.Phone = "555-0100";
        patient.Gender = "female";
        patient.Race = "race-x";
        patient.Height = "170 cm";
        patient.Weight = "60 kg";
        file.SetPatientData(patient);
        file.SetAddress(address);
        file.WriteFileCRC(0);
        return test;
    }
};

TEST_F(PatientPageTest, TwoColumnsOfLabelsAndValuesInOneBox) {
    MakePagesBuilder(AddPatient({"1 Main Street", "Springfield"}));
    const ReportDocument& document = GeneratePages({2});
    const TextItem heading = OneOf(document, 1, 239);
    const double first = heading.Y + kLine;

    // Left: the values after the widest of the three bold labels (six characters in the test language).
    const double values = kLeftText + 6 * kChar;
    const struct {
        std::string text;
        double x, y;
        bool bold;
    } expected[] = {
        {T(242), kLeftText, first, true},
        {"1950-02-03", values, first, false},
        {T(240), kLeftText, first + kLine, true},
        {"1 Main Street", values, first + kLine, false},
        {"Springfield", values, first + 2 * kLine, false},
        {T(241), kLeftText, first + 3 * kLine, true},
        {"555-0100", values, first + 3 * kLine, false},
        // Right: labels at the centre + 1 inch, values after the widest of the four.
        {T(243), kCentre + 1, first, true},
        {"female", kCentre + 1 + 6 * kChar, first, false},
        {T(244), kCentre + 1, first + kLine, true},
        {"race-x", kCentre + 1 + 6 * kChar, first + kLine, false},
        {T(245), kCentre + 1, first + 2 * kLine, true},
        {"170 cm", kCentre + 1 + 6 * kChar, first + 2 * kLine, false},
        {T(246), kCentre + 1, first + 3 * kLine, true},
        {"60 kg", kCentre + 1 + 6 * kChar, first + 3 * kLine, false},
    };
    for (const auto& e : expected) {
        const std::vector<TextItem> found = TextsWith(document, 1, e.text);
        ASSERT_EQ(found.size(), 1u) << e.text;
        EXPECT_NEAR(found[0].X, e.x, 1e-9) << e.text;
        EXPECT_NEAR(found[0].Y, e.y, 1e-9) << e.text;
        EXPECT_EQ(found[0].Font.Bold, e.bold) << e.text;
    }

    // The box from the first line to the lower column's last line.
    bool box = false;
    for (const RectItem& r : ItemsOf<RectItem>(document, 1))
        box = box || (std::abs(r.Rect.Top - (first - 0.75 * kLine)) < 1e-9 &&
                      std::abs(r.Rect.Bottom - (first + 3 * kLine + 0.2 * kLine)) < 1e-9);
    EXPECT_TRUE(box);
    // Summary type 0: the comments and pre-study blocks follow.
    EXPECT_GT(OneOf(document, 1, 250).Y, first + 3 * kLine);
    EXPECT_GT(OneOf(document, 1, 252).Y, OneOf(document, 1, 250).Y);
}

TEST_F(PatientPageTest, LongAddressWrapsBeforeTheRightColumn) {
    MakePagesBuilder(AddPatient({"Apartment 12 of the very long building name at the end of the road"}));
    const ReportDocument& document = GeneratePages({2});
    const std::vector<TextItem> parts = TextsWith(document, 1, "Apartment");
    ASSERT_EQ(parts.size(), 1u);
    int lines = 0;
    for (const TextItem& t : AllTexts(document, 1)) {
        if (std::abs(t.X - (kLeftText + 6 * kChar)) > 1e-9 || t.Y < parts[0].Y - 1e-9 ||
            t.Y > parts[0].Y + 3 * kLine)
            continue;
        if (HasToken(t.Text, 241) || t.Text == "555-0100") continue;
        ++lines;
        EXPECT_LE(document.TextBox(t, 1, metrics).Right, kCentre + 1 - kChar + 1e-9) << t.Text;
    }
    EXPECT_GE(lines, 2);
    // The phone follows the address's last line.
    EXPECT_NEAR(OneOf(document, 1, 241).Y, parts[0].Y + lines * kLine, 1e-9);
}

}  // namespace
}  // namespace pagestest
