/*
 * Paints the report into an in-memory PDF and only then writes it to disk in one atomic replace,
 * so a failure while painting leaves the target untouched. Every failure becomes an EReportOutput
 * that names the path: errors of that type pass through, other std exceptions give their message,
 * and write errors give the errno text when there is one. A process-wide hook, when set, sees each
 * page number before that page is painted.
 */
#include "report/render/RenderPDF.h"

#include "core/ini/AtomicFile.h"
#include "report/render/PaintPage.h"
#include "report/render/ReportPageSize.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace quelvin {

namespace {

constexpr int PdfResolution = 1200;

// Atomic so the hook can be set from one thread while another renders; the renderer loads it once
// per page.
std::atomic<BeforePdfPageHook> PageHook{nullptr};

}  // namespace

EReportOutput::EReportOutput(const std::string& path, const std::string& reason)
    : Exception("Unable to write " + path + ": " + reason), Path(path), Reason(reason) {}

void SetBeforePdfPageHook(BeforePdfPageHook hook) {
    PageHook.store(hook);
}

bool RenderPDF(const ReportDocument& document, const std::string& path, const PageSetup& setup) {
    if (document.PageCount() < 1) throw EReportOutput(path, "the report has no pages");
    // Refused before any work: the rename of the atomic writer would replace a file the user may not write.
    if (!IsWritableFile(path)) throw EReportOutput(path, std::strerror(EACCES));

    QByteArray bytes;
    try {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) throw EReportOutput(path, "no memory for the PDF");
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("QuelvinPro"));
        writer.setResolution(PdfResolution);
        if (!writer.setPageSize(ReportPageSize(setup)))
            throw EReportOutput(path, "the paper size is not valid");
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) throw EReportOutput(path, "the PDF could not be started");
        // Pages count from 1, and the first page exists once the painter has begun, so newPage is
        // called only from the second page on.
        for (int page = 1; page <= document.PageCount(); ++page) {
            if (page > 1 && !writer.newPage())
                throw EReportOutput(path, "a new PDF page could not be started");
            if (BeforePdfPageHook hook = PageHook.load()) hook(page);
            PaintPage(painter, document, page, PdfResolution);
        }
        if (!painter.end()) throw EReportOutput(path, "the PDF could not be finished");
    } catch (const EReportOutput&) {
        // Rethrown unchanged so its own reason is not wrapped inside a second message.
        throw;
    } catch (const std::exception& e) {
        throw EReportOutput(path, e.what());
    }

    try {
        WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const EFileWriteError& e) {
        // An Errno of 0 means the writer gave no system error, so its own message is used instead.
        throw EReportOutput(path, e.Errno != 0 ? std::strerror(e.Errno) : e.what());
    }
    return true;
}

bool RenderPDF(const ReportDocument& document, const std::string& path) {
    return RenderPDF(document, path, document.Setup());
}

}  // namespace quelvin
