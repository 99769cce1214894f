/*
 * Loads the page header's two logos as shared ReportImages: one from the language library's bitmap
 * resource and one from a file in the program folder. Both are decoded with QImage and converted
 * by ToReportImage. A missing source gives null without a log line, while a source that fails to
 * decode gives null with one log line.
 */
#include "report/ReportLogos.h"

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "report/render/ReportImageQt.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

namespace quelvin {

namespace {

constexpr const char* kLibraryLogo = "bmpReportLogo";
constexpr const char* kCustomLogo = "report_logo.bmp";

}  // namespace

std::shared_ptr<const ReportImage> LoadLibraryLogo() {
    // With no resource library loaded there is no library logo.
    if (ResourceObject == nullptr) return nullptr;
    const ResourceBytes bytes = ResourceObject->BitmapBytes(kLibraryLogo);
    if (bytes.empty()) return nullptr;
    const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    if (image.isNull()) {
        LogInfo(std::string("Report logo left out: the language library's picture ") + kLibraryLogo +
                " is not an image.");
        return nullptr;
    }
    return ToReportImage(image);
}

std::shared_ptr<const ReportImage> LoadCustomLogo(const std::string& programFolder) {
    const std::string path = programFolder + kCustomLogo;
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    // Only a file that exists but does not decode is logged. An absent file is expected and passes
    // silently.
    if (!QFile::exists(name)) return nullptr;
    const QImage image(name);
    if (image.isNull()) {
        LogInfo("Report logo left out: " + path + " is not an image.");
        return nullptr;
    }
    return ToReportImage(image);
}

}  // namespace quelvin
