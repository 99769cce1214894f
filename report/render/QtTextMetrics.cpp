/*
 * Measures report text in inches through Qt font metrics bound to a 1x1 image whose resolution is
 * set to 1200 dpi, then divides each result in device pixels by 1200. A cache keyed on font name,
 * size, bold and italic builds each QFontMetricsF on its first request and keeps it for the life
 * of the object. Text arrives as CP1252 bytes and is converted before it is measured.
 */
#include "report/render/QtTextMetrics.h"

#include "platform/TextCodec.h"

#include <QFontMetricsF>
#include <QImage>
#include <map>
#include <tuple>

namespace quelvin {

namespace {

// Every output measures at this resolution, so line and page breaks never depend on the device.
constexpr double MeasureDpi = 1200.0;

}  // namespace

// A size of zero or below is replaced by one point rather than passed to Qt.
QFont ToQFont(const ReportFont& font) {
    QFont qfont(QString::fromStdString(font.Name));
    qfont.setPointSizeF(font.Size > 0 ? font.Size : 1.0);
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

struct QtTextMetrics::Cache {
    QImage Device;  // a paint device of MeasureDpi for the font metrics
    std::map<std::tuple<std::string, double, bool, bool>, QFontMetricsF> Metrics;

    Cache() : Device(1, 1, QImage::Format_RGB32) {
        // 1200 / 0.0254 is 47244.09 dots per metre, and the +0.5 rounds it to 47244, which Qt
        // reads back as about 1200 dpi.
        const int dotsPerMeter = static_cast<int>(MeasureDpi / 0.0254 + 0.5);
        Device.setDotsPerMeterX(dotsPerMeter);
        Device.setDotsPerMeterY(dotsPerMeter);
    }

    const QFontMetricsF& For(const ReportFont& font) {
        const auto key = std::make_tuple(font.Name, font.Size, font.Bold, font.Italic);
        auto found = Metrics.find(key);
        // Size is a double in the key, so 10 and 10.0001 make two entries. References into a
        // std::map stay valid after later inserts, so a returned reference outlives further
        // lookups.
        if (found == Metrics.end()) found = Metrics.emplace(key, QFontMetricsF(ToQFont(font), &Device)).first;
        return found->second;
    }
};

QtTextMetrics::QtTextMetrics() : Cache_(std::make_unique<Cache>()) {}

QtTextMetrics::~QtTextMetrics() = default;

double QtTextMetrics::TextWidth(std::string_view text, const ReportFont& font) const {
    if (text.empty()) return 0;
    // The advance is in pixels at 1200 dpi, so 2400 pixels gives 2 inches; empty text returns 0
    // without touching the cache.
    return Cache_->For(font).horizontalAdvance(FromCp1252(text)) / MeasureDpi;
}

double QtTextMetrics::LineSpacing(const ReportFont& font) const {
    return Cache_->For(font).lineSpacing() / MeasureDpi;
}

double QtTextMetrics::Ascent(const ReportFont& font) const {
    return Cache_->For(font).ascent() / MeasureDpi;
}

double QtTextMetrics::Descent(const ReportFont& font) const {
    return Cache_->For(font).descent() / MeasureDpi;
}

}  // namespace quelvin
