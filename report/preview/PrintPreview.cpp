/*
 * Builds the preview window on the stack, keeps it above the report's owner, opens it maximised
 * and returns exec's result once it closes.
 */
#include "report/preview/PrintPreview.h"

#include "report/ReportDialogs.h"
#include "report/preview/DlgPrintPreview.h"

namespace quelvin {

int ShowPrintPreview(std::unique_ptr<TReportBuilder> builder, ReportContext& context,
                     const PageSetup& setup) {
    TDlgPrintPreview window(std::move(builder), context, setup);
    KeepAboveReportOwner(window);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return window.exec();
}

}  // namespace quelvin
