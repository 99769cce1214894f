// The preview's bookkeeping: rows of page buttons, the panel's size, paging limits, sections by page and
// the zoom factors that fit a page into the view.
#include "report/preview/PreviewNavigator.h"

#include <gtest/gtest.h>

using quelvin::PreviewNavigator;
using quelvin::ReportSectionEntry;

TEST(PreviewNavigator, ButtonRowsOfEightAndThePanelHalfAButtonWider) {
    struct Case {
        int pages, rows, width, height;
    };
    // Buttons of 20 x 10 pixels.
    for (const Case& c : {Case{1, 1, 30, 10}, Case{8, 1, 170, 10}, Case{9, 2, 170, 20}, Case{16, 2, 170, 20},
                          Case{17, 3, 170, 30}}) {
        PreviewNavigator navigator;
        navigator.SetReport(c.pages, {});
        EXPECT_EQ(navigator.ButtonRows(), c.rows) << c.pages;
        EXPECT_EQ(navigator.PanelSize(20, 10), (PreviewNavigator::Size{c.width, c.height})) << c.pages;
    }
    EXPECT_EQ(PreviewNavigator::ButtonRow(9), 1);
    EXPECT_EQ(PreviewNavigator::ButtonColumn(9), 0);
    EXPECT_EQ(PreviewNavigator::ButtonColumn(8), 7);
}

TEST(PreviewNavigator, PrevAndNextOnlyWithinTheReport) {
    struct Case {
        int pages, page, current;
        bool prev, next;
    };
    for (const Case& c : {Case{9, 1, 1, false, true}, Case{9, 5, 5, true, true}, Case{9, 9, 9, true, false},
                          Case{9, 12, 9, true, false}, Case{9, 0, 1, false, true},
                          Case{1, 1, 1, false, false}, Case{0, 1, 0, false, false}}) {
        PreviewNavigator navigator;
        navigator.SetReport(c.pages, {});
        navigator.SetCurrentPage(c.page);
        EXPECT_EQ(navigator.CurrentPage(), c.current) << c.pages << " " << c.page;
        EXPECT_EQ(navigator.PrevEnabled(), c.prev) << c.pages << " " << c.page;
        EXPECT_EQ(navigator.NextEnabled(), c.next) << c.pages << " " << c.page;
    }
}

TEST(PreviewNavigator, SectionsByPageAndFirstPagesOfEntries) {
    PreviewNavigator navigator;
    navigator.SetReport(9, {{"a", 2, 0}, {"b", 4, 1}, {"c", 7, 2}});
    const std::pair<int, int> atPage[] = {{1, -1}, {2, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {9, 2}};
    for (const auto& [page, section] : atPage) EXPECT_EQ(navigator.SectionAtPage(page), section) << page;

    EXPECT_EQ(navigator.FirstPageOfEntry(1, 0), 4);
    EXPECT_EQ(navigator.FirstPageOfEntry(-1, 2), 7);  // the selected entry
    EXPECT_EQ(navigator.FirstPageOfEntry(-1, -1), -1);
    EXPECT_EQ(navigator.FirstPageOfEntry(3, 0), -1);

    navigator.SetReport(3, {});
    EXPECT_EQ(navigator.SectionAtPage(2), -1);
}

TEST(PreviewNavigator, ZoomFitsTheViewLessItsMargins) {
    // Letter at 96 pixels per inch is 816 x 1056 pixels.
    EXPECT_EQ(PreviewNavigator::PageWidthZoom(816 + 20, 8.5, 96, 10), 100);
    EXPECT_EQ(PreviewNavigator::PageWidthZoom(1224 + 20, 8.5, 96, 10), 150);
    EXPECT_EQ(PreviewNavigator::PageWidthZoom(836 + 20, 8.5, 96, 10), 102);  // 102.45
    // The whole page: the smaller of the two fits.
    EXPECT_EQ(PreviewNavigator::WholePageZoom(1244, 548, 8.5, 11, 96, 10), 50);
    EXPECT_EQ(PreviewNavigator::WholePageZoom(428, 2000, 8.5, 11, 96, 10), 50);
    // Half to even, as every whole number computed from a measure.
    EXPECT_EQ(PreviewNavigator::PageWidthZoom(5 + 2, 8.0, 1, 1), 62);  // 62.5
    EXPECT_EQ(PreviewNavigator::PageWidthZoom(7 + 2, 8.0, 1, 1), 88);  // 87.5
}
