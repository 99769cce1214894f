#include "report/render/ReportPageSize.h"

namespace quelvin {

QPageSize ReportPageSize(const PageSetup& setup) {
    // FuzzyMatch snaps a near-standard size to that standard, and the empty name lets Qt choose
    // one.
    return QPageSize(QSizeF(setup.PaperWidth, setup.PaperHeight), QPageSize::Inch, QString(),
                     QPageSize::FuzzyMatch);
}

}  // namespace quelvin
