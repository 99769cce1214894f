// Text and ellipses on the canvas: "Arial" resolving to an installed metric twin, font sizes following the
// image's pixels per inch, the alignment point, the pen position after writing, Windows-1252 bytes, ellipses.
#include "platform/canvas/Canvas.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

namespace {

// The bounding box of everything not white; an empty rectangle on a white image.
QRect Ink(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ColorAt(image, x, y) != kWhite) box |= QRect(x, y, 1, 1);
    return box;
}

struct CanvasTextTest : ::testing::Test, testsupport::QtAppFirst {
    QImage image = testsupport::WhiteImage(200, 80);
    CanvasTextTest() { SetPixelsPerInch(image, 96); }
};

}  // namespace

// The reports and tables are laid out for Arial's metrics; Liberation Sans shares them.
TEST_F(CanvasTextTest, ArialResolvesToLiberationSans) {
    EXPECT_EQ(QFontInfo(QFont("Arial")).family(), "Liberation Sans");
}

TEST_F(CanvasTextTest, FontsFollowThePixelsPerInchOfTheImage) {
    EXPECT_EQ(image.dotsPerMeterX(), 3780);
    EXPECT_EQ(image.dotsPerMeterY(), 3780);
    QImage big = testsupport::WhiteImage(200, 80);
    SetPixelsPerInch(big, 192);
    Canvas small(image), large(big);
    small.SetFontSize(10);
    large.SetFontSize(10);
    EXPECT_EQ(small.PixelsPerInch(), 96);
    EXPECT_EQ(large.PixelsPerInch(), 192);
    const int h96 = small.TextHeight("X"), h192 = large.TextHeight("X");
    EXPECT_GT(h96, 8);
    EXPECT_NEAR(h192, 2 * h96, 2);
    const int w96 = small.TextWidth("Blood pressure"), w192 = large.TextWidth("Blood pressure");
    EXPECT_NEAR(w192, 2 * w96, w96 / 10);  // hinting rounds each glyph a little differently
    // Bold is wider, and a larger size taller.
    small.SetFontBold(true);
    EXPECT_GT(small.TextWidth("Blood pressure"), w96);
    small.SetFontBold(false);
    small.SetFontSize(20);
    EXPECT_GT(small.TextHeight("X"), h96 * 3 / 2);
    EXPECT_EQ(small.ClipRect(), QRect(0, 0, 200, 80));
}

TEST_F(CanvasTextTest, TheAlignmentPointLiesWhereAsked) {
    struct Case {
        TextAlignH h;
        TextAlignV v;
    };
    const Case cases[] = {
        {TextAlignH::Left, TextAlignV::Top},        {TextAlignH::Centre, TextAlignV::Top},
        {TextAlignH::Right, TextAlignV::Top},       {TextAlignH::Left, TextAlignV::Baseline},
        {TextAlignH::Centre, TextAlignV::Baseline}, {TextAlignH::Right, TextAlignV::Baseline}};
    for (const Case& c : cases) {
        image.fill(Qt::white);
        int width = 0, height = 0;
        {
            Canvas canvas(image);
            canvas.SetFontSize(12);
            canvas.SetTextAlign(c.h, c.v);
            width = canvas.TextWidth("HHH");
            height = canvas.TextHeight("HHH");
            canvas.TextOut(100, 40, "HHH");
            EXPECT_EQ(canvas.PenPos(), QPoint(100 + width, 40));
        }
        const QRect ink = Ink(image);
        ASSERT_FALSE(ink.isEmpty());
        const int left = c.h == TextAlignH::Left     ? 100
                         : c.h == TextAlignH::Centre ? 100 - width / 2
                                                     : 100 - width;
        EXPECT_GE(ink.left(), left);
        EXPECT_LE(ink.right(), left + width - 1);
        EXPECT_GE(ink.width(), width * 3 / 4);  // the side bearings are narrow
        if (c.v == TextAlignV::Top) {
            EXPECT_GE(ink.top(), 40);
            EXPECT_LT(ink.bottom(), 40 + height);
        } else {
            EXPECT_NEAR(ink.bottom(), 39, 1);  // "H" stands on the baseline
            EXPECT_GE(ink.top(), 40 - height);
        }
    }
}

TEST_F(CanvasTextTest, WritingAtThePenPositionAdvancesIt) {
    QImage once = image;
    {
        Canvas canvas(once);
        canvas.TextOut(10, 20, "Night 22:00");
    }
    Canvas canvas(image);
    canvas.MoveTo(10, 20);
    canvas.TextOut("Night ");
    canvas.TextOut("22:00");
    EXPECT_EQ(canvas.PenPos(), QPoint(10 + canvas.TextWidth("Night ") + canvas.TextWidth("22:00"), 20));
    EXPECT_FALSE(Ink(image).isEmpty());
}

TEST_F(CanvasTextTest, BytesAreWindows1252) {
    // 0x80 is the euro sign and 0xE9 "é" in the code page; Latin-1 or UTF-8 would draw something else.
    QImage expected = image;
    {
        Canvas canvas(image);
        canvas.SetFontSize(14);
        canvas.TextOut(10, 10, "\x80 caf\xE9");
    }
    {
        QPainter painter(&expected);
        QFont font("Arial");
        font.setPointSize(14);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(10, 10 + painter.fontMetrics().ascent()),
                         QString::fromUtf8("\u20AC caf\u00E9"));
    }
    EXPECT_EQ(image, expected);
}

TEST_F(CanvasTextTest, SolidBrushFillsTheTextBoxClearBrushDoesNot) {
    Canvas canvas(image);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.TextOut(10, 10, " ");
    EXPECT_TRUE(Ink(image).isEmpty());
    canvas.SetBrush({0x00FF00, BrushStyle::Solid});
    canvas.TextOut(10, 10, " ");
    EXPECT_EQ(Ink(image), QRect(10, 10, canvas.TextWidth(" "), canvas.TextHeight(" ")));
}

TEST_F(CanvasTextTest, EllipseStaysInsideItsRectangle) {
    Canvas canvas(image);
    canvas.SetBrush({0x0000FF, BrushStyle::Solid});
    canvas.SetPenColor(0);
    canvas.Ellipse(20, 10, 41, 31);
    EXPECT_EQ(Ink(image), QRect(20, 10, 21, 21));
    EXPECT_EQ(ColorAt(image, 30, 20), 0x0000FF);  // filled
    EXPECT_EQ(ColorAt(image, 30, 10), 0);         // outline at the top
    EXPECT_EQ(ColorAt(image, 21, 11), kWhite);    // corners stay
    image.fill(Qt::white);
    canvas.SetPenStyle(PenStyle::Clear);
    canvas.Ellipse(60, 10, 66, 16);  // a bullet of radius 3 without an outline
    EXPECT_EQ(ColorAt(image, 63, 13), 0x0000FF);
    EXPECT_TRUE(QRect(60, 10, 6, 6).contains(Ink(image)));
}

TEST_F(CanvasTextTest, NullImageWritesNothing) {
    QImage none;
    Canvas canvas(none);
    canvas.TextOut(0, 0, "x");
    canvas.Ellipse(0, 0, 5, 5);
    EXPECT_EQ(canvas.TextWidth("x"), 0);
    EXPECT_EQ(canvas.TextHeight("x"), 0);
    EXPECT_EQ(canvas.PixelsPerInch(), 96);
}
