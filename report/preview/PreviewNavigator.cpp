/*
 * Keeps the preview's page and section bookkeeping in plain integers. SetReport resets it for a
 * new report, SetCurrentPage keeps the page inside the report, and the section lookups, panel size
 * and zoom fits are all worked out from these fields without touching a widget. Both zoom fits
 * share one rounding helper.
 */
#include "report/preview/PreviewNavigator.h"

#include <algorithm>
#include <cmath>

namespace quelvin {

namespace {

// Percent of `view` pixels that `inches` at `ppi` take, rounded half to even; at least 1.
int Fit(int view, double inches, int ppi, int margin) {
    // Example: a view of 800, a page of 11 inches at 96 ppi and a margin of 16 give a room of 768
    // and a page of 1056, so 72.7 rounds to 73.
    const double page = inches * ppi;
    // A page with no size gives 100 instead of dividing by zero.
    if (page <= 0) return 100;
    // A view narrower than twice the margin still counts as 1 pixel.
    const double room = std::max(1, view - 2 * margin);
    return std::max(1, static_cast<int>(std::nearbyint(room / page * 100)));
}

}  // namespace

void PreviewNavigator::SetReport(int pageCount, std::vector<ReportSectionEntry> sections) {
    pageCount_ = std::max(0, pageCount);
    sections_ = std::move(sections);
    current_ = pageCount_ > 0 ? 1 : 0;
}

void PreviewNavigator::SetCurrentPage(int page) {
    current_ = pageCount_ > 0 ? std::clamp(page, 1, pageCount_) : 0;
}

int PreviewNavigator::ButtonRows() const {
    return pageCount_ > 0 ? (pageCount_ - 1) / ButtonsPerRow + 1 : 0;
}

PreviewNavigator::Size PreviewNavigator::PanelSize(int buttonWidth, int buttonHeight) const {
    if (pageCount_ == 0) return {};
    // Example: 10 pages of 23 x 22 buttons put 8 in the widest row, giving 184 + 11 = 195 wide and
    // 2 rows = 44 high.
    return {buttonWidth * std::min(pageCount_, ButtonsPerRow) + buttonWidth / 2, buttonHeight * ButtonRows()};
}

int PreviewNavigator::SectionAtPage(int page) const {
    int result = -1;
    // The loop stops at the first section that starts after the page, so it relies on the sections
    // being sorted by page.
    for (std::size_t i = 0; i < sections_.size() && page >= sections_[i].Page; ++i)
        result = static_cast<int>(i);
    return result;
}

int PreviewNavigator::FirstPageOfEntry(int entry, int selected) const {
    if (entry < 0) entry = selected;
    if (entry < 0 || entry >= static_cast<int>(sections_.size())) return -1;
    return sections_[static_cast<std::size_t>(entry)].Page;
}

int PreviewNavigator::PageWidthZoom(int viewWidth, double pageWidth, int ppi, int margin) {
    return Fit(viewWidth, pageWidth, ppi, margin);
}

int PreviewNavigator::WholePageZoom(int viewWidth, int viewHeight, double pageWidth, double pageHeight,
                                    int ppi, int margin) {
    return std::min(Fit(viewWidth, pageWidth, ppi, margin), Fit(viewHeight, pageHeight, ppi, margin));
}

}  // namespace quelvin
