// The statistics frame and its relative canvas as real widgets on the offscreen platform, with a language
// library built by the test: where cells land, right-aligned ink, bold ink, the title's rule, a missing
// layout, a resize, a table fitted to its frame; and the shipped layout with realistic values, checked for
// overlaps.
#include "graphs/FrameStatistics.h"
#include "graphs/RelCanvas.h"

#include "core/runtime/ResourceDLL.h"
#include "support/QtApp.h"
#include "tools/rescomp/ResourceImage.h"
#include "tools/rescomp/ResourceSource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QRect>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// A language library over a table built in memory; it is ResourceObject while it lives.
struct Library {
    explicit Library(const std::string& source)
        : image(rescomp::ParseResourceSource(source, "test.txt", ".")), dll(image.Table(), {}) {}
    rescomp::ResourceImage image;
    TResourceDLL dll;
};

// The box of the pixels in which two pictures of one size differ (empty when none).
QRect Ink(const QImage& before, const QImage& after) {
    QRect box;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

// Headings and labels without ink, so that a cell's ink is all that a drawing adds. Columns at 100, 200,
// 300, 400; rows at 150, 250, 350, 450, 550.
const char* const kLayout =
    "layout TxtStatisticsTable\n"
    "| 100 0 0 0 <SP>\n| 200 0 0 0 <SP>\n| 300 0 0 0 <SP>\n| 400 0 0 0 <SP>\n"
    "| 0 150 0 0 <SP>\n| 0 250 0 0 <SP>\n| 0 350 0 0 <SP>\n| 0 450 0 0 <SP>\n| 0 550 0 0 <SP>\n"
    "| 0 700 1 0 Load\n| 0 800 0 0 <SP>\n| 0 900 0 0 <SP>\n"
    "end\n";

struct FrameTest : ::testing::Test, testsupport::QtAppFirst {
    explicit FrameTest(const std::string& source = kLayout) : library(source) {
        frame.resize(440, 150);
        frame.show();
        QApplication::processEvents();
    }
    const QImage& Picture() { return frame.Image->Picture(); }
    // Pixel column and row of relative (x, y).
    QPoint At(int x, int y) {
        int px = 0, py = 0;
        frame.RelCanvas().ToPixels(x, y, px, py);
        return {px, py};
    }

    Library library;
    TFrameStatistics frame;
};

TEST_F(FrameTest, TheFirstResizeMakesTheCanvasAndEmptiesTheCaption) {
    EXPECT_TRUE(frame.GroupBox->title().isEmpty());
    TRelCanvas& canvas = frame.RelCanvas();
    EXPECT_EQ(canvas.Font().Name, "Arial");
    EXPECT_EQ(canvas.Font().Size, 8);
    EXPECT_EQ(canvas.UnitX(), 70);
    EXPECT_EQ(canvas.OriginX(), 5);
    EXPECT_EQ(canvas.OriginY(), 0);
    // 8 points at 96 pixels per inch: ascent and descent of some 12 pixels.
    EXPECT_GE(canvas.LineHeight(), 10);
    EXPECT_LE(canvas.LineHeight(), 14);
    EXPECT_EQ(Picture().size(), frame.Image->size());
    frame.GroupBox->setTitle("again");
    frame.resize(450, 160);
    QApplication::processEvents();
    EXPECT_EQ(frame.GroupBox->title(), "again");  // only the first call
    EXPECT_EQ(&frame.RelCanvas(), &canvas);
}

TEST_F(FrameTest, CellsLandWhereItems0To3And4To8PutThem) {
    const int xs[] = {100, 200, 300, 400};
    const int ys[] = {150, 250, 350, 450, 550};
    frame.LoadLayout("TxtStatisticsTable");
    const int lineHeight = frame.RelCanvas().LineHeight();
    const QImage empty = Picture().copy();
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            frame.LoadLayout("TxtStatisticsTable");
            frame.DrawCell(r, c, "8", 0, 0);
            const QRect ink = Ink(empty, Picture());
            const QPoint at = At(xs[c], ys[r]);
            ASSERT_FALSE(ink.isEmpty()) << r << " " << c;
            // A left-aligned "8" inks just right of its x and within one line below its y.
            EXPECT_GE(ink.left(), at.x()) << r << " " << c;
            EXPECT_LE(ink.left(), at.x() + 2) << r << " " << c;
            EXPECT_GT(ink.top(), at.y()) << r << " " << c;
            EXPECT_LT(ink.bottom(), at.y() + lineHeight) << r << " " << c;
        }
}

TEST_F(FrameTest, RightAlignedInkEndsAtOrJustBeforeX) {
    frame.LoadLayout("TxtStatisticsTable");
    const QImage empty = Picture().copy();
    for (const char* text : {"128 (14:35)", "+/- 12.5", "7", R"(\BW\b)"}) {
        frame.LoadLayout("TxtStatisticsTable");
        frame.DrawCell(1, 2, text, 2, 10);
        const QRect ink = Ink(empty, Picture());
        const int x = At(310, 0).x();  // column 2 at 300, offset 10: 7 pixels further
        EXPECT_EQ(x, At(300, 0).x() + 7);
        EXPECT_LE(ink.right(), x) << text;  // a bold W's antialiased edge may reach x
        EXPECT_GE(ink.right(), x - 3) << text;
    }
}

TEST_F(FrameTest, ABoldWordHasMoreInkThanTheSameWordRegular) {
    frame.LoadLayout("TxtStatisticsTable");
    const QImage empty = Picture().copy();
    frame.DrawCell(0, 0, "Systolic", 0, 0);
    const QRect regular = Ink(empty, Picture());
    frame.LoadLayout("TxtStatisticsTable");
    frame.DrawCell(0, 0, R"(\BSystolic\b)", 0, 0);
    const QRect bold = Ink(empty, Picture());
    EXPECT_GT(bold.width(), regular.width());
    EXPECT_EQ(bold.left(), regular.left());
}

TEST_F(FrameTest, TheTitlesRuleIsTwoPixelsThick) {
    frame.LoadLayout("TxtStatisticsTable");
    const QImage empty = Picture().copy();
    frame.DrawTitle("");
    const QPoint from = At(-5, 80);
    const QPoint to = At(600, 80);
    ASSERT_EQ(from.x(), 1);
    ASSERT_EQ(to.x(), 425);
    const QRect ink = Ink(empty, Picture());
    EXPECT_EQ(ink.height(), 2);
    EXPECT_EQ(ink.left(), from.x());
    EXPECT_EQ(ink.right(), to.x() - 1);  // the end point is left out
    EXPECT_TRUE(ink.contains(from.x(), from.y()));
    for (int y = ink.top(); y <= ink.bottom(); ++y) EXPECT_EQ(qGray(Picture().pixel(200, y)), 0);
    // The pen is 1 pixel wide again.
    EXPECT_EQ(frame.RelCanvas().Pen().Width, 1);
}

TEST_F(FrameTest, ALineWritesItsValueAfterTheLabel) {
    // The label, drawn twice over (by the layout and by the line), is the same in both pictures.
    frame.LoadLayout("TxtStatisticsTable");
    frame.DrawLine1("");
    const QImage labelOnly = Picture().copy();
    frame.LoadLayout("TxtStatisticsTable");
    frame.DrawLine1("SYS 12%");
    const QRect value = Ink(labelOnly, Picture());
    // "Load" and a blank in bold, then the value.
    TRelCanvas& canvas = frame.RelCanvas();
    canvas.SetBold(true);
    const int label = canvas.TextWidthOf("Load ");
    canvas.SetBold(false);
    EXPECT_GE(value.left(), At(0, 700).x() + label);
    EXPECT_LE(value.left(), At(0, 700).x() + label + 2);
}

TEST_F(FrameTest, AMissingLayoutFillsTheBackgroundOnly) {
    frame.DrawTitle(R"(\BTitle\b)");
    frame.LoadLayout("NoSuchLayout");
    const QImage& picture = Picture();
    const QRgb background = frame.GroupBox->palette().color(frame.GroupBox->backgroundRole()).rgb();
    // A blank of zeros: a new QImage's pixels are whatever its memory held before.
    QImage blank(picture.size(), picture.format());
    blank.fill(0);
    EXPECT_EQ(Ink(blank, picture), picture.rect());  // sanity: filled
    bool uniform = true;
    for (int y = 0; y < picture.height() && uniform; ++y)
        for (int x = 0; x < picture.width() && uniform; ++x) uniform = picture.pixel(x, y) == background;
    EXPECT_TRUE(uniform);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(frame.Table().Cell(r, c), (TPoint{})) << r << " " << c;
}

TEST_F(FrameTest, AResizeKeepsThePictureAndDrawsOnTheNewOne) {
    frame.LoadLayout("TxtStatisticsTable");
    frame.DrawCell(0, 0, "8", 0, 0);
    const QImage before = Picture().copy();
    frame.resize(600, 200);
    QApplication::processEvents();
    ASSERT_EQ(Picture().size(), frame.Image->size());
    EXPECT_EQ(Picture().copy(before.rect()), before);
    const QImage after = Picture().copy();
    frame.DrawCell(0, 3, "8", 0, 0);
    EXPECT_FALSE(Ink(after, Picture()).isEmpty());
}

// Fitted to its frame, a table grows with a wide frame, takes the frame's height down to its own, and is
// drawn again, whole, at each new size; back at the table's own width it is 8 points again.
TEST_F(FrameTest, AFittedTableGrowsWithItsFrameAndIsDrawnAgain) {
    frame.SetFitToFrame(true);
    frame.resize(900, 500);
    QApplication::processEvents();
    const auto drawTable = [this] {
        frame.LoadLayout("TxtStatisticsTable");
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) frame.DrawCell(r, c, "88", 0, 0);
        frame.DrawLine1("SYS 12%");
        frame.DrawTitle("Title");
    };
    drawTable();
    QApplication::processEvents();
    const QRgb background = frame.GroupBox->palette().color(frame.GroupBox->backgroundRole()).rgb();
    const auto ink = [&] {
        QImage blank(Picture().size(), Picture().format());
        blank.fill(background);
        return Ink(blank, Picture());
    };
    TRelCanvas& canvas = frame.RelCanvas();
    const int large = canvas.Font().Size;
    EXPECT_GE(large, 14);
    EXPECT_EQ(canvas.UnitX(), (70 * large + 4) / 8);
    // The frame is no taller than the table: its picture ends a line below the lowest item (row 900).
    EXPECT_LT(frame.height(), 500);
    EXPECT_LE(Picture().height(), 1000 * canvas.LineHeight() / 100 + 6);
    const QRect wide = ink();
    EXPECT_TRUE(Picture().rect().contains(wide));
    // The rule runs to relative x 600, most of the width.
    EXPECT_GE(wide.right(), Picture().width() * 3 / 4);

    // Narrower: the same table again, smaller, inside the new picture; a narrow frame never goes below 8.
    frame.resize(440, 150);
    QApplication::processEvents();
    EXPECT_EQ(canvas.Font().Size, 8);
    EXPECT_EQ(canvas.UnitX(), 70);
    const QRect narrow = ink();
    EXPECT_FALSE(narrow.isEmpty());
    EXPECT_TRUE(Picture().rect().contains(narrow));
    EXPECT_LT(narrow.width(), wide.width());
    frame.resize(200, 150);
    QApplication::processEvents();
    EXPECT_EQ(canvas.Font().Size, 8);
}

TEST(RelCanvasOnImage, CharactersAdvanceByTheirOwnWidthsAndStyleComesBack) {
    testsupport::EnsureQtApp();
    QImage image(300, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    SetPixelsPerInch(image, 96);
    Canvas canvas(image);
    canvas.SetFontSize(12);
    TRelCanvas rel(canvas);
    EXPECT_EQ(rel.UnitX(), 50);
    EXPECT_EQ(rel.LineHeight(), canvas.TextHeight("X"));
    EXPECT_EQ(rel.Brush().Style, BrushStyle::Clear);
    // No kerning across characters: "AV" is as wide as "A" and "V" apart.
    EXPECT_EQ(rel.TextWidthOf("AVAV"), 2 * (canvas.CharWidth('A') + canvas.CharWidth('V')));
    rel.SetBold(true);
    const int boldWidth = rel.TextWidthOf("Wo");
    rel.SetBold(false);
    EXPECT_GT(boldWidth, rel.TextWidthOf("Wo"));
    rel.DrawItem({R"(\BWo\b)", 0, 0, 0, 0});
    EXPECT_EQ(rel.PenPos().x, boldWidth);
    EXPECT_FALSE(rel.GetBold());
    // A bullet around the pen position in the font colour, pen and brush kept.
    rel.DrawItem({R"(\moveto)", 400, 200, 0, 0});
    rel.DrawItem({R"(\bullet)", 4, 4, 0, 0});
    const QPoint centre(rel.PenPos().x, rel.PenPos().y);
    EXPECT_EQ(qGray(image.pixel(centre)), 0);
    EXPECT_EQ(qGray(image.pixel(centre + QPoint(6, 0))), 255);
    EXPECT_EQ(rel.Brush().Style, BrushStyle::Clear);
}

// The shipped layout with the values the main window writes, each cell's and line's ink apart from every
// other text, with readings and without. QUELVIN_STATISTICS_PNG and QUELVIN_STATISTICS_EMPTY_PNG name files
// to save the pictures to, for a look.
struct ShippedLayout : FrameTest {
    ShippedLayout() : FrameTest(ShippedSource()) {}
    static std::string ShippedSource() {
        std::ifstream in(QUELVIN_LANG_SOURCE);
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        const size_t from = text.find("layout TxtStatisticsTable");
        const size_t to = text.find("\nend\n", from);
        if (from == std::string::npos || to == std::string::npos) return {};
        return text.substr(from, to + 5 - from);
    }
};

TEST_F(ShippedLayout, RealisticTablesHaveNoOverlaps) {
    // The headings and labels one by one, each on a picture of its own (item 9, template 1, is line 1's
    // label and comes with line 1).
    std::vector<std::pair<std::string, QRect>> labels;
    std::array<TTextRec, 20> items{};
    const int count = library.dll.ReadTextLayout("TxtStatisticsTable", items);
    ASSERT_GE(count, 12);
    for (int i = 0; i < 9; ++i) {
        TImageBox scratch;
        scratch.resize(frame.Image->size());
        TRelCanvas rel(scratch.PictureCanvas());
        rel.SetFontName("Arial");
        rel.SetOrigin(5, 0);
        rel.SetUnitX(70);
        rel.SetFontSize(8);
        const QImage before = scratch.Picture().copy();
        rel.DrawItem(items[static_cast<size_t>(i)]);
        const QRect ink = Ink(before, scratch.Picture());
        if (!ink.isEmpty()) labels.emplace_back("item " + std::to_string(i), ink);
    }
    const int offsets[] = {0, 6, 0, 6};  // NUM_STAT_TABLE_X_OFFSETS, values 1 to 3
    const char* const means[] = {"128", "79", "72", "96", "49"};
    const char* const sds[] = {"+/- 14.2", "+/- 10.8", "+/- 9.5", "+/- 11.1", "+/- 8.7"};
    const char* const maxima[] = {"186 (14:35)", "112 (09:05)", "104 (17:20)", "136 (14:35)", "88 (11:50)"};
    const char* const minima[] = {"97 (03:15)", "48 (02:45)", "51 (04:00)", "66 (03:15)", "32 (23:30)"};

    for (const bool readings : {true, false}) {
        std::vector<std::pair<std::string, QRect>> boxes = labels;
        const auto record = [&](const std::string& what, const auto& draw) {
            const QImage before = Picture().copy();
            draw();
            const QRect ink = Ink(before, Picture());
            if (!ink.isEmpty()) boxes.emplace_back(what, ink);
        };
        frame.LoadLayout("TxtStatisticsTable");
        for (int r = 0; r < 5; ++r) {
            const std::string row = std::to_string(r);
            record("mean " + row, [&] { frame.DrawCell(r, 0, means[r], 1, 0); });
            record("sd " + row, [&] { frame.DrawCell(r, 1, sds[r], 2, offsets[1]); });
            if (readings) {
                record("max " + row, [&] { frame.DrawCell(r, 2, maxima[r], 2, offsets[2]); });
                record("min " + row, [&] { frame.DrawCell(r, 3, minima[r], 2, offsets[3]); });
            } else {
                record("max " + row, [&] { frame.DrawCell(r, 2, "---  (--:--)", 1, 0); });
                record("min " + row, [&] { frame.DrawCell(r, 3, "---  (--:--)", 1, 0); });
            }
        }
        record("line 1", [&] { frame.DrawLine1("SYS 34% (> 135/120)   DIA 28% (> 85/70)"); });
        if (readings)
            record("line 2", [&] { frame.DrawLine2("SYS 12.4%   DIA 15.9%"); });
        else
            record("line 2",
                   [&] { frame.DrawLine2("Dipping not available: awake or asleep readings are missing."); });
        record("line 3", [&] { frame.DrawLine3("0.412345"); });
        record("title",
               [&] { frame.DrawTitle(R"(\B24 Hours\b 08:30 - 08:15 (23:45)   valid 68 of 72 (94%))"); });

        const QRect inside = Picture().rect();
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(inside.contains(boxes[i].second)) << boxes[i].first;
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                    << boxes[i].first << " / " << boxes[j].first << (readings ? "" : " (no readings)");
        }
        const char* path = std::getenv(readings ? "QUELVIN_STATISTICS_PNG" : "QUELVIN_STATISTICS_EMPTY_PNG");
        if (path != nullptr) Picture().save(path);
    }
}

}  // namespace
