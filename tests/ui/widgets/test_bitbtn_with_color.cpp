/*
 * Exercises the colour-face bitmap button through its setters and its painted output. A table of
 * kinds checks each kind's caption, modal result, default and cancel roles and built-in two-image
 * glyph. Further tests check which later changes turn the kind back to custom, how the face colour
 * replaces the glyph's transparent pixels, where layout, margin and spacing place the glyph, what
 * the localiser writes, and what a click does for each kind. The fixture also derives from
 * QtAppFirst, so the application object exists before any widget is built. Painted results are
 * read back with grab() and located through the black block of MagentaGlyph.
 */
#include "ui/widgets/BitBtnWithColor.h"

#include "core/runtime/HelpSystem.h"
#include "platform/Localizer.h"
#include "platform/ResourceLoader.h"
#include "tests/support/ImageColor.h"
#include "tests/support/QtApp.h"

#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quelvin {
namespace {

using testsupport::ColorAt;
using K = TBitBtnWithColorKind;

constexpr TColor kPatientBlue = 0xDB995F;  // red 0x5F, green 0x99, blue 0xDB
// The transparent key colour of the test glyph; the paint test asserts that no pixel of it
// survives into the painted button.
constexpr QRgb kMagenta = 0xFFFF00FF;

// One 16 x 16 image on magenta (its lower-left pixel), a black 4 x 4 block in the middle.
QPixmap MagentaGlyph() {
    // Format_RGB32 carries no alpha, so the only transparency is the magenta key, which the
    // lower-left pixel (0, 15) supplies.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kMagenta);
    // The block covers glyph columns and rows 6 to 9, so its top-left is glyph pixel (6, 6) and it
    // is 4 pixels wide; the placement tests rely on both numbers.
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    return QPixmap::fromImage(image);
}

class BitBtnTest : public ::testing::Test, protected testsupport::QtAppFirst {};

TEST_F(BitBtnTest, KindTable) {
    struct Case {
        K kind;
        const char* caption;
        int modalResult;
        bool isDefault;
        bool isCancel;
    };
    // Help and Close expect modal result 0, so clicking them does not end a dialog; ClicksByKind
    // checks what they do instead.
    const Case cases[] = {
        {K::bkOK, "OK", 1, true, false},           {K::bkCancel, "Cancel", 2, false, true},
        {K::bkHelp, "&Help", 0, false, false},     {K::bkYes, "&Yes", 6, true, false},
        {K::bkNo, "&No", 7, false, true},          {K::bkClose, "&Close", 0, false, false},
        {K::bkAbort, "Abort", 3, false, false},    {K::bkRetry, "&Retry", 4, false, false},
        {K::bkIgnore, "&Ignore", 5, false, false}, {K::bkAll, "&All", 8, false, false},
    };
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the case's caption.
        SCOPED_TRACE(c.caption);
        // A fresh button per case, so no role or glyph from an earlier kind carries over.
        TBitBtnWithColor button;
        button.SetKind(c.kind);
        EXPECT_EQ(button.Kind(), c.kind);
        EXPECT_EQ(button.Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(button.ModalResult(), c.modalResult);
        EXPECT_EQ(button.Default(), c.isDefault);
        EXPECT_EQ(button.Cancel(), c.isCancel);
        // The program's own two-image glyph: up and disabled, on the face colour.
        EXPECT_EQ(button.NumGlyphs(), 2);
        ASSERT_FALSE(button.Glyph().isNull());
        // The glyph is a strip of NumGlyphs images side by side, so with 2 images each one is half
        // the strip's width.
        EXPECT_EQ(button.GlyphImage(0).width() * 2, button.Glyph().width());
        EXPECT_NE(button.GlyphImage(0).toImage(), button.GlyphImage(1).toImage());
    }
}

TEST_F(BitBtnTest, LaterChangesOfRoleOrGlyphMakeTheKindCustomButNotTheCaption) {
    TBitBtnWithColor button;
    EXPECT_EQ(button.Kind(), K::bkCustom);
    // The defaults of a new button: spacing 4, margin -1 (centred) and the glyph left of the
    // caption.
    EXPECT_EQ(button.Spacing(), 4);
    EXPECT_EQ(button.Margin(), -1);
    EXPECT_EQ(button.Layout(), TButtonLayout::blGlyphLeft);

    button.SetKind(K::bkOK);
    // Changing only the caption keeps the kind, and so does setting Default to the value bkOK
    // already gives it.
    button.SetCaption("Fine");
    EXPECT_EQ(button.Kind(), K::bkOK);
    button.SetDefault(true);  // unchanged
    EXPECT_EQ(button.Kind(), K::bkOK);
    button.SetGlyph(MagentaGlyph());
    EXPECT_EQ(button.Kind(), K::bkCustom);

    // Each lambda changes one role that bkOK set (default off, cancel on, modal result 2 instead
    // of 1). Each runs on its own fresh button, so the switch to custom comes from that single
    // change.
    for (const auto& change : std::initializer_list<void (*)(TBitBtnWithColor&)>{
             [](TBitBtnWithColor& b) { b.SetDefault(false); }, [](TBitBtnWithColor& b) { b.SetCancel(true); },
             [](TBitBtnWithColor& b) { b.SetModalResult(2); }}) {
        TBitBtnWithColor other;
        other.SetKind(K::bkOK);
        change(other);
        EXPECT_EQ(other.Kind(), K::bkCustom);
    }

    // NumGlyphs is held within 1 to 4: 9 becomes 4 and 0 becomes 1.
    button.SetNumGlyphs(9);
    EXPECT_EQ(button.NumGlyphs(), 4);
    button.SetNumGlyphs(0);
    EXPECT_EQ(button.NumGlyphs(), 1);
}

TEST_F(BitBtnTest, TheFaceColourShowsThroughTheGlyphsTransparentPixels) {
    TBitBtnWithColor button;
    // A fixed size, so the grab below is exactly 60 x 30.
    button.resize(60, 30);
    button.SetGlyph(MagentaGlyph());
    button.SetColor(kPatientBlue);
    // Converted to RGB32 so that pixel comparisons with qRgb values ignore alpha.
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(60, 30));

    // The black block of the glyph, then the glyph's former magenta just beside it.
    int blackX = -1;
    int blackY = -1;
    // Row by row; the outer condition stops after the first row holding black, so (blackX, blackY)
    // is the first black pixel in reading order.
    for (int y = 0; y < shot.height() && blackX < 0; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == qRgb(0, 0, 0)) {
                blackX = x;
                blackY = y;
                break;
            }
    ASSERT_GE(blackX, 0) << "glyph not drawn";
    // If blackX is glyph column 6, then blackX - 3 is glyph column 3, and (blackX + 6, blackY + 5)
    // is glyph pixel (12, 11). Both were magenta in the glyph and must now show the face colour.
    EXPECT_EQ(ColorAt(shot, blackX - 3, blackY), kPatientBlue);
    EXPECT_EQ(ColorAt(shot, blackX + 6, blackY + 5), kPatientBlue);
    EXPECT_EQ(ColorAt(shot, 30, 4), kPatientBlue);  // the face away from the glyph
    // ASSERT stops at the first magenta pixel it finds and reports its coordinates.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ASSERT_NE(shot.pixel(x, y), kMagenta) << x << "," << y;

    // A new colour rebuilds the images; one image gives a greyed disabled image without magenta.
    button.SetColor(0x00FF00);
    const QImage up = button.GlyphImage(0).toImage();
    // (0, 15) is the key pixel itself, now replaced by the new face colour in the up image.
    EXPECT_EQ(ColorAt(up, 0, 15), 0x00FF00);
    const QImage disabled = button.GlyphImage(1).toImage();
    EXPECT_EQ(ColorAt(disabled, 0, 15), 0x00FF00);
    EXPECT_NE(disabled.pixel(7, 7), qRgb(0, 0, 0));
    // The disabled image's block is no longer black, and red equal to blue is taken as grey.
    EXPECT_EQ(qRed(disabled.pixel(7, 7)), qBlue(disabled.pixel(7, 7)));  // grey
}

// The top-left pixel of the glyph's black block in the painted button.
QPoint BlackBlock(TBitBtnWithColor& button) {
    // Returns the first black pixel in row-major order, or (-1, -1) if the grab has none.
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == qRgb(0, 0, 0)) return {x, y};
    return {-1, -1};
}

TEST_F(BitBtnTest, LayoutMarginAndSpacingPlaceTheGlyph) {
    TBitBtnWithColor button;
    button.resize(120, 60);
    button.SetGlyph(MagentaGlyph());
    button.SetColor(kPatientBlue);
    const QPoint centred = BlackBlock(button);
    ASSERT_GE(centred.x(), 0);
    // The block's centre is 2 pixels right of its top-left, and the glyph is centred on the
    // 120-wide button, so that centre lands within 2 of x = 60.
    EXPECT_NEAR(centred.x() + 2, 60, 2);  // no caption: the glyph in the middle

    button.SetMargin(0);
    const QPoint left = BlackBlock(button);
    button.SetMargin(10);
    // Margin 10 moves the glyph exactly 10 pixels further from the left edge than margin 0.
    EXPECT_EQ(BlackBlock(button), left + QPoint(10, 0));
    button.SetLayout(TButtonLayout::blGlyphRight);
    // Glyph on the right: the block ends as far from the right edge as it started from the left,
    // less the 10 margin. For example, left.x() = 8 gives 120 - 8 - 4 - 10 = 98.
    EXPECT_EQ(BlackBlock(button).x(), 120 - left.x() - 4 - 10);  // mirrored
    button.SetLayout(TButtonLayout::blGlyphTop);
    const QPoint top = BlackBlock(button);
    EXPECT_NEAR(top.x() + 2, 60, 2);
    // With the glyph on top it is horizontally centred again and sits higher than in the left
    // layout.
    EXPECT_LT(top.y(), left.y());
    button.SetMargin(0);
    // In the top layout the margin counts from the top edge, so dropping it from 10 to 0 raises
    // the glyph by 10.
    EXPECT_EQ(BlackBlock(button), top - QPoint(0, 10));

    // With a caption and centred, a wider spacing pushes the glyph away from the text.
    button.SetLayout(TButtonLayout::blGlyphLeft);
    button.SetMargin(-1);
    button.SetCaption("Go");
    const int near = BlackBlock(button).x();
    button.SetSpacing(24);
    // Spacing grows from 4 to 24. Glyph, gap and caption stay centred as one group, so the glyph
    // moves left by half the increase, 20 / 2 = 10.
    EXPECT_EQ(BlackBlock(button).x(), near - 10);
}

TEST_F(BitBtnTest, TheLocaliserSetsCaptionAndHintFromTheButtonsList) {
    // Loads the language library from the test's language directory; a null handle stops the test
    // at the assertion.
    auto library = LoadResourceDLL(std::string(TEST_LANG_DIR) + "/uitext.dll");
    ASSERT_NE(library, nullptr);
    QWidget form;
    form.setObjectName("frmTest");
    auto* button = new TBitBtnWithColor(&form);
    button->setObjectName("btColor_Patient");
    LocalizeColorButton(*library, button);
    EXPECT_EQ(button->text(), "Coloured");
    EXPECT_EQ(button->toolTip(), "Colour hint");

    // Overwrites the text first, so the second call's result shows it was written again.
    button->setText("x");
    LocalizeComponent(*library, button);  // the class rule reaches it as well
    EXPECT_EQ(button->text(), "Coloured");
}

TEST_F(BitBtnTest, ClicksByKind) {
    // A double click is one more press: press, release, double click, release are two clicks.
    {
        TBitBtnWithColor button;
        button.resize(60, 30);
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        const QPointF at(30, 15);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // Release events carry no held buttons, while press and double click carry the left
            // button.
            QMouseEvent event(type, at, button.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&button, &event);
        }
        // The double click counts as a second press, so its release produces the second click.
        EXPECT_EQ(clicks, 2);
    }
    // A modal result ends the dialog with it.
    {
        QDialog dialog;
        auto* button = new TBitBtnWithColor(&dialog);
        button->SetKind(K::bkYes);
        dialog.show();
        button->click();
        // 6 is bkYes's modal result from the kind table; the click both sets it and hides the
        // dialog.
        EXPECT_EQ(dialog.result(), 6);
        EXPECT_FALSE(dialog.isVisible());
    }
    // Close closes the window; Help opens the nearest topic up the chain.
    {
        QWidget window;
        auto* button = new TBitBtnWithColor(&window);
        button->SetKind(K::bkClose);
        window.show();
        button->click();
        EXPECT_FALSE(window.isVisible());
    }
    {
        std::string opened;
        THelpSystem help("help.chm", [&](const std::string&, const std::string& topic) { opened = topic; });
        // Routes the global help system to a local one whose callback records the topic, and
        // restores the saved pointer right after the click, before the local object goes out of
        // scope.
        THelpSystem* const saved = HelpSystem;
        HelpSystem = &help;
        QWidget window;
        window.setProperty("helpTopic", "Topics\\Window.htm");
        auto* panel = new QWidget(&window);
        panel->setProperty("helpTopic", "Topics\\Panel.htm");
        auto* inner = new QWidget(panel);
        // The button's own parent has no topic, so the lookup climbs to the panel and stops there,
        // before it reaches the window.
        auto* button = new TBitBtnWithColor(inner);
        button->SetKind(K::bkHelp);
        button->click();
        HelpSystem = saved;
        EXPECT_EQ(opened, "Topics\\Panel.htm");
    }
}

}  // namespace
}  // namespace quelvin
