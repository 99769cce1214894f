#pragma once
// Measuring report texts in inches. The program measures with Qt's font metrics at 1200 dots per inch with
// hinting off, the same for preview, printer and PDF (report/render/QtTextMetrics.h); FixedWidthMetrics
// gives every character the same width, for tests that need exact layout without fonts.

#include "report/document/ReportDocument.h"

#include <string_view>

namespace quelvin {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Width of `text` (code-page bytes, one line) in `font`.
    virtual double TextWidth(std::string_view text, const ReportFont& font) const = 0;
    // Distance from one baseline to the next in `font`: the writer's line height.
    virtual double LineSpacing(const ReportFont& font) const = 0;
    // Height above the baseline, depth below it.
    virtual double Ascent(const ReportFont& font) const = 0;
    virtual double Descent(const ReportFont& font) const = 0;
};

// Every character CharWidth inches wide in every font, every line LineHeight inches apart; the ascent is
// 0.8 of the line height and the descent 0.2.
class FixedWidthMetrics : public TextMetrics {
public:
    explicit FixedWidthMetrics(double charWidth = 0.1, double lineHeight = 0.15)
        : CharWidth_(charWidth), LineHeight_(lineHeight) {}
    double TextWidth(std::string_view text, const ReportFont& font) const override;
    double LineSpacing(const ReportFont& font) const override;
    double Ascent(const ReportFont& font) const override;
    double Descent(const ReportFont& font) const override;

private:
    double CharWidth_;
    double LineHeight_;
};

}  // namespace quelvin
