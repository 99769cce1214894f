/*
 * Finds the paper and printable margins that reports are laid out on. The default printer, or else
 * the first installed one, supplies its default page size and minimum margins, converted to
 * inches. Without any printer, the paper follows the locale named in the environment: Letter for
 * the listed territories and A4 for all others.
 */
#include "report/render/PrinterSetup.h"

#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <array>
#include <cstdlib>
#include <string_view>

namespace quelvin {

namespace {

// The territories whose common paper is Letter (the Unicode CLDR's paper-size data).
constexpr std::array<std::string_view, 14> LetterTerritories = {"BZ", "CA", "CL", "CO", "CR", "GT", "MX",
                                                                "NI", "PA", "PH", "PR", "SV", "US", "VE"};

}  // namespace

std::optional<QPrinterInfo> CurrentPrinter() {
    const QPrinterInfo preferred = QPrinterInfo::defaultPrinter();
    if (!preferred.isNull()) return preferred;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (!printers.isEmpty()) return printers.first();
    return std::nullopt;
}

PageSetup PageSetupOf(const QPrinterInfo& printer) {
    QPrinter device(printer, QPrinter::HighResolution);
    const QPageSize paper = printer.defaultPageSize();
    // An invalid default size leaves the device with its own paper.
    if (paper.isValid()) device.setPageSize(paper);
    const QPageLayout layout = device.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Inch);
    const QMarginsF border = layout.minimumMargins();  // in the layout's units
    // These are the layout units per inch; the last value, 72, covers points. Example: a 6.35 mm
    // margin gives 0.25 inch.
    const double perInch = layout.units() == QPageLayout::Millimeter ? 25.4
                           : layout.units() == QPageLayout::Inch     ? 1.0
                           : layout.units() == QPageLayout::Pica     ? 6.0
                           : layout.units() == QPageLayout::Didot    ? 67.54
                           : layout.units() == QPageLayout::Cicero   ? 5.628
                                                                     : 72.0;
    return PageSetup{size.width(),
                     size.height(),
                     border.left() / perInch,
                     border.top() / perInch,
                     border.right() / perInch,
                     border.bottom() / perInch};
}

std::string PaperLocaleName() {
    // LC_ALL comes first, then LC_PAPER, then LANG, and unset or empty values are skipped.
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return std::string();
}

bool LocaleUsesLetter(const std::string& name) {
    // Example: for "en_US.UTF-8" the part before the dot is "en_US", which is neither C nor POSIX,
    // so QLocale decides. Its territory code US is in the list.
    const std::string_view language = std::string_view(name).substr(0, name.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") return false;
    const QLocale locale(QString::fromStdString(name));
    // A name that resolves to no territory, such as a bare language, gives A4.
    if (locale.territory() == QLocale::AnyTerritory) return false;
    const std::string code = QLocale::territoryToCode(locale.territory()).toStdString();
    for (std::string_view letter : LetterTerritories)
        if (code == letter) return true;
    return false;
}

PageSetup DefaultPageSetup() {
    if (const std::optional<QPrinterInfo> printer = CurrentPrinter()) return PageSetupOf(*printer);
    return LocaleUsesLetter(PaperLocaleName()) ? LetterPageSetup() : A4PageSetup();
}

}  // namespace quelvin
