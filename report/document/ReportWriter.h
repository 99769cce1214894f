#pragma once
// Writes a report into a ReportDocument the way a page-oriented report writer does: a current position
// (X, and Y on the baseline of the current line), margins and a section inside them, a current font, pen and
// brush, tab stops, word-wrapped memos and page breaks with a new-page handler. All measures are inches from
// the paper's top-left corner; texts are code-page bytes.

#include "core/text/Exceptions.h"
#include "report/document/ReportDocument.h"
#include "report/document/TextMetrics.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// Raised by NewPage when the run was aborted; the run that started the writer catches it.
class EReportAborted : public Exception {
public:
    EReportAborted() : Exception("Report aborted") {}
};

struct TabStop {
    double X = 0;
    TextAlign Align = TextAlign::Left;
};

class ReportWriter {
public:
    // The writer adds pages and items to `document` and measures with `metrics`; both outlive it.
    ReportWriter(ReportDocument& document, const TextMetrics& metrics);

    ReportDocument& Document() { return Document_; }
    const ReportDocument& Document() const { return Document_; }
    const TextMetrics& Metrics() const { return Metrics_; }
    const PageSetup& Setup() const { return Document_.Setup(); }
    double PageWidth() const { return Document_.PaperWidth(); }
    double PageHeight() const { return Document_.PaperHeight(); }

    // Back to the start state: body font "Arial" 9 plain, black pen of the thinnest width, no brush, no tab
    // stops, margins 0 (the section the whole paper), position at home. Pages already written stay.
    void Reset();

    // ---- Run and pages
    // Called at the start of every page, the first included, before anything else is written on it.
    void SetNewPageHandler(std::function<void(ReportWriter&)> handler);
    // Called after each new page so that the host keeps its windows alive (and an Abort click is seen).
    void SetPumpFunction(std::function<void()> pump);
    // Starts the first page: adds it, goes home and calls the new-page handler.
    void BeginDocument();
    // Adds a page, goes home, calls the new-page handler, then raises EReportAborted when Abort was called,
    // then calls the pump function.
    void NewPage();
    // Asks the run to stop at the next page break.
    void Abort() { Aborted_ = true; }
    bool Aborted() const { return Aborted_; }
    // The number of the page being written (0 before BeginDocument).
    int CurrentPage() const { return Document_.PageCount(); }
    // Texts that a page number or the page count replace when the page is rendered.
    static std::string PageNumberMacro() { return std::string(ReportDocument::PageNumberMacro()); }
    static std::string PageCountMacro() { return std::string(ReportDocument::PageCountMacro()); }

    // ---- Margins and section
    // Sets the four margins and makes the section the area inside them: section left = margin left, section
    // right = page width - margin right, section top = margin top, section bottom = page height - margin
    // bottom.
    void SetMargins(double left, double top, double right, double bottom);
    double MarginLeft() const { return MarginLeft_; }
    double MarginTop() const { return MarginTop_; }
    double MarginRight() const { return MarginRight_; }
    double MarginBottom() const { return MarginBottom_; }
    double SectionLeft() const { return SectionLeft_; }
    double SectionRight() const { return SectionRight_; }
    double SectionTop() const { return SectionTop_; }
    double SectionBottom() const { return SectionBottom_; }
    void SetSectionLeft(double x) { SectionLeft_ = x; }
    void SetSectionRight(double x) { SectionRight_ = x; }
    void SetSectionTop(double y) { SectionTop_ = y; }
    void SetSectionBottom(double y) { SectionBottom_ = y; }

    // ---- Position
    double XPos() const { return X_; }
    double YPos() const { return Y_; }
    void SetXPos(double x) { X_ = x; }
    void SetYPos(double y) { Y_ = y; }
    void GotoXY(double x, double y);
    // The first line of the section: X at section left, Y at section top plus the current font's ascent.
    void Home();
    // X back to section left, Y one line height down; the next Tab goes to the first stop again.
    void NewLine();
    // The current font's line spacing.
    double LineHeight() const;
    // Whole line heights between the current position and the section bottom (never below 0).
    int LinesLeft() const;
    // Y on the section bottom, X at section left: the line from which a footer is written downwards.
    void GotoFooter();
    // The next Tab goes to the first stop again and X returns to section left; Y stays.
    void ResetLineState();

    // ---- Fonts
    void SetFont(const ReportFont& font) { Font_ = font; }
    void SetFont(const std::string& name, double size);
    const ReportFont& Font() const { return Font_; }
    void SetFontName(const std::string& name) { Font_.Name = name; }
    void SetFontSize(double size) { Font_.Size = size; }
    void SetBold(bool bold) { Font_.Bold = bold; }
    void SetItalic(bool italic) { Font_.Italic = italic; }
    bool Bold() const { return Font_.Bold; }
    void SetFontColor(TColor color) { FontColor_ = color; }
    TColor FontColor() const { return FontColor_; }

    // ---- Measuring
    double TextWidth(std::string_view text) const;
    double TextWidth(std::string_view text, const ReportFont& font) const;
    // `text` word-wrapped to `width` in the current font: line breaks (CR LF, LF or CR) end a line; a line
    // breaks after the last word that fits, the blanks at the break dropped; a word wider than `width` is
    // broken between characters (at least one character per line). An empty text is one empty line.
    std::vector<std::string> WrapText(std::string_view text, double width) const;

    // ---- Tab stops
    void SetTab(double x, TextAlign align);
    void SetTabs(const std::vector<TabStop>& stops);
    void ClearTabs();
    const std::vector<TabStop>& Tabs() const { return Tabs_; }
    // Moves to the next tab stop: X becomes its x and the next Print is aligned on it. Past the last stop
    // the position stays where it is and the next Print is left-aligned there.
    void Tab();

    // ---- Text (each sets X to the right edge of what it printed)
    // At X, or aligned on the tab stop that Tab moved to.
    void Print(std::string_view text);
    // Print, then NewLine.
    void Println(std::string_view text);
    void PrintLeft(std::string_view text, double x);
    void PrintCenter(std::string_view text, double x);
    void PrintRight(std::string_view text, double x);
    void PrintXY(double x, double y, std::string_view text);
    // A word-wrapped memo between x1 and x2, each line aligned within them (left from x1, centred on their
    // middle, right at x2), the first on the current line; Y ends on the line after the last and X at
    // section left. Returns Y.
    double PrintMemo(std::string_view text, double x1, double x2, TextAlign align = TextAlign::Left);
    // Lines already wrapped, one per line as PrintMemo does. Returns Y.
    double PrintLines(const std::vector<std::string>& lines, double x1, double x2,
                      TextAlign align = TextAlign::Left);

    // ---- Pen, brush and shapes
    void SetPen(const ReportPen& pen) { Pen_ = pen; }
    const ReportPen& Pen() const { return Pen_; }
    void SetPenColor(TColor color) { Pen_.Color = color; }
    void SetPenWidth(double width) { Pen_.Width = width; }
    void SetBrush(const ReportBrush& brush) { Brush_ = brush; }
    const ReportBrush& Brush() const { return Brush_; }
    void SetBrushColor(TColor color);  // also makes the brush solid
    void SetBrushClear() { Brush_.Solid = false; }

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Line(double x1, double y1, double x2, double y2);
    // Outline with the pen, filled with the brush when it is solid.
    void Rectangle(double x1, double y1, double x2, double y2);
    void Ellipse(double x1, double y1, double x2, double y2);
    // Filled with the brush colour, no outline.
    void FillRect(double x1, double y1, double x2, double y2);
    // An opaque band in `color` behind the current line from x1 to x2: from the baseline less the ascent
    // down by one line height.
    void FillLineBand(double x1, double x2, TColor color);
    // A picture drawn at `ppi`, stretched into (x1, y1)-(x2, y2).
    void StretchDraw(double x1, double y1, double x2, double y2, std::shared_ptr<const ReportImage> image,
                     double ppi);

private:
    void AddText(std::string_view text, double x, TextAlign align);

    ReportDocument& Document_;
    const TextMetrics& Metrics_;
    std::function<void(ReportWriter&)> NewPageHandler_;
    std::function<void()> Pump_;
    bool Aborted_ = false;

    double MarginLeft_ = 0, MarginTop_ = 0, MarginRight_ = 0, MarginBottom_ = 0;
    double SectionLeft_ = 0, SectionRight_ = 0, SectionTop_ = 0, SectionBottom_ = 0;
    double X_ = 0, Y_ = 0;
    double PenX_ = 0, PenY_ = 0;
    ReportFont Font_;
    TColor FontColor_ = ReportBlack;
    ReportPen Pen_;
    ReportBrush Brush_;
    std::vector<TabStop> Tabs_;
    int NextTab_ = 0;
    int PendingTab_ = -1;  // the stop the next Print aligns on, -1 for none
};

}  // namespace quelvin
