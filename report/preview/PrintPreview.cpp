#include "report/preview/PrintPreview.h"

namespace quelvin {

int ShowPrintPreview(std::unique_ptr<TReportBuilder> builder, ReportContext& context,
                     const PageSetup& setup) {
    (void)context;
    (void)setup;
    builder.reset();
    return 1;
}

}  // namespace quelvin
