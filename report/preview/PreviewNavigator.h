#pragma once
// The preview window's bookkeeping without any widget: the pages and sections of the report shown, the
// current page, the rows of page buttons and the zoom factors that fit a page into the view.

#include "report/ReportSections.h"

#include <vector>

namespace quelvin {

class PreviewNavigator {
public:
    static constexpr int ButtonsPerRow = 8;

    // A new report: its page count and its sections in print order; the current page becomes 1 (0 for a
    // report without pages).
    void SetReport(int pageCount, std::vector<ReportSectionEntry> sections);
    int PageCount() const { return pageCount_; }
    const std::vector<ReportSectionEntry>& Sections() const { return sections_; }

    // The page shown, from 1; SetCurrentPage keeps it within the report.
    int CurrentPage() const { return current_; }
    void SetCurrentPage(int page);
    bool PrevEnabled() const { return current_ > 1; }
    bool NextEnabled() const { return current_ < pageCount_; }

    // Rows of page buttons, at most ButtonsPerRow in a row.
    int ButtonRows() const;
    // The row and column of a page's button (page from 1).
    static int ButtonRow(int page) { return (page - 1) / ButtonsPerRow; }
    static int ButtonColumn(int page) { return (page - 1) % ButtonsPerRow; }
    struct Size {
        int Width = 0;
        int Height = 0;
        bool operator==(const Size&) const = default;
    };
    // The button panel: a button per page in rows, half a button wider than the widest row.
    Size PanelSize(int buttonWidth, int buttonHeight) const;

    // The index of the section that `page` lies in: the last one whose first page is not above it; -1
    // without sections or before the first.
    int SectionAtPage(int page) const;
    // The first page of section `entry`; a negative entry stands for `selected`. -1 when that entry does
    // not exist.
    int FirstPageOfEntry(int entry, int selected) const;

    // Zoom factors in percent, rounded: the page's width, or the whole page, in a view of the given pixels,
    // the page being `pageWidth` x `pageHeight` inches at `ppi` pixels per inch with `margin` pixels kept
    // free on each side.
    static int PageWidthZoom(int viewWidth, double pageWidth, int ppi, int margin);
    static int WholePageZoom(int viewWidth, int viewHeight, double pageWidth, double pageHeight, int ppi,
                             int margin);

private:
    int pageCount_ = 0;
    int current_ = 0;
    std::vector<ReportSectionEntry> sections_;
};

}  // namespace quelvin
