#pragma once
// A report in memory: pages of drawing items placed in inches from the paper's top-left corner. Texts stay
// in the installation's code page until a renderer draws them; the page-number and page-count macros in a
// text are resolved only when a page is rendered or queried, so a right-aligned "page 3 of 10" keeps its
// right edge whatever the numbers turn out to be.

#include "core/settings/ConfigRecords.h"  // TColor
#include "report/document/PageSetup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quelvin {

class TextMetrics;

enum class TextAlign { Left, Center, Right };

// A report font: family name, size in points, bold, italic.
struct ReportFont {
    std::string Name = "Arial";
    double Size = 9;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const ReportFont&) const = default;
};

// Colours are TColor values: red in the low byte, then green, then blue.
inline constexpr TColor ReportBlack = 0x000000;
inline constexpr TColor ReportWhite = 0xFFFFFF;

// A pen: colour and width in inches (0 is the thinnest line the output can draw). An invisible pen draws
// no outline.
struct ReportPen {
    TColor Color = ReportBlack;
    double Width = 0;
    bool Visible = true;
    bool operator==(const ReportPen&) const = default;
};

// A brush: none (shapes are outlined only) or a solid colour.
struct ReportBrush {
    bool Solid = false;
    TColor Color = ReportWhite;
    bool operator==(const ReportBrush&) const = default;
};

struct ReportRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
    bool operator==(const ReportRect&) const = default;
};

// Pixels of a picture, row by row from the top, each 0xAARRGGBB.
struct ReportImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

// Text anchored at X on the baseline Y: X is its left edge, its middle or its right edge by Align.
struct TextItem {
    std::string Text;  // code-page bytes, possibly holding the page macros
    ReportFont Font;
    TColor Color = ReportBlack;
    double X = 0;
    double Y = 0;
    TextAlign Align = TextAlign::Left;
};

struct LineItem {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    ReportPen Pen;
};

struct RectItem {
    ReportRect Rect;
    ReportPen Pen;
    ReportBrush Brush;
};

struct EllipseItem {
    ReportRect Rect;
    ReportPen Pen;
    ReportBrush Brush;
};

// A picture stretched into Target; Ppi is the resolution it was drawn at (the size it has at 1:1).
struct ImageItem {
    std::shared_ptr<const ReportImage> Image;
    double Ppi = 96;
    ReportRect Target;
};

using ReportItem = std::variant<TextItem, LineItem, RectItem, EllipseItem, ImageItem>;

class ReportDocument {
public:
    explicit ReportDocument(const PageSetup& setup = PageSetup());

    const PageSetup& Setup() const { return Setup_; }
    double PaperWidth() const { return Setup_.PaperWidth; }
    double PaperHeight() const { return Setup_.PaperHeight; }

    // Pages are numbered from 1. AddPage appends an empty page and returns its number.
    int PageCount() const { return static_cast<int>(Pages_.size()); }
    int AddPage();

    // Appends an item to the last page; raises std::logic_error when there is no page yet, and for an image
    // item whose pixel count does not match its size.
    void Add(ReportItem item);

    // The items of page `page` in drawing order; raises std::out_of_range for a page that does not exist.
    const std::vector<ReportItem>& Items(int page) const;

    // The macros a text may hold; each is replaced by the page's number, or by the page count.
    static std::string_view PageNumberMacro();
    static std::string_view PageCountMacro();

    // `text` with the macros resolved for page `page` of this document.
    std::string ResolveText(std::string_view text, int page) const;

    // Every text item of page `page`, resolved, in drawing order.
    std::vector<std::string> Texts(int page) const;

    // The resolved text items of page `page` that contain `part`, in drawing order.
    std::vector<const TextItem*> FindTexts(int page, std::string_view part) const;

    // The box of a text item on page `page` as `metrics` measure it: its left and right edge from the
    // anchor, alignment and resolved width; top at the baseline less the ascent, bottom at the baseline
    // plus the descent.
    ReportRect TextBox(const TextItem& item, int page, const TextMetrics& metrics) const;

private:
    PageSetup Setup_;
    std::vector<std::vector<ReportItem>> Pages_;
};

}  // namespace quelvin
