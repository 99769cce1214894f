// Placeholders until the renderers are written.
#include "report/render/PaintPage.h"
#include "report/render/PrinterSetup.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/RenderPDF.h"
#include "report/render/RenderToImage.h"
#include "report/render/RenderToPrinter.h"
#include "report/render/ReportImageQt.h"

#include <QPrinter>

namespace quelvin {

// Passes the size unchanged, even zero or below, and leaves hinting at Qt's default.
QFont ToQFont(const ReportFont& font) {
    QFont f(QString::fromStdString(font.Name));
    f.setPointSizeF(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    return f;
}
// Each byte counts as a tenth of an inch whatever the font, so "Total" measures 0.5 inch.
double QtTextMetrics::TextWidth(std::string_view text, const ReportFont&) const {
    return static_cast<double>(text.size()) * 0.1;
}
// Fixed measures for every font; ascent 0.12 plus descent 0.03 equals this 0.15 line spacing.
double QtTextMetrics::LineSpacing(const ReportFont&) const {
    return 0.15;
}
double QtTextMetrics::Ascent(const ReportFont&) const {
    return 0.12;
}
double QtTextMetrics::Descent(const ReportFont&) const {
    return 0.03;
}
// Returns an empty image whatever it is given.
std::shared_ptr<const ReportImage> ToReportImage(const QImage&) {
    return std::make_shared<ReportImage>();
}
QImage ToQImage(const ReportImage&) {
    return QImage();
}
// Paints nothing, so images from this code stay empty.
void PaintPage(QPainter&, const ReportDocument&, int, double) {}
QImage RenderToImage(const ReportDocument&, int, double) {
    return QImage();
}
// The message is the path, a colon and the reason.
EReportOutput::EReportOutput(const std::string& path, const std::string& reason)
    : Exception(path + ": " + reason), Path(path), Reason(reason) {}
// Raises on every call, so each PDF write fails with the reason "not yet".
bool RenderPDF(const ReportDocument&, const std::string& path, const PageSetup&) {
    throw EReportOutput(path, "not yet");
}
bool RenderPDF(const ReportDocument& document, const std::string& path) {
    return RenderPDF(document, path, document.Setup());
}
void SetBeforePdfPageHook(BeforePdfPageHook) {}
void RenderToPrinter(const ReportDocument&, QPrinter&, int, int, int) {}
// Reports no printer, and the default page setup is a default-built PageSetup.
std::optional<QPrinterInfo> CurrentPrinter() {
    return std::nullopt;
}
PageSetup PageSetupOf(const QPrinterInfo&) {
    return PageSetup();
}
PageSetup DefaultPageSetup() {
    return PageSetup();
}
std::string PaperLocaleName() {
    return "";
}
// Every locale counts as an A4 one.
bool LocaleUsesLetter(const std::string&) {
    return false;
}

}  // namespace quelvin
