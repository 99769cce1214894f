/*
 * Lays report content out on a ReportDocument the way a printer canvas would, in inches: it keeps
 * a current position (X along the line, Y on a baseline), a section rectangle from the margins, a
 * font, pen, brush and tab stops. Text and shapes become items appended to the document's last
 * page, so BeginDocument must add the first page before anything is drawn. NewPage adds a page,
 * returns to the section's first baseline and runs the new-page handler, then checks for abort and
 * pumps. Line breaks, tabs and memos return X to the section's left edge through ResetLineState,
 * and WrapText measures words with the writer's TextMetrics.
 */
#include "report/document/ReportWriter.h"

#include "report/document/TextLines.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvin {

namespace {

// Measures compared with a little slack, so that sums of line heights that should meet a limit do.
constexpr double Slack = 1e-9;

// Only space and tab separate words when wrapping; every other byte counts as part of a word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

ReportWriter::ReportWriter(ReportDocument& document, const TextMetrics& metrics)
    : Document_(document), Metrics_(metrics) {
    // Starting from Reset puts Y on the first baseline of a zero-margin section before any page
    // exists.
    Reset();
}

void ReportWriter::Reset() {
    Font_ = ReportFont();
    FontColor_ = ReportBlack;
    Pen_ = ReportPen();
    Brush_ = ReportBrush();
    ClearTabs();
    SetMargins(0, 0, 0, 0);
    // Home comes last because it reads the section top and the font ascent that the lines above
    // have just reset.
    Home();
}

// ---- Run and pages

void ReportWriter::SetNewPageHandler(std::function<void(ReportWriter&)> handler) {
    NewPageHandler_ = std::move(handler);
}

void ReportWriter::SetPumpFunction(std::function<void()> pump) {
    Pump_ = std::move(pump);
}

void ReportWriter::BeginDocument() {
    // The abort check comes before the first page is added.
    if (Aborted_) throw EReportAborted();
    Document_.AddPage();
    Home();
    if (NewPageHandler_) NewPageHandler_(*this);
}

void ReportWriter::NewPage() {
    Document_.AddPage();
    Home();
    if (NewPageHandler_) NewPageHandler_(*this);
    // The page is added and its handler runs before the abort check, so an aborted run still
    // leaves the new page in the document.
    if (Aborted_) throw EReportAborted();
    if (Pump_) Pump_();
}

// ---- Margins, section and position

void ReportWriter::SetMargins(double left, double top, double right, double bottom) {
    MarginLeft_ = left;
    MarginTop_ = top;
    MarginRight_ = right;
    MarginBottom_ = bottom;
    SectionLeft_ = left;
    SectionTop_ = top;
    // Right and bottom margins are distances from the paper's edges, e.g. a page width of 8.5 with
    // right margin 0.5 gives a section right of 8.
    SectionRight_ = PageWidth() - right;
    SectionBottom_ = PageHeight() - bottom;
}

void ReportWriter::GotoXY(double x, double y) {
    X_ = x;
    Y_ = y;
}

void ReportWriter::Home() {
    ResetLineState();
    // Y is a baseline, so the first line sits one ascent below the section top and its glyph tops
    // touch the section top.
    Y_ = SectionTop_ + Metrics_.Ascent(Font_);
}

void ReportWriter::NewLine() {
    ResetLineState();
    Y_ += LineHeight();
}

double ReportWriter::LineHeight() const {
    return Metrics_.LineSpacing(Font_);
}

int ReportWriter::LinesLeft() const {
    const double height = LineHeight();
    if (height <= 0) return 0;
    // Slack lets a height of exactly n line heights count as n despite rounding, e.g. 1.5 inches
    // at 0.15 a line gives 10 even if the quotient comes out just under; a zero line height or a
    // position past the bottom gives 0, and the count is capped at a million before the int
    // conversion.
    const double lines = std::floor((SectionBottom_ - Y_) / height + Slack);
    return lines > 0 ? static_cast<int>(std::min(lines, 1e6)) : 0;
}

void ReportWriter::GotoFooter() {
    ResetLineState();
    // Y goes to the section bottom itself, not to a baseline above it.
    Y_ = SectionBottom_;
}

void ReportWriter::ResetLineState() {
    X_ = SectionLeft_;
    NextTab_ = 0;
    PendingTab_ = -1;
}

void ReportWriter::SetFont(const std::string& name, double size) {
    Font_.Name = name;
    Font_.Size = size;
}

// ---- Measuring

double ReportWriter::TextWidth(std::string_view text) const {
    return Metrics_.TextWidth(text, Font_);
}

double ReportWriter::TextWidth(std::string_view text, const ReportFont& font) const {
    return Metrics_.TextWidth(text, font);
}

std::vector<std::string> ReportWriter::WrapText(std::string_view text, double width) const {
    std::vector<std::string> lines;
    // Slack lets a line exactly as wide as the limit pass despite rounding.
    const auto fits = [&](std::string_view s) { return TextWidth(s) <= width + Slack; };
    for (std::string_view hard : TextLines(text)) {
        std::string current;
        size_t i = 0;
        bool any = false;
        while (i < hard.size()) {
            size_t wordStart = i;
            while (wordStart < hard.size() && IsBlank(hard[wordStart])) ++wordStart;
            if (wordStart == hard.size()) break;  // blanks at the end of a line are dropped
            size_t wordEnd = wordStart;
            while (wordEnd < hard.size() && !IsBlank(hard[wordEnd])) ++wordEnd;
            // Blanks before a word stay with it while it joins the current line, leading blanks of
            // a hard line included, but they are dropped when the word has to start a new wrapped
            // line.
            const std::string_view blanks = hard.substr(i, wordStart - i);
            const std::string_view word = hard.substr(wordStart, wordEnd - wordStart);
            i = wordEnd;
            std::string candidate = current;
            candidate.append(blanks).append(word);
            if (fits(candidate)) {
                current = std::move(candidate);
                continue;
            }
            // A word that does not fit closes the current line first; an empty current line is not
            // pushed.
            if (!current.empty()) {
                lines.push_back(std::move(current));
                any = true;
                current.clear();
            }
            if (fits(word)) {
                current = word;
                continue;
            }
            // A word wider than the memo: as many characters per line as fit, at least one.
            size_t at = 0;
            // Each piece grows one character at a time while it fits, and the last piece stays
            // current so the next word may join it; e.g. if three characters fit, "ABCDEFG" gives
            // lines "ABC" and "DEF" with "G" left current.
            while (at < word.size()) {
                size_t take = 1;
                while (at + take < word.size() && fits(word.substr(at, take + 1))) ++take;
                if (at + take < word.size()) {
                    lines.emplace_back(word.substr(at, take));
                    any = true;
                } else {
                    current = word.substr(at, take);
                }
                at += take;
            }
        }
        // A hard line without words, empty or all blanks, still gives one empty line, so blank
        // lines survive wrapping.
        if (!current.empty() || !any) lines.push_back(std::move(current));
    }
    return lines;
}

// ---- Tab stops

void ReportWriter::SetTab(double x, TextAlign align) {
    // Appends a stop after those already set; unlike SetTabs it leaves the tab cursor where it is.
    Tabs_.push_back(TabStop{x, align});
}

void ReportWriter::SetTabs(const std::vector<TabStop>& stops) {
    Tabs_ = stops;
    NextTab_ = 0;
    PendingTab_ = -1;
}

void ReportWriter::ClearTabs() {
    Tabs_.clear();
    NextTab_ = 0;
    PendingTab_ = -1;
}

// Each call takes the next stop in order; past the last one it cancels any pending stop and leaves
// X alone, so the next Print goes at the current X.
void ReportWriter::Tab() {
    if (NextTab_ >= static_cast<int>(Tabs_.size())) {
        PendingTab_ = -1;
        return;
    }
    PendingTab_ = NextTab_++;
    X_ = Tabs_[static_cast<size_t>(PendingTab_)].X;
}

// ---- Text

void ReportWriter::AddText(std::string_view text, double x, TextAlign align) {
    // X moves to the text's right edge, so a following Print continues after it; an empty text
    // adds no item but still sets X to its anchor.
    const double width = TextWidth(text);
    double left = x;
    if (align == TextAlign::Center)
        left -= width / 2;
    else if (align == TextAlign::Right)
        left -= width;
    if (!text.empty()) Document_.Add(TextItem{std::string(text), Font_, FontColor_, x, Y_, align});
    X_ = left + width;
}

void ReportWriter::Print(std::string_view text) {
    // A pending stop places the text at the stop with the stop's alignment and is used only once.
    if (PendingTab_ >= 0) {
        const TabStop stop = Tabs_[static_cast<size_t>(PendingTab_)];
        PendingTab_ = -1;
        AddText(text, stop.X, stop.Align);
        return;
    }
    AddText(text, X_, TextAlign::Left);
}

void ReportWriter::Println(std::string_view text) {
    Print(text);
    NewLine();
}

void ReportWriter::PrintLeft(std::string_view text, double x) {
    // Explicit placement cancels a pending stop, although the tab cursor stays advanced.
    PendingTab_ = -1;
    AddText(text, x, TextAlign::Left);
}

void ReportWriter::PrintCenter(std::string_view text, double x) {
    PendingTab_ = -1;
    AddText(text, x, TextAlign::Center);
}

void ReportWriter::PrintRight(std::string_view text, double x) {
    PendingTab_ = -1;
    AddText(text, x, TextAlign::Right);
}

void ReportWriter::PrintXY(double x, double y, std::string_view text) {
    // Y stays at y afterwards and X ends at the text's right edge.
    Y_ = y;
    PrintLeft(text, x);
}

double ReportWriter::PrintMemo(std::string_view text, double x1, double x2, TextAlign align) {
    return PrintLines(WrapText(text, x2 - x1), x1, x2, align);
}

double ReportWriter::PrintLines(const std::vector<std::string>& lines, double x1, double x2,
                                TextAlign align) {
    // Each line is followed by NewLine, so Y ends one line below the last one; an empty list
    // leaves Y unchanged but still resets X and the tabs.
    for (const std::string& line : lines) {
        if (align == TextAlign::Center)
            PrintCenter(line, (x1 + x2) / 2);
        else if (align == TextAlign::Right)
            PrintRight(line, x2);
        else
            PrintLeft(line, x1);
        NewLine();
    }
    ResetLineState();
    return Y_;
}

// ---- Pen, brush and shapes

void ReportWriter::SetBrushColor(TColor color) {
    Brush_.Color = color;
    // Choosing a colour also makes the brush solid.
    Brush_.Solid = true;
}

void ReportWriter::MoveTo(double x, double y) {
    PenX_ = x;
    PenY_ = y;
}

void ReportWriter::LineTo(double x, double y) {
    Line(PenX_, PenY_, x, y);
}

void ReportWriter::Line(double x1, double y1, double x2, double y2) {
    Document_.Add(LineItem{x1, y1, x2, y2, Pen_});
    // The pen position follows the line's end, so LineTo calls chain into a polyline.
    PenX_ = x2;
    PenY_ = y2;
}

namespace {
ReportRect Normalized(double x1, double y1, double x2, double y2) {
    // Corners may come in any order, e.g. (3,2) and (1,5) give left 1, top 2, right 3, bottom 5.
    return ReportRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
}  // namespace

void ReportWriter::Rectangle(double x1, double y1, double x2, double y2) {
    Document_.Add(RectItem{Normalized(x1, y1, x2, y2), Pen_, Brush_});
}

void ReportWriter::Ellipse(double x1, double y1, double x2, double y2) {
    Document_.Add(EllipseItem{Normalized(x1, y1, x2, y2), Pen_, Brush_});
}

void ReportWriter::FillRect(double x1, double y1, double x2, double y2) {
    // A copy of the pen is hidden so only the fill shows; the fill takes the brush colour and is
    // solid even when the brush is not, while the writer's own pen and brush are left unchanged.
    ReportPen none = Pen_;
    none.Visible = false;
    Document_.Add(RectItem{Normalized(x1, y1, x2, y2), none, ReportBrush{true, Brush_.Color}});
}

void ReportWriter::FillLineBand(double x1, double x2, TColor color) {
    // The band runs from one ascent above the baseline for one line height, covering the line
    // printed there, e.g. ascent 0.1 and spacing 0.15 at Y 2 fill from 1.9 to 2.05.
    const double top = Y_ - Metrics_.Ascent(Font_);
    ReportPen none = Pen_;
    none.Visible = false;
    Document_.Add(RectItem{Normalized(x1, top, x2, top + LineHeight()), none, ReportBrush{true, color}});
}

void ReportWriter::StretchDraw(double x1, double y1, double x2, double y2,
                               std::shared_ptr<const ReportImage> image, double ppi) {
    // Corners are stored as given, not normalized; a pixel count that does not match the image's
    // size raises in the document's Add.
    Document_.Add(ImageItem{std::move(image), ppi, ReportRect{x1, y1, x2, y2}});
}

}  // namespace quelvin
