/*
 * Measures without real fonts: every method ignores the font it is given, so all fonts measure
 * alike.
 */
#include "report/document/TextMetrics.h"

namespace quelvin {

double FixedWidthMetrics::TextWidth(std::string_view text, const ReportFont&) const {
    // Counts bytes: "abc" at the default 0.1 measures 0.3 inches.
    return static_cast<double>(text.size()) * CharWidth_;
}

double FixedWidthMetrics::LineSpacing(const ReportFont&) const {
    return LineHeight_;
}

double FixedWidthMetrics::Ascent(const ReportFont&) const {
    return LineHeight_ * 0.8;
}

double FixedWidthMetrics::Descent(const ReportFont&) const {
    return LineHeight_ * 0.2;
}

}  // namespace quelvin
