#pragma once
// The report's text measures from Qt's font metrics at 1200 dots per inch with hinting off, so preview,
// printer and PDF break lines and pages alike; also the QFont every renderer draws a report font with.

#include "report/document/TextMetrics.h"

#include <QFont>
#include <memory>

namespace quelvin {

// The QFont for `font`: family, size in points, bold, italic, hinting off.
QFont ToQFont(const ReportFont& font);

// Needs the Qt application (the font database). Keeps the metrics of each font it was asked for.
class QtTextMetrics : public TextMetrics {
public:
    QtTextMetrics();
    ~QtTextMetrics() override;
    double TextWidth(std::string_view text, const ReportFont& font) const override;
    double LineSpacing(const ReportFont& font) const override;
    double Ascent(const ReportFont& font) const override;
    double Descent(const ReportFont& font) const override;

private:
    struct Cache;
    std::unique_ptr<Cache> Cache_;
};

}  // namespace quelvin
