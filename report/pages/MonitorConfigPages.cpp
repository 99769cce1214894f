#include "report/pages/MonitorConfigPages.h"

#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"

namespace quelvin {

double PrintMonitorConfigPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return 0;
}

}  // namespace quelvin
